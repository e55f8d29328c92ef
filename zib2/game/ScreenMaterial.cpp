/*
 * Wraps a bitmap in a new texture, clamps both axes when asked, and uploads the material's maps
 * before returning it.
 */
#include "zib2/game/ScreenMaterial.h"

#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/Texture.h"

eRef<eMaterial> screenMaterial(eBitmap* bitmap, bool clamped) {
  const eRef<eTexture> texture = new eTexture(bitmap);
  if (clamped) texture->_flags |= eTexture::CLAMP_S | eTexture::CLAMP_T;
  eRef<eMaterial> material = new eMaterial(texture.get());
  material->uploadMaps();
  return material;
}
