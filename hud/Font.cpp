#include "hud/Font.h"

#include <cstring>

#include "core/error.h"
#include "core/io/Archive.h"
#include "render/Bitmap.h"

E_DEFINE_CLASS(eFont, "eFont", 0x13a976ab, &eMaterial::typeInfo, zeroFilled, noHandler)

void eFont::serialize(eArchive& ar) {
  eMaterial::serialize(ar);
  // Whole tables whatever the glyph count: the record's size never depends on it.
  ar.serializeBytes(_glyphWidths, sizeof(_glyphWidths));
  ar.serializeBytes(_glyphCodes, sizeof(_glyphCodes));
  ar.serializeString(_label);
  ar.serialize(_glyphCount);
  if (!ar.isLoading()) return;
  // Every lookup walks the first _glyphCount entries of fixed tables.
  if (_glyphCount < 0 || _glyphCount > kMaxGlyphs) E_ARCHIVE_FATAL("Too many chracters in font ");
  // Files keep the widths 2 less than those in use; every load adds the 2
  // back, so a font saved again after loading grows by 2 each time.
  for (float& w : _glyphWidths) w += 2.0f;
}

void eFont::buildFromBitmap(eBitmap* atlas, const float* widths, int32_t count, const uint16_t* codes) {
  atlas->convertTo(eBitmap::PAL8_RGBA8);
  addTexture(new eTexture(atlas));
  _flags = uint8_t((_flags & ~TRANSPARENCY) | TWO_SIDED | (TM_BLEND << 1));
  _maps[0]->_flags |= eTexture::CLAMP_S | eTexture::CLAMP_T;
  if (count > kMaxGlyphs) E_FATAL("Too many chracters in font ");
  if (count < 0) count = 0;
  _glyphCount = count;
  std::memset(_glyphWidths, 0, sizeof(_glyphWidths));
  std::memset(_glyphCodes, 0, sizeof(_glyphCodes));
  if (count == 0) return;
  std::memcpy(_glyphWidths, widths, sizeof(float) * size_t(count));
  std::memcpy(_glyphCodes, codes, sizeof(uint16_t) * size_t(count));
}

int32_t eFont::findGlyph(uint16_t code) const {
  int32_t lo = 0, hi = _glyphCount - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    if (_glyphCodes[mid] == code) return mid;
    if (_glyphCodes[mid] < code)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

int32_t eFont::glyphIndex(uint16_t c) const {
  if (c == 146) c = '\'';
  if (c == '_') c = ' ';
  const int32_t glyph = findGlyph(c);
  return glyph >= 0 ? glyph : findGlyph(' ');
}

namespace {

struct ButtonName {
  const char* name;
  uint16_t code;
};

// Compared as prefixes in this order; the first match wins.
constexpr ButtonName kButtonNames[] = {
    {"A", 20}, {"B", 21},     {"circle", 21}, {"O", 21},    {"cross", 20},    {"X", 22},
    {"x", 22}, {"square", 22}, {"quad", 22},   {"Y", 23},    {"y", 23},        {"triangle", 23},
};

// Whether [p, end) begins with the name.
bool startsWithName(const char16_t* p, const char16_t* end, const char* name) {
  for (; *name; ++name, ++p)
    if (p == end || *p != char16_t(uint8_t(*name))) return false;
  return true;
}

}  // namespace

int32_t eFont::parseButtonEscape(const char16_t* after, const char16_t* end, int32_t& glyph) const {
  for (const ButtonName& b : kButtonNames) {
    if (!startsWithName(after, end, b.name)) continue;
    glyph = findGlyph(b.code);
    return int32_t(std::strlen(b.name));
  }
  glyph = findGlyph('X');
  // A closing '&' shows the X and stops at the end of the text.
  return after == end ? 0 : 1;
}

void eFont::glyphTexRect(int32_t glyph, float w, float& u0, float& u1, float& v0, float& v1) {
  // w / 2 + 1 texels: a glyph wider than its 25-pixel cell shows part of the next one.
  u0 = float(kCell * (glyph % kColumns)) / float(kAtlasWidth);
  u1 = u0 + (w / 2 + 1) / float(kAtlasWidth);
  v0 = (float(kCell * (glyph / kColumns)) + 0.5f) / float(kAtlasHeight);
  v1 = v0 + 24.5f / float(kAtlasHeight);
}
