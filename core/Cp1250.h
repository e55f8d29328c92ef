#pragma once
// The 18 Polish letters of code page 1250, the only bytes above ASCII that the
// text readers give a meaning: identifier letters and language-file tags.
#include <cstdint>

struct eCp1250Letter {
  unsigned char byte;
  char16_t unit;
};

inline constexpr eCp1250Letter kPolishLetters[18] = {
    {0xB9, u'\u0105'}, {0xE6, u'\u0107'}, {0xEA, u'\u0119'}, {0xB3, u'\u0142'}, {0xF1, u'\u0144'},
    {0xF3, u'\u00F3'}, {0x9C, u'\u015B'}, {0xBF, u'\u017C'}, {0x9F, u'\u017A'}, {0xA5, u'\u0104'},
    {0xC6, u'\u0106'}, {0xCA, u'\u0118'}, {0xA3, u'\u0141'}, {0xD1, u'\u0143'}, {0xD3, u'\u00D3'},
    {0x8C, u'\u015A'}, {0xAF, u'\u017B'}, {0x8F, u'\u0179'},
};

inline bool isPolishLetterByte(unsigned char byte) {
  for (const eCp1250Letter& l : kPolishLetters)
    if (l.byte == byte) return true;
  return false;
}
