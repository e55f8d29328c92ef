// The motor boat's ride: the throttle and cruise speed, steering with the
// travel direction lagging behind the model, the engine and splash sounds,
// a bump from another boat, the companion's bone lean and restart, the
// script interface and the fatal set-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/ExtraCtrl.h"
#include "app/Profiler.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "scene/DebugKeys.h"
#include "scene/Pivot.h"
#include "tests/game/hero/boat_fixture.h"
#include "tests/support/death_output.h"

namespace {

using BoatRideTest = BoatWorldTest;
using BoatRideDeathTest = BoatWorldTest;

// A message with a number box, as scripts send it.
void sendBoatNumber(Gadget* to, const char* name, float value) {
  // The number travels boxed in an eFloat inside an eRefMsg, and the gadget handles it directly
  // rather than through the hero's script.
  const eRef<eRefMsg> m = new eRefMsg(eString(name), new eFloat(value));
  to->handleMessage(m);
}

TEST_F(BoatRideTest, TheThrottleKeepsTheCruiseSpeedBetweenItsMinimumAndMaximum) {
  // Restart: the minimum speed, the full speed ahead as the velocity, which
  // the drop onto ground below then clears.
  makeBoat(ePoint3(2500, 700, 0));
  // Setting 60 first shows that restart puts the cruise speed back to the minimum of 40.
  boat->_currMaxSpeed = 60;
  boat->restart();
  EXPECT_EQ(40, boat->_currMaxSpeed);
  // At x 2500 there is no floor below, so the full speed of 80 along the boat's -y heading
  // survives as the velocity.
  EXPECT_EQ(ePoint3(0, -80, 0), history()->getVelocity()) << "over the void";
  // At (700, 700) the boat is over the floor, and a second restart leaves no velocity.
  placeBoat(ePoint3(700, 700, 0));
  boat->restart();
  EXPECT_EQ(ePoint3(), history()->getVelocity()) << "over the floor";
  // Full throttle without the analog pressure: up by dspeed a frame.
  boat->useAnalog = false;
  // Without useAnalog the throttle is full, so the speed rises by dspeed to 41, and the hero moves
  // 41 along -y: 700 - 41 = 659.
  step();
  EXPECT_EQ(41, boat->_currMaxSpeed);
  EXPECT_NEAR(659, hero->getLocal().position.y, 1e-4f) << "the new cruise speed moves the frame";
  // Only 39 more frames are needed to get from 41 to 80, so the remaining frames show the speed
  // held at the maximum, where the wake is fully opaque.
  step(45);
  EXPECT_EQ(80, boat->_currMaxSpeed);
  EXPECT_EQ(1, wakeAlpha());

  // Pressure counts only with "useAnalog"; "decreaseVelocity" also drops it.
  boat->useAnalog = true;
  sendBoatNumber(boat, "increasePressure", 0.5f);
  EXPECT_EQ(0.5f, boat->_pressure);
  // The speed drops from 80 by the message's 10, and the pressure is cleared as well.
  sendBoatNumber(boat, "decreaseVelocity", 10);
  EXPECT_EQ(70, boat->_currMaxSpeed);
  EXPECT_EQ(0, boat->_pressure);
  // 70 - 100 would be -30, but the speed is clamped at the minimum of 40.
  sendBoatNumber(boat, "decreaseVelocity", 100);
  EXPECT_EQ(40, boat->_currMaxSpeed) << "never below the minimum";
  // A pressure above 1 is clamped to 1.
  sendBoatNumber(boat, "increasePressure", 5);
  EXPECT_EQ(1, boat->_pressure);
  // One frame takes pressureDecrease (0.05) off the pressure, and full pressure raises the speed
  // by dspeed from 40 to 41.
  step();
  EXPECT_EQ(0.95f, boat->_pressure) << "the decay of one frame";
  EXPECT_EQ(41, boat->_currMaxSpeed);

  // No pressure: down by mdspeed a frame, to the minimum and no further.
  boat->_pressure = 0;
  // With no pressure each frame takes mdspeed (0.1) off: 80 falls to 79.9 after one frame and
  // reaches 40 after 400, so 500 frames end on the minimum, where the wake's alpha is half its
  // full-speed value.
  boat->_currMaxSpeed = 80;
  step();
  EXPECT_NEAR(79.9f, boat->_currMaxSpeed, 1e-4f);
  step(500);
  EXPECT_EQ(40, boat->_currMaxSpeed);
  EXPECT_EQ(0.5f, wakeAlpha());

  // A turn held without pressure still gives a throttle of up to 0.1.
  ScriptedPad right({{0, 1, 0, 0, 0, 0}});
  pad = &right;
  step(20);
  // The hold time stops at maxLeftXTime (15) even though the stick is held for 20 frames.
  EXPECT_EQ(15, boat->_holdTime) << "held to its limit";
  // The 0.1 throttle applies to the 40-unit range between the minimum and the maximum, giving 40 +
  // 4.
  EXPECT_NEAR(44, boat->_currMaxSpeed, 1e-4f) << "40 + 40 x 0.1";
  pad = nullptr;
}

TEST_F(BoatRideTest, TheTravelDirectionFollowsTheModelAtALimitedRate) {
  makeBoat();
  step();
  // Each row sets the model's heading (steering) and the travel heading, then gives the travel
  // heading after one computeMotion with no stick. A gap under one step closes exactly; 350
  // against 10 is a 20° gap across 0, so 10 - 1.95 = 8.05.
  const struct {
    float steering, travel;
    bool fullSpeed;
    float after;
  } cases[] = {
      {100, 0, false, 45},      // 45 or more apart: a jump of 45
      {0, 100, false, 55},      // the other way
      {10, 0, true, 0.9f},      // (0.3 + 0.7 x 0) x 3 at full speed
      {10, 0, false, 1.95f},    // (0.3 + 0.7 x 0.5) x 3 at the minimum
      {350, 10, false, 8.05f},  // across 0, the short way
      {0.5f, 0, false, 0.5f},   // a small gap closes exactly
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steering);
    // The full-speed row also turns useAnalog off, as in the throttle test.
    boat->useAnalog = !c.fullSpeed;
    boat->_currMaxSpeed = c.fullSpeed ? 80 : 40;
    boat->_steeringYaw = c.steering;
    boat->_actorRotationYaw = c.travel;
    // Equal old and new frames mean computeMotion sees no move of its own. It is called directly,
    // with no whole step.
    boat->_oldSRP = boat->_newSRP = hero->getLocal();
    boat->computeMotion();
    EXPECT_EQ(c.steering, boat->_steeringYaw) << "no stick: the model keeps its heading";
    EXPECT_NEAR(c.after, boat->_actorRotationYaw, 1e-4f);
  }

