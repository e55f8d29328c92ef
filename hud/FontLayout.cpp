// Measuring, line breaking and the quads of text fields.
#include <cstdio>
#include <iostream>
#include <string>

#include "core/Lang.h"
#include "hud/Font.h"
#include "hud/FontWalk.h"
#include "platform/text16.h"

int32_t eFont::countGlyphs(const char16_t* text, bool skipSpaces) const {
  int32_t n = 0;
  walkGlyphs(*this, text, text + wideLength(text), [&](int32_t, char16_t c, bool) {
    if (!(skipSpaces && c == ' ')) ++n;
  });
  return n;
}

int32_t eFont::getTextLength(const eString& text, bool skipSpaces) const {
  std::cout << "eFont::getTextLength" << std::endl;
  return countGlyphs(eWString(text).c_str(), skipSpaces);
}

float eFont::getTextWidth(const char16_t* begin, const char16_t* end, float size) const {
  float w = 0;
  walkGlyphs(*this, begin, end, [&](int32_t glyph, char16_t, bool) { w += glyphWidth(glyph) * size; });
  return w;
}

float eFont::getTextWidth(const char16_t* text, float size) const {
  return getTextWidth(text, text + wideLength(text), size);
}

namespace {

bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }

}  // namespace

eLineCut eFont::getLine(eWString& text, float x, float offset, float size) const {
  const int32_t n = text.length();
  if (n >= kMaxLineText) return {eWString(u"Text size too big to get line"), false};
  const char16_t* s = text.c_str();
  const float left = x < kLeftMargin ? kLeftMargin : x;
  const bool french = theLang.getLanguage() == eString("fr");
  // The line is always the front of the text up to the current word's start.
  float lineWidth = offset;
  int32_t wordStart = 0;
  bool inParens = false;
  // The previous word on this line: its start, its length with the break
  // character (0 = none), whether it is a button picture or a number.
  int32_t prevStart = 0, prevLength = 0;
  bool prevEscape = false, prevDigits = false;
  // Cuts the text at position cut: the front is the line, the rest stays.
  auto cutAt = [&](int32_t cut) -> eLineCut {
    eLineCut result{text.left(cut), cut > 0};
    if (cut > 0) text = text.mid(cut, n - cut);
    return result;
  };
  for (int32_t i = 0; i <= n; ++i) {
    if (i < n) {
      const char16_t c = s[i];
      if (c == '(') inParens = true;
      if (c == ')') inParens = false;
      const bool beforeBang = french && i + 1 < n && (s[i + 1] == '!' || s[i + 1] == '?');
      if ((c != ' ' && c != '|') || beforeBang) continue;
      if (inParens) {
        // A group in parentheses grows as one word while it fits.
        if (left + lineWidth + getTextWidth(s + wordStart, s + i + 1, size) < kRightEdge) continue;
        int32_t space = i - 1;
        while (space > wordStart && s[space] != ' ') --space;
        if (space <= wordStart) return cutAt(wordStart);
        inParens = false;
        i = space;
      }
    }
    const bool bar = i < n && s[i] == '|';
    const int32_t wordEnd = i < n && !bar ? i + 1 : i;
    const float wordWidth = getTextWidth(s + wordStart, s + wordEnd, size);
    if (left + lineWidth + wordWidth >= kRightEdge) {
      // A one-letter word, a number or a button picture never ends a line
      // when the word after it moves on: it goes with it.
      const bool carried = prevLength > 0 && (prevLength <= 2 || prevEscape || prevDigits);
      return cutAt(carried ? prevStart : wordStart);
    }
    lineWidth += wordWidth;
    if (bar) {
      eLineCut result{text.left(i), true};
      text = text.mid(i + 1, n - i - 1);
      return result;
    }
    if (i == n) {
      eLineCut result{text, n > 0};
      text = eWString();
      return result;
    }
    prevStart = wordStart;
    prevLength = wordEnd - wordStart;
    prevEscape = s[wordStart] == '&';
    prevDigits = true;
    for (int32_t k = wordStart; k < wordEnd - 1; ++k) prevDigits = prevDigits && isDigit(s[k]);
    wordStart = i + 1;
  }
  return cutAt(0);
}

void eFont::fitText(const eFont* font, const eWString& text, float& scale, float& x, float& y, float maxWidth) {
  const float w = font->getTextWidth(text.c_str(), 1);
  if (maxWidth < scale * w) scale = maxWidth / w;
  x = (maxWidth - w * scale + 90) / 2;
  y = 224 + 24 * scale;
}

int32_t eFont::buildQuads(float* vertices, float* texCoords, const char16_t* text, float x, float y, float size,
                          int32_t maxGlyphs) const {
  int32_t written = 0;
  float pen = x;
  walkGlyphs(*this, text, text + wideLength(text), [&](int32_t glyph, char16_t c, bool escape) {
    const float w = glyphWidth(glyph);
    // Button pictures stand out a little in fields.
    const float s = escape ? size * 1.1f : size;
    const float x0 = pen;
    pen += w * s;
    if (c == ' ' || glyph < 0 || written >= maxGlyphs * 4) return;
    float u0, u1, v0, v1;
    glyphTexRect(glyph, w, u0, u1, v0, v1);
    const float x1 = x0 + w * s, y1 = y + 48 * s;
    const float corners[4][4] = {{x0, y, u0, v0}, {x1, y, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
    for (const auto& k : corners) {
      float* v = vertices + 4 * written;
      v[0] = k[0];
      v[1] = k[1];
      v[2] = 0;
      v[3] = 1;
      texCoords[2 * written] = k[2];
      texCoords[2 * written + 1] = k[3];
      ++written;
    }
  });
  return written;
}

bool eFont::checkText(const char16_t* text, bool verbose) const {
  const char16_t* end = text + wideLength(text);
  for (const char16_t* p = text; p < end; ++p) {
    if (*p == '&') {
      int32_t glyph;
      p += parseButtonEscape(p + 1, end, glyph);
      continue;
    }
    if (findGlyph(*p) >= 0) continue;
    if (verbose) {
      // The system's wide characters are 32-bit: print through UTF-8.
      const char16_t one[2] = {*p, 0};
      std::printf("TEXT: %s\n", utf16ToUtf8(text).c_str());
      std::printf("Error in character: 0x%04X (%s)\n", unsigned(*p), utf16ToUtf8(one).c_str());
    }
    return false;
  }
  return true;
}
