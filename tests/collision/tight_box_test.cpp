// The tight walk's box test at the edges of a slot's box.
#include <gtest/gtest.h>

#include "collision/TightWalk.h"

namespace {

TEST(TightBoxTest, ABoxWithinAHundredthOfAStepOfASlotMeetsIt) {
  // A grid of one step per unit from the origin; slot 0 spans 10..20 on
  // every axis, the other slots lie at the grid's far corner.
  eTightTree tight;
  tight.origin = ePoint3(0, 0, 0);
  tight.scale = ePoint3(1, 1, 1);
  eTightNode node{};
  for (int axis = 0; axis < 3; ++axis)
    for (int slot = 0; slot < 4; ++slot) {
      node.low[axis][slot] = slot == 0 ? 10 : 60000;
      node.high[axis][slot] = slot == 0 ? 20 : 60000;
    }
  const struct {
    float low, high;
    uint32_t meets;
  } cases[] = {
      {20.005f, 30, 1},  // its low face just past the slot's high one
      {20.02f, 30, 0},
      {0, 9.995f, 1},    // its high face just short of the slot's low one
      {0, 9.98f, 0},
      {12, 18, 1},
  };
  for (const auto& c : cases)
    for (int axis = 0; axis < 3; ++axis) {
      // On the other two axes the box lies inside the slot, 12..18.
      const eBox3 box{ePoint3(axis == 0 ? c.low : 12, axis == 1 ? c.low : 12, axis == 2 ? c.low : 12),
                      ePoint3(axis == 0 ? c.high : 18, axis == 1 ? c.high : 18, axis == 2 ? c.high : 18)};
      EXPECT_EQ(tightwalk::BoxMeets(tight, box)(node), c.meets) << c.low << ".." << c.high << " on axis " << axis;
    }
}

}  // namespace