  // Full stick for a long time: both headings stay in 0..360 while the
  // model turns by the yaw velocity's limit every frame.
  padGadget->_stick = ePoint3(1, 0, 0);
  // before trails the loop by one frame, so that after the loop it holds the heading from before
  // the last turn.
  float before = boat->_steeringYaw;
  for (int32_t i = 0; i < 10000; ++i) {
    boat->_oldSRP = boat->_newSRP = hero->getLocal();
    boat->computeMotion();
    ASSERT_GE(boat->_steeringYaw, 0) << i;
    ASSERT_LT(boat->_steeringYaw, 360) << i;
    ASSERT_GE(boat->_actorRotationYaw, 0) << i;
    ASSERT_LT(boat->_actorRotationYaw, 360) << i;
    if (i < 10000 - 1) before = boat->_steeringYaw;
  }
  // The yaw velocity saturates at maxYawVelocity, 4 a frame.
  EXPECT_EQ(4, boat->_yawVelocity);
  // Adding 360 before fmod keeps the last turn positive when the heading wraps past 360 to 0.
  EXPECT_NEAR(4, std::fmod(boat->_steeringYaw - before + 360, 360.0f), 1e-3f);
  EXPECT_EQ(1, boat->_turnDirection);

  // Page 2 of the debug graphs: both headings and the share of full speed.
  resetProfiler();
  // The backslash key count chosen here selects the graph page whose three series are checked
  // below.
  setDebugKeyCount('\\', 2 + 13);
  padGadget->_stick = ePoint3();
  // Stick, hold and yaw velocity are cleared so that only the heading gap drives this frame.
  boat->_stickX = boat->_holdTime = boat->_yawVelocity = boat->_turnDirection = 0;
  boat->_currMaxSpeed = 40;
  boat->_steeringYaw = 90;
  boat->_actorRotationYaw = 80;
  boat->_oldSRP = boat->_newSRP = hero->getLocal();
  boat->computeMotion();
  // 90 / 3.6 = 25. The travel heading 80 moves 1.95 toward 90, as in the minimum-speed row, giving
  // 81.95 / 3.6. The speed share is 100 × 40 / 80 = 50.
  EXPECT_NEAR(25, profilerProbes[0], 1e-4f);
  EXPECT_NEAR(81.95f / 3.6f, profilerProbes[1], 1e-4f);
  EXPECT_NEAR(50, profilerProbes[2], 1e-4f);
  EXPECT_STREQ("fmodf(dirYaw, 360.0f)/3.6f", profilerSeries[0].name);
  EXPECT_STREQ("fmodf(_actorRotationYaw, 360.0f)/3.6f", profilerSeries[1].name);
  EXPECT_STREQ("100*_currMaxSpeed / _maxSpeed", profilerSeries[2].name);
  // Cleared again so that later tests start with no recorded series.
  resetProfiler();
}

