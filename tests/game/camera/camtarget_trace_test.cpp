#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/Profiler.h"
#include "render/SurfaceInfo.h"
#include "scene/DebugKeys.h"
#include "tests/game/camera/camtarget_fixture.h"
#include "tests/game/support/hero_world.h"

namespace {

constexpr float kCamTargetEps = 1e-3f;

TEST_F(CamTargetTest, AStraightJumpLeavesTheTargetOnTheFloor) {
  makeTargetHero(ePoint3(0, 0, 0));
  ASSERT_TRUE(target->_tracePointActive);
  ASSERT_NE(nullptr, target->_box);
  for (int32_t t = 1; t <= 20; ++t) {
    const float z = 20.f * t - static_cast<float>(t * t);  // up and back down to 0
    frameAt(ePoint3(0, 0, z));
    // Traces from other heights find the floor within their precision.
    EXPECT_NEAR(0, target->targetPos.z, kCamTargetEps) << "frame " << t << ", hero at " << z;
    EXPECT_NEAR(0, visibleZ(), kCamTargetEps) << "frame " << t;
    EXPECT_EQ(-1, target->_offsetDuration) << "no blend starts, frame " << t;
  }
}

TEST_F(CamTargetTest, OffTheLedgeTheTargetHoldsThenFallsWithGravityDownToTheFloor) {
  // The platform's inner edge at x 1700 is a 60 drop to the floor.
  makeTargetHero(ePoint3(1710, -800, 60));
  ASSERT_FLOAT_EQ(60, target->targetPos.z);
  std::vector<float> targetZ;
  for (int32_t t = 1; t <= 12; ++t) {
    const float z = std::max(0.f, 60.f - static_cast<float>(t * t));
    frameAt(ePoint3(1690, -800, z));
    targetZ.push_back(target->targetPos.z);
  }
  // The hero is 20 or less below the target until frame 5 (hero at 35); then
  // the fall is 0.5 x 2 x (t1^2 - t0^2): 1, 3, 5, 7; frame 8 lands the hero
  // on the floor, which the target joins behind an offset blend.
  const std::vector<float> expected = {60, 60, 60, 60, 59, 56, 51, 0, 0, 0, 0, 0};
  EXPECT_EQ(expected, targetZ);
  EXPECT_GT(target->_offsetDuration, 0) << "the drop to the floor is eased";
  for (float z : targetZ) EXPECT_GE(z, 0) << "never below the floor";
}

TEST_F(CamTargetTest, AFallStopsAtTheFloorUnderTheHero) {
  makeTargetHero(ePoint3(0, 0, 0));
  target->targetPos.z = 100;  // left high, the hero in the air above the floor
  target->_fallTime = 9;      // the next fall would be 0.5 x 2 x (100 - 81) = 19
  frameAt(ePoint3(0, 0, 70));
  EXPECT_FLOAT_EQ(81, target->targetPos.z);
  target->_fallTime = 20;  // 441 - 400 = 41
  frameAt(ePoint3(0, 0, 50));
  EXPECT_FLOAT_EQ(40, target->targetPos.z);
  target->_fallTime = 40;  // 81
  frameAt(ePoint3(0, 0, 10));
  EXPECT_FLOAT_EQ(0, target->targetPos.z) << "81 would take it below the floor";
}

TEST_F(CamTargetTest, AStepUpIsHiddenByAnEasedOffsetAndASmallStepIsTakenAtOnce) {
  level->addBlock("camStep30", ePoint3(1000, 1000, 0), ePoint3(1400, 1400, 30));
  level->addBlock("camStepHalf", ePoint3(1000, 600, 0), ePoint3(1400, 900, 0.5f));
  makeTargetHero(ePoint3(950, 1200, 0));
  frameAt(ePoint3(1050, 1200, 30));
  EXPECT_FLOAT_EQ(30, target->targetPos.z);
  EXPECT_NEAR(5 * std::log(31.f), target->_offsetDuration, kCamTargetEps) << "min(60, 5 ln 31) = 17.17";
  EXPECT_NEAR(17.17f, target->_offsetDuration, 0.005f);
  EXPECT_FLOAT_EQ(0, visibleZ()) << "the visible height does not jump";
  float last = visibleZ();
  for (int32_t t = 1; t <= 17; ++t) {
    frameAt(ePoint3(1050, 1200, 30));
    EXPECT_GT(visibleZ(), last) << "eases upward, frame " << t;
    // The ease's linear part: 2 x 30 / 17.17 = 3.49 a frame at most.
    EXPECT_LT(visibleZ() - last, 3.5f) << "no jump, frame " << t;
    last = visibleZ();
  }
  EXPECT_LT(last, 30) << "17 frames are still within the blend";
  frameAt(ePoint3(1050, 1200, 30));
  EXPECT_FLOAT_EQ(30, visibleZ()) << "frame 18 ends it";
  EXPECT_EQ(-1, target->_offsetDuration);

  frameAt(ePoint3(1050, 950, 0));  // down again onto the floor: eased
  EXPECT_GT(target->_offsetDuration, 0);
  target->hardReset();
  frameAt(ePoint3(1050, 800, 0.5f));
  EXPECT_FLOAT_EQ(0.5f, target->targetPos.z);
  EXPECT_FLOAT_EQ(0.5f, visibleZ()) << "0.5 is within slopeEpsilon x dt";
  EXPECT_EQ(-1, target->_offsetDuration);
}

TEST_F(CamTargetTest, TheTargetStaysWithin400AboveTheHeroOnNearFlatGround) {
  struct Case {
    const char* where;
    ePoint3 at;
    float expected;
  };
  // The first frame's fall takes 1 from 1000; on lava the rest stays.
  const Case cases[] = {{"normal floor", {0, 0, 500}, 900}, {"lava strip", {900, 0, 500}, 999}};
  makeTargetHero(ePoint3(0, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    moveHero(c.at);
    target->hardReset();
    target->targetPos.z = 1000;
    frameAt(c.at);
    EXPECT_FLOAT_EQ(c.expected, target->targetPos.z);
  }
}

TEST_F(CamTargetTest, UnderWaterTheTracePointIsTheSurface) {
  level->addBlock("camPool", ePoint3(1000, 1600, 0), ePoint3(1400, 1900, 300), PP_WATER | 1);
  makeTargetHero(ePoint3(1200, 1750, 100));
  EXPECT_FLOAT_EQ(300, target->tracePoint.z) << "the water's surface";
  EXPECT_EQ(ePoint3(0, 0, 1), target->_groundNormal);
  // Swimming at the surface: the water is the ground, not valid ground.
  moveHero(ePoint3(1200, 1750, 290));
  EXPECT_TRUE(target->traceGround());
  EXPECT_FLOAT_EQ(300, target->tracePoint.z);
  EXPECT_FALSE(target->_groundValid);
  moveHero(ePoint3(0, 0, 0));
  EXPECT_TRUE(target->traceGround());
  EXPECT_TRUE(target->_groundValid);
  EXPECT_FLOAT_EQ(0, target->tracePoint.z);
}

TEST_F(CamTargetTest, WithoutGroundAResetTakesTheHerosPlace) {
  makeTargetHero(ePoint3(0, 0, 0));
  moveHero(ePoint3(2500, -800, 80));  // over the void beyond the ledge
  testing::internal::CaptureStdout();
  target->reset(nullptr);
  EXPECT_EQ("eCameraTarget::reset( eObserver* _ ): no ground: -1\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(ePoint3(2500, -800, 80), target->tracePoint);
  EXPECT_EQ(target->tracePoint, target->_prevTracePoint);
  EXPECT_EQ(target->tracePoint, target->_nextTracePoint);
  // With ground the trace point is the floor and nothing is printed.
  moveHero(ePoint3(1900, -800, 80));
  testing::internal::CaptureStdout();
  target->reset(nullptr);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ(ePoint3(1900, -800, 60), target->tracePoint);
}

TEST_F(CamTargetTest, ACarrierLiftIsSpreadOverTheSubSteps) {
  makeTargetHero(ePoint3(0, 0, 0));
  target->setFixedPoint(ePoint3(0, 0, 0));
  target->targetPos.z = 0;
  moveHero(ePoint3(0, 0, 10));  // the carrier raised the hero by 10
  target->beginFrame();
  target->addLift(ePoint3(0, 0, 0), ePoint3(0, 0, 10));
  std::vector<float> lifted;
  for (int32_t i = 1; i <= 3; ++i) {
    target->update(1.f / 3, i / 3.f);
    lifted.push_back(target->tracePoint.z);
  }
  target->endFrame();
  EXPECT_NEAR(10.f / 3, lifted[0], 1e-5f);
  EXPECT_NEAR(20.f / 3, lifted[1], 1e-5f);
  EXPECT_FLOAT_EQ(10, lifted[2]) << "10 in all";
  EXPECT_FLOAT_EQ(10, target->targetPos.z);
  EXPECT_EQ(-1, target->_offsetDuration) << "the lift moves with the hero: nothing to hide";
  EXPECT_EQ(0, target->_pendingLift);
}

}  // namespace

namespace {

TEST_F(CamTargetTest, DebugPagesOneFourAndSevenGraphTheHeightSmoothing) {
  resetProfiler();
  makeTargetHero(ePoint3(0, 0, 0));
  setDebugKeyCount('\\', 2);
  frameAt(ePoint3(0, 0, 0));
  EXPECT_EQ(nullptr, profilerSeries[0].name) << "another page";
  for (int32_t count : {1, 4, 7, 14}) {
    SCOPED_TRACE(count);
    resetProfiler();
    setDebugKeyCount('\\', count);
    frameAt(ePoint3(0, 0, 0));
    EXPECT_EQ(39, profilerProbes[0]) << "120 / 5 + 15";
    EXPECT_EQ(50, profilerProbes[1]);
    EXPECT_NEAR(0, profilerProbes[2], 1e-3f);
    EXPECT_EQ(10, profilerProbes[3]);
    EXPECT_EQ(50, profilerProbes[4]);
    EXPECT_STREQ("_offsetValue / 5.f + 50.f", profilerSeries[4].name);
  }
  resetProfiler();
}

}  // namespace
