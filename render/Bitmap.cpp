/*
 * eBitmap holds a pixel buffer and, for paletted formats, a palette, both from memAlloc and freed
 * by the destructor with memFree. getDataSize, computed from the padded sizes and the format, sets
 * how much is allocated, copied and serialized, so the sizes and _format must change together with
 * the buffers. convertTo and resample swap in new pixels through replacePixels, which frees the
 * old buffer and takes the new one; convertTo uses quantizeToPalette and expandPalette to move
 * into and out of paletted layouts.
 */
#include "render/Bitmap.h"

#include <cstring>

#include "core/error.h"
#include "core/io/Archive.h"
#include "core/platform/mem.h"
#include "platform/names.h"
#include "render/bmpio.h"
#include "render/ColorQuantizer.h"

namespace Bitmap {
int32_t IC = 0;
}

E_DEFINE_CLASS(eBitmap, "eBitmap", 0x00001001, &eRefCounter::typeInfo, zeroFilled, noHandler)

eBitmap::eBitmap(int32_t width, int32_t height, int32_t format)
    : _width(width), _height(height), _paddedWidth(width), _paddedHeight(height), _format(format) {
  ++Bitmap::IC;
  // At least one byte is allocated, so a zero-sized bitmap still has a pixel buffer.
  _pixels = static_cast<uint8_t*>(memAlloc(getDataSize() > 0 ? getDataSize() : 1));
  if (isPaletted()) _palette = static_cast<uint8_t*>(memAlloc(kPaletteSize));
}

eBitmap::eBitmap(int32_t width, int32_t height, uint8_t* pixels, int32_t format)
    : eBitmap(width, height, pixels, nullptr, format) {}

// The given buffers are adopted, not copied: the destructor frees them with memFree.
eBitmap::eBitmap(int32_t width, int32_t height, uint8_t* pixels, uint8_t* palette, int32_t format)
    : _width(width),
      _height(height),
      _paddedWidth(width),
      _paddedHeight(height),
      _pixels(pixels),
      _palette(palette),
      _format(format) {
  ++Bitmap::IC;
}

eBitmap::eBitmap(const eBitmap& source, eCloner& cloner)
    : eRefCounter(source, cloner),
      _width(source._width),
      _height(source._height),
      _paddedWidth(source._paddedWidth),
      _paddedHeight(source._paddedHeight),
      _format(source._format) {
  ++Bitmap::IC;
  const int32_t size = getDataSize();
  // A source without pixels, or with a data size of zero, gives a clone with no new pixel buffer.
  if (source._pixels && size > 0) {
    _pixels = static_cast<uint8_t*>(memAlloc(size_t(size)));
    memcpy(_pixels, source._pixels, size_t(size));
  }
  if (source._palette) {
    _palette = static_cast<uint8_t*>(memAlloc(kPaletteSize));
    memcpy(_palette, source._palette, kPaletteSize);
  }
}

eBitmap::~eBitmap() {
  // An archive may hand one evaluator to several bitmaps: the others' binds
  // must not write into this one.
  if (_evaluator) _evaluator->detachFrom(this);
  deleteTexture();
  memFree(_pixels);
  memFree(_palette);
  --Bitmap::IC;
}

eObject* eBitmap::clone(eCloner& cloner) { return new eBitmap(*this, cloner); }