// The boat's own animation: 10 along its x a frame.
class BoatDrift : public eCtrl<eSRP> {
 public:
  eSRP evaluate(float) const override { return eSRP::identity(); }
  eSRP evaluateDelta(const eAnimate* animate) const override {
    eSRP change = eSRP::identity();
    // With no animate the delta is one frame's 10; otherwise it scales with the last step.
    change.position = ePoint3(10 * (animate ? animate->_lastStep : 1), 0, 0);
    return change;
  }
};

TEST_F(BoatRideTest, WithTheDummyTheBoatMovesOnlyByItsControllersMove) {
  makeBoat();
  // The propeller pivot is handed to the companion so that its rate can be read back.
  ePivot* propeller = new ePivot(eString("propeller"), level->root);
  const eRef<eRefMsg> set = new eRefMsg(eString("setPropeller"), propeller);
  whale->handleMessage(set);
  boat->useDummy = true;
  hero->setSRPCtrl(new BoatDrift);
  // Two frames of 10 each leave the boat 20 along x, so each frame applies the controller's delta
  // exactly once. The velocity is one frame's 10.
  step(2);
  EXPECT_EQ(ePoint3(720, 700, 0), hero->getLocal().position) << "the controller's move, taken once";
  EXPECT_EQ(ePoint3(10, 0, 0), history()->getVelocity());
  // The rate scales with the speed against maxSpeed: 5 × 10 / 80 = 0.625.
  EXPECT_EQ(0.625f, propeller->getRate()) << "5 x 10 / 80";
  EXPECT_EQ(0, wakeAlpha());
  EXPECT_EQ(0.3f, boat->_volumeTarget);
  EXPECT_EQ(0.7f, boat->_pitchTarget);
}

