// Immediate drawing: one triangle strip per glyph, in the current overlay
// projection with the font already the current material.
#include <GL/gl.h>

#include <cmath>

#include "core/lang/String.h"
#include "hud/Font.h"
#include "hud/FontWalk.h"

void eFont::drawText(eTextItem item) const {
  const char16_t* text = item.text.c_str();
  const char16_t* end = text + item.text.length();
  const float size = item.size;
  const bool bent = item.bend != 0;
  const float total = getTextWidth(text, end, size);
  // Without xGiven the text is centred on 320 by its total advance width.
  const float x0 = item.xGiven ? float(item.x) : 320 - total / 2;
  // Bent titles span half a sine wave over the text's width.
  const float span = bent && total > 0 ? total : 1;
  // Bent glyphs are drawn 80 units tall per size, straight ones 48.
  const float height = (bent ? 80 : 48) * size;
  const float y = float(item.y);
  glColor4f(item.r, item.g, item.b, bent ? 0.8f : item.alpha);
  float pen = x0;
  // The pen advances for every glyph, spaces and missing ones included, so gaps keep their width.
  walkGlyphs(*this, text, end, [&](int32_t glyph, char16_t c, bool) {
    const float w = glyphWidth(glyph);
    const float left = pen, right = pen + w * size;
    pen = right;
    if (c == ' ' || glyph < 0) return;
    float yl = y, yr = y;
    if (bent) {
      // Each edge is lifted by bend times the sine of its share of the width times 3.14: for a
      // text 200 wide, an edge at 100 gets sin(1.57), about the full bend.
      yl += item.bend * std::sin((left - x0) * 3.14f / span);
      yr += item.bend * std::sin((right - x0) * 3.14f / span);
    }
    float u0, u1, v0, v1;
    glyphTexRect(glyph, w, u0, u1, v0, v1);
    // The strip order top-left, top-right, bottom-left, bottom-right makes the two triangles of
    // one quad.
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(u0, v0);
    glVertex2f(left, yl);
    glTexCoord2f(u1, v0);
    glVertex2f(right, yr);
    glTexCoord2f(u0, v1);
    glVertex2f(left, yl + height);
    glTexCoord2f(u1, v1);
    glVertex2f(right, yr + height);
    glEnd();
  });
}

void eFont::drawString(eStringItem item) const {
  drawText({eWString(item.text), item.x, item.y, item.size, item.xGiven, item.r, item.g, item.b, item.bend,
            item.alpha});
}
