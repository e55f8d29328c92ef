// The jump's motion: the arc under gravity and its landing, the animation
// rate while scaling, the steering and damping in the air, the flight onto
// a navigation point, and the flying helmet's ceiling.
#include <gtest/gtest.h>

#include <cmath>

#include "collision/CollisionStats.h"
#include "game/hero/FlyingHelmet.h"
#include "jix/ScriptWarnings.h"
#include "scene/MsgArgs.h"
#include "tests/game/hero/jump_fixture.h"

using JumpTest = JumpWorldTest;

TEST_F(JumpTest, GoldenJumpRisesAndLandsOnTheFlatFloor) {
  makeJumper(kOpenFloor);
  const std::vector<ePoint3> path = fly(12);
  const float heights[] = {9, 16, 21, 24, 25, 24, 21, 16, 9, 0, 0, 0};
  for (int32_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(heights[i], path[i].z, 1e-3f);
    EXPECT_NEAR(kOpenFloor.x, path[i].x, 1e-3f);
    EXPECT_NEAR(kOpenFloor.y, path[i].y, 1e-3f);
  }
  // Only the landing reaches the ground: the rising frames are not pulled
  // back onto it.
  EXPECT_EQ("ground_noGround@1 ground_normal@10", events("ground_"));
  EXPECT_EQ(0, history()->getGroundType());
}

TEST_F(JumpTest, ScalingSlowsTheAnimationOverScaleTimeAndHoldsItAtOneAfter) {
  makeJumper(kOpenFloor, "  prop ctrl.scaling = true\n  prop ctrl.timing = true\n");
  int32_t fast = 0, falling = 0, steady = 0;
  step(40, [&](int32_t) {
    const float t = jump->_stateTime, rate = hero->getRate();
    ASSERT_TRUE(std::isfinite(hero->getLocal().position.z));
    ASSERT_LT(std::fabs(hero->getLocal().position.z), 1e4f);
    if (t <= 6.5f) {
      EXPECT_FLOAT_EQ(1.5f, rate) << t;
      ++fast;
    } else if (t < 13) {
      EXPECT_FLOAT_EQ(2 - t / 13, rate) << t;
      ++falling;
    } else {
      EXPECT_FLOAT_EQ(13, t);
      EXPECT_FLOAT_EQ(1, rate);
      ++steady;
    }
  });
  EXPECT_GT(fast, 0);
  EXPECT_GT(falling, 0);
  EXPECT_GT(steady, 20);
}

TEST_F(JumpTest, ScalingWithoutTimingKeepsTheRateAtOneAndAHalf) {
  makeJumper(kOpenFloor, "  prop ctrl.scaling = true\n");
  step(30, [&](int32_t) { EXPECT_FLOAT_EQ(1.5f, hero->getRate()); });
}

TEST_F(JumpTest, TheStickAcceleratesUpToTheCapAndReleasingItDampsTheDrift) {
  const struct {
    float damping;
    float after;  // the speed a frame once the stick is released
  } cases[] = {{50, 0}, {0, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damping);
    TearDown();
    SetUp();
    frame = 0;
    // Facing kept: the acceleration goes one way.
    makeJumper(kOpenFloor, "  prop ctrl.rotInertia = 0\n  prop ctrl.velocityDumping = " + std::to_string(c.damping) + "\n",
               "eJumpPhysics", -30);
    std::unique_ptr<ScriptedPad> rows(new ScriptedPad({{1, 0, 1, 0, 0, 0}, {6, 0, 0, 0, 0, 0}}));
    pad = rows.get();
    ePoint3 last = hero->getLocal().position;
    std::vector<float> speeds;
    step(10, [&](int32_t) {
      const ePoint3 p = hero->getLocal().position;
      speeds.push_back(std::hypot(p.x - last.x, p.y - last.y));
      last = p;
    });
    pad = nullptr;
    // inertia 5 a frame up to setMaxVelocity 15.
    EXPECT_NEAR(5, speeds[0], 1e-3f);
    EXPECT_NEAR(10, speeds[1], 1e-3f);
    for (int32_t i = 2; i < 5; ++i) EXPECT_NEAR(15, speeds[i], 1e-3f) << i;
    for (int32_t i = 5; i < 10; ++i) EXPECT_NEAR(c.after, speeds[i], 1e-3f) << i;
    for (float s : speeds) EXPECT_LE(s, 15 + 1e-3f);
  }
}

TEST_F(JumpTest, AFlightLandsExactlyOnTheNavigationPointAndReportsItOnce) {
  makeJumper(kOpenFloor, "  prop ctrl.jumpToNavi = true\n");
  // What the carrier's listener hands over when the flight is acquired.
  jump->_naviStart = kOpenFloor;
  jump->_naviPoint = kOpenFloor + ePoint3(0, -200, 0);
  jump->_naviDelta = jump->_naviPoint - jump->_naviStart;
  const std::vector<ePoint3> path = fly(25);
  EXPECT_NEAR(kOpenFloor.y - 100, path[9].y, 1e-3f);
  EXPECT_NEAR(100, path[9].z, 1e-3f);
  EXPECT_NEAR(kOpenFloor.x, path[9].x, 1e-3f);
  for (int32_t f = 20; f <= 25; ++f) {
    SCOPED_TRACE(f);
    EXPECT_NEAR(jump->_naviPoint.x, path[f - 1].x, 1e-3f);
    EXPECT_NEAR(jump->_naviPoint.y, path[f - 1].y, 1e-3f);
    EXPECT_NEAR(jump->_naviPoint.z, path[f - 1].z, 1e-3f);
  }
  EXPECT_EQ("naviReached@20", events("navi"));
}

