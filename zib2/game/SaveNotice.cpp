/*
 * Draws the notice text in the default font on a 640 x 480 overlay, then unsets the material.
 */
#include "zib2/game/SaveNotice.h"

#include "app/ProgramMain.h"
#include "hud/Font.h"
#include "render/DrawContext.h"

void eSaveNotice::draw(eDrawContext& context) const {
  eFont* font = eKindCast<eFont>(defaultFont.get());
  if (!isShown() || !font) return;
  eTextItem item;
  item.text = _text;
  item.y = 400;
  item.size = 0.4f;
  context.beginOrtho2D(0, 640, 480, 0);
  context.setMaterial(font, 0);
  font->drawText(item);
  context.setMaterial(nullptr, 0);
  context.endOrtho2D();
}
