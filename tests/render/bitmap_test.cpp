/*
 * Checks eBitmap's per-format sizes, descriptions, conversions and resampling, then uploads to
 * OpenGL and eColorQuantizer. A table fixes, for each format code at 64 x 64, the data and memory
 * sizes, palette, alpha and name. The upload tests open a window with glwin::begin and read back
 * the bound texture's level 0, and the quantizer tests pin box counts, palettes and indices,
 * including the error carried to the right and the choice of box to split. The last case has
 * convertTo quantise true colour into a palette.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>
#include <unistd.h>

#include "render/Bitmap.h"
#include "render/ColorQuantizer.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// dataSize counts pixel bytes of a 64 x 64 bitmap; memorySize adds any palette.
struct FormatRow {
  int32_t format;
  int32_t dataSize;  // of 64 x 64
  int32_t memorySize;
  bool paletted;
  bool alpha;
  const char* name;
};

TEST(BitmapTest, SizesAndKindsFollowTheFormat) {
  // Paletted codes take one byte per pixel, 4096, plus a 1024-byte palette; CMPR takes half a
  // byte, 2048; code 46 counts as paletted but unnamed, and code 9 gets no storage.
  const FormatRow rows[] = {
      {eBitmap::RGBA8, 16384, 16384, false, true, "RGBA8"},
      {eBitmap::RGB8, 12288, 12288, false, false, "RGB8"},
      {eBitmap::PAL8_RGBA8, 4096, 5120, true, true, "PAL8_RGBA8"},
      {eBitmap::PAL8_RGBX8, 4096, 5120, true, false, "PAL8_RGBX8"},
      {eBitmap::RGBX8, 16384, 16384, false, false, "RGBX8"},
      {eBitmap::PAL8_RGBA8_IDTEX8, 4096, 5120, true, true, "PAL8_RGBA8_IDTEX8"},
      {eBitmap::RGBA8_SWIZZLED, 16384, 16384, false, true, "RGBA8_SWIZZLED"},
      {46, 4096, 5120, true, false, "unknown"},
      {eBitmap::CMPR, 2048, 2048, false, false, "CMPR"},
      {9, 0, 0, false, false, "unknown"},
  };
  for (const FormatRow& row : rows) {
    eRef<eBitmap> b = new eBitmap(64, 64, row.format);
    SCOPED_TRACE(row.name);
    EXPECT_EQ(b->getDataSize(), row.dataSize);
    EXPECT_EQ(b->getMemorySize(), row.memorySize);
    EXPECT_EQ(b->isPaletted(), row.paletted);
    EXPECT_EQ(b->_palette != nullptr, row.paletted);
    EXPECT_EQ(b->hasAlpha(), row.alpha);
    EXPECT_STREQ(b->formatName(), row.name);
  }
}

TEST(BitmapTest, DescribeAndTextureDescribe) {
  eRef<eBitmap> b = new eBitmap(16, 8, eBitmap::RGB8);
  b->_name = "wall.tga";
  // 24 is the bit depth of RGB8's three bytes; width and height are padded to three places.
  EXPECT_STREQ(b->describe().c_str(), "handle:   0 -  16x  8/24                       wall.tga - RGB8");
  eRef<eTexture> t = new eTexture(b);
  t->_flags = eTexture::CLAMP_T;
  const eString text = t->describe();
  EXPECT_TRUE(text.startsWith("0x"));
  // Only CLAMP_T is set, so s prints REPEAT and t prints CLAMP.
  EXPECT_TRUE(text.endsWith("wall.tga - RGB8 REPEAT /  CLAMP")) << text.c_str();
}

TEST(BitmapTest, ClearAndConversions) {
  eRef<eBitmap> b = new eBitmap(2, 2, eBitmap::PAL8_RGBA8);
  // All four channels survive conversion into RGBX8 here, 40 included, although clear on RGBX8
  // forces the fourth byte to 0xFF below.
  b->clear(10, 20, 30, 40);
  b->convertTo(eBitmap::RGBX8);
  ASSERT_EQ(b->_palette, nullptr);
  ASSERT_EQ(b->getDataSize(), 16);
  for (int i = 0; i < 4; i++) EXPECT_EQ(0, memcmp(b->_pixels + 4 * i, "\x0a\x14\x1e\x28", 4));

  // RGB8 keeps each pixel's first three bytes, and RGBA8 then adds 0xFF as the fourth.
  b->convertTo(eBitmap::RGB8);
  EXPECT_EQ(b->getDataSize(), 12);
  EXPECT_EQ(0, memcmp(b->_pixels, "\x0a\x14\x1e\x0a\x14\x1e", 6));
  b->convertTo(eBitmap::RGBA8);
  EXPECT_EQ(0, memcmp(b->_pixels, "\x0a\x14\x1e\xff\x0a\x14\x1e\xff", 8));

  // RGBX8 keeps its fourth byte opaque whatever the colour says.
  b->convertTo(eBitmap::RGBX8);
  b->clear(0x00FFFFFFu);
  EXPECT_EQ(0, memcmp(b->_pixels + 12, "\xff\xff\xff\xff", 4));
}

TEST(BitmapTest, ResampleAveragesAndRepeats) {
  eRef<eBitmap> b = new eBitmap(4, 2, eBitmap::RGBA8);
  for (int i = 0; i < 32; i++) b->_pixels[i] = uint8_t(i);
  b->resample(2, 1);
  ASSERT_EQ(b->_width, 2);
  ASSERT_EQ(b->_paddedHeight, 1);
  // Block of pixels 0, 1, 4, 5: channel 0 is (0 + 4 + 16 + 20) / 4.
  EXPECT_EQ(b->_pixels[0], 10);
  // Byte i holds i, so the second output pixel averages channel 0 of pixels 2, 3, 6 and 7: (8 + 12
  // + 24 + 28) / 4 = 18.
  EXPECT_EQ(b->_pixels[4], 18);

  b->resample(4, 4);  // enlarging averages no pixel
  for (int i = 0; i < 64; i++) ASSERT_EQ(b->_pixels[i], 0);

  eRef<eBitmap> p = new eBitmap(2, 2, eBitmap::PAL8_RGBX8);
  memcpy(p->_pixels, "\x01\x02\x03\x04", 4);
  // Paletted pixels are repeated instead, each index over a 2 x 2 block, and the palette stays.
  p->resample(4, 4);
  EXPECT_EQ(0, memcmp(p->_pixels, "\x01\x01\x02\x02\x01\x01\x02\x02\x03\x03\x04\x04\x03\x03\x04\x04", 16));
  EXPECT_NE(p->_palette, nullptr);
}

TEST(BitmapDeathTest, UnknownConversionIsFatal) {
  // This pair of formats, codes 5 and 3 in the message, has no conversion, so convertTo exits with
  // code 1.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        eRef<eBitmap> b = new eBitmap(2, 2, eBitmap::PAL8_RGBA8_IDTEX8);
        errno = 0;
        b->convertTo(eBitmap::PAL8_RGBX8);
      },
      ::testing::ExitedWithCode(1),
      "\nError\\[Bitmap.cpp\\([0-9]+\\)\\]: eBitmap::convertTo: unknown combination \\(5 -> 3\\)\n");
}

}  // namespace

namespace {

// Reads level 0 of whatever texture is bound to GL_TEXTURE_2D as w * h RGBA texels, so it relies
// on the preceding upload having bound the texture it checks.
std::vector<uint8_t> textureLevel0(int w, int h) {
  std::vector<uint8_t> out(size_t(w) * h * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

TEST(BitmapUploadTest, PaletteAndRgbPixelsReachOpenGl) {
  glwin::begin();
  eRef<eBitmap> p = new eBitmap(2, 2, eBitmap::PAL8_RGBA8);
  p->clear(1, 2, 3, 4);
  memcpy(p->_palette + 4, "\x09\x08\x07\x06", 4);
  p->_pixels[3] = 1;
  // Upload expands indices through the palette: texel 0 gets the colour clear set and texel 3,
  // index 1, gets entry 1.
  p->upload();
  ASSERT_NE(p->_glName, 0u);
  EXPECT_TRUE(p->_uploaded);
  std::vector<uint8_t> texels = textureLevel0(2, 2);
  EXPECT_EQ(0, memcmp(texels.data(), "\x01\x02\x03\x04", 4));
  EXPECT_EQ(0, memcmp(texels.data() + 12, "\x09\x08\x07\x06", 4));

  // Three-byte rows of an odd width are read unpadded.
  eRef<eBitmap> rgb = new eBitmap(1, 2, eBitmap::RGB8);
  memcpy(rgb->_pixels, "\x10\x20\x30\x40\x50\x60", 6);
  rgb->upload();
  texels = textureLevel0(1, 2);
  EXPECT_EQ(0, memcmp(texels.data(), "\x10\x20\x30\xff\x40\x50\x60\xff", 8));
  const uint32_t name = rgb->_glName;
  rgb->deleteTexture();
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_FALSE(rgb->_uploaded);
}

}  // namespace

namespace {

TEST(BitmapUploadTest, MaterialUploadsEveryMapAndTruncates) {
  glwin::begin();
  // The context's _textureFlags are expected to hold the first map's CLAMP_S after uploadMaps.
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eBitmap> b = new eBitmap(2, 2, eBitmap::RGBA8);
  b->clear(0xFFFFFFFFu);
  eRef<eMaterial> m = new eMaterial(new eTexture(b));
  m->_maps[0]->_flags = eTexture::CLAMP_S;
  // A null map follows the real one, and uploadMaps still uploads b.
  m->addTexture(nullptr);
  m->uploadMaps();
  EXPECT_TRUE(b->_uploaded);
  EXPECT_NE(b->_glName, 0u);
  EXPECT_EQ(context->_textureFlags, eTexture::CLAMP_S);
  m->truncateMaps(1);
  EXPECT_EQ(m->getMapCount(), 1);
  // truncateMaps never adds maps: asking for 3 keeps the 1 left.
  m->truncateMaps(3);
  EXPECT_EQ(m->getMapCount(), 1);
}

}  // namespace

namespace {

TEST(ColorQuantizerTest, FewColoursAreKeptExactly) {
  std::vector<uint32_t> pixels;
  // (i % 200) * 0x010203 gives 200 distinct opaque colours over 256 pixels, within the 256 limit,
  // so each gets a box of its own and an exact palette entry.
  for (int i = 0; i < 64 * 4; i++) pixels.push_back(0xFF000000u | uint32_t((i % 200) * 0x010203));
  std::unique_ptr<eColorQuantizer> q(new eColorQuantizer);
  q->quantize(pixels.data(), 64, 4, 256);
  EXPECT_EQ(q->_boxCount, 200);
  for (size_t i = 0; i < pixels.size(); i++) ASSERT_EQ(q->_palette[q->_indices[i]], pixels[i]) << i;

  const uint32_t one[4] = {0x11223344u, 0x11223344u, 0x11223344u, 0x11223344u};
  q->quantize(one, 2, 2, 256);
  EXPECT_EQ(q->_boxCount, 1);
  EXPECT_EQ(q->_palette[0], 0x11223344u);
  EXPECT_EQ(0, memcmp(q->_indices, "\0\0\0\0", 4));
}

TEST(ColorQuantizerTest, ErrorMovesTheNextPixelToAnotherColour) {
  // Two boxes: {100 x10, 60} averages 96 and {54, 0 x10} averages 4; split at 54.
  std::vector<uint32_t> pixels = {60, 54};
  for (int i = 0; i < 10; i++) pixels.push_back(100);
  for (int i = 0; i < 10; i++) pixels.push_back(0);
  std::unique_ptr<eColorQuantizer> q(new eColorQuantizer);
  // Values below 256 sit in the low byte alone, so palette words are the box averages, truncated:
  // 1060 / 11 gives 96 and 54 / 11 gives 4.
  q->quantize(pixels.data(), 22, 1, 2);
  ASSERT_EQ(q->_boxCount, 2);
  EXPECT_EQ(q->_palette[0], 96u);
  EXPECT_EQ(q->_palette[1], 4u);
  EXPECT_EQ(q->_indices[0], 0);
  // 54 alone is nearer 96; the error -36 x 7/48 brings it to 48, nearer 4.
  EXPECT_EQ(q->_indices[1], 1);
}

// The error goes on at exactly 7/48 to the right: 6/48 would map pixel 6 of
// this row to another colour, 8/48 pixel 4.
TEST(ColorQuantizerTest, TheErrorPassesSevenFortyEighthsToTheRight) {
  // Averages truncate: (255 + 240) / 2 = 247, the two 120s make 120, and (90 + 0 + 101 + 60) / 4 =
  // 62.
  const uint32_t pixels[8] = {255, 240, 120, 90, 120, 0, 101, 60};
  std::unique_ptr<eColorQuantizer> q(new eColorQuantizer);
  q->quantize(pixels, 8, 1, 3);
  ASSERT_EQ(q->_boxCount, 3);
  EXPECT_EQ(std::vector<uint32_t>(q->_palette, q->_palette + 3), (std::vector<uint32_t>{247, 62, 120}));
  EXPECT_EQ(std::vector<uint8_t>(q->_indices, q->_indices + 8), (std::vector<uint8_t>{0, 0, 2, 1, 2, 1, 1, 1}));
}

// Every third box split goes to the box split least often, the others to
// the box of the largest volume: over 256 colours the palette shows which.
TEST(ColorQuantizerTest, EveryThirdSplitTakesTheLeastSplitBox) {
  // 1024 colours: x and y in red and green, their product in blue.
  std::vector<uint32_t> pixels;
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x) pixels.push_back(0xFF000000u | (x * 8) | (y * 8) << 8 | ((x * y) & 0xFF) << 16);
  std::unique_ptr<eColorQuantizer> q(new eColorQuantizer);
  q->quantize(pixels.data(), 32, 32, 256);
  ASSERT_EQ(q->_boxCount, 256);
  // How often each box was split: 7 to 10 times, balanced by the third splits.
  std::vector<int32_t> splits(11, 0);
  // Boxes split 10 times or more share the last slot.
  for (int32_t i = 0; i < 256; ++i) ++splits[std::min<int32_t>(q->_boxes[i].splits, 10)];
  EXPECT_EQ(splits, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 32, 170, 34, 20}));
  EXPECT_EQ(q->_palette[128], 0xFF08B060u);
  EXPECT_EQ(q->_palette[255], 0xFFAF34D8u);
}

TEST(BitmapTest, TrueColourToPaletteQuantises) {
  eRef<eBitmap> b = new eBitmap(4, 4, eBitmap::RGB8);
  // Eight pixels of each of two colours become one index byte each, and both colours appear
  // exactly in the palette with 0xFF as fourth byte.
  for (int i = 0; i < 16; i++) memcpy(b->_pixels + 3 * i, i < 8 ? "\x10\x20\x30" : "\xf0\xe0\xd0", 3);
  b->convertTo(eBitmap::PAL8_RGBX8);
  ASSERT_EQ(b->getDataSize(), 16);
  ASSERT_NE(b->_palette, nullptr);
  EXPECT_EQ(0, memcmp(b->_palette + 4 * b->_pixels[0], "\x10\x20\x30\xff", 4));
  EXPECT_EQ(0, memcmp(b->_palette + 4 * b->_pixels[15], "\xf0\xe0\xd0\xff", 4));
}

}  // namespace
