/*
 * Builds the pattern right after the base constructor allocates the pixels and, for palette
 * formats, the palette; the loop picks each pixel's cell colour and stores either the colour word
 * or palette index 1 or 2.
 */
#include "render/Checkerboard.h"

#include <cstring>

eCheckerboard::eCheckerboard(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight, int32_t format,
                             uint32_t colourA, uint32_t colourB)
    : eBitmap(width, height, format) {
  const bool paletted = format == PAL8_RGBA8 || format == PAL8_RGBX8;
  if (!paletted && format != RGBA8 && format != RGBX8) return;
  if (paletted) {
    // Colour words are stored as they lie in memory: red first.
    memset(_palette, 255, kPaletteSize);
    memcpy(_palette + 4, &colourA, 4);
    memcpy(_palette + 8, &colourB, 4);
  }
  for (int32_t y = 0; y < height; y++)
    for (int32_t x = 0; x < width; x++) {
      // Cell parity: with 8 x 8 cells, pixel (9, 3) is in cell column 1, row 0, and 1 ^ 0 gives
      // colour B.
      const bool b = ((x / cellWidth) ^ (y / cellHeight)) & 1;
      if (paletted)
        _pixels[y * width + x] = b ? 2 : 1;
      else
        setPixel(x, y, b ? colourB : colourA);
    }
}
