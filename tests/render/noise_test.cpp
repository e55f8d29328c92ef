#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Random.h"
#include "render/Noise.h"

namespace {

class NoiseTest : public ::testing::Test {
 protected:
  void SetUp() override { noiseInit(); }
};

TEST_F(NoiseTest, LatticePointsAreZeroAndEveryAxisRepeatsEveryFourUnits) {
  const ePoint3 lattice[] = {{0, 0, 0}, {1, 2, 3}, {-1, 5, 2}, {3, 3, 3}, {-7, -2, 11}};
  for (const ePoint3& p : lattice) {
    EXPECT_EQ(noise3(p), 0) << p.x << ' ' << p.y << ' ' << p.z;
    EXPECT_EQ(noise2(ePoint2(p.x, p.y)), 0);
    EXPECT_EQ(noise1(p.x), 0);
  }
  const ePoint3 points[] = {{0.5f, 0.25f, 0.75f}, {1.3f, 2.7f, 0.1f}, {3.9f, 0.6f, 2.2f}};
  // Coordinates sit 4096 above the lattice's origin, so a shifted one
  // carries the rounding of its own sum.
  const float close = 1e-3f;
  for (const ePoint3& p : points) {
    const float v = noise3(p);
    EXPECT_NE(v, 0);
    EXPECT_NEAR(noise3(ePoint3(p.x + 4, p.y, p.z)), v, close);
    EXPECT_NEAR(noise3(ePoint3(p.x, p.y + 8, p.z)), v, close);
    EXPECT_NEAR(noise3(ePoint3(p.x, p.y, p.z - 4)), v, close);
    EXPECT_NEAR(noise2(ePoint2(p.x + 4, p.y - 4)), noise2(ePoint2(p.x, p.y)), close);
    EXPECT_NEAR(noise1(p.x + 12), noise1(p.x), close);
  }
  EXPECT_EQ(noise3(ePoint3(4.5f, 0.25f, 0.75f)), noise3(ePoint3(0.5f, 0.25f, 0.75f)));
}

// The tables come from their own sequence: the values are the same in every
// run whatever the shared generator drew, and building them draws nothing
// from it.
TEST_F(NoiseTest, ValuesAreFixedAndTheSharedSeedIsUntouched) {
  const uint32_t seed = g_randomSeed;
  noiseInit();
  EXPECT_EQ(g_randomSeed, seed);
  struct Case {
    ePoint3 p;
    float value;
  } cases[] = {
      {{0.5f, 0.25f, 0.75f}, 0.20749177f},
      {{1.3f, 2.7f, 0.1f}, -0.18341653f},
      {{3.9f, 0.6f, 2.2f}, -0.2726323f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(noise3(c.p), c.value) << c.p.x;
  EXPECT_FLOAT_EQ(noise2(ePoint2(0.5f, 0.25f)), 0.25739858f);
  EXPECT_FLOAT_EQ(noise1(0.5f), 0.0625f);
}

TEST_F(NoiseTest, DimensionsTurbulenceBiasAndGain) {
  const ePoint3 p(0.3f, 1.6f, 2.45f);
  EXPECT_EQ(noise(p, 0), 0);
  EXPECT_EQ(noise(p, 1), noise1(p.x));
  EXPECT_EQ(noise(p, 2), noise2(ePoint2(p.x, p.y)));
  EXPECT_EQ(noise(p, 3), noise3(p));
  // Octaves at 4, 2 and 1, each weighted by its inverse frequency.
  const float sum = std::fabs(noise3(ePoint3(p.x * 4, p.y * 4, p.z * 4))) / 4 +
                    std::fabs(noise3(ePoint3(p.x * 2, p.y * 2, p.z * 2))) / 2 + std::fabs(noise3(p));
  EXPECT_FLOAT_EQ(turbulence(p, 4), sum);
  EXPECT_EQ(turbulence(p, 0.5f), 0);

  EXPECT_FLOAT_EQ(gain(0.5f, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(bias(0.25f, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(bias(0.5f, 0.8f), 0.8f);
  EXPECT_EQ(gain(0.0005f, 0.9f), 0);
  EXPECT_EQ(gain(0.9995f, 0.1f), 1);
  EXPECT_LT(gain(0.25f, 0.9f), gain(0.25f, 0.5f));  // steeper: further below the middle
  EXPECT_FLOAT_EQ(gain(0.25f, 0.8f) + gain(0.75f, 0.8f), 1);
}

}  // namespace
