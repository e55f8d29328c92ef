#pragma once
// The one walk over a text that measuring, drawing and the field quads share:
// each '&' escape gives one button glyph, every other character the glyph of
// glyphIndex (the space for a missing one). The escape reader never reads at or
// beyond end. hud/FontLayout: countGlyphs, getTextWidth, getLine (wraps between
// 48 and 592; its eLineCut tells whether the text was shortened, and every
// caller that loops until the text is empty stops when it was not), fitText,
// buildQuads, checkText (prints through platform/text16). hud/FontDraw:
// drawText/drawString in immediate mode (the caller made the font current
// inside the overlay projection).
#include "hud/Font.h"

// f(glyph, character, escape): glyph -1 draws nothing and advances 0; the
// character is '&' for an escape.
template <class F>
void walkGlyphs(const eFont& font, const char16_t* p, const char16_t* end, F&& f) {
  while (p < end) {
    const char16_t c = *p++;
    if (c == '&') {
      int32_t glyph;
      p += font.parseButtonEscape(p, end, glyph);
      f(glyph, c, true);
    } else {
      f(font.glyphIndex(c), c, false);
    }
  }
}
