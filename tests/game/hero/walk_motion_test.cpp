// The walking mode on the test level: motion states and rate matching, the
// golden walks at a fixed speed (flat floor, ramp, wall, steps), navigation
// to a point, pressure, the alternative response's turn-around mode, the
// speed-up variant and frames without time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "game/hero/History.h"
#include "scene/Transform.h"
#include "tests/game/hero/walk_fixture.h"

namespace {

using WalkTest = WalkWorldTest;

constexpr float kWalkPi = 3.14159265f;
const char* const kFixedSpeed = "  prop ctrl.useDummy = false\n";

TEST_F(WalkTest, MotionStatesAndRateMatchingFollowTheStick) {
  makeWalker(ePoint3(700, 700, 0), 180, "  prop ctrl.scaleAnimation = true\n  prop ctrl.useAnalog = false\n");
  // Without the analog speed the value is 1 whatever the stick: in the very
  // slow state (1 + 0.8 / 0.45 x 1.815) / 2.815, in the fast one
  // (6.95 + 0.8 / 0.8 x 10.05) / 17.
  const float verySlow = (1 + 0.8f / 0.45f * (2.815f - 1)) / 2.815f;
  const struct {
    float stick;
    const char* state;
    float rate;
  } cases[] = {
      {0.2f, "motionStand", 1},
      {0.21f, "motionVerySlow", verySlow},
      {0.65f, "motionVerySlow", verySlow},
      {0.66f, "motionFast", (6.95f + 10.05f) / 17},
      {1, "motionFast", 1},
  };
  for (const auto& c : cases) {
    holdStick(c.stick);
    motionStep();
    for (const char* name : {"motionStand", "motionVerySlow", "motionSlow", "motionFast"})
      EXPECT_EQ(std::string(name) == c.state, status(name)) << c.stick << " " << name;
    EXPECT_NEAR(c.rate, hero->getRate(), 1e-5f) << c.stick;
  }
  // With the analog speed part-way up: (6.95 + 0.5 x 10.05) / 17.
  walker->useAnalog = true;
  walker->_speed = 0.6f - walker->toFullSpeedTime / walker->_animScale;
  holdStick(1);
  motionStep();
  EXPECT_NEAR(0.6f, walker->_speed, 1e-6f);
  EXPECT_NEAR(11.975f / 17, hero->getRate(), 1e-6f);
  EXPECT_NEAR(11.975f / 17, walker->_animScale, 1e-6f);
}

TEST_F(WalkTest, TheSpeedRampsUpWithTheStickAndDropsWhenReleased) {
  makeWalker(ePoint3(700, 700, 0), 180);
  holdStick(0.5f);
  const float expected[] = {0.2f, 0.4f, 0.5f, 0.5f};  // from the dead zone 0.1 up to the stick
  for (float e : expected) {
    motionStep();
    EXPECT_NEAR(e, walker->_speed, 1e-6f);
  }
  holdStick(0);
  motionStep();
  EXPECT_EQ(0, walker->_speed);
  EXPECT_TRUE(status("motionStand"));
}

TEST_F(WalkTest, TheDisplacementIsTheRootMotionScaledByTheChosenFactors) {
  makeWalker(ePoint3(700, 700, 0), 180);  // facing +y
  const eQuat facingPlusY = hero->getLocal().rotation;
  const eQuat facingMinusX = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(90)}.toQuat();
  const float cos20 = std::cos(20 * kWalkPi / 180);
  const struct {
    const char* what;
    void (*set)(eWalkingPhysics*);
    float groundZ;
    ePoint3 expected;
    bool across = false;  // the pad's tracked rotation faces -x
  } cases[] = {
      {"the root motion", [](eWalkingPhysics*) {}, 1, {0, 6, 0}},
      {"times the speed (0.2 after one frame)", [](eWalkingPhysics* w) { w->scaleDelta = true; }, 1, {0, 1.2f, 0}},
      {"straight ahead at 4 times the speed", [](eWalkingPhysics* w) { w->moveInStandbyWorkaround = 4; }, 1,
       {0, 0.8f, 0}},
      {"times the pressure, drained first",
       [](eWalkingPhysics* w) {
         w->speedOnButton = true;
         w->_pressure = 0.6f;
       },
       1, {0, 3, 0}},
      {"times the slope timer's share",
       [](eWalkingPhysics* w) {
         w->_history->_pushingIntoSlope = true;
         w->_history->_slopeTimer = w->_history->maxSlopeTime / 2;
       },
       1, {0, 3, 0}},
      {"a timer past its share counts whole",
       [](eWalkingPhysics* w) {
         w->_history->_pushingIntoSlope = true;
         w->_history->_slopeTimer = w->_history->maxSlopeTime * 2;
       },
       1, {0, 6, 0}},
      {"times the ground's upright share", [](eWalkingPhysics*) {}, cos20, {0, 6 * cos20, 0}},
      {"along the stick with doNotMove", [](eWalkingPhysics* w) { w->doNotMove = true; }, 1, {0, 6, 0}, true},
  };
  for (const auto& c : cases) {
    walker->restart();
    walker->scaleDelta = walker->doNotMove = walker->speedOnButton = false;
    walker->moveInStandbyWorkaround = -1;
    walker->_history->_pushingIntoSlope = false;
    walker->_speed = 0;
    holdStick(1);
    hero->_local.rotation = facingPlusY;
    walker->_padGadget->_targetRotation = c.across ? facingMinusX : facingPlusY;
    walker->_tia._groundNormal = ePoint3(0, std::sqrt(1 - c.groundZ * c.groundZ), c.groundZ);
    c.set(walker);
    walker->_deltaTime = 1;
    walker->_oldSRP = walker->_newSRP = hero->getLocal();
    walker->_ctrlSRP = eSRP::identity();
    walker->_ctrlSRP.position = ePoint3(0, -6, 0);
    EXPECT_TRUE(walker->computeMotion().nearlyEquals(c.expected, 1e-4f)) << c.what;
  }
  EXPECT_EQ(facingMinusX, walker->_newSRP.rotation) << "doNotMove keeps the tracked facing";
}

