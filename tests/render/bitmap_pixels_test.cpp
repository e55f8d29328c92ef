/*
 * Checks how eBitmap reads and writes single pixels: sampling by integer or texture coordinate
 * with wrap or clamp on each axis, decoding of each stored format, which formats setPixel and
 * setBorders touch, transposing, dropping padding and the IDTEX palette reorder. The numbered
 * helper puts a known word in each pixel, so an expected value names its pixel, as 0xFF000000 + 16
 * * y + x for a 16-wide image. Later cases cover eCheckerboard's cells, constructors that adopt
 * caller blocks, the power-of-two validity rule and the fatal exit of eBitmap::load on names it
 * refuses.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

#include "core/platform/mem.h"
#include "render/Bitmap.h"
#include "render/Checkerboard.h"
#include "render/Texture.h"

namespace {

// A bitmap whose pixel i holds the colour word base + i (red lowest).
eRef<eBitmap> numbered(int32_t width, int32_t height, int32_t format, uint32_t base = 0xFF000000u) {
  eRef<eBitmap> b = new eBitmap(width, height, format);
  const int32_t bpp = b->getBytesPerPixel();
  // Channel c takes byte c of the word, so RGBA8 stores base + i little-endian, RGB8 drops the top
  // byte and a one-byte format keeps only the low byte.
  for (int32_t i = 0; i < width * height; i++)
    for (int32_t c = 0; c < bpp; c++) b->_pixels[i * bpp + c] = uint8_t((base + uint32_t(i)) >> (8 * c));
  return b;
}

TEST(BitmapPixelsTest, SampleWrapsOrClampsEachAxis) {
  // With pixel (x, y) reading 0xFF000000 + 16 * y + x, {-17, -1} wrapped on both axes is column 15
  // of row 3, 3 * 16 + 15 = 0x3F, and y = 9 wraps to 9 mod 4 = 1 but clamps to 3.
  eRef<eBitmap> b = numbered(16, 4, eBitmap::RGBA8);
  struct Row {
    int32_t x, y;
    bool wrapX, wrapY;
    uint32_t expected;
  } rows[] = {
      {-1, 0, true, false, 0xFF00000Fu},   // column 15
      {-1, 0, false, false, 0xFF000000u},  // column 0
      {16, 1, true, false, 0xFF000010u},   // row 1, column 0
      {16, 1, false, false, 0xFF00001Fu},  // row 1, column 15
      {-17, -1, true, true, 0xFF00003Fu},  // column 15 of row 3
      {3, 9, false, true, 0xFF000013u},    // row 1
      {3, 9, false, false, 0xFF000033u},   // last row
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << ", " << r.y);
    EXPECT_EQ(b->sample(r.x, r.y, r.wrapX, r.wrapY), r.expected);
  }
  // Texture coordinates scale by the size and are cut toward zero.
  EXPECT_EQ(b->sample(-0.0625f, 0.3f, true, false), 0xFF00001Fu);
  // -0.0625 * 16 = -1 and 0.3 * 4 = 1.2 cuts to row 1, so clamping gives column 0, 0x10, where
  // wrapping above gave column 15, 0x1F.
  EXPECT_EQ(b->sample(-0.0625f, 0.3f, false, false), 0xFF000010u);
  EXPECT_EQ(b->sample(1e30f, -1e30f, false, false), 0xFF00000Fu);
  // A NaN x lands in column 0 while 0.5 * 4 picks row 2: 0x20.
  EXPECT_EQ(b->sample(std::nanf(""), 0.5f, false, false), 0xFF000020u);
}

TEST(BitmapPixelsTest, SampleReadsEachFormat) {
  eRef<eBitmap> rgb = new eBitmap(2, 1, eBitmap::RGB8);
  memcpy(rgb->_pixels, "\x01\x02\x03\x04\x05\x06", 6);
  EXPECT_EQ(rgb->sample(1, 0, false, false), 0xFF060504u);

  eRef<eBitmap> x = new eBitmap(1, 1, eBitmap::RGBX8);
  memcpy(x->_pixels, "\x01\x02\x03\x04", 4);
  EXPECT_EQ(x->sample(0, 0, false, false), 0x04030201u);  // the stored word

  eRef<eBitmap> p = new eBitmap(2, 1, eBitmap::PAL8_RGBA8);
  memset(p->_palette, 0, eBitmap::kPaletteSize);
  memcpy(p->_palette + 4 * 7, "\x11\x22\x33\x44", 4);
  p->_pixels[0] = 7;
  EXPECT_EQ(p->sample(0, 0, false, false), 0x44332211u);

  eRef<eBitmap> cmpr = new eBitmap(4, 4, eBitmap::CMPR);
  // A CMPR bitmap and a default-constructed one both sample as 0xFFFFFFFF, the latter even with
  // wrapping on.
  EXPECT_EQ(cmpr->sample(1, 1, false, false), 0xFFFFFFFFu);
  eRef<eBitmap> empty = new eBitmap;
  EXPECT_EQ(empty->sample(-1, 0, true, true), 0xFFFFFFFFu);

  // The texture wraps where its flags repeat.
  eRef<eBitmap> b = numbered(16, 1, eBitmap::RGBA8);
  eRef<eTexture> t = new eTexture(b);
  EXPECT_EQ(t->sample(-0.0625f, 0), 0xFF00000Fu);
  t->_flags |= eTexture::CLAMP_S;
  EXPECT_EQ(t->sample(-0.0625f, 0), 0xFF000000u);
}

TEST(BitmapPixelsTest, SetPixelAndBordersLeaveOtherFormatsAlone) {
  eRef<eBitmap> b = new eBitmap(4, 3, eBitmap::RGBX8);
  // clear stores 0xFF in RGBX8's fourth byte, so the interior reads 0xFF000000, while setBorders
  // writes the whole word, 0x11 included, over columns 0 and 3 and rows 0 and 2.
  b->clear(0u);
  b->setBorders(0x11223344u);
  for (int32_t y = 0; y < 3; y++)
    for (int32_t x = 0; x < 4; x++) {
      const bool border = x == 0 || x == 3 || y == 0 || y == 2;
      EXPECT_EQ(b->sample(x, y, false, false), border ? 0x11223344u : 0xFF000000u) << x << "," << y;
    }

  eRef<eBitmap> rgb = new eBitmap(2, 2, eBitmap::RGB8);
  rgb->clear(0u);
  // Pixel (1, 1) of a 2-wide three-byte image starts at (1 * 2 + 1) * 3 = 9 and gets the word's
  // low three bytes, red first.
  rgb->setPixel(1, 1, 0xAABBCCDDu);
  EXPECT_EQ(0, memcmp(rgb->_pixels + 9, "\xdd\xcc\xbb", 3));
  rgb->setBorders(0xFFFFFFFFu);
  EXPECT_EQ(0, memcmp(rgb->_pixels, "\0\0\0", 3));

  eRef<eBitmap> p = new eBitmap(2, 2, eBitmap::PAL8_RGBX8);
  p->clear(0u);
  p->setPixel(0, 0, 0xFFFFFFFFu);
  EXPECT_EQ(p->_pixels[0], 0);

  // Stored rows of a padded bitmap are longer than the image.
  eRef<eBitmap> padded = new eBitmap(4, 2, eBitmap::RGBA8);
  padded->clear(0u);
  // Only _width shrinks, so rows still step by _paddedWidth: row 1 starts at 1 * 4 * 4 = 16 bytes,
  // not 8.
  padded->_width = 2;
  padded->setPixel(0, 1, 0x01020304u);
  EXPECT_EQ(0, memcmp(padded->_pixels + 16, "\x04\x03\x02\x01", 4));
}

TEST(BitmapPixelsTest, TransposeAndRemovePadding) {
  eRef<eBitmap> b = numbered(3, 2, eBitmap::RGB8);
  b->_uploaded = true;
  b->transpose();
  ASSERT_EQ(b->_width, 2);
  ASSERT_EQ(b->_height, 3);
  EXPECT_EQ(b->_paddedWidth, 2);
  EXPECT_EQ(b->_paddedHeight, 3);
  EXPECT_FALSE(b->_uploaded);
  // New (x, y) is old (y, x), whose index in the 3-wide original was x * 3 + y.
  for (int32_t y = 0; y < 3; y++)
    for (int32_t x = 0; x < 2; x++) EXPECT_EQ(b->sample(x, y, false, false), 0xFF000000u + uint32_t(x * 3 + y));

  // A 3 x 2 image stored in rows of 4, with a third row.
  eRef<eBitmap> p = numbered(4, 3, eBitmap::PAL8_RGBX8, 0);
  // Only the visible size shrinks, so removePadding keeps the first 3 of each 4 bytes in the first
  // 2 rows and drops the third row.
  p->_width = 3;
  p->_height = 2;
  p->removePadding();
  EXPECT_EQ(p->_paddedWidth, 3);
  EXPECT_EQ(p->_paddedHeight, 2);
  EXPECT_EQ(p->getDataSize(), 6);
  EXPECT_EQ(0, memcmp(p->_pixels, "\x00\x01\x02\x04\x05\x06", 6));
}

TEST(BitmapPixelsTest, IdTexPaletteSwapsTheMiddleEightsOfEach32) {
  for (int32_t format : {eBitmap::PAL8_RGBA8, eBitmap::PAL8_RGBX8}) {
    eRef<eBitmap> b = new eBitmap(1, 1, format);
    for (int32_t i = 0; i < 256; i++) memset(b->_palette + 4 * i, i, 4);
    b->toIdTexPalette();
    EXPECT_EQ(b->_format, format == eBitmap::PAL8_RGBA8 ? eBitmap::PAL8_RGBA8_IDTEX8 : eBitmap::PAL8_RGBX8_IDTEX8);
    for (int32_t i = 0; i < 256; i++) {
      const int32_t inGroup = i % 32;
      // In each run of 32 entries, 8 to 15 take the entries 8 higher and 16 to 23 those 8 lower,
      // so entry 40 reads 48 and entry 48 reads 40.
      const int32_t from = inGroup >= 8 && inGroup < 16 ? i + 8 : inGroup >= 16 && inGroup < 24 ? i - 8 : i;
      ASSERT_EQ(b->_palette[4 * i], from) << i;
    }
  }
  // True colour has no palette to reorder.
  eRef<eBitmap> rgba = new eBitmap(1, 1, eBitmap::RGBA8);
  rgba->toIdTexPalette();
  EXPECT_EQ(rgba->_format, eBitmap::RGBA8);
}

TEST(CheckerboardTest, CellsAlternateFromColourA) {
  const uint32_t a = 0xFFFFFFFFu, b = 0xFF000000u;
  eCheckerboard one(8, 8, 8, 8, eBitmap::RGBA8, a, b);
  for (int32_t i = 0; i < 64; i++) ASSERT_EQ(one.sample(i % 8, i / 8, false, false), a) << i;
  EXPECT_EQ(one.getTypeInfo(), &eBitmap::typeInfo);

  eCheckerboard board(8, 4, 2, 2, eBitmap::RGBX8, a, b);
  const char* rows[] = {"AABBAABB", "AABBAABB", "BBAABBAA", "BBAABBAA"};
  for (int32_t y = 0; y < 4; y++)
    for (int32_t x = 0; x < 8; x++)
      EXPECT_EQ(board.sample(x, y, false, false), rows[y][x] == 'A' ? a : b) << x << "," << y;

  // Paletted, a becomes index 1 and b index 2; entries 0 and 3 read all 0xFF bytes, and a's zero
  // top byte stays in entry 1 although the format is RGBX8.
  eCheckerboard pal(4, 4, 2, 2, eBitmap::PAL8_RGBX8, 0x00332211u, b);
  EXPECT_EQ(0, memcmp(pal._pixels, "\1\1\2\2\1\1\2\2\2\2\1\1\2\2\1\1", 16));
  EXPECT_EQ(0, memcmp(pal._palette, "\xff\xff\xff\xff\x11\x22\x33\x00\0\0\0\xff\xff\xff\xff\xff", 16));
}

TEST(BitmapTest, ConstructorsTakeOverTheirBlocks) {
  // Both constructors keep the memAlloc blocks they are given; Bitmap::IC must read two more
  // inside the block and its first value after it.
  const int32_t live = Bitmap::IC;
  {
    uint8_t* pixels = static_cast<uint8_t*>(memAlloc(4));
    uint8_t* palette = static_cast<uint8_t*>(memAlloc(eBitmap::kPaletteSize));
    eRef<eBitmap> p = new eBitmap(2, 2, pixels, palette, eBitmap::PAL8_RGBA8);
    eRef<eBitmap> t = new eBitmap(1, 1, static_cast<uint8_t*>(memAlloc(4)), eBitmap::RGBA8);
    EXPECT_EQ(p->_pixels, pixels);
    EXPECT_EQ(p->_palette, palette);
    EXPECT_EQ(t->_palette, nullptr);
    EXPECT_EQ(t->_paddedWidth, 1);
    EXPECT_EQ(Bitmap::IC, live + 2);
  }
  EXPECT_EQ(Bitmap::IC, live);
}

TEST(BitmapTest, ValidityNeedsPowerOfTwoSidesAndPixels) {
  for (int32_t n : {1, 2, 64, 2048}) EXPECT_TRUE(eBitmap::isPowerOfTwo(n)) << n;
  for (int32_t n : {0, -2, 3, 100, 4096, 1 << 30}) EXPECT_FALSE(eBitmap::isPowerOfTwo(n)) << n;
  EXPECT_TRUE(eRef<eBitmap>(new eBitmap(32, 1, eBitmap::RGB8))->isValid());
  EXPECT_FALSE(eRef<eBitmap>(new eBitmap(100, 64, eBitmap::RGB8))->isValid());
  eRef<eBitmap> freed = new eBitmap(32, 32, eBitmap::RGB8);
  freed->resample(0, 0);
  EXPECT_FALSE(freed->isValid());
}

TEST(BitmapDeathTest, LoadNeedsATgaOrBmpName) {
  for (const char* name : {"a.png", ".tga", "tga", "dir/picture"}) {
    // dup2 makes stdout write to stderr, the stream EXPECT_EXIT matches, and errno is zeroed
    // before the call; even a bare .tga must end the process with code 1.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          errno = 0;
          eBitmap::load(name);
        },
        ::testing::ExitedWithCode(1),
        std::string("\nError\\[Bitmap.cpp\\([0-9]+\\)\\]: eBitmap::load: invalid bitmap name \"") + name + "\"\\.\n")
        << name;
  }
}

}  // namespace
