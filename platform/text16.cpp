/*
 * Converts between UTF-16 and UTF-8 one code point at a time, writing U+FFFD for each lone
 * surrogate, bad lead byte, cut-off sequence or out-of-range value instead of failing.
 */
#include "platform/text16.h"

namespace {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 becomes 0xC3 0xA9: the high bits after the 110 marker, the low six bits after 10.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    // U+1F600 minus 0x10000 is 0xF600, which splits into 0xD83D and 0xDE00.
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string utf16ToUtf8(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; *p; ++p) {
    char32_t c = *p;
    // p[1] is at worst the terminator, which fails the low-surrogate test.
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = kReplacement;  // a lone surrogate
    }
    appendUtf8(out, c);
  }
  return out;
}

std::u16string utf8ToUtf16(const std::string& text) {
  std::u16string out;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      extra = 3;
    } else {
      // A continuation byte or a byte of 0xF8 and above cannot start a sequence: one replacement,
      // and one byte is skipped.
      appendUtf16(out, kReplacement);
      ++i;
      continue;
    }
    size_t j = 1;
    // The loop stops at the first byte that is not a continuation, or at the end of the text.
    for (; j <= size_t(extra) && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j)
      c = (c << 6) | (s[i + j] & 0x3F);
    if (j != size_t(extra) + 1 || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
      appendUtf16(out, kReplacement);
      // Skipping j bytes leaves the non-continuation byte to be read next: "\xE2\x82A" gives
      // U+FFFD, then 'A'.
      i += j;
      continue;
    }
    appendUtf16(out, c);
    i += j;
  }
  return out;
}