// Every state's gadgets begin with the script: only the boat's state lets
// the actor's own controller move it, so a hero that walks before it
// boards is not carried along by its animation.
TEST_F(BoatRideTest, OnlyTheBoatsStateLetsTheControllerMoveTheHero) {
  // The boat's gadgets exist only inside the Boat state, which the board and ashore messages enter
  // and leave.
  makeHero(
      "  gadget ePadGadget pad\n  gadget eGravity gravity\n  when me.board() shift Boat\n"
      "  state Boat {\n    gadget eWhaleManager whale\n    gadget eWhalePhysics boat\n"
      "    when me.ashore() shift Idle\n  }\n",
      ePoint3(700, 700, 0), false, [](RecordingHero* h) { new eNode(eString("+killwasser"), h); });
  // Sends a bare message to the hero, where the script's when clauses react to it.
  const auto tell = [this](const char* name) {
    const eRef<eMsg> m = new eMsg(eString(name));
    hero->handleMessage(m);
  };
  EXPECT_EQ(0u, hero->_flags & NF_CTRL_APPLIED) << "before boarding";
  tell("board");
  ASSERT_TRUE(hero->isInState("Boat"));
  EXPECT_NE(0u, hero->_flags & NF_CTRL_APPLIED);
  tell("ashore");
  ASSERT_TRUE(hero->isInState("Idle"));
  EXPECT_EQ(0u, hero->_flags & NF_CTRL_APPLIED);
}

TEST_F(BoatRideTest, AnotherBoatsBumpPushesTheBoatAwayForAWhile) {
  makeBoat();
  eRef<Actor> other = new Actor(eString("otherBoat"), nullptr);
  other->_world.position = ePoint3(700, 800, 0);
  const eRef<eMsg> bump = new eMsg(eString("otherMotorBoatCollision"));
  // The other boat is 100 further along +y, so the push points along -y, away from it.
  EXPECT_EQ(1, other->send(boat, bump));
  // The impulse lasts maxImpulseTime frames.
  EXPECT_EQ(60, boat->_impulseTime);
  EXPECT_EQ(ePoint3(0, -1, 0), boat->_impulseDirection);
  step();
  // One frame moves the boat 40 at minimum cruise, plus an impulse of 25 scaled by the 59 of 60
  // frames left.
  EXPECT_NEAR(700 - 40 - 59 * 25.0f / 60, hero->getLocal().position.y, 1e-3f);
  // Only another actor bumps.
  boat->_impulseTime = -1;
  const eRef<eMsg> stray = new eMsg(eString("otherMotorBoatCollision"));
  EXPECT_EQ(1, boat->handleMessage(stray));
  EXPECT_EQ(-1, boat->_impulseTime);
}

