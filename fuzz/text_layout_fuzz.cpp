// libFuzzer target: the font's text layout. A header of 13 bytes (x, offset
// and size as floats, then a byte whose low bit picks French rules) and the
// rest as 16-bit characters: the text is cut into lines by getLine until it
// is empty or no line is consumed, and each line is measured and built into
// quads. Every loop must end; a line that claims progress must shorten the
// text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Lang.h"
#include "core/lang/Ref.h"
#include "fuzz/fuzz_support.h"
#include "hud/Font.h"
#include "tools/mkfont/FontMaker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 13 || size > 0x10000) return 0;
  float x, offset, scale;
  std::memcpy(&x, data, 4);
  std::memcpy(&offset, data + 4, 4);
  std::memcpy(&scale, data + 8, 4);
  const bool french = data[12] & 1;
  std::vector<char16_t> chars((size - 13) / 2);
  if (!chars.empty()) std::memcpy(chars.data(), data + 13, chars.size() * 2);
  return fuzzOneInput([&] {
    static eRef<eFont> font = fontmaker::makeSolidFont();
    theLang.setLanguage(french ? "fr" : "en");
    // An inline text ends at its first zero.
    eWString text(chars.data(), int32_t(chars.size()));
    text = eWString(text.c_str());
    std::vector<float> vertices, texCoords;
    while (!text.isEmpty()) {
      const int32_t before = text.length();
      const eLineCut cut = font->getLine(text, x, offset, scale);
      if (!cut.consumed) {
        if (text.length() != before) std::abort();
        break;
      }
      if (text.length() >= before) std::abort();
      const int32_t n = font->countGlyphs(cut.line.c_str(), true);
      vertices.resize(size_t(n) * 16 + 1);
      texCoords.resize(size_t(n) * 8 + 1);
      if (font->buildQuads(vertices.data(), texCoords.data(), cut.line.c_str(), x, 0, scale, n) != 4 * n) std::abort();
      (void)font->getTextWidth(cut.line.c_str(), scale);
      (void)font->checkText(cut.line.c_str(), false);
    }
    theLang.setLanguage("en");
  });
}
