#pragma once
// The engine's image: pixels in one of a few formats, an optional 256-entry
// palette, the name of the file it came from and its OpenGL texture object.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "render/BitmapEvaluator.h"

// Live bitmaps (printed by the statistics overlay).
namespace Bitmap {
extern int32_t IC;
}

class eBitmap : public eRefCounter {
  E_DECLARE_CLASS(eBitmap);

 public:
  enum : int32_t {
    RGBA8 = 0,
    RGB8 = 1,
    PAL8_RGBA8 = 2,
    PAL8_RGBX8 = 3,
    RGBX8 = 4,
    PAL8_RGBA8_IDTEX8 = 5,
    PAL8_RGBX8_IDTEX8 = 6,
    RGBA8_SWIZZLED = 44,
    RGBX8_SWIZZLED = 45,
    CMPR = 77,
  };
  static constexpr int32_t kPaletteSize = 1024;  // 256 entries of R, G, B, A

  int32_t _width = 0;
  int32_t _height = 0;
  int32_t _paddedWidth = 0;   // row length of the stored pixels
  int32_t _paddedHeight = 0;  // stored rows
  uint32_t _glName = 0;       // 0 until a texture object exists
  uint8_t* _pixels = nullptr;
  uint8_t* _palette = nullptr;  // present exactly for the palette formats
  int32_t _format = RGBA8;
  eString _name;
  bool _uploaded = false;
  eRef<eBitmapEvaluator> _evaluator;

  eBitmap() { ++Bitmap::IC; }
  // Pixel contents are undefined; palette formats get a palette block.
  eBitmap(int32_t width, int32_t height, int32_t format);
  // The copy: pixels and palette, without name, texture object or evaluator.
  eBitmap(const eBitmap& source, eCloner& cloner);
  eBitmap(const eBitmap&) = delete;
  eBitmap& operator=(const eBitmap&) = delete;
  ~eBitmap() override;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  static int32_t bytesPerPixel(int32_t format);
  static bool isPalettedFormat(int32_t format);
  int32_t getBytesPerPixel() const { return bytesPerPixel(_format); }
  int32_t getDataSize() const;
  // The data size plus the palette.
  int32_t getMemorySize() const;
  bool isPaletted() const { return isPalettedFormat(_format); }
  bool hasAlpha() const;
  const char* formatName() const;
  virtual eString describe() const;

  // Colours are words with red in the lowest byte. RGBA8 and RGBX8 store the
  // colour in every pixel (RGBX8 with alpha 255), RGB8 its three colour
  // bytes; the two plain palette formats get index 0 everywhere and the
  // colour in every palette entry. Other formats are left alone.
  void clear(uint32_t colour);
  void clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

  // Nearest sample for one-byte pixels, box average otherwise (enlarging a
  // box-averaged bitmap gives zero pixels). (0, 0) frees the pixel data.
  void resample(int32_t width, int32_t height);
  // Between the plain, the four-byte and the two palette formats (through
  // the colour quantiser); any other pair is fatal.
  void convertTo(int32_t format);

  void deleteTexture();
  // Binds the bitmap's OpenGL texture object (none while it has none).
  void bind();
  // Creates the texture object when there is none, binds it and loads the
  // pixels with their whole mipmap chain (a bitmap without pixels loads none).
  void upload();

 private:
  void replacePixels(uint8_t* pixels);
  void expandPalette(int32_t bytes);
  void quantizeToPalette();
};
