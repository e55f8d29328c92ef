/*
 * Builds the overlay's flat planes. makeColouredPlane makes a procedural plane mesh, drops its
 * collision box and sets every vertex colour to the one given. makeWhitePlaneMaterial builds a
 * two-sided, blended material over a small checkerboard texture.
 */
#include "hud/ColouredPlane.h"

#include "core/lang/Ref.h"
#include "render/Checkerboard.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "scene/GeoSet.h"
#include "scene/ProcGeo.h"

eTriMesh* makeColouredPlane(eGroup* parent, eMaterial* material, float a, float b, const ePoint4& colour) {
  egeo::Plane* plane = new egeo::Plane(eString("eAskYesNoBackground"), parent, material, a, b, true, 1, 2);
  plane->setALBox(nullptr);
  eGeoArray<ePoint4>* colours = plane->getGeoSet()->_colors;
  for (int32_t v = 0; v < colours->count; ++v) colours->data[v] = colour;
  return plane;
}

eMaterial* makeWhitePlaneMaterial() {
  eRef<eBitmap> white = new eCheckerboard(8, 8, 8, 8, eBitmap::RGBX8, 0xffffffff, 0xff000000);
  eMaterial* material = new eMaterial(new eTexture(white.get()));
  material->_flags = eMaterial::TWO_SIDED | eMaterial::TM_BLEND << 1;
  return material;
}
