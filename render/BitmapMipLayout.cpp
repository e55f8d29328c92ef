// The mip layout: a bitmap's reductions laid out beside it on one canvas, so
// that an artist can paint each level by hand.
#include <algorithm>
#include <cstring>
#include <iostream>

#include "core/platform/mem.h"
#include "render/Bitmap.h"

namespace {

constexpr int32_t kMaxReductions = 6;

// One 2 x 2 box-averaged reduction of a four-byte image. A pixel whose left
// pair or right pair of sources is fully transparent stays transparent, so
// that cut-out edges do not grow a fringe; on the first and last rows, where
// the level meets the image's border, a nearly transparent pair (alpha at
// most 2) counts as well.
void reduce(const uint8_t* from, int32_t fromStride, uint8_t* to, int32_t toStride, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; y++) {
    const uint8_t* top = from + size_t(2 * y) * fromStride * 4;
    const uint8_t* bottom = top + size_t(fromStride) * 4;
    const bool edgeRow = y == 0 || y == height - 1;
    const int32_t limit = edgeRow ? 2 : 0;
    for (int32_t x = 0; x < width; x++) {
      const uint8_t* tl = top + 8 * x;
      const uint8_t* tr = tl + 4;
      const uint8_t* bl = bottom + 8 * x;
      const uint8_t* br = bl + 4;
      uint8_t* out = to + (size_t(y) * toStride + x) * 4;
      for (int32_t c = 0; c < 4; c++) out[c] = uint8_t((tl[c] + tr[c] + bl[c] + br[c]) / 4);
      const bool leftClear = tl[3] <= limit && bl[3] <= limit;
      const bool rightClear = tr[3] <= limit && br[3] <= limit;
      if (leftClear || rightClear) out[3] = 0;
    }
  }
}

}  // namespace

void eBitmap::buildMipLayout() {
  if (_format != RGBA8 && _format != RGBX8) return;
  if (_name.equalsText("C:\\game\\miptex.bmp")) {
    // This file already holds its layout: keep only the first level's part
    // of the stored rows.
    std::cout << "WARNING: using miptex hack." << std::endl;
    if (_width <= 128)
      _width /= 2;
    else
      _height /= 2;
    _uploaded = false;
    return;
  }
  if (!_pixels || _width <= 0 || _height <= 0) return;
  removePadding();
  // The reductions stack in a column to the right of the image; a wide image
  // gets room for that column even where its height would give less.
  int32_t canvasWidth = _width < 128 ? 2 * _width : _height + _height / 2;
  canvasWidth = std::max(canvasWidth, _width + std::max(_width / 2, 1));
  eRef<eBitmap> canvas = new eBitmap(canvasWidth, _height, _format);
  canvas->clear(255, 0, 0, 255);
  for (int32_t y = 0; y < _height; y++)
    memcpy(canvas->_pixels + size_t(y) * canvasWidth * 4, _pixels + size_t(y) * _width * 4, size_t(_width) * 4);

  const uint8_t* level = _pixels;
  int32_t levelStride = _width, levelWidth = _width, levelHeight = _height, top = 0;
  for (int32_t i = 0; i < kMaxReductions && levelWidth >= 2 && levelHeight >= 2; i++) {
    uint8_t* to = canvas->_pixels + (size_t(top) * canvasWidth + _width) * 4;
    reduce(level, levelStride, to, canvasWidth, levelWidth / 2, levelHeight / 2);
    level = to;
    levelStride = canvasWidth;
    top += levelHeight / 2;
    levelWidth /= 2;
    levelHeight /= 2;
  }

  replacePixels(canvas->_pixels);
  canvas->_pixels = nullptr;
  _width = _paddedWidth = canvasWidth;
  _paddedHeight = _height;
  _uploaded = false;
}
