#include "tools/mkfont/FontMaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hud/Font.h"
#include "render/Bitmap.h"

namespace fontmaker {

const uint16_t kDefaultCodes[] = {
    // The pad-button pictures.
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
    // ASCII.
    32, 33, 34, 37, 38, 39, 40, 41, 44, 45, 46, 47, 48, 49, 50, 51,
    52, 53, 54, 55, 56, 57, 58, 61, 63, 65, 66, 67, 68, 69, 70, 71,
    72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87,
    88, 89, 90, 91, 93, 95, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106,
    107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122,
    124,
    // Latin-1.
    160, 161, 174, 176, 180, 191, 192, 193, 194, 196, 198, 199, 200, 201, 202, 203,
    204, 205, 206, 207, 209, 210, 211, 212, 214, 217, 218, 219, 220, 223, 224, 225,
    226, 228, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 241, 242, 243, 244,
    246, 249, 250, 251, 252, 255,
    // Latin Extended-A.
    260, 261, 262, 263, 280, 281, 321, 322, 323, 324, 338, 339, 346, 347, 376, 377,
    378, 379, 380,
    // Punctuation, infinity, the byte-order mark and the non-character.
    8217, 8230, 8734, 65279, 65535,
};
const int32_t kDefaultCodeCount = int32_t(sizeof(kDefaultCodes) / sizeof(kDefaultCodes[0]));

namespace {

constexpr int32_t kCell = eFont::kCell;

uint8_t* cellPixel(eBitmap* atlas, int32_t glyph, int32_t x, int32_t y) {
  const int32_t cx = kCell * (glyph % eFont::kColumns) + x, cy = kCell * (glyph / eFont::kColumns) + y;
  return atlas->_pixels + cy * atlas->_paddedWidth + cx;
}

// Coverage 0..1 of a shape given by its signed distance in pixels (negative inside).
uint8_t coverage(float distance) { return uint8_t(std::clamp(0.5f - distance, 0.0f, 1.0f) * 255.0f + 0.5f); }

float ring(float x, float y, float cx, float cy, float radius, float half) {
  return std::fabs(std::hypot(x - cx, y - cy) - radius) - half;
}

float segment(float x, float y, float ax, float ay, float bx, float by, float half) {
  const float dx = bx - ax, dy = by - ay;
  const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(x - ax - t * dx, y - ay - t * dy) - half;
}

float box(float x, float y, float x0, float y0, float x1, float y1) {
  const float dx = std::max(x0 - x, x - x1), dy = std::max(y0 - y, y - y1);
  return std::max(dx, dy);
}

// Signed distance of the pad-button picture of a code, in a 24-pixel square:
// a ring holding a symbol for the face buttons, shapes for the others.
float buttonDistance(int32_t code, float x, float y) {
  const float c = 11.5f, w = 1.1f;
  const float outline = ring(x, y, c, c, 10.5f, 0.9f);
  switch (code) {
    case 16:  // left shoulder: a frame with an L
    case 18:  // left trigger: the same over a bar
      return std::min({std::fabs(box(x, y, 2, 4, 21, 16)) - w, segment(x, y, 9, 7, 9, 13, w),
                       segment(x, y, 9, 13, 14, 13, w), code == 18 ? segment(x, y, 3, 20, 20, 20, w) : 99.0f});
    case 17:  // right shoulder: a frame with an R
    case 19:  // right trigger: the same over a bar
      return std::min({std::fabs(box(x, y, 2, 4, 21, 16)) - w, segment(x, y, 9, 7, 9, 13, w),
                       ring(x, y, 10.5f, 8.5f, 1.8f, w), segment(x, y, 10.5f, 10.5f, 14, 13, w),
                       code == 19 ? segment(x, y, 3, 20, 20, 20, w) : 99.0f});
    case 20:  // cross
      return std::min(outline, std::min(segment(x, y, 7, 7, 16, 16, w), segment(x, y, 16, 7, 7, 16, w)));
    case 21:  // circle
      return std::min(outline, ring(x, y, c, c, 5, w));
    case 22:  // square
      return std::min(outline, std::fabs(box(x, y, 7, 7, 16, 16)) - w);
    case 23:  // triangle
      return std::min(outline, std::min(segment(x, y, 11.5f, 6, 6.5f, 15, w),
                                        std::min(segment(x, y, 11.5f, 6, 16.5f, 15, w),
                                                 segment(x, y, 6.5f, 15, 16.5f, 15, w))));
    case 24:  // start: a right arrow
      return std::min(outline, std::min(segment(x, y, 8, 7, 16, 11.5f, w), segment(x, y, 8, 16, 16, 11.5f, w)));
    case 25:  // select: a bar
      return std::min(outline, box(x, y, 7, 10, 16, 13));
    case 26:  // direction pad
      return std::min(box(x, y, 8.5f, 2, 14.5f, 21), box(x, y, 2, 8.5f, 21, 14.5f));
    default:  // 27, the stick
      return std::min(outline, ring(x, y, c, c, 4, 2));
  }
}

void drawButton(eBitmap* atlas, int32_t glyph, int32_t code) {
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x) *cellPixel(atlas, glyph, x, y) = coverage(buttonDistance(code, x + 0.5f, y + 0.5f));
}

}  // namespace

