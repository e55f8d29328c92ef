/*
 * Draws a level's place in the level table as filled marks along the top of its 8-bit loading
 * picture.
 */
#include "tools/LoadingMarks.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "render/Bitmap.h"
#include "tools/GameMedia.h"

namespace demo {

int32_t levelPlace(const std::string& level) {
  // A level's place is its table index plus one, so the first name gives 1.
  for (size_t i = 0; i < std::size(kLevelNames); ++i)
    if (level == kLevelNames[i]) return int32_t(i + 1);
  return 0;
}

bool markLevelPlace(eBitmap* picture, const std::string& level) {
  const int32_t place = levelPlace(level);
  // The marks are written at fixed byte offsets, one byte per texel, so any other size or format
  // is refused.
  if (place == 0 || picture->_width != 512 || picture->_height != 256 || picture->_format != eBitmap::PAL8_RGBX8) {
    std::fprintf(stderr, "no place marks for %s's loading picture\n", level.c_str());
    return false;
  }
  // For place 3, marks start at x = 176, 200 and 224, each 16 texels wide, on rows 6 to 17.
  for (int32_t k = 0; k < place; ++k)
    for (int32_t y = kMarkTop; y < kMarkTop + kMarkHeight; ++y)
      std::memset(picture->_pixels + y * picture->_paddedWidth + kMarkLeft + k * kMarkPitch, 255, kMarkWidth);
  return true;
}

}  // namespace demo