void eBitmap::serialize(eArchive& ar) {
  // The texture is dropped before the sizes and pixels it was made from change.
  if (ar.isLoading()) deleteTexture();
  ar.serialize(_width);
  ar.serialize(_height);
  if (!ar.isLoading() || ar.version() >= 107) {
    ar.serialize(_paddedWidth);
    ar.serialize(_paddedHeight);
  } else {
    // Archives before version 107 store no padded sizes, so the rows are taken as unpadded.
    _paddedWidth = _width;
    _paddedHeight = _height;
  }
  ar.serialize(_format);
  if (ar.isLoading()) {
    // Sizes come from the file: the rows must hold the image and the data
    // must be in the file before anything is allocated.
    if (_width < 0 || _height < 0 || _paddedWidth < _width || _paddedHeight < _height ||
        int64_t(_paddedWidth) * _paddedHeight > kMaxPixels)
      E_ARCHIVE_FATAL("%s: bad bitmap size %ix%i (rows of %i, %i rows).", ar.displayName(), _width, _height,
                      _paddedWidth, _paddedHeight);
    // Once the sizes pass the check, the old buffers are replaced; a data size of zero leaves
    // _pixels null.
    const int32_t size = getDataSize();
    memFree(_pixels);
    _pixels = nullptr;
    if (size > 0) {
      ar.checkCount(size, 1);
      _pixels = static_cast<uint8_t*>(memAlloc(size_t(size)));
    }
    memFree(_palette);
    _palette = isPaletted() ? static_cast<uint8_t*>(memAlloc(kPaletteSize)) : nullptr;
  }
  // The same calls write the buffers when saving and fill the new ones when loading.
  if (getDataSize() > 0) ar.serializeBytes(_pixels, getDataSize());
  if (isPaletted()) ar.serializeBytes(_palette, kPaletteSize);
  ar.serializeString(_name);
  // Archives before version 100 carry no evaluator.
  if (!ar.isLoading() || ar.version() >= 100)
    ar.serializeRef(_evaluator);
  else
    _evaluator = nullptr;
  // The record names the evaluator's class only: it takes the bitmap that
  // brought it, now complete, so the loaded image moves.
  if (ar.isLoading() && _evaluator) _evaluator->attach(this);
}

eRef<eBitmap> eBitmap::load(const char* name) {
  const size_t length = strlen(name);
  // The last three characters pick the loader, regardless of case: "a.TGA" goes to tgaLoad; a
  // shorter name or any other ending is fatal.
  if (length >= 5) {
    const char* ending = name + length - 3;
    if (equalsNoCase(ending, "tga")) return tgaLoad(name);
    if (equalsNoCase(ending, "bmp")) return bmp8B_Load(name);
  }
  E_FATAL("eBitmap::load: invalid bitmap name \"%s\".", name);
}

eRef<eRefCounter> eBitmap::loadShared(const char* name) { return load(name).get(); }

// 512 & 511 is 0, so 512 passes; 0 fails n >= 1, and 4096 fails the upper bound.
bool eBitmap::isPowerOfTwo(int32_t n) { return n >= 1 && n <= 2048 && (n & (n - 1)) == 0; }

// Only the image sizes are tested, not the padded ones.
bool eBitmap::isValid() const { return isPowerOfTwo(_width) && isPowerOfTwo(_height) && _pixels; }

int32_t eBitmap::bytesPerPixel(int32_t format) {
  if (isPalettedFormat(format)) return 1;
  switch (format) {
    case RGBA8:
    case RGBX8:
    case RGBA8_SWIZZLED:
    case RGBX8_SWIZZLED:
      return 4;
    case RGB8:
      return 3;
    default:
      return 0;  // CMPR is handled by getDataSize
  }
}

bool eBitmap::isPalettedFormat(int32_t format) {
  switch (format) {
    case PAL8_RGBA8:
    case PAL8_RGBX8:
    case PAL8_RGBA8_IDTEX8:
    case PAL8_RGBX8_IDTEX8:
    case 46:
    case 47:
      return true;
    default:
      return false;
  }
}

int32_t eBitmap::getDataSize() const {
  // CMPR takes half a byte per pixel, so padded 64x64 gives 2048 bytes; otherwise 100x50 RGB8
  // gives 15000.
  if (_format == CMPR) return _paddedWidth * _paddedHeight / 2;
  return _paddedWidth * _paddedHeight * getBytesPerPixel();
}

int32_t eBitmap::getMemorySize() const { return getDataSize() + (isPaletted() ? kPaletteSize : 0); }

bool eBitmap::hasAlpha() const {
  return _format == RGBA8 || _format == PAL8_RGBA8 || _format == PAL8_RGBA8_IDTEX8 || _format == RGBA8_SWIZZLED;
}

