// The menu's plasma: the cosine table and palette it is built with, the
// pixel sum that wraps, the phases that move with the frame time and the
// shared random sequence, and the re-upload at every bind.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "app/Application.h"
#include "core/math/Random.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "tests/support/gl/GlWindow.h"
#include "zib2/menu/MenuPlasma.h"

namespace {

// createPlasmaMaterial returns the material and hands back the plasma through its out-parameter.
// The fixture restores g_randomSeed and lastFrameTime, which evaluate reads and advances.
class PlasmaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSeed = g_randomSeed;
    savedFrameTime = lastFrameTime;
    material = createPlasmaMaterial(128, 128, &plasma);
    bitmap = material->_maps[0]->_bitmap.get();
  }
  void TearDown() override {
    g_randomSeed = savedSeed;
    lastFrameTime = savedFrameTime;
  }
  // One palette index byte for each of the 128 x 128 pixels.
  std::vector<uint8_t> pixels() const { return {bitmap->_pixels, bitmap->_pixels + 128 * 128}; }

  uint32_t savedSeed = 0;
  float savedFrameTime = 0;
  eMenuPlasmaModyfier* plasma = nullptr;
  eRef<eMaterial> material;
  eBitmap* bitmap = nullptr;
};

TEST_F(PlasmaTest, BuiltWithItsTablePaletteAndMaterial) {
  EXPECT_EQ(bitmap->_format, eBitmap::PAL8_RGBA8);
  EXPECT_EQ(bitmap->_evaluator.get(), static_cast<eBitmapEvaluator*>(plasma));
  EXPECT_TRUE(plasma->isAttached());
  EXPECT_EQ(material->_flags, eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << 1));
  EXPECT_EQ(material->_state->_diffuse, ePoint4(1, 1, 1, 1));
  // The table's values lie from 1 to 63: 63 at index 0, 32 at 64 and 1 at 128.
  EXPECT_EQ(plasma->_cosTable[0], 63);
  EXPECT_EQ(plasma->_cosTable[64], 32) << "cos 90 degrees is a hair above 0";
  EXPECT_EQ(plasma->_cosTable[128], 1);
  for (uint8_t v : plasma->_cosTable) {
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 63);
  }
  EXPECT_EQ((std::vector<float>{plasma->_phases, plasma->_phases + 4}), (std::vector<float>{100, 500, 1000, -500}));
  // Black everywhere; alpha runs twice through 0..128 across the palette.
  struct Entry {
    int32_t index;
    uint8_t alpha;
  };
  for (const Entry e : {Entry{0, 64}, Entry{32, 127}, Entry{64, 63}, Entry{96, 0}, Entry{128, 65}}) {
    SCOPED_TRACE(e.index);
    const uint8_t* entry = bitmap->_palette + 4 * e.index;
    EXPECT_EQ(entry[0] | entry[1] | entry[2], 0);
    EXPECT_EQ(entry[3], e.alpha);
  }
}

TEST_F(PlasmaTest, PixelsSumSixTableValuesModulo256) {
  // Every table value 63: 378 wraps to 122.
  for (uint8_t& v : plasma->_cosTable) v = 63;
  plasma->evaluate(0);
  for (uint8_t p : pixels()) ASSERT_EQ(p, 122);

  // The start phases: rows from entries 1000 mod 256 = 232 and -500 = 12
  // (two's complement), columns from 100 and 500 mod 256 = 244.
  plasma->attach(bitmap);
  // A frame time of 0 leaves the start phases unmoved.
  lastFrameTime = 0;
  plasma->evaluate(0);
  const uint8_t* t = plasma->_cosTable;
  // Each row adds the entries at phase 2 plus 4y, phase 3 plus 9y and y; each column adds the
  // entries at phase 0 plus 4x, phase 1 minus 7x and x. All indices and the sum wrap through
  // uint8_t: pixel (1, 0) reads entries 232, 12, 0, 104, 237 and 1.
  auto expected = [&](int32_t x, int32_t y) {
    const uint8_t j = uint8_t(232 + 4 * y), k = uint8_t(12 + 9 * y);
    const uint8_t c0 = uint8_t(100 + 4 * x), c1 = uint8_t(244 - 7 * x);
    return uint8_t(t[j] + t[k] + t[y] + t[c0] + t[c1] + t[x]);
  };
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{127, 127}, std::pair{77, 5}})
    EXPECT_EQ(bitmap->_pixels[y * 128 + x], expected(x, y)) << x << ", " << y;
}

TEST_F(PlasmaTest, FrameTimeMovesThePhasesWithFourSharedRandoms) {
  // evaluate clears _uploaded so that the bind sends the new pixels, and sets _lastTime to -1.
  bitmap->_uploaded = true;
  lastFrameTime = 0;
  plasma->evaluate(0);
  const std::vector<uint8_t> first = pixels();
  EXPECT_FALSE(bitmap->_uploaded) << "the bind sends the new pixels";
  EXPECT_EQ(plasma->_lastTime, -1) << "so every bind steps it";
  std::fill(bitmap->_pixels, bitmap->_pixels + 128 * 128, 0);
  plasma->evaluate(0);
  EXPECT_EQ(pixels(), first) << "rewritten, but the pattern stands still";

  // One frame of 1/30 s: s = 2.
  g_randomSeed = 18;
  const float r[4] = {nextRandom(), nextRandom(), nextRandom(), nextRandom()};
  const uint32_t after = g_randomSeed;
  g_randomSeed = 18;
  lastFrameTime = 1.0f / 30;
  const float s = lastFrameTime * 60;
  plasma->evaluate(0);
  EXPECT_EQ(g_randomSeed, after) << "four values of the shared sequence";
  // Phase 0 drifts by -2s and phase 2 by +2s, and each phase adds its own random share scaled by s
  // (half of it for phase 2).
  EXPECT_FLOAT_EQ(plasma->_phases[0], 100 - 2 * s + s * r[0]);
  EXPECT_FLOAT_EQ(plasma->_phases[1], 500 + s * r[1]);
  EXPECT_FLOAT_EQ(plasma->_phases[2], 1000 + 2 * s + 0.5f * s * r[2]);
  EXPECT_FLOAT_EQ(plasma->_phases[3], -500 + s * r[3]);
}

TEST_F(PlasmaTest, EveryBindUploadsTheNewPattern) {
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  lastFrameTime = 1.0f / 30;
  auto texture = [&] {
    bitmap->bind(*context);
    std::vector<uint8_t> rgba(128 * 128 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  };
  const std::vector<uint8_t> first = texture();
  const std::vector<uint8_t> second = texture();
  // Because _lastTime is -1 after each step, every bind steps the plasma, even at an unchanged
  // lastFrameTime.
  EXPECT_NE(first, second) << "the same draw time, yet a new step";
  // Each texel's alpha is the palette alpha of its pixel's index, checked at the first pixel, an
  // inner one and the last.
  for (int32_t i : {0, 4097, 128 * 128 - 1}) EXPECT_EQ(second[4 * i + 3], bitmap->_palette[4 * bitmap->_pixels[i] + 3]);
  bitmap->deleteTexture();
}

}  // namespace