TEST_F(WalkTest, AnimationRateScalingGrowsWhileTheStickIsHeld) {
  makeWalker(ePoint3(700, 700, 0), 180, "  prop ctrl.enableAnimRateScaling = true\n");
  holdStick(1);
  const struct {
    int32_t frame;
    float rate;
  } expected[] = {{1, 0.3f}, {4, 0.3f}, {5, 1.0f / 3}, {9, 0.6f}, {15, 1}, {16, 1}};
  int32_t at = 0;
  for (const auto& e : expected) {
    for (; at < e.frame; ++at) motionStep();
    EXPECT_NEAR(e.rate, hero->getRate(), 1e-6f) << e.frame;
  }
  holdStick(0);
  motionStep();
  EXPECT_EQ(1, hero->getRate());
  EXPECT_EQ(0, walker->_rateTime);
}

// A scripted pad holding the left stick from frame 1.
ScriptedPad* holding(float x, float y) { return new ScriptedPad({{1, x, y, 0, 0, 0}}); }

TEST_F(WalkTest, GoldenWalkAtFixedSpeedOnTheFlatFloor) {
  std::unique_ptr<ScriptedPad> stick(holding(0, 1));
  pad = stick.get();
  makeWalker(ePoint3(700, 200, 0), 180, kFixedSpeed);
  for (int32_t k = 1; k <= 30; ++k) {
    step();
    EXPECT_NEAR(200 + 15.0f * float(k), hero->getLocal().position.y, 1e-3f) << k;
    EXPECT_NEAR(700, hero->getLocal().position.x, 1e-3f) << k;
  }
  EXPECT_NEAR(0, hero->getLocal().position.z, 1e-3f);
  EXPECT_TRUE(status("motionFast"));
  EXPECT_TRUE(history()->getVelocity().nearlyEquals(ePoint3(0, 15, 0), 1e-3f));
}

