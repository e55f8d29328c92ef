// Pixel operations of the bitmap: single pixels, borders, sampling and the
// layout changes (padding, transposition, the IDTEX8 palette order).
#include <cstring>

#include "core/platform/mem.h"
#include "render/Bitmap.h"

namespace {

// Colour words hold red in the lowest byte, then green, blue and alpha.
void storeColour(uint8_t* p, uint32_t colour, int32_t bytes) {
  // Writes the word's lowest bytes in order, so a three-byte RGB8 pixel drops the alpha byte.
  for (int32_t i = 0; i < bytes; i++) p[i] = uint8_t(colour >> (8 * i));
}

// Starts from alpha 255 and replaces only the bytes read; three bytes 10, 20, 30 give 0xFF1E140A,
// an opaque colour.
uint32_t loadColour(const uint8_t* p, int32_t bytes) {
  uint32_t colour = 0xFF000000u;
  for (int32_t i = 0; i < bytes; i++) colour = (colour & ~(0xFFu << (8 * i))) | uint32_t(p[i]) << (8 * i);
  return colour;
}

// Cut toward zero; values no image reaches (and NaN) end at a far edge
// instead of overflowing the conversion.
int32_t toIndex(float v) {
  // The negated test also catches NaN, which fails every comparison.
  if (!(v > -1e9f)) return -1000000000;
  if (v > 1e9f) return 1000000000;
  return int32_t(v);
}

int32_t wrapOrClamp(int32_t v, int32_t size, bool wrap) {
  // The second modulo turns negative remainders positive: v = -1, size 8 gives (-1 + 8) % 8 = 7.
  if (wrap) return (v % size + size) % size;
  return v < 0 ? 0 : v >= size ? size - 1 : v;
}

}  // namespace

void eBitmap::setBorders(uint32_t colour) {
  // On a one-row or one-column bitmap the two writes of a loop hit the same pixels.
  if (_format != RGBA8 && _format != RGBX8) return;
  for (int32_t x = 0; x < _width; x++) {
    setPixel(x, 0, colour);
    setPixel(x, _height - 1, colour);
  }
  for (int32_t y = 0; y < _height; y++) {
    setPixel(0, y, colour);
    setPixel(_width - 1, y, colour);
  }
}

// Stored rows are paddedWidth pixels long.
void eBitmap::setPixel(int32_t x, int32_t y, uint32_t colour) {
  // Other formats are ignored; the position is not checked here, so callers keep it inside the
  // bitmap.
  if (_format != RGB8 && _format != RGBA8 && _format != RGBX8) return;
  const int32_t bpp = getBytesPerPixel();
  // Rows are addressed by the padded length: x 3, y 2, padded width 64, RGBA8 gives (2 x 64 + 3) x
  // 4 = 524 bytes in.
  storeColour(_pixels + (int64_t(y) * _paddedWidth + x) * bpp, colour, bpp);
}

uint32_t eBitmap::sample(int32_t x, int32_t y, bool wrapX, bool wrapY) const {
  // An empty bitmap has nothing to wrap into.
  if (!_pixels || _width <= 0 || _height <= 0) return 0xFFFFFFFFu;
  x = wrapOrClamp(x, _width, wrapX);
  y = wrapOrClamp(y, _height, wrapY);
  // A pixel index; each case scales it by its own bytes per pixel.
  const int64_t at = int64_t(y) * _paddedWidth + x;
  switch (_format) {
    case RGBA8:
    case RGBX8:
      return loadColour(_pixels + 4 * at, 4);
    case RGB8:
      return loadColour(_pixels + 3 * at, 3);
    case PAL8_RGBA8:
    case PAL8_RGBX8:
      // A palette pixel is one index byte, looked up among the four-byte entries.
      return _palette ? loadColour(_palette + 4 * _pixels[at], 4) : 0xFFFFFFFFu;
    default:
      return 0xFFFFFFFFu;
  }
}

uint32_t eBitmap::sample(float u, float v, bool wrapX, bool wrapY) const {
  // On a 64-pixel-wide image u 0.5 reads column 32, and u 1.0 gives 64, which wraps to 0 or clamps
  // to 63.
  return sample(toIndex(float(_width) * u), toIndex(float(_height) * v), wrapX, wrapY);
}

void eBitmap::removePadding() {
  const int32_t bpp = getBytesPerPixel();
  // Nothing to do when the rows are already tight, the format has no byte size, or there are no
  // pixels.
  if ((_paddedWidth == _width && _paddedHeight == _height) || bpp == 0 || !_pixels) return;
  // Copies the first width pixels of each stored row into a tight block, which replacePixels then
  // takes over.
  uint8_t* out = static_cast<uint8_t*>(memAlloc(size_t(_width) * _height * bpp));
  for (int32_t y = 0; y < _height; y++)
    memcpy(out + size_t(y) * _width * bpp, _pixels + size_t(y) * _paddedWidth * bpp, size_t(_width) * bpp);
  replacePixels(out);
  _paddedWidth = _width;
  _paddedHeight = _height;
}

void eBitmap::transpose() {
  const int32_t bpp = getBytesPerPixel();
  if (bpp == 0 || !_pixels) return;
  // Pixel (x, y) lands in row x, column y of a tight block height pixels wide, so padding goes as
  // well.
  uint8_t* out = static_cast<uint8_t*>(memAlloc(size_t(_width) * _height * bpp));
  for (int32_t y = 0; y < _height; y++)
    for (int32_t x = 0; x < _width; x++)
      memcpy(out + (size_t(x) * _height + y) * bpp, _pixels + (size_t(y) * _paddedWidth + x) * bpp, bpp);
  replacePixels(out);
  const int32_t width = _width;
  _width = _paddedWidth = _height;
  _height = _paddedHeight = width;
  // The sides changed, so the next bind must upload again.
  _uploaded = false;
}

void eBitmap::toIdTexPalette() {
  if (!isPaletted() || !_palette) return;
  // Eight groups of 32 entries; group 32, for example, swaps entries 40-47 with 48-55.
  for (int32_t group = 0; group < 256; group += 32) {
    uint8_t eight[8 * 4];
    uint8_t* low = _palette + 4 * (group + 8);
    uint8_t* high = _palette + 4 * (group + 16);
    memcpy(eight, low, sizeof eight);
    memcpy(low, high, sizeof eight);
    memcpy(high, eight, sizeof eight);
  }
  // PAL8_RGBA8 maps to its IDTEX8 form; the other branch gives the RGBX8 IDTEX8 format.
  _format = _format == PAL8_RGBA8 ? PAL8_RGBA8_IDTEX8 : PAL8_RGBX8_IDTEX8;
}
