// The snowboard's spray under the real emitters: the board finds the first
// emitter of the rider as it begins and dims and shrinks it with the speed
// through the effects hooks the emitters install.
#include <gtest/gtest.h>

#include "particle/ParticleEmiter.h"
#include "tests/game/hero/snow_fixture.h"

namespace {

using EmitSnowTest = SnowWorldTest;

TEST_F(EmitSnowTest, TheBoardsSprayIsTheRidersFirstEmitterAndFollowsTheSpeed) {
  ePointEmiter* spray = nullptr;
  makeRider(kSnowStart, false, "", [&](RecordingHero* h) {
    eTransform* heel = new eTransform(eString("heel"), h);
    spray = new ePointEmiter;
    heel->attachChild(spray, -1);
  });
  ASSERT_NE(nullptr, spray);
  EXPECT_EQ(static_cast<eGroup*>(spray), board->_spray);

  const struct {
    float ratio;
    bool braking;
    float alpha, size;
  } cases[] = {
      {0.5f, false, 0.5f, 0.5f},
      {1.5f, false, 1, 1},
      {0.25f, true, 0.25f, 1},  // braking sprays at full size
      {-1, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ratio << (c.braking ? " braking" : ""));
    board->updateSpray(c.ratio, c.braking);
    EXPECT_EQ(c.alpha, spray->_ctrl._alphaFactor);
    EXPECT_EQ(c.size, spray->_ctrl._sizeFactor);
  }
}

}  // namespace
