#pragma once
// The engine's image: pixels in one of a few formats, an optional 256-entry
// palette, the name of the file it came from and its OpenGL texture object.
//
// eBitmap (sizes, padded sizes, pixel block, palette, format, name, GL texture
// name, evaluator; Bitmap::IC): load (by the name's ending), loadShared (the
// scene cache's bitmap loader), the constructors that take over blocks, the
// format queries (getDataSize, getMemorySize, isPaletted, hasAlpha, formatName,
// isPowerOfTwo, isValid, describe), clear, resample, convertTo (true colour to
// palette through render/ColorQuantizer: eColorQuantizer, median cut, k-d tree
// search, a third of Floyd-Steinberg), the archive record (sizes from the file
// are checked before anything is allocated) and the copy. BitmapPixels.cpp:
// setPixel, setBorders, sample (pixel and texture-coordinate forms),
// removePadding, transpose, toIdTexPalette. BitmapGL.cpp: bind (counts in
// textureBindCount, makes the texture object and drops padding at the first
// bind, runs an attached evaluator when the context's _animTime moved, uploads
// when not uploaded), upload (the whole mipmap chain; a bitmap that is not
// valid uploads a separate opaque red 32 x 32 image, its own pixels untouched),
// deleteTexture. BitmapMipLayout.cpp: buildMipLayout. Not built: the texture matrix of a transform at bind (the draw
// context's texture-matrix setting).
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "render/BitmapEvaluator.h"

class eDrawContext;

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
  // The most pixels a bitmap read from a file may have.
  static constexpr int64_t kMaxPixels = 0x10000000;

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
  // Take over blocks the caller allocated with memAlloc.
  eBitmap(int32_t width, int32_t height, uint8_t* pixels, int32_t format);
  eBitmap(int32_t width, int32_t height, uint8_t* pixels, uint8_t* palette, int32_t format);
  // The copy: pixels and palette, without name, texture object or evaluator.
  eBitmap(const eBitmap& source, eCloner& cloner);
  eBitmap(const eBitmap&) = delete;
  eBitmap& operator=(const eBitmap&) = delete;
  ~eBitmap() override;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  // Reads a ".tga" or ".bmp" file (the last three letters decide, in any
  // case); any other name is fatal.
  static eRef<eBitmap> load(const char* name);
  // The scene cache's bitmap loader (Cache::getShared(name, eBitmap::loadShared)
  // reads each file once).
  static eRef<eRefCounter> loadShared(const char* name);

  // 1, 2, 4 ... 2048: the sides OpenGL is given.
  static bool isPowerOfTwo(int32_t n);
  static int32_t bytesPerPixel(int32_t format);
  static bool isPalettedFormat(int32_t format);
  int32_t getBytesPerPixel() const { return bytesPerPixel(_format); }
  int32_t getDataSize() const;
  // The data size plus the palette.
  int32_t getMemorySize() const;
  bool isPaletted() const { return isPalettedFormat(_format); }
  bool hasAlpha() const;
  const char* formatName() const;
  // Both sides powers of two up to 2048, and pixels to show.
  virtual bool isValid() const;
  virtual eString describe() const;

  // Colours are words with red in the lowest byte. RGBA8 and RGBX8 store the
  // colour in every pixel (RGBX8 with alpha 255), RGB8 its three colour
  // bytes; the two plain palette formats get index 0 everywhere and the
  // colour in every palette entry. Other formats are left alone.
  void clear(uint32_t colour);
  void clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  // First and last row and column, for RGBA8 and RGBX8 only.
  void setBorders(uint32_t colour);
  // RGB8, RGBA8 and RGBX8 only; the position must lie in the bitmap.
  void setPixel(int32_t x, int32_t y, uint32_t colour);
  // The colour at (x, y), each coordinate wrapped or clamped into the image:
  // the stored word, RGB8 with alpha 255, the palette entry of the two
  // plain palette formats, opaque white for other formats.
  uint32_t sample(int32_t x, int32_t y, bool wrapX, bool wrapY) const;
  // The same at texture coordinates (width x u, height x v, cut toward zero).
  uint32_t sample(float u, float v, bool wrapX, bool wrapY) const;

  // Nearest sample for one-byte pixels, box average otherwise (enlarging a
  // box-averaged bitmap gives zero pixels). (0, 0) frees the pixel data.
  void resample(int32_t width, int32_t height);
  // Between the plain, the four-byte and the two palette formats (through
  // the colour quantiser); any other pair is fatal.
  void convertTo(int32_t format);
  // Drops the stored rows and columns beyond the image.
  void removePadding();
  // Pixel (x, y) moves to (y, x); the next bind uploads again.
  void transpose();
  // Palette formats only: in each group of 32 entries, 8-15 change places
  // with 16-23, and the format becomes the matching IDTEX8 one.
  void toIdTexPalette();
  // RGBA8 and RGBX8: widens the image to a canvas cleared to opaque red
  // (twice the width below 128 pixels, else one and a half times the height,
  // at least room for a half-width column) and writes up to six successive
  // 2 x 2 reductions in a column to its right, top-down. The bitmap named
  // "C:\game\miptex.bmp" holds its layout already: it only loses half of
  // its width (128 pixels or less) or else of its height.
  void buildMipLayout();

  void deleteTexture();
  // On every texture bind: the first one makes the texture object, then it
  // is bound, the evaluator runs when the context's animation time moved,
  // and the pixels are uploaded when they changed.
  void bind(eDrawContext& context);
  // Creates the texture object when there is none, binds it and loads the
  // pixels with their whole mipmap chain. A bitmap OpenGL cannot take as it
  // is (not valid) shows an opaque red 32 x 32 image instead; its own pixels
  // stay as they are.
  void upload();

 private:
  // Valid, with the palette or the bytes its format's upload reads.
  bool isUploadable() const;
  void replacePixels(uint8_t* pixels);
  void expandPalette(int32_t bytes);
  void quantizeToPalette();
};