const char* eBitmap::formatName() const {
  switch (_format) {
    case RGBA8: return "RGBA8";
    case RGB8: return "RGB8";
    case PAL8_RGBA8: return "PAL8_RGBA8";
    case PAL8_RGBX8: return "PAL8_RGBX8";
    case RGBX8: return "RGBX8";
    case PAL8_RGBA8_IDTEX8: return "PAL8_RGBA8_IDTEX8";
    case PAL8_RGBX8_IDTEX8: return "PAL8_RGBX8_IDTEX8";
    case RGBA8_SWIZZLED: return "RGBA8_SWIZZLED";
    case RGBX8_SWIZZLED: return "RGBX8_SWIZZLED";
    case CMPR: return "CMPR";
    default: return "unknown";
  }
}

eString eBitmap::describe() const {
  // The name goes in last through the string, so a long one is never cut.
  eString head = eString::format("handle: %3u - %3ix%3i/%2i ", _glName, _width, _height, getBytesPerPixel() * 8);
  // A 12-character name gets 18 spaces; a name of 30 or more characters gets none.
  int32_t pad = 30 - _name.length();
  return head + eString(' ', pad > 0 ? pad : 0) + _name + " - " + formatName();
}

void eBitmap::clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Red goes in the low byte and alpha in the high one, as clear(uint32_t) unpacks them.
  clear(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24);
}