TEST_F(WalkTest, GoldenWalkUpTheTwentyDegreeRamp) {
  std::unique_ptr<ScriptedPad> stick(holding(-1, 0));
  pad = stick.get();
  makeWalker(ePoint3(-100, 0, 0), 90, kFixedSpeed);  // facing -x, the ramp ahead from x -200
  const float along = 15 * std::cos(20 * kWalkPi / 180), rise = std::tan(20 * kWalkPi / 180);
  int32_t onRamp = 0;
  float lastX = -100;
  for (int32_t k = 1; k <= 25; ++k) {
    step();
    const ePoint3 p = hero->getLocal().position;
    // A whole frame on the ramp: the ground's normal of the frame before
    // already tilted.
    if (lastX < -215 && p.x > -580) {
      ++onRamp;
      EXPECT_NEAR(along, lastX - p.x, 0.01f) << k;
      EXPECT_NEAR((-200 - p.x) * rise, p.z, 0.5f) << k;
    }
    lastX = p.x;
  }
  EXPECT_GE(onRamp, 15);
}

TEST_F(WalkTest, GoldenWalksIntoTheWallAndOntoTheSteps) {
  std::unique_ptr<ScriptedPad> stick(holding(0, -1));  // back: toward -y
  pad = stick.get();
  makeWalker(ePoint3(0, -200, 0), 0, kFixedSpeed);
  step(20);
  EXPECT_NEAR(-370, hero->getLocal().position.y, 1) << "the hull's radius 30 from the wall at -400";
  EXPECT_TRUE(walker->status(eString("moveOnTheWall"), nullptr));

  const struct {
    float x;
    float endY, endZ;
  } steps[] = {
      {-200, -795, 20},  // climbed
      {200, -670, 0},    // too high: stopped before it
  };
  for (const auto& s : steps) {
    placeHero(ePoint3(s.x, -600, 0));
    const int32_t start = frame;
    step(13);
    EXPECT_NEAR(s.endY, hero->getLocal().position.y, 2) << s.x << " after " << frame - start;
    EXPECT_NEAR(s.endZ, hero->getLocal().position.z, 0.5f) << s.x;
  }
}

class WalkNaviTest : public WalkWorldTest {
 protected:
  void SetUp() override {
    WalkWorldTest::SetUp();
    issuer = new RecordingHero(eString("issuer"), scene, &frame);
    target = new eTransform(eString("target"), scene);
  }
  void order(const char* name, const ePoint3& at) {
    target->_local.position = target->_world.position = at;
    const eRef<eMsg> m = new eRefMsg(eString(name), target);
    issuer->send(hero, m);
  }
  int32_t reports() const {
    int32_t n = 0;
    for (const RecordingHero::Event& e : issuer->events) n += e.name == "heroNaviReached";
    return n;
  }
  RecordingHero* issuer = nullptr;
  eTransform* target = nullptr;
};

TEST_F(WalkNaviTest, TheHeroRunsOrWalksToTheTargetAndReportsTheArrivalOnce) {
  makeWalker(ePoint3(700, 0, 0), 180, std::string(kFixedSpeed) + "  gadget eGotoNavi navi\n");
  ASSERT_NE(nullptr, walker->_gotoNavi) << "found through gameplay's hook";
  order("goto", ePoint3(700, 500, 0));
  step();
  EXPECT_NEAR(15, hero->getLocal().position.y, 1e-3f) << "beyond 450 it runs at full stick";
  EXPECT_EQ(2, walker->_velocityRange);
  EXPECT_TRUE(status("velocityRangeFast"));

  placeHero(ePoint3(700, 500 - 112.5f, 0));
  step();
  EXPECT_NEAR(500 - 112.5f + 7.5f, hero->getLocal().position.y, 1e-3f) << "S = sqrt(112.5 / 450) = 0.5";
  EXPECT_TRUE(status("velocityRangeSlow"));

  // It slows toward the target and stops within 10 of it.
  for (int32_t i = 0; i < 30 && reports() == 0; ++i) step();
  ASSERT_EQ(1, reports());
  const float stop = hero->getLocal().position.y;
  EXPECT_GE(stop, 490);
  EXPECT_LE(stop, 500);
  step(5);
  EXPECT_EQ(stop, hero->getLocal().position.y) << "the order is over";
  EXPECT_EQ(1, reports());

  // A run order near the target runs all the same.
  placeHero(ePoint3(700, 0, 0));
  order("run", ePoint3(700, 100, 0));
  step();
  EXPECT_NEAR(15, hero->getLocal().position.y, 1e-3f);
}

