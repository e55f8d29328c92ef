#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Profiler.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "game/gadgets/Gravity.h"
#include "game/hero/History.h"
#include "scene/DebugKeys.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/game/support/hero_world.h"

namespace {

// The height changes of n steps of dt 1 from a fresh start.
std::vector<float> arcOf(float v0, float g, float limit, int32_t n) {
  eRef<eGravity> gravity = new eGravity;
  gravity->start(v0, g, limit);
  std::vector<float> deltas;
  for (int32_t i = 0; i < n; ++i) {
    gravity->step(1);
    deltas.push_back(gravity->getActDelta());
  }
  return deltas;
}

TEST(GravityArcTest, StepsFollowTheParabolaAndTheLimitCapsAFastRise) {
  EXPECT_EQ(arcOf(0, 1, 100, 5), (std::vector<float>{-1, -3, -5, -7, -9})) << "a fall from rest";
  EXPECT_EQ(arcOf(-10, 1, 100, 7), (std::vector<float>{9, 7, 5, 3, 1, -1, -3})) << "a throw up";
  EXPECT_EQ(arcOf(0, 2, 100, 3), (std::vector<float>{-2, -6, -10})) << "the speed changes by 2g a frame";

  // Faster up than the limit: 100 a frame up to t = 200, then the parabola
  // at the same height, falling at once.
  const std::vector<float> fast = arcOf(-300, 1, 100, 203);
  for (int32_t t = 1; t <= 200; ++t) ASSERT_EQ(100, fast[t - 1]) << "frame " << t;
  EXPECT_EQ(-101, fast[200]);
  EXPECT_EQ(-103, fast[201]);
  EXPECT_EQ(-105, fast[202]);

  eRef<eGravity> gravity = new eGravity;
  gravity->start(-300, 1, 100);
  const struct {
    float t, height;
  } heights[] = {
      {0, 0},         // no division at the start
      {199, 19900},   // still linear (the parabola would be 20099)
      {200, 20000},   // where both meet
      {201, 19899},   // the parabola (linear would be 20100)
  };
  for (const auto& h : heights) EXPECT_EQ(h.height, gravity->displacementAt(h.t)) << "t " << h.t;
  gravity->start(-100, 1, 100);
  EXPECT_EQ(0, gravity->displacementAt(0)) << "(L + v0) / t would be 0 / 0";
}

TEST(GravityArcTest, PauseHoldsTheArcAndResumeGoesOnFromTheSameTime) {
  eRef<eGravity> gravity = new eGravity;
  gravity->start(0, 1, 100);
  gravity->step(1);
  gravity->pause();
  for (int32_t i = 0; i < 3; ++i) gravity->step(1);
  EXPECT_EQ(1, gravity->_time);
  EXPECT_EQ(-1, gravity->displacementAt(gravity->_time)) << "the height holds";
  EXPECT_EQ(-1, gravity->getActDelta()) << "a paused step changes nothing";
  gravity->resume();
  gravity->step(1);
  EXPECT_EQ(-3, gravity->getActDelta());

  // start un-pauses and restarts the time; the last delta stays until a step.
  gravity->pause();
  gravity->start(-10, 1, 100);
  EXPECT_FALSE(gravity->_paused);
  EXPECT_EQ(0, gravity->_time);
  EXPECT_EQ(-3, gravity->getActDelta());
  gravity->step(1);
  EXPECT_EQ(9, gravity->getActDelta());

  EXPECT_FALSE(gravity->isOff());
  gravity->turnOff();
  EXPECT_TRUE(gravity->isOff());
}

TEST(GravityArcTest, DiscardAndResetGravityRestartTheSameArc) {
  for (const char* name : {"discard", "reset_gravity"}) {
    SCOPED_TRACE(name);
    eRef<eGravity> gravity = new eGravity;
    gravity->start(-10, 1, 100);
    for (int32_t i = 0; i < 3; ++i) gravity->step(1);
    const eRef<eMsg> message = new eMsg(eString(name));
    EXPECT_EQ(1, gravity->handleMessage(message));
    EXPECT_EQ(0, gravity->_time);
    EXPECT_EQ(0, gravity->getActDelta());
    EXPECT_EQ(-10, gravity->initialVelocity);
    gravity->step(1);
    EXPECT_EQ(9, gravity->getActDelta()) << "the arc starts over";
  }
  eRef<eGravity> gravity = new eGravity;
  gravity->start(-10, 1, 100);
  gravity->reset(false);
  EXPECT_EQ(0, gravity->initialVelocity) << "the modes' reset may drop the initial velocity";
  const eRef<eMsg> other = new eMsg(eString("jump"));
  EXPECT_EQ(-1, gravity->handleMessage(other));
}

TEST(GravityArcTest, VelocityStatusesCompareTheLastDelta) {
  eRef<eGravity> gravity = new eGravity;
  const eRef<eFloat> zero = new eFloat(0);
  const eRef<eFloat> nine = new eFloat(9);
  const struct {
    float v0;
    eFloat* value;
    bool lt, gt;
  } cases[] = {
      {0, zero, true, false},   // falling: -1
      {-10, zero, false, true}, // rising: 9
      {-10, nine, false, false}, // equal to the value: neither
  };
  for (const auto& c : cases) {
    gravity->start(c.v0, 1, 100);
    gravity->step(1);
    EXPECT_EQ(c.lt, gravity->status(eString("velocityLT"), c.value)) << c.v0 << " vs " << c.value->_value;
    EXPECT_EQ(c.gt, gravity->status(eString("velocityGT"), c.value)) << c.v0 << " vs " << c.value->_value;
  }
}

TEST(GravityArcTest, DebugPageTwoGraphsTheRatePerFrame) {
  const uint8_t oldCount = getDebugKeyCount('\\');
  resetProfiler();
  eRef<eGravity> gravity = new eGravity;
  gravity->start(0, 1, 100);
  setDebugKeyCount('\\', 1);
  gravity->step(2);
  EXPECT_EQ(0, profilerProbes[0]) << "another page";
  setDebugKeyCount('\\', 15);
  gravity->step(2);
  EXPECT_EQ(-6, profilerProbes[0]) << "-12 over 2 frames";
  EXPECT_STREQ("_actDelta/deltaTime", profilerSeries[0].name);
  gravity->step(0);
  EXPECT_EQ(-6, profilerProbes[0]) << "a step without time draws nothing";
  setDebugKeyCount('\\', oldCount);
  resetProfiler();
}

// The hero with its gravity, as the airborne states give it its values.
class GravityStateTest : public HeroWorldTest {
 protected:
  void SetUp() override {
    HeroWorldTest::SetUp();
    makeHero(
        "  gadget eGravity gravity\n"
        "  when world.toIdle() shift Idle\n"
        "  when world.toFall() shift Fall\n"
        "  when world.toFallOn() shift FallOn\n"
        "  when world.toThrow() shift Throw\n"
        "  when world.toCarry() shift Carry\n"
        "  state Fall { prop gravity.gravity = 1 }\n"
        "  state FallOn { prop gravity.gravity = 1 }\n"
        "  state Throw { prop gravity.gravity = 1 prop gravity.initialVelocity = -10 }\n"
        "  state Carry { prop gravity.gravity = 1 prop gravity.continueZMovement = on }\n");
    gravity = static_cast<eGravity*>(hero->findGadget(&eGravity::typeInfo));
    ASSERT_NE(nullptr, gravity);
  }
  // Enters a state and steps the arc n frames; the deltas.
  std::vector<float> enter(const char* message, int32_t n) {
    const eRef<eMsg> m = new eMsg(eString(message));
    hero->handleMessage(m);
    std::vector<float> deltas;
    for (int32_t i = 0; i < n; ++i) {
      gravity->step(1);
      deltas.push_back(gravity->getActDelta());
    }
    return deltas;
  }
  eGravity* gravity = nullptr;
};

TEST_F(GravityStateTest, AStateEntryStartsOrContinuesTheArc) {
  EXPECT_EQ(history(), gravity->_history.get());
  EXPECT_TRUE(gravity->isOff()) << "Idle declares no gravity";
  EXPECT_EQ((std::vector<float>{-1, -3, -5}), enter("toFall", 3)) << "from gravity off: a new arc";
  EXPECT_EQ((std::vector<float>{-7, -9}), enter("toFallOn", 2))
      << "the same gravity, no initial velocity: the fall goes on";
  EXPECT_EQ((std::vector<float>{9, 7}), enter("toThrow", 2)) << "an initial velocity restarts";
  EXPECT_EQ(-10, gravity->initialVelocity);
  // Leaving Throw puts its initial velocity back to 0, and Fall has the
  // same gravity: the throw's arc goes on at t = 2 as a fall from rest.
  EXPECT_EQ((std::vector<float>{-5}), enter("toFall", 1));

  // The history's vertical speed carried into the arc: 4 up a frame.
  history()->setVelocity(ePoint3(5, 5, 4));
  EXPECT_EQ((std::vector<float>{3, 1, -1}), enter("toCarry", 3));
  EXPECT_EQ(-4, gravity->initialVelocity);

  enter("toIdle", 0);
  EXPECT_TRUE(gravity->isOff());
  // Gravity was off: a new arc, which keeps the carried velocity, since no
  // state gave another since.
  EXPECT_EQ((std::vector<float>{3}), enter("toFall", 1));
}

}  // namespace

namespace {

using GravityWithoutHistoryTest = GadgetSceneTest;

TEST_F(GravityWithoutHistoryTest, ContinuingWithoutAHistoryStartsFromRest) {
  Actor* stone = makeActor("stone",
                           "?actor Stone {\n"
                           "  gadget eGravity gravity\n"
                           "  default state Idle { when world.toCarry() shift Carry }\n"
                           "  state Carry { prop gravity.gravity = 1 prop gravity.continueZMovement = on }\n"
                           "}\n");
  stone->reset(nullptr);
  eGravity* gravity = gadgetOf<eGravity>(stone);
  EXPECT_EQ(nullptr, gravity->_history.get());
  gravity->initialVelocity = 7;
  const eRef<eMsg> carry = new eMsg(eString("toCarry"));
  stone->handleMessage(carry);
  EXPECT_TRUE(stone->isInState("Carry"));
  EXPECT_EQ(0, gravity->initialVelocity);
  gravity->step(1);
  EXPECT_EQ(-1, gravity->getActDelta());
}

}  // namespace