TEST_F(JumpTest, AcquiringAFlightWithoutACarrierOnlyWarns) {
  makeJumper(kOpenFloor, "  prop ctrl.jumpToNavi = true\n");
  const int32_t warnings = scriptWarningCount;
  const eRef<eMsg> acquire = new eMsg(eString("acquireNavi"));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(1, jump->handleMessage(acquire));
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, out.find("uninitialized navi pos...")) << out;
  EXPECT_EQ(warnings + 1, scriptWarningCount);
  scriptWarningCount = warnings;
  EXPECT_EQ(nullptr, jump->_naviOwner.get());
}

TEST_F(JumpTest, TheHelmetCanFlyUpToMaxHeightAboveTheAcquiredHeight) {
  makeJumper(kOpenFloor + ePoint3(0, 0, 50), "", "eFlyingHelmetPhysics");
  auto* helmet = static_cast<eFlyingHelmetPhysics*>(jump);
  const eRef<eMsg> acquire = new eMsg(eString("acquireZ"));
  EXPECT_EQ(1, helmet->handleMessage(acquire));
  EXPECT_FLOAT_EQ(50, helmet->_acquiredZ);
  const struct {
    float z;
    bool canFlyUp;
  } cases[] = {{0, true}, {349, true}, {350, true}, {350.5f, false}, {600, false}};
  for (const auto& c : cases) {
    helmet->_newSRP.position.z = c.z;
    EXPECT_EQ(c.canFlyUp, helmet->status(eString("canFlyUp"), nullptr)) << c.z;
  }
}

// Released, the drift keeps exp(-damping x step) of its speed a frame: the
// frame's length counts, not only its number.
TEST_F(JumpTest, TheDampingOfTheDriftFollowsTheFramesLength) {
  makeJumper(kOpenFloor + ePoint3(0, 0, 100), "  prop ctrl.velocityDumping = 0.1\n");
  const struct {
    float step, kept;
  } cases[] = {{1, 0.904837f}, {0.5f, 0.951229f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    history()->setVelocity(ePoint3(0, 10, 0));
    jump->_deltaTime = c.step;
    jump->_oldSRP = jump->_newSRP = hero->getLocal();
    const ePoint3 moved = jump->computeMotion();
    EXPECT_NEAR(10 * c.kept * c.step, moved.y, 1e-4f);
    EXPECT_NEAR(10 * c.kept, history()->getVelocity().y, 1e-4f);
  }
}

// The collision response's sub-steps: one a 10 of the way across, up to 5,
// and one a 30 of the rise, up to 3; the larger count wins.
TEST_F(JumpTest, SubStepsFollowTheWayAcrossAndTheRise) {
  const ePoint3 start = kOpenFloor + ePoint3(0, 0, 100);
  makeJumper(start);
  const struct {
    ePoint3 motion;
    int32_t queries;
  } cases[] = {
      {{0, 0, 31}, 2}, {{0, 0, 61}, 3}, {{0, 0, 91}, 3}, {{10.5f, 0, 0}, 2}, {{60, 0, 0}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.motion.x + 1000 * c.motion.z);
    placeHero(start);
    jump->_oldSRP = jump->_newSRP = hero->getLocal();
    jump->_motion = c.motion;
    const int32_t before = collisionCounters.colliders;
    jump->collisionResponse();
    EXPECT_EQ(c.queries, collisionCounters.colliders - before);
  }
}

// With useXYDummy the jump's way across is the animation's root motion,
// its height dropped, turned by the hero's heading and grown by its scale;
// gravity alone moves it up and down (the test jump's first frame: 9 up).
TEST_F(JumpTest, TheDummysRootMotionCarriesTheJumpAcross) {
  makeJumper(kOpenFloor + ePoint3(0, 0, 100), "  prop ctrl.useXYDummy = true\n");
  step(1);
  const float rise = gravity->getActDelta();
  EXPECT_EQ(9, rise) << "the first frame's rise";
  const struct {
    float yaw, scale;
    ePoint3 root, moved;
  } cases[] = {
      {0, 1, {3, -10, 40}, {3, -10, 9}},
      {90, 1, {0, -10, 0}, {-10, 0, 9}},
      {0, 2, {0, -10, 5}, {0, -20, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaw + 1000 * c.scale);
    history()->setVelocity(ePoint3(50, 50, 50));
    eSRP from = hero->getLocal();
    from.rotation = eQuat::exp(ePoint3(0, 0, c.yaw * float(M_PI) / 360));
    from.scale = c.scale;
    jump->_oldSRP = jump->_newSRP = from;
    jump->_ctrlSRP = eSRP{eQuat::identity(), c.root, 1};
    jump->_deltaTime = 2;
    const ePoint3 moved = jump->computeMotion();
    EXPECT_NEAR(0, (moved - c.moved).length(), 1e-4f) << moved;
    EXPECT_NEAR(0, (jump->_newSRP.position - (from.position + c.moved)).length(), 1e-4f);
    EXPECT_NEAR(0, (history()->getVelocity() - c.moved / 2).length(), 1e-4f) << "over the frame's two steps";
  }
}
