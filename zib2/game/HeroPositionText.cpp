/*
 * Draws the hero's world position as grey text near the top-left of a 640 x 480 ortho screen in
 * the default font, or draws nothing when that font is not an eFont.
 */
#include "zib2/game/HeroPositionText.h"

#include <cstdint>

#include "app/ProgramMain.h"
#include "hud/Font.h"
#include "render/DrawContext.h"

void drawHeroPosition(eDrawContext& context, const ePoint3& heroWorld) {
  eFont* font = eKindCast<eFont>(defaultFont.get());
  if (!font) return;
  eStringItem item;
  // Each cast drops the fraction toward zero, so -2.7 shows as -2.
  item.text = eString::format("Zib at %i, %i, %i", static_cast<int32_t>(heroWorld.x), static_cast<int32_t>(heroWorld.y),
                              static_cast<int32_t>(heroWorld.z));
  item.x = 30;
  item.y = 60;
  item.size = 0.4f;
  item.xGiven = 1;
  item.r = item.g = item.b = 0.6f;
  context.beginOrtho2D(0, 640, 480, 0);
  context.setMaterial(font, 0);
  font->drawString(item);
  context.endOrtho2D();
}