TEST_F(WalkTest, PressureRisesByTheMessageAndDrainsEveryFrame) {
  makeWalker(ePoint3(700, 700, 0), 180, "  prop ctrl.speedOnButton = true\n");
  step();  // a frame of dt 1
  const eRef<eRefMsg> press = new eRefMsg(eString("increasePressure"), new eFloat(0.5f));
  const float rising[] = {0.5f, 1, 1};
  for (float e : rising) {
    EXPECT_EQ(1, walker->handleMessage(press));
    EXPECT_NEAR(e, walker->_pressure, 1e-6f);
  }
  const float draining[] = {0.9f, 0.8f, 0.7f};
  for (float e : draining) {
    step();
    EXPECT_NEAR(e, walker->_pressure, 1e-5f);
    EXPECT_NEAR(e, walker->_speed, 1e-5f) << "the speed is the pressure";
  }
  step(10);
  EXPECT_EQ(0, walker->_pressure) << "down to minPressureValue";
  walker->minPressureValue = 0.25f;
  walker->restart();
  EXPECT_EQ(0.25f, walker->_pressure);
}

TEST_F(WalkTest, ReversingTheStickStartsTheTurnAroundMode) {
  ScriptedPad stick({{1, 0, 1, 0, 0, 0}, {40, 0, -1, 0, 0, 0}});
  pad = &stick;
  makeWalker(ePoint3(700, 200, 0), 180, "  prop ctrl.trialResponse = true\n");
  step(39);
  EXPECT_FALSE(walker->_turnAroundMode);
  EXPECT_NEAR(180, std::fabs(walker->_actorYaw), 1e-3f) << "facing +y, the way it walks";
  EXPECT_GT(hero->getLocal().position.y, 200);
  EXPECT_TRUE(status("velocityRangeFast"));

  step();
  ASSERT_TRUE(walker->_turnAroundMode);
  EXPECT_NEAR(0, walker->_actorYaw, 1e-3f);
  EXPECT_NEAR(0, heading(), 0.01f) << "the model faces the new direction at once";
  EXPECT_NEAR(0, walker->_currVelocity, 0.01f) << "from rest again, eased";
  float lastMove = walker->_moveYaw, largest = 0;
  int32_t frames = 0;
  while (walker->_turnAroundMode && frames < 30) {
    step();


    ++frames;
    const float turned = std::fabs(std::remainder(walker->_moveYaw - lastMove, 360.0f));
    EXPECT_LE(turned, 25.001f) << frames;
    largest = std::fmax(largest, turned);
    lastMove = walker->_moveYaw;
  }
  EXPECT_FALSE(walker->_turnAroundMode);
  EXPECT_EQ(25, largest);
  EXPECT_EQ(11, frames) << "3 + 6 + ... + 24, then 25 a frame, over 180 degrees";
  EXPECT_TRUE(walker->_easeDone);
}

