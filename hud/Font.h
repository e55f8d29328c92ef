#pragma once
// The bitmap font of every text on screen (eFont, an eMaterial): a material
// whose one texture map is a 256 x 1024 atlas of 400 glyph cells of 25 pixels
// (10 columns, 40 rows), one advance width per glyph and the ascending table of
// the character codes it holds. Its record keeps the widths 2 less than in use:
// every load adds 2, so a saved loaded font grows by 2. buildFromBitmap (fatal
// "Too many chracters in font " over 400; a record with a count outside 0..400
// is fatal the same way). It measures, wraps and draws 16-bit texts in the 640
// x 480 overlay; lookup takes 146 as the apostrophe, '_' and missing characters
// as the space (a font without a space: nothing, advance 0). '&' escapes stand
// for pictures of pad buttons (codes 16 to 27); an '&' at the end shows X and
// reads nothing past the text.
#include <cstdint>

#include "core/lang/String.h"
#include "render/Material.h"

class eBitmap;

// One text drawn at once by eFont::drawText.
struct eTextItem {
  eWString text;
  int32_t x = 0;       // left edge, read only when xGiven is non-zero
  int32_t y = 0;       // top edge
  float size = 1;      // 1 = 48 units high
  int32_t xGiven = 0;  // zero: centred on x = 320
  float r = 1, g = 1, b = 1;
  float bend = 0;   // amplitude of the half-sine bend; 0 draws straight
  float alpha = 1;  // ignored when bent (0.8)
};

// The same record with a byte text, widened before drawing.
struct eStringItem {
  eString text;
  int32_t x = 0;
  int32_t y = 0;
  float size = 1;
  int32_t xGiven = 0;
  float r = 1, g = 1, b = 1;
  float bend = 0;
  float alpha = 1;
};

// The next line cut from the front of a text; consumed is false when the
// text was left as it was (nothing fits, or the text is too long to wrap):
// a caller that loops until the text is empty stops there.
struct eLineCut {
  eWString line;
  bool consumed = false;
};

class eFont : public eMaterial {
  E_DECLARE_CLASS(eFont);

 public:
  static constexpr int32_t kMaxGlyphs = 400;
  static constexpr int32_t kAtlasWidth = 256;
  static constexpr int32_t kAtlasHeight = 1024;
  static constexpr int32_t kCell = 25;
  static constexpr int32_t kColumns = 10;
  // The overlay's text margins: lines start at 48 or right of it and end left of 592.
  static constexpr float kLeftMargin = 48;
  static constexpr float kRightEdge = 592;
  // Texts this long or longer are not wrapped.
  static constexpr int32_t kMaxLineText = 2048;

  eString _label;
  uint16_t _glyphCodes[kMaxGlyphs] = {};
  float _glyphWidths[kMaxGlyphs] = {};
  int32_t _glyphCount = 0;

  eFont() : eMaterial(nullptr) {}
  ~eFont() override = default;

  void serialize(eArchive& ar) override;

  // Takes the atlas as map 0 (converted to PAL8_RGBA8), two-sided and
  // blended with clamped coordinates, and copies count widths and codes;
  // the codes must ascend. More than 400 glyphs is fatal.
  void buildFromBitmap(eBitmap* atlas, const float* widths, int32_t count, const uint16_t* codes);

  // Position of the code in the code table, or -1.
  int32_t findGlyph(uint16_t code) const;
  // The glyph drawn for a character: 146 as the apostrophe, '_' as the
  // space, a missing character as the space; -1 when the font has no space
  // either (drawn as nothing, advance 0).
  int32_t glyphIndex(uint16_t c) const;
  float glyphWidth(int32_t glyph) const { return glyph < 0 ? 0 : _glyphWidths[glyph]; }
  static bool isButtonCode(int32_t c) { return c >= 16 && c <= 27; }
  // Reads the button name in [after, end) that follows an '&', stores its
  // glyph (-1 when the font lacks it) and returns the characters consumed;
  // an unknown name is the letter X and consumes one, none at the end.
  int32_t parseButtonEscape(const char16_t* after, const char16_t* end, int32_t& glyph) const;

  // Glyphs drawn for the text (an escape counts once); skipSpaces leaves out 32.
  int32_t countGlyphs(const char16_t* text, bool skipSpaces) const;
  int32_t getTextLength(const eString& text, bool skipSpaces) const;
  // Sum of the advance widths times size.
  float getTextWidth(const char16_t* text, float size) const;
  float getTextWidth(const char16_t* begin, const char16_t* end, float size) const;

  // Cuts the next line from the front of text for a line laid out from x
  // (48 at least), with offset already used, ending left of 592.
  eLineCut getLine(eWString& text, float x, float offset, float size) const;
  // Shrinks scale until the text fits maxWidth and returns the position of a
  // text centred in maxWidth.
  static void fitText(const eFont* font, const eWString& text, float& scale, float& x, float& y, float maxWidth);

  // Draw at once in the current overlay projection; the caller made the
  // font the current material first.
  void drawText(eTextItem item) const;
  void drawString(eStringItem item) const;

  // Fills four vertices (x, y, 0, 1) and four texture coordinates per drawn
  // glyph, at most maxGlyphs of them; returns the number of vertices.
  int32_t buildQuads(float* vertices, float* texCoords, const char16_t* text, float x, float y, float size,
                     int32_t maxGlyphs) const;

  // Whether every character has a glyph of its own (no fallback); verbose
  // prints the text and the first missing character.
  bool checkText(const char16_t* text, bool verbose) const;

  // The atlas rectangle of a glyph of width w: left and right u, top and bottom v.
  static void glyphTexRect(int32_t glyph, float w, float& u0, float& u1, float& v0, float& v1);
};
