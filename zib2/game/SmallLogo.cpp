/*
 * Picks the logo file by language, loads it as a clamped screen material set to two-sided
 * blending, and draws it as one screen quad with the depth test forced to pass.
 */
#include "zib2/game/SmallLogo.h"

#include <GL/gl.h>

#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/ScreenRect.h"
#include "zib2/game/ScreenMaterial.h"

eString smallLogoPath(const eString& language) {
  return eString(language.equalsText("pl") ? "misc/demo_pc_ml/zib_small_logo_pl.tga"
                                           : "misc/demo_pc_ml/zib_small_logo.tga");
}

eRef<eMaterial> loadSmallLogo(const eString& language) {
  const eRef<eBitmap> bitmap = eBitmap::load(smallLogoPath(language).c_str());
  eRef<eMaterial> logo = screenMaterial(bitmap.get(), true);
  // The assignment replaces the material's flags outright.
  logo->_flags = eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << 1);
  return logo;
}

void drawSmallLogo(eDrawContext& context, eMaterial* logo) {
  glDepthFunc(GL_ALWAYS);
  glColor4f(1, 1, 1, 1);
  context.beginOrtho2D(0, 640, 480, 0);
  context.setMaterial(logo, 0);
  drawScreenQuad(500, 20, 115.2f, 57.6f);
  context.endOrtho2D();
  // Restores GL_LEQUAL, not whatever depth function was set before.
  glDepthFunc(GL_LEQUAL);
}