TEST_F(BoatRideTest, TheCompanionLeansTheBoneWithTheStickAndRestartsUpright) {
  eTransform* bone = nullptr;
  // The yawName prop makes the companion drive the "lean" transform, which the prepare callback
  // creates on the hero.
  makeHero(
      "  gadget ePadGadget pad\n  gadget eGravity gravity\n  gadget eWhaleManager whale\n"
      "  gadget eWhalePhysics boat\n  prop whale.yawName = \"lean\"\n",
      ePoint3(700, 700, 0), false, [&](RecordingHero* h) {
        new eNode(eString("+killwasser"), h);
        bone = new eTransform(eString("lean"), h);
      });
  eWhaleManager* manager = static_cast<eWhaleManager*>(hero->findGadget(&eWhaleManager::typeInfo));
  // The companion installs an eExtraRotMultiCtrl on the bone and keeps it as its own controller.
  eExtraRotMultiCtrl* ctrl = eKindCast<eExtraRotMultiCtrl>(bone->getSRPCtrl());
  ASSERT_NE(nullptr, ctrl);
  EXPECT_EQ(ctrl, manager->_boneCtrl.get());

  ScriptedPad right({{0, 1, 0, 0, 0, 0}});
  pad = &right;
  step();
  // One frame moves yaw by maxYawStep and roll by maxRollStep. Pitch stays 0 because maxPitch is
  // 0.
  EXPECT_EQ(-3, manager->_yaw) << "against the stick, 3 a frame";
  EXPECT_EQ(2, manager->_roll);
  EXPECT_EQ(0, manager->_pitch) << "no pitch by default";
  step(20);
  // Over 21 frames the yaw stops at maxYaw 30 after 10 frames and the roll at maxRoll 10 after 5.
  EXPECT_EQ(-30, manager->_yaw) << "its limit";
  EXPECT_EQ(10, manager->_roll);
  eQuat lean;
  // The expected target is the yaw about z times the roll about -y, in that order.
  lean.setProduct(eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(-30)}.toQuat(),
                  eAxisAngle{ePoint3(0, -1, 0), binaryAngleOfDegrees(10)}.toQuat());
  EXPECT_NEAR(lean.x, ctrl->_target.x, 1e-6f);
  EXPECT_NEAR(lean.y, ctrl->_target.y, 1e-6f);
  EXPECT_NEAR(lean.z, ctrl->_target.z, 1e-6f);
  EXPECT_NEAR(lean.w, ctrl->_target.w, 1e-6f);

  const eRef<eMsg> off = new eMsg(eString("disableYawBoneRotation"));
  // With yaw bone rotation switched off and the stick released, the yaw is not eased back.
  manager->handleMessage(off);
  pad = nullptr;
  step(3);
  EXPECT_EQ(-30, manager->_yaw) << "switched off, the lean holds";

  // Restart: upright, at the boat's own place (no game application here).
  placeHero(ePoint3(100, 200, 0));
  // Restart zeroes the lean, turns bone rotation back on, resets the bone's target to identity and
  // leaves the hero where it was placed.
  manager->restart();
  EXPECT_EQ(0, manager->_yaw);
  EXPECT_EQ(0, manager->_roll);
  EXPECT_TRUE(manager->_boneRotation);
  EXPECT_EQ(eQuat::identity().w, ctrl->_target.w);
  EXPECT_EQ(ePoint3(100, 200, 0), hero->getWorld().position);
}

// Records the declarations: kind, name and default.
class BoatDeclarations : public eEnumMsg {
 public:
  void enumName(const char* n) override { add("name", n); }
  void enumStatus(const char* n, const eTypeInfo*) override { add("status", n); }
  void enumMessage(const char* n, const eTypeInfo* t) override {
    // A message with a payload type lists that type in parentheses.
    add("message", std::string(n) + (t ? "(" + std::string(t->name) + ")" : ""));
  }
  void enumEvent(const char* n, const eTypeInfo*) override { add("event", n); }
  void enumBoolField(const char* n, eBoolField, bool v) override { add("bool", n, v); }
  void enumFloatField(const char* n, eFloatField, float v) override { add("float", n, v); }
  void enumStringField(const char* n, eStringField, const char* v) override { add("text", std::string(n) + "=" + v); }
  // NAN marks a declaration with no value. Bools pass as 0 or 1 and print as =0 or =1, and %g
  // prints floats such as 0.03 without trailing zeros.
  void add(const char* kind, const std::string& name, float v = NAN) {
    text += std::string(kind) + ":" + name;
    if (!std::isnan(v)) {
      char number[32];
      std::snprintf(number, sizeof number, "=%g", v);
      text += number;
    }
    text += " ";
  }
  std::string text;
};

