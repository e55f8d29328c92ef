#pragma once
// The project's fonts: the built-in default font rasterised from a Debian
// TrueType font, and a test font of solid cells with known widths.
#include <cstdint>

class eFont;
class eBitmap;

namespace fontmaker {

// The built-in font's 171 character codes, ascending: the twelve button
// pictures, the Latin letters and signs of the game's texts, and every
// letter of Polish, French, German, Italian and Spanish, capitals included.
extern const uint16_t kDefaultCodes[];
extern const int32_t kDefaultCodeCount;

// The test font's widths in use: the space 10, the button pictures 30,
// every other glyph 20. Its characters are the button codes 16 to 27 and
// the printable ASCII characters 32 to 126.
constexpr float kSolidSpaceWidth = 10;
constexpr float kSolidButtonWidth = 30;
constexpr float kSolidGlyphWidth = 20;

// An empty atlas: 256 x 1024, palette entry i white with alpha i, index 0.
eBitmap* newAtlas();

// The test font: every glyph cell solid opaque white.
eFont* makeSolidFont();

// The default font from a TrueType file; null with a message on standard
// error when FreeType cannot read it.
eFont* makeFont(const char* ttfPath);

}  // namespace fontmaker
