/*
 * Checks three helpers of proxy instancing. readNameList appends one name per line after
 * preprocessing, and barycentricColour blends three corner colours by where a point lies in a
 * triangle. instanceShade turns a colour into a packed grey with a random lift.
 */
#include "scene/InstancingData.h"

#include <gtest/gtest.h>

#include "core/math/Random.h"
#include "tests/scene/scene_support.h"

namespace {

TEST(ProxyInstancingNames, OneNamePerLineThroughThePreprocessor) {
  TArray<eString> names;
  names.append(eString("kept"));
  // Names are appended after kept. Blank lines and the comment line are dropped, and spaces around
  // a name are trimmed. TREE expands through its #define, and the tokens of crate . big join as
  // crate.big.
  readNameList(names, eString("?// simple objects\n"
                              "barrel\n"
                              "\n"
                              "  rock_01  \n"
                              "#define TREE pine\n"
                              "TREE\n"
                              "crate . big\n"
                              "last"));
  const char* expected[] = {"kept", "barrel", "rock_01", "pine", "crate.big", "last"};
  ASSERT_EQ(names.count, 6);
  for (int32_t i = 0; i < names.count; ++i) EXPECT_STREQ(names[i].c_str(), expected[i]);
}

TEST(ProxyInstancingShade, BarycentricColourOfCornersEdgesAndCentre) {
  const ePoint3 a{0, 0, 0}, b{4, 0, 0}, c{0, 4, 0};
  const ePoint4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 0};
  const struct {
    ePoint3 p;
    ePoint4 colour;
  } cases[] = {
      {a, red},
      {c, blue},
      {{2, 0, 0}, {0.5f, 0.5f, 0, 1}},
      {{4.f / 3, 4.f / 3, 7}, {1.f / 3, 1.f / 3, 1.f / 3, 2.f / 3}},  // height above the plane does not count
  };
  // (2, 0, 0) lies halfway from a to b, so red and green weigh a half each. (4/3, 4/3) is the
  // centroid, where blue's alpha of 0 makes w = 2/3.
  for (const auto& k : cases) {
    const ePoint4 got = barycentricColour(k.p, a, b, c, red, green, blue);
    EXPECT_NEAR(got.x, k.colour.x, 1e-6f);
    EXPECT_NEAR(got.y, k.colour.y, 1e-6f);
    EXPECT_NEAR(got.z, k.colour.z, 1e-6f);
    EXPECT_NEAR(got.w, k.colour.w, 1e-6f);
  }
}

TEST(ProxyInstancingShade, GreyFromLumaPlusRandomLift) {
  SeedScope seed(18);
  // First draw of the generator is 6383245 / 2^32: 0.4295 + 0.0002 + 0.05.
  EXPECT_EQ(instanceShade({0.5f, 0.5f, 0.5f, 1}), 0x7A7A7Au);

  const struct {
    ePoint4 ground;
    uint32_t low, high;
  } ranges[] = {
      {{0.5f, 0.5f, 0.5f, 1}, 122, 160},
      {{0, 0, 0, 1}, 12, 51},
      {{1, 1, 1, 1}, 231, 255},  // clamped at white
  };
  for (const auto& r : ranges) {
    bool reachedTop = false;
    for (int i = 0; i < 400; ++i) {
      const uint32_t shade = instanceShade(r.ground);
      const uint32_t n = shade & 0xFF;
      // Each shade must repeat one byte in all three channels, stay in its range over 400 draws
      // and come within 2 of the top at least once. Black's range of 12 to 51 is the random lift
      // alone.
      ASSERT_EQ(shade, (n << 16) | (n << 8) | n);
      ASSERT_GE(n, r.low);
      ASSERT_LE(n, r.high);
      reachedTop |= n >= r.high - 2;
    }
    EXPECT_TRUE(reachedTop) << r.high;
  }
}

}  // namespace
