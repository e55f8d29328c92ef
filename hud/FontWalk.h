#pragma once
// The one walk over a text that measuring, drawing and the field quads share:
// each '&' escape gives one button glyph, every other character the glyph of
// glyphIndex (the space for a missing one). The escape reader never reads
// at or beyond end.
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
