#include <gtest/gtest.h>

#include <cstring>

#include "render/Bitmap.h"
#include "tests/support/stream_capture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FFu;

uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

TEST(BitmapMipLayoutTest, CanvasWidthFollowsTheImageSize) {
  const struct {
    int32_t width, height, canvas;
  } rows[] = {
      {4, 4, 8},       {127, 2, 254},  // below 128: twice the width
      {128, 128, 192}, {256, 512, 768},  // else one and a half times the height
      {128, 64, 192},  // never narrower than the image and a half-width column
      {1, 1, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.width << " x " << r.height);
    eRef<eBitmap> b = new eBitmap(r.width, r.height, eBitmap::RGBA8);
    b->clear(1, 2, 3, 255);
    b->_uploaded = true;
    b->buildMipLayout();
    EXPECT_EQ(b->_width, r.canvas);
    EXPECT_EQ(b->_paddedWidth, r.canvas);
    EXPECT_EQ(b->_height, r.height);
    EXPECT_EQ(b->_paddedHeight, r.height);
    EXPECT_FALSE(b->_uploaded);
    EXPECT_EQ(b->sample(0, 0, false, false), rgba(1, 2, 3, 255));
    EXPECT_EQ(b->sample(r.canvas - 1, r.height - 1, false, false), kRed);
  }
}

TEST(BitmapMipLayoutTest, ReductionsStackBesideTheImageOnRed) {
  // 4 x 4: the 2 x 2 level at (4, 0), the 1 x 1 level at (4, 2).
  eRef<eBitmap> b = new eBitmap(4, 4, eBitmap::RGBA8);
  for (int32_t y = 0; y < 4; y++)
    for (int32_t x = 0; x < 4; x++) b->setPixel(x, y, rgba(uint8_t(16 * (4 * y + x)), 200, 7, 255));
  b->buildMipLayout();
  ASSERT_EQ(b->_width, 8);
  EXPECT_EQ(b->sample(3, 3, false, false), rgba(240, 200, 7, 255));
  // (0 + 16 + 64 + 80) / 4, (32 + 48 + 96 + 112) / 4, ...
  EXPECT_EQ(b->sample(4, 0, false, false), rgba(40, 200, 7, 255));
  EXPECT_EQ(b->sample(5, 0, false, false), rgba(72, 200, 7, 255));
  EXPECT_EQ(b->sample(4, 1, false, false), rgba(168, 200, 7, 255));
  EXPECT_EQ(b->sample(5, 1, false, false), rgba(200, 200, 7, 255));
  // The second level reduces the first: (40 + 72 + 168 + 200) / 4.
  EXPECT_EQ(b->sample(4, 2, false, false), rgba(120, 200, 7, 255));
  for (const auto& at : {std::pair{5, 2}, {4, 3}, {5, 3}, {6, 0}, {7, 3}}) {
    SCOPED_TRACE(testing::Message() << at.first << ", " << at.second);
    EXPECT_EQ(b->sample(at.first, at.second, false, false), kRed);
  }
}

TEST(BitmapMipLayoutTest, StopsAfterSixReductions) {
  eRef<eBitmap> b = new eBitmap(128, 128, eBitmap::RGBA8);
  b->clear(9, 9, 9, 255);
  b->buildMipLayout();
  // Levels of 64, 32, 16, 8, 4 and 2 rows: the sixth starts at row 124.
  const uint32_t grey = rgba(9, 9, 9, 255);
  EXPECT_EQ(b->sample(128, 0, false, false), grey);
  EXPECT_EQ(b->sample(191, 63, false, false), grey);
  EXPECT_EQ(b->sample(192 - 1, 64, false, false), kRed);
  EXPECT_EQ(b->sample(128, 124, false, false), grey);
  EXPECT_EQ(b->sample(129, 125, false, false), grey);
  EXPECT_EQ(b->sample(130, 124, false, false), kRed);
  EXPECT_EQ(b->sample(128, 126, false, false), kRed);  // no seventh level
}