// The pad's tracker turns a tenth of a degree a frame faster each frame. A
// stick turned by the pad's reversal angle (90) or more turns the hero 70 %
// of the rest of the way each frame until it faces the stick within a
// degree; the tracker then carries on (its stick filter, still holding the
// old direction in some samples, draws it back a little from 91). Under 90
// the tracker alone turns it.
TEST_F(WalkTest, AStickTurnedNinetyDegreesOrMoreTurnsTheHeroAtThePhysicsFramesRate) {
  const struct {
    float degrees;  // the stick's turn from forward, toward the right
    std::vector<float> offs;  // the hero's heading off the stick's, frame by frame
  } cases[] = {
      {180, {54, 16.2f, 4.86f, 1.46f, 0.44f, 0}},
      {91, {27.32f, 8.21f, 2.48f, 0.76f, 2.27f, 0.69f}},
      // 1.1 degrees after the ten frames of walking, a tenth more a frame.
      {89, {87.91f, 86.73f, 85.44f, 84.06f, 82.57f, 80.99f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    TearDown();
    SetUp();
    const float r = c.degrees * kWalkPi / 180;
    ScriptedPad stick({{frame + 1, 0, 1, 0, 0, 0}, {frame + 11, std::sin(r), std::cos(r), 0, 0, 0}});
    pad = &stick;
    makeWalker(ePoint3(700, 200, 0), 180, kFixedSpeed);
    step(10);
    ASSERT_NEAR(350, hero->getLocal().position.y, 1e-3f);
    // The stick's heading: 0 along -y, 90 along -x.
    const float target = c.degrees - 180;
    for (float off : c.offs) {
      const float y = hero->getLocal().position.y;
      step();
      EXPECT_NEAR(off, std::fabs(std::remainder(heading() - target, 360.0f)), 0.01f) << frame;
      if (c.degrees == 180) {
        EXPECT_LT(hero->getLocal().position.y, y) << "never on the old way";
      }
    }
    pad = nullptr;  // the stick ends with the case
  }
}

TEST_F(WalkTest, TheTargetingStatusAsksWhetherTheStickTurnedSharply) {
  makeWalker(ePoint3(700, 700, 0), 180, "  prop ctrl.trialResponse = true\n");
  holdStick(0);
  EXPECT_FALSE(status("checkIfTargetingMode")) << "idle stick";
  // Facing +y, the stick now to the right: filtered 0.3 right and 0.2
  // forward, 56 degrees off the facing.
  holdStick(1, true);
  walker->_stickSamples[0] = ePoint3(0, -1, 0);  // it was forward: a sharp turn
  EXPECT_TRUE(status("checkIfTargetingMode"));
  walker->_stickSamples[0] = ePoint3(1, 0, 0);  // it was right already
  EXPECT_FALSE(status("checkIfTargetingMode")) << "no sharp turn";
  // Forward for a while: sharp, but the filter stays within 45 degrees.
  for (ePoint3& sample : walker->_stickSamples) sample = ePoint3(0, -1, 0);
  EXPECT_FALSE(status("checkIfTargetingMode"));
  EXPECT_EQ(ePoint3(0, -1, 0), walker->_stickSamples[0]) << "asking stores nothing";
}

TEST_F(WalkTest, SpeedUpFacesTheStickInTheFirstFrame) {
  ScriptedPad stick({{1, 1, 0, 0, 0, 0}});  // right: +x
  pad = &stick;
  makeWalker(ePoint3(700, 700, 0), 180, "", "eSpeedUpPhysics");
  ASSERT_TRUE(walker->isKindOf(&eSpeedUpPhysics::typeInfo));
  walk(6);
  step();
  EXPECT_TRUE(facing().nearlyEquals(ePoint3(1, 0, 0), 1e-3f)) << heading();
  EXPECT_TRUE(hero->getLocal().position.nearlyEquals(ePoint3(706, 700, 0), 1e-3f));
  // Pushed back by a wall it keeps a fifth of the root motion.
  walker->_moveOnTheWall = true;
  walker->_deltaTime = 1;
  walker->_oldSRP = walker->_newSRP = hero->getLocal();
  walker->_ctrlSRP.position = ePoint3(0, -6, 0);
  EXPECT_TRUE(walker->computeMotion().nearlyEquals(ePoint3(1.2f, 0, 0), 1e-4f));
}

TEST_F(WalkTest, AFrameWithoutTimeMovesNothingAndKeepsTheVelocity) {
  makeWalker(ePoint3(700, 700, 0), 180, std::string(kFixedSpeed) + "  prop ctrl.enableFloating = true\n");
  holdStick(1);
  scene->_lastStep = 0;  // no scene frame yet
  EXPECT_NEAR(15, motionStep().length(), 1e-4f);
  EXPECT_EQ(ePoint3(), walker->_prevVelocity) << "no division by the scene's empty frame";
  scene->_lastStep = 1;
  motionStep();
  EXPECT_NEAR(15, walker->_prevVelocity.length(), 1e-4f);
  const ePoint3 velocity = history()->getVelocity();
  for (float dt : {0.0f, -1.0f}) {
    EXPECT_EQ(ePoint3(), motionStep(dt));
    EXPECT_EQ(walker->_oldSRP, walker->_newSRP);
    EXPECT_EQ(velocity, history()->getVelocity());
  }
  // Floating: a slower stick still moves as fast as the last frame.
  holdStick(0.5f);
  EXPECT_NEAR(15, motionStep().length(), 1e-4f);
}

// A script's animation speed of 0 matches no rate: the mode's own rate 1
// stays, and the speed, the step and the velocity stay finite. A stopped
// animation divides no stride either.
TEST_F(WalkTest, AZeroAnimationSpeedOrRateKeepsTheStepFinite) {
  const struct {
    const char* lines;
    float stick, rate;
    float speeds[3];
    float stride;  // the step's length in each frame
  } cases[] = {
      {"  prop ctrl.scaleAnimation = true\n  prop ctrl.fastV = 0\n", 1, 1, {0.2f, 0.4f, 0.6f}, 6},
      {"  prop ctrl.scaleAnimation = true\n  prop ctrl.verySlowV = 0\n", 0.5f, 1, {0.2f, 0.4f, 0.5f}, 6},
      // The stride is 10 a frame times the speed.
      {"  prop ctrl.moveInStandbyWorkaround = 10\n", 1, 0, {0.2f, 0.4f, 0.6f}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    TearDown();
    SetUp();
    makeWalker(ePoint3(700, 700, 0), 180, c.lines);
    walker->_animRate = c.rate;
    holdStick(c.stick);
    for (float speed : c.speeds) {
      walker->_deltaTime = 1;
      walker->_oldSRP = walker->_newSRP = hero->getLocal();
      walker->_ctrlSRP = eSRP::identity();
      walker->_ctrlSRP.position = ePoint3(0, -6, 0);
      const ePoint3 step = walker->computeMotion();
      EXPECT_FLOAT_EQ(speed, walker->_speed);
      EXPECT_FLOAT_EQ(c.rate, hero->getRate());
      const float stride = c.stride ? c.stride : 10 * speed;
      EXPECT_NEAR(stride, step.length(), 1e-4f);
      EXPECT_NEAR(stride * c.rate, history()->getVelocity().length(), 1e-4f);
    }
  }
}

class WalkDeclarations : public eEnumMsg {
 public:
  void enumName(const char* n) override { text += std::string("N:") + n + " "; }
  void enumStatus(const char* n, const eTypeInfo*) override { text += std::string("S:") + n + " "; }
  void enumMessage(const char* n, const eTypeInfo* t) override {
    text.append("M:").append(n);
    if (t) text.append("(").append(t->name).append(")");
    text.append(" ");
  }
  void enumBoolField(const char* n, eBoolField, bool d) override { text += std::string(n) + "=" + (d ? "1 " : "0 "); }
  void enumFloatField(const char* n, eFloatField, float d) override { number(n, d); }
  void enumIntField(const char* n, eIntField, int32_t d) override { number(n, float(d)); }
  void enumFloatProp(const char* n, float d) override { number(n, d); }
  void enumIntConst(const char* n, int32_t v) override {
    text += std::string("C:") + n + "=" + std::to_string(v) + " ";
  }
  void number(const char* n, float d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s=%g ", n, double(d));
    text += buf;
  }
  std::string text;
};

TEST_F(WalkTest, TheScriptInterface) {
  WalkDeclarations walking;
  EXPECT_EQ(-1, eWalkingPhysics::typeInfo.dispatcher(nullptr, &walking));
  EXPECT_EQ(
      "N:ctrl useDummy=1 useAnalog=1 doNotMove=0 usePadRotation=0 toFullSpeedTime=0.2 scaleAnimation=0 "
      "moveInStandbyWorkaround=-1 velocity=15 speedOnButton=0 pressureDump=0.1 minPressureValue=0 standV=0 "
      "verySlowV=2.815 slowV=6.95 fastV=17 scaleDelta=0 maxRateInterpTime=15 enableAnimRateScaling=0 "
      "enableFloating=0 trialResponse=0 slowModeStickRange=0.95 minSlowVelocity=0 maxSlowVelocity=50 "
      "minFastVelocity=50 maxFastVelocity=100 minSlowRate=0.2 maxSlowRate=1.2 minFastRate=0.8 maxFastRate=1 "
      "currVelocityRange=0 dActorYawVelocity=0.05 actorYawMaxVelocity=0.5 dMaxVelocity=0.2 "
      "targetModeNotifyAngle=45 easeMaxTime=100 easeFrom=0.7 dActorYawVelocityTM=3 actorYawMaxVelocityTM=25 "
      "C:MOTION_SLOW=1 C:MOTION_FAST=2 S:motionStand S:motionVerySlow S:motionSlow S:motionFast "
      "S:velocityRangeStand S:velocityRangeSlow S:velocityRangeFast S:needDispatch S:checkIfTargetingMode "
      "M:enablePadRotation M:disablePadRotation M:increasePressure(eFloat) M:enterWalk M:updateRotation "
      "M:setDispatched "
      // Then the physics modes' shared part.
      "N:env S:moveOnTheWall N:ctrl M:resetYaw M:discardRollPitch M:setAnimRate(eFloat) ",
      walking.text);
  WalkDeclarations speedUp;
  EXPECT_EQ(-1, eSpeedUpPhysics::typeInfo.dispatcher(nullptr, &speedUp));
  EXPECT_EQ("N:ctrl rotInertia=0.1 " + walking.text, speedUp.text) << "then everything of walking";
  EXPECT_EQ(&eWalkingPhysics::typeInfo, eSpeedUpPhysics::typeInfo.parent);

  makeWalker(ePoint3(700, 700, 0), 180);
  const auto send = [&](const char* name) {
    const eRef<eMsg> m = new eMsg(eString(name));
    return walker->handleMessage(m);
  };
  EXPECT_EQ(1, send("disablePadRotation"));
  EXPECT_FALSE(walker->_padRotationEnabled);
  EXPECT_EQ(1, send("enablePadRotation"));
  EXPECT_TRUE(walker->_padRotationEnabled);
  EXPECT_EQ(1, send("updateRotation"));
  EXPECT_TRUE(walker->_updateRotationPending);
  // The physics modes' shared messages reach the walking mode too.
  const eRef<eRefMsg> rate = new eRefMsg(eString("setAnimRate"), new eFloat(0.75f));
  EXPECT_EQ(1, walker->handleMessage(rate));
  EXPECT_EQ(0.75f, walker->_animRate);
  EXPECT_EQ(1, send("resetYaw"));
  EXPECT_FALSE(status("needDispatch"));
  for (const char* enter : {"enterWalk", "endSubjectiveView", "quickLoadNotification"}) {
    EXPECT_EQ(1, send("setDispatched"));
    EXPECT_FALSE(status("needDispatch"));
    history()->setVelocity(ePoint3(3, 4, 9));
    const eRef<eMsg> m = new eMsg(eString(enter));
    EXPECT_EQ(std::string(enter) == "enterWalk" ? 1 : -1, walker->handleMessage(m)) << enter;
    EXPECT_TRUE(status("needDispatch")) << enter;
    EXPECT_EQ(5, walker->_currVelocity) << "the horizontal speed of the history";
    EXPECT_FALSE(walker->_easeDone);
  }
  EXPECT_FALSE(status("moveOnTheWall")) << "the frame's statuses stay";
}

// With rate matching the ramp's step is divided by the animation's scale:
// the slower the animation plays, the faster the speed climbs.
TEST_F(WalkTest, WithRateMatchingTheSpeedRampsByTheAnimationsScale) {
  makeWalker(ePoint3(700, 700, 0), 180, "  prop ctrl.scaleAnimation = true\n");
  holdStick(1);
  const float speeds[] = {0.2f, 0.6892f, 0.9488f, 1}, scales[] = {0.4088f, 0.7703f, 0.9622f, 1};
  for (int32_t i = 0; i < 4; ++i) {
    motionStep();
    EXPECT_NEAR(speeds[i], walker->_speed, 1e-4f) << i;
    EXPECT_NEAR(scales[i], walker->_animScale, 1e-4f) << i;
  }
}

}  // namespace