eBitmap* newAtlas() {
  eBitmap* atlas = new eBitmap(eFont::kAtlasWidth, eFont::kAtlasHeight, eBitmap::PAL8_RGBA8);
  std::memset(atlas->_pixels, 0, size_t(atlas->getDataSize()));
  for (int32_t i = 0; i < 256; ++i) {
    uint8_t* entry = atlas->_palette + 4 * i;
    entry[0] = entry[1] = entry[2] = 255;
    entry[3] = uint8_t(i);
  }
  return atlas;
}

eFont* makeSolidFont() {
  eBitmap* atlas = newAtlas();
  std::vector<uint16_t> codes;
  std::vector<float> widths;
  for (uint16_t c = 16; c <= 27; ++c) codes.push_back(c);
  for (uint16_t c = 32; c <= 126; ++c) codes.push_back(c);
  for (size_t i = 0; i < codes.size(); ++i) {
    const uint16_t c = codes[i];
    widths.push_back(c == ' ' ? kSolidSpaceWidth : eFont::isButtonCode(c) ? kSolidButtonWidth : kSolidGlyphWidth);
    for (int32_t y = 0; y < kCell; ++y)
      for (int32_t x = 0; x < kCell; ++x) *cellPixel(atlas, int32_t(i), x, y) = 255;
  }
  eFont* font = new eFont;
  font->buildFromBitmap(atlas, widths.data(), int32_t(codes.size()), codes.data());
  return font;
}

eFont* makeFont(const char* ttfPath) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "mkfont: FreeType does not start\n");
    return nullptr;
  }
  if (FT_New_Face(library, ttfPath, 0, &face) != 0) {
    std::fprintf(stderr, "mkfont: cannot read %s\n", ttfPath);
    FT_Done_FreeType(library);
    return nullptr;
  }
  // 20 pixels to the em: ascender and descender fill the 24 rows a glyph
  // quad shows, with the baseline on row 19.
  FT_Set_Pixel_Sizes(face, 0, 20);
  constexpr int32_t kBaseline = 19;
  eBitmap* atlas = newAtlas();
  std::vector<uint16_t> codes(kDefaultCodes, kDefaultCodes + kDefaultCodeCount);
  std::vector<float> widths;
  for (int32_t i = 0; i < kDefaultCodeCount; ++i) {
    const uint16_t code = codes[size_t(i)];
    if (eFont::isButtonCode(code)) {
      drawButton(atlas, i, code);
      widths.push_back(48);
      continue;
    }
    // The no-break space keeps no width of its own; the byte-order mark and
    // the non-character are empty.
    if (code == 160 || code == 65279 || code == 65535 || FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) {
      widths.push_back(2);  // stored as 0
      continue;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    // A quad's edges sample half a texel beyond its cell: the bottom edge
    // reads the top row of the cell below, the left and right edges the
    // side columns of the cells beside. Those rows and columns stay empty,
    // or they would show as marks at the edges of other glyphs.
    for (int32_t row = 0; row < int32_t(b.rows); ++row) {
      const int32_t y = kBaseline - slot->bitmap_top + row;
      if (y < 1 || y >= kCell) continue;
      for (int32_t col = 0; col < int32_t(b.width); ++col) {
        const int32_t x = 1 + slot->bitmap_left + col;
        if (x < 1 || x >= kCell - 1) continue;
        *cellPixel(atlas, i, x, y) = b.buffer[row * b.pitch + col];
      }
    }
    // One atlas pixel is two screen units; the quad shows w / 2 + 1 texels,
    // the pixel of room left of the glyph and its advance.
    const float advance = float((slot->advance.x + 32) >> 6);
    widths.push_back(2 * std::min(advance, float(kCell - 1)));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  eFont* font = new eFont;
  font->buildFromBitmap(atlas, widths.data(), int32_t(codes.size()), codes.data());
  return font;
}

}  // namespace fontmaker