void eBitmap::clear(uint32_t colour) {
  const uint8_t c[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
  const int32_t n = _paddedWidth * _paddedHeight;
  switch (_format) {
    case RGBA8:
    case RGBX8:
      for (int32_t i = 0; i < n; i++) {
        memcpy(_pixels + 4 * i, c, 3);
        // RGBX8 always stores 255 in the fourth byte, whatever alpha was given.
        _pixels[4 * i + 3] = _format == RGBX8 ? 255 : c[3];
      }
      break;
    case RGB8:
      for (int32_t i = 0; i < n; i++) memcpy(_pixels + 3 * i, c, 3);
      break;
    case PAL8_RGBA8:
    case PAL8_RGBX8:
      // Paletted bitmaps point every pixel at entry 0 and fill all 256 entries with the colour;
      // every other format is left as it is.
      memset(_pixels, 0, n);
      for (int32_t i = 0; i < 256; i++) memcpy(_palette + 4 * i, c, 4);
      break;
    default:
      break;
  }
}

void eBitmap::replacePixels(uint8_t* pixels) {
  // The old buffer is freed, and the bitmap owns the new one from here on.
  memFree(_pixels);
  _pixels = pixels;
}

void eBitmap::resample(int32_t width, int32_t height) {
  // A target of 0x0 frees both buffers but keeps the sizes.
  if (width == 0 && height == 0) {
    memFree(_pixels);
    memFree(_palette);
    _pixels = _palette = nullptr;
    return;
  }
  const int32_t bpp = getBytesPerPixel();
  // A format with zero bytes per pixel, such as CMPR, is left unchanged.
  if ((width == _width && height == _height) || bpp == 0) return;
  uint8_t* out = static_cast<uint8_t*>(memAlloc(size_t(width) * height * bpp));
  if (bpp == 1) {
    for (int32_t y = 0; y < height; y++)
      for (int32_t x = 0; x < width; x++)
        out[y * width + x] = _pixels[int64_t(_height) * y / height * _paddedWidth + int64_t(_width) * x / width];
  } else {
    // Other formats average one block per channel: 256x256 to 64x64 averages 4x4 = 16 source
    // pixels; a target larger than the source gives empty blocks and 0.
    const int32_t bw = _width / width, bh = _height / height, cells = bw * bh;
    for (int32_t y = 0; y < height; y++)
      for (int32_t x = 0; x < width; x++)
        for (int32_t ch = 0; ch < bpp; ch++) {
          int32_t sum = 0;
          for (int32_t j = 0; j < bh; j++)
            for (int32_t i = 0; i < bw; i++)
              sum += _pixels[((y * bh + j) * _paddedWidth + x * bw + i) * bpp + ch];
          out[(y * width + x) * bpp + ch] = uint8_t(cells ? sum / cells : 0);
        }
  }
  replacePixels(out);
  // The new buffer has no padding, so the padded sizes follow the image sizes.
  _width = _paddedWidth = width;
  _height = _paddedHeight = height;
}

void eBitmap::quantizeToPalette() {
  eColorQuantizer* q = new eColorQuantizer;
  // The pixels are read as one 32-bit word each, so the layout must be four bytes per pixel.
  q->quantize(reinterpret_cast<const uint32_t*>(_pixels), _paddedWidth, _paddedHeight, 256);
  replacePixels(q->_indices);
  // The bitmap now owns the index buffer; the quantizer's pointer to it is cleared before q is
  // deleted.
  q->_indices = nullptr;
  if (!_palette) _palette = static_cast<uint8_t*>(memAlloc(kPaletteSize));
  memcpy(_palette, q->_palette, kPaletteSize);
  delete q;
}

// Palette indices become their entries' first `bytes` channels.
void eBitmap::expandPalette(int32_t bytes) {
  const int32_t n = _paddedWidth * _paddedHeight;
  uint8_t* out = static_cast<uint8_t*>(memAlloc(size_t(n) * bytes));
  // Index 3 copies from palette offset 12; with 3 bytes, the entry's fourth channel is left out.
  for (int32_t i = 0; i < n; i++) memcpy(out + i * bytes, _palette + 4 * _pixels[i], bytes);
  replacePixels(out);
  memFree(_palette);
  _palette = nullptr;
}

void eBitmap::convertTo(int32_t format) {
  if (format == _format) return;
  const int32_t from = _format;
  const int32_t n = _paddedWidth * _paddedHeight;
  const bool toFour = format == RGBA8 || format == RGBX8;
  const bool fromFour = from == RGBA8 || from == RGBX8;
  const bool fromPal = from == PAL8_RGBA8 || from == PAL8_RGBX8;
  // Between these pairs the bytes stay as they are and only _format changes, as from
  // PAL8_RGBA8_IDTEX8 to PAL8_RGBA8.
  const bool sameLayout = (fromFour && toFour) || (fromPal && (format == PAL8_RGBA8 || format == PAL8_RGBX8)) ||
                          (from == PAL8_RGBA8_IDTEX8 && format == PAL8_RGBA8) ||
                          (from == PAL8_RGBX8_IDTEX8 && format == PAL8_RGBX8);
  if (sameLayout) {
    // only the code changes
  } else if (fromFour && format == RGB8) {
    uint8_t* out = static_cast<uint8_t*>(memAlloc(size_t(n) * 3));
    for (int32_t i = 0; i < n; i++) memcpy(out + 3 * i, _pixels + 4 * i, 3);
    replacePixels(out);
  } else if (from == RGB8 && toFour) {
    uint8_t* out = static_cast<uint8_t*>(memAlloc(size_t(n) * 4));
    for (int32_t i = 0; i < n; i++) {
      memcpy(out + 4 * i, _pixels + 3 * i, 3);
      out[4 * i + 3] = 255;
    }
    replacePixels(out);
  } else if ((fromFour || from == RGB8) && (format == PAL8_RGBA8 || format == PAL8_RGBX8)) {
    // Quantizing needs four bytes per pixel, so RGB8 first becomes RGBX8 with alpha 255; _format
    // is set to the target at the end.
    if (from == RGB8) convertTo(RGBX8);
    quantizeToPalette();
  } else if (fromPal && toFour) {
    expandPalette(4);
  } else if (fromPal && format == RGB8) {
    expandPalette(3);
  } else {
    // Any other pair is fatal, such as a move from CMPR or into an IDTEX8 format.
    E_FATAL("eBitmap::convertTo: unknown combination (%i -> %i)", from, format);
  }
  _format = format;
}
