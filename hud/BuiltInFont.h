#pragma once
// The built-in default font's archive image, written by tools/mkfont at build time.
#include <cstdint>

const uint8_t* builtInFontImage(uint32_t* size);