TEST(BitmapMipLayoutTest, TransparentEdgePairsStayTransparent) {
  // 4 x 8: the first level is 2 x 4 at (4, 0); its rows 0 and 3 lie on the
  // border. Each row of the table gives the four source alphas of one block.
  const struct {
    int32_t x, y;
    uint8_t tl, tr, bl, br;
    uint8_t alpha;
  } rows[] = {
      {0, 0, 2, 255, 2, 255, 0},      // left pair at most 2 on the border row
      {1, 0, 255, 3, 255, 3, 129},    // 3 is above the border limit
      {0, 1, 2, 255, 2, 255, 128},    // at most 2 inside: averaged
      {1, 1, 255, 0, 255, 0, 0},      // right pair clear
      {0, 2, 0, 0, 255, 255, 127},    // a clear top pair is not an edge
      {1, 2, 0, 255, 255, 0, 127},    // neither column fully clear
      {0, 3, 255, 1, 255, 2, 0},      // right pair at most 2 on the border row
      {1, 3, 255, 255, 255, 255, 255},
  };
  eRef<eBitmap> b = new eBitmap(4, 8, eBitmap::RGBA8);
  for (const auto& r : rows) {
    b->setPixel(2 * r.x, 2 * r.y, rgba(100, 0, 0, r.tl));
    b->setPixel(2 * r.x + 1, 2 * r.y, rgba(100, 0, 0, r.tr));
    b->setPixel(2 * r.x, 2 * r.y + 1, rgba(100, 0, 0, r.bl));
    b->setPixel(2 * r.x + 1, 2 * r.y + 1, rgba(100, 0, 0, r.br));
  }
  b->buildMipLayout();
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << ", " << r.y);
    EXPECT_EQ(b->sample(4 + r.x, r.y, false, false), rgba(100, 0, 0, r.alpha));
  }
  // The second level (1 x 2 at (4, 4)) applies the rule to the first: the
  // left pair (0, 128) is not clear, the right pair (129, 0) neither.
  EXPECT_EQ(b->sample(4, 4, false, false), rgba(100, 0, 0, (0 + 129 + 128 + 0) / 4));
}

TEST(BitmapMipLayoutTest, OnlyFourBytePixelsAreLaidOut) {
  eRef<eBitmap> x = new eBitmap(4, 4, eBitmap::RGBX8);
  x->clear(0, 0, 255, 0);
  x->buildMipLayout();
  EXPECT_EQ(x->_width, 8);
  EXPECT_EQ(x->sample(4, 0, false, false), rgba(0, 0, 255, 255));

  for (const int32_t format : {eBitmap::RGB8, eBitmap::PAL8_RGBA8, eBitmap::CMPR}) {
    SCOPED_TRACE(format);
    eRef<eBitmap> b = new eBitmap(4, 4, format);
    memset(b->_pixels, 5, size_t(b->getDataSize()));
    b->buildMipLayout();
    EXPECT_EQ(b->_width, 4);
    EXPECT_EQ(b->_pixels[0], 5);
  }
}

TEST(BitmapMipLayoutTest, TheLaidOutFileOnlyLosesItsSecondHalf) {
  const struct {
    const char* name;
    int32_t width, height, newWidth, newHeight;
    const char* log;
  } rows[] = {
      {"C:\\game\\miptex.bmp", 128, 8, 64, 8, "WARNING: using miptex hack.\n"},
      {"C:\\game\\miptex.bmp", 256, 8, 256, 4, "WARNING: using miptex hack.\n"},
      {"C:\\game\\MIPTEX.bmp", 128, 8, 192, 8, ""},  // the name must match exactly
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.name << " " << r.width);
    eRef<eBitmap> b = new eBitmap(r.width, r.height, eBitmap::RGBA8);
    b->clear(4, 4, 4, 255);
    b->_name = r.name;
    StreamCapture log(std::cout);
    b->buildMipLayout();
    EXPECT_EQ(log.text(), r.log);
    EXPECT_EQ(b->_width, r.newWidth);
    EXPECT_EQ(b->_height, r.newHeight);
    EXPECT_EQ(b->sample(r.newWidth - 1, r.newHeight - 1, false, false), *r.log ? rgba(4, 4, 4, 255) : kRed);
  }
}

}  // namespace