TEST(BoatDeclarationTest, BothGadgetsDeclareTheirScriptInterface) {
  BoatDeclarations boat;
  // With a null object the dispatcher only enumerates the declarations. The whole text is compared
  // at once, so the order of the declarations matters too.
  eWhalePhysics::typeInfo.dispatcher(nullptr, &boat);
  EXPECT_EQ(
      "name:ctrl float:maxSpeed=80 float:dspeed=1 float:mdspeed=0.1 float:minSpeed=40 float:dirInterpolation=0.03 "
      "float:inertia=20 bool:setOnGround=0 float:maxLeftXTime=15 float:actorYawStep=3 bool:useAnalog=1 "
      "bool:prowUpMode=0 bool:useDummy=0 bool:forceFrontCollision=0 float:actorRotationYawStep=0.3 "
      "bool:skipJumperCollisionCheck=0 float:maxYawVelocity=4 float:yawVelocityDec=1 float:yawVelocityInc=1 "
      "float:maxImpulseTime=60 float:pressureDecrease=0.05 message:clearJumper message:decreaseVelocity(eFloat) "
      "message:increasePressure(eFloat) message:stopEngine status:rightContact status:leftContact "
      "status:prowCollision status:frontCollision event:rightContact event:leftContact event:rightContactOff "
      "event:leftContactOff event:endSpline "
      "name:env status:moveOnTheWall name:ctrl message:resetYaw message:discardRollPitch message:setAnimRate(eFloat) ",
      boat.text);
  BoatDeclarations whale;
  eWhaleManager::typeInfo.dispatcher(nullptr, &whale);
  EXPECT_EQ(
      "text:yawName= float:maxYaw=30 float:maxYawStep=3 float:maxRoll=10 float:maxRollStep=2 float:maxPitch=0 "
      "float:maxPitchStep=0 float:pitchSign=1 float:rollSign=1 float:yawSign=1 float:collisionRadius=200 "
      "message:setEmiter01(eGroup) message:setEmiter02(eGroup) message:setPropeller(ePivot) "
      "message:disableYawBoneRotation message:enableYawBoneRotation ",
      whale.text);
}

TEST_F(BoatRideTest, TheStatusesReadTheContactsOfTheResponseBefore) {
  makeBoat();
  const struct {
    const char* name;
    // Member pointers let one loop toggle each flag behind its status.
    bool eWhalePhysics::*flag;
  } statuses[] = {{"leftContact", &eWhalePhysics::_leftBefore},
                  {"rightContact", &eWhalePhysics::_rightBefore},
                  {"frontCollision", &eWhalePhysics::_frontCollision}};
  for (const auto& s : statuses) {
    boat->*s.flag = true;
    EXPECT_TRUE(boat->status(eString(s.name), nullptr)) << s.name;
    boat->*s.flag = false;
    EXPECT_FALSE(boat->status(eString(s.name), nullptr)) << s.name;
  }
  // Only the flags from the response before are read, so the current-frame flags never make a
  // status true.
  boat->_leftNow = boat->_rightNow = true;
  EXPECT_FALSE(boat->status(eString("leftContact"), nullptr)) << "the now flags are not read";
  EXPECT_FALSE(boat->status(eString("prowCollision"), nullptr));
  EXPECT_FALSE(boat->status(eString("onSpline"), nullptr));
  EXPECT_FALSE(boat->status(eString("moveOnTheWall"), nullptr)) << "the frame's statuses";
}

TEST_F(BoatRideDeathTest, TheBoatsCompanionsAreRequired) {
  // Each death case leaves out one companion the boat needs: the wake node, gravity, the manager,
  // the manager's pad, or the bone named by yawName.
  const std::string boatLines =
      "  gadget ePadGadget pad\n  gadget eGravity gravity\n  gadget eWhaleManager whale\n"
      "  gadget eWhalePhysics boat\n";
  const auto wake = [](RecordingHero* h) { new eNode(eString("+killwasser"), h); };
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero(boatLines);
      },
      escaped("no +killwasser"));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n  gadget eWhaleManager whale\n  gadget eWhalePhysics boat\n", ePoint3(),
                 false, wake);
      },
      escaped("no gravity."));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n  gadget eGravity gravity\n  gadget eWhalePhysics boat\n", ePoint3(), false,
                 wake);
      },
      escaped("no eWhaleManager."));
  // The companion alone, with no pad gadget, is fatal too.
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget eWhaleManager whale\n");
      },
      escaped("'eWhaleManager' needs ePadGadget!"));
  // The full boat set-up, but yawName names a bone that does not exist on the hero.
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero(boatLines + "  prop whale.yawName = \"x\"\n", ePoint3(), false, wake);
      },
      escaped("no bone : 'x'"));
}

}  // namespace
