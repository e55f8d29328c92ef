// The hero's thrower and the throw targets: the power of a throw, the aim
// bar, the choice of target, what is held and carried, and a whole throw
// from the touch to the flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/lang/Values.h"
#include "hud/PowerBar.h"
#include "tests/game/gadgets/throw_fixture.h"

namespace {

using ThrowerTest = ThrowTest;

// The hero stands at (1500, 1500, 0).
constexpr float kThrowHeroX = 1500, kThrowHeroY = 1500;

TEST_F(ThrowerTest, ThePowerIsTheAimTimeOverSetMaxTimePlusAHalf) {
  makeThrower("  prop thrower.setMaxTime = 60", ePoint3(kThrowHeroX, kThrowHeroY, 0));
  EXPECT_EQ(60, thrower->_maxTime);
  ThrowMailbox* rock = makeListener("rock", ePoint3(kThrowHeroX, kThrowHeroY - 50, 0));
  // A bar put into an actor by hand: the thrower only writes its value.
  ThrowMailbox* meter = makeListener("meter", ePoint3());
  eRef<ePowerBar> bar = new ePowerBar;
  bar->_owner = meter;
  meter->_gadgets.append(bar);
  EXPECT_EQ(1, tell(hero, "setPowerBar", bar));

  const struct {
    float maxTime, aim;
    const char* power;
    float bar;
    int32_t timeOuts;
  } rows[] = {
      // A fresh thrower has aimed for no time yet.
      {60, 0, "power=0.5", 0, 0},
      {60, 30, "power=1", 50, 0},
      {60, 90, "power=2", 150, 31},  // no clamp; "timeOut" from the 60th frame on
      {0, 30, "power=1.5", 100, 30},  // no time to aim is a full aim
      {-5, 30, "power=1.5", 100, 30},
  };
  for (const auto& row : rows) {
    thrower->_maxTime = row.maxTime;
    thrower->applyProperties(nullptr);  // as at a state's entry: the aim time starts
    bar->_fill->_target = 0;
    clearEvents();
    rock->heard.clear();
    tell(hero, "catch_me", rock);
    EXPECT_EQ(1, tell(hero, "takeObjectNow"));
    EXPECT_EQ(1, tell(hero, "startAim"));
    step(int32_t(row.aim));
    EXPECT_FLOAT_EQ(row.bar, bar->getValue()) << row.maxTime << " " << row.aim;
    EXPECT_EQ(1, tell(hero, "throw"));
    const std::string now = "@" + std::to_string(frame + 1);
    step(1);
    EXPECT_EQ(std::string(row.power) + now, rock->joined({"power"})) << row.maxTime << " " << row.aim;
    const std::string timeOuts = events("timeOut");
    EXPECT_EQ(row.timeOuts, std::count(timeOuts.begin(), timeOuts.end(), '@')) << row.maxTime << " " << row.aim;
    EXPECT_EQ(nullptr, thrower->_carried.get()) << "thrown, the hand is empty";
  }
  const std::string last = "@" + std::to_string(frame);
  EXPECT_EQ("start_carrying@" + std::to_string(frame - 31) + " start_aiming@" + std::to_string(frame - 31) +
                " hero_pos_rot" + last + " power=1.5" + last + " start_fly" + last,
            rock->joined({"start_", "hero_pos_rot", "power"}))
      << "the messages of a throw, in order; no target, no aim point";
}

TEST_F(ThrowerTest, AThrowBeforeStartFrameWaitsForIt) {
  makeThrower("  prop thrower.startFrame = 10", ePoint3(kThrowHeroX, kThrowHeroY, 0));
  ThrowMailbox* rock = makeListener("rock", ePoint3(kThrowHeroX, kThrowHeroY - 50, 0));
  tell(hero, "catch_me", rock);
  tell(hero, "takeObjectNow");
  tell(hero, "startAim");
  step(3);
  tell(hero, "throw");
  step(6);
  EXPECT_EQ("", rock->joined({"start_fly"}));
  EXPECT_TRUE(thrower->_throwRequested);
  step(1);
  // Aimed 3 frames of the default setMaxTime 2.
  EXPECT_EQ("power=2@10 start_fly@10", rock->joined({"power", "start_fly"}));
}

TEST_F(ThrowerTest, TheThrowerHoldsOneOfferedObjectWhileItIsInReach) {
  makeThrower("", ePoint3(kThrowHeroX, kThrowHeroY, 0));
  ThrowMailbox* near = makeListener("near", ePoint3(kThrowHeroX, kThrowHeroY - 149, 0));
  ThrowMailbox* far = makeListener("far", ePoint3(kThrowHeroX, kThrowHeroY - 150, 0));
  auto status = [this](const char* name) { return thrower->status(eString(name), nullptr); };

  // Commands with nothing offered do nothing.
  EXPECT_EQ(1, tell(hero, "takeObjectNow"));
  EXPECT_EQ(1, tell(hero, "startAim"));
  EXPECT_FALSE(thrower->_carrying || thrower->_aiming);
  EXPECT_FALSE(status("objectInRange"));

  tell(hero, "catch_me", near);
  tell(hero, "catch_me", far);
  EXPECT_EQ(near, thrower->_carried.get()) << "an offer while one is held is ignored";
  EXPECT_TRUE(status("objectInRange"));
  EXPECT_FALSE(status("isCarryingThrowable"));
  step(1);
  EXPECT_EQ(near, thrower->_carried.get());

  thrower->release();
  tell(hero, "catch_me", far);
  EXPECT_FALSE(status("objectInRange")) << "150 away is out of reach";
  step(1);
  EXPECT_EQ(nullptr, thrower->_carried.get()) << "forgotten out of reach";

  // Carried, reach no longer matters; the hand takes it after every update.
  tell(hero, "catch_me", far);
  tell(hero, "takeObjectNow");
  EXPECT_TRUE(status("isCarryingThrowable"));
  EXPECT_FALSE(status("objectInRange"));
  EXPECT_EQ("start_carrying@2", far->joined({"start_carrying"}));
  turnHero(-90);
  step(1);
  EXPECT_EQ(far, thrower->_carried.get());
  // The hand 40 ahead and 80 up of a hero facing +x.
  EXPECT_NEAR(kThrowHeroX + 40, far->_local.position.x, 1e-3);
  EXPECT_NEAR(kThrowHeroY, far->_local.position.y, 1e-3);
  EXPECT_NEAR(80, far->_local.position.z, 1e-3);
  EXPECT_EQ(hand->getWorld().rotation, far->_local.rotation);

  EXPECT_EQ(1, tell(hero, "detachObject"));
  EXPECT_EQ("crash@3", far->joined({"crash"}));
  EXPECT_EQ(nullptr, thrower->_carried.get());
  EXPECT_FALSE(thrower->_carrying || thrower->_aiming || thrower->_throwRequested);
}

TEST_F(ThrowerTest, TheNearestRegisteredTargetWithin15DegreesOfTheHeadingIsAimedAt) {
  makeThrower("", ePoint3(kThrowHeroX, kThrowHeroY, 0));
  ThrowMailbox* actor = makeTarget("target", ePoint3());
  eFlyingTarget* target = targetOf(actor);
  ASSERT_NE(nullptr, target);
  EXPECT_EQ(1, tell(actor, "aimToMe"));
  ASSERT_EQ(1, thrower->_targets.count);
  const struct {
    const char* what;
    float heroYaw;      // 0 faces -y (heading -90 as atan2(y, x)), 90 faces -x (180)
    float heading;      // the hero's, degrees of atan2(y, x)
    float off;          // the target's direction from it, degrees
    float height;
    bool picked;
  } rows[] = {
      {"14 degrees off", 0, -90, 14, 0, true},
      {"14 degrees the other way", 0, -90, -14, 0, true},
      {"16 degrees off", 0, -90, 16, 0, false},
      {"behind", 0, -90, 180, 0, false},
      {"14 degrees off across the wrap at 180", 90, 180, 14, 0, true},
      {"16 degrees off across the wrap", 90, 180, 16, 0, false},
      // The heading comes out as 180 or -180: one of each pair spans the wrap.
      {"14 degrees the other way across the wrap", 90, 180, -14, 0, true},
      {"16 degrees the other way across the wrap", 90, 180, -16, 0, false},
      {"high up and ahead: height is ignored", 0, -90, 0, 5000, true},
  };
  for (const auto& row : rows) {
    turnHero(row.heroYaw);
    const float a = (row.heading + row.off) * 3.14159265f / 180;
    actor->_local.position = actor->_world.position =
        ePoint3(kThrowHeroX + 500 * std::cos(a), kThrowHeroY + 500 * std::sin(a), row.height);
    EXPECT_EQ(row.picked ? target : nullptr, thrower->pickTarget()) << row.what;
    EXPECT_EQ(row.picked, target->status(eString("isCurrentTarget"), nullptr)) << row.what;
  }
  // Straight above, the direction (0, 0) counts as heading 0: along +x.
  actor->_local.position = actor->_world.position = ePoint3(kThrowHeroX, kThrowHeroY, 300);
  turnHero(0);
  EXPECT_EQ(nullptr, thrower->pickTarget()) << "straight above a hero facing -y";
  turnHero(-90);
  EXPECT_EQ(target, thrower->pickTarget()) << "straight above a hero facing +x";
}

TEST_F(ThrowerTest, TargetsRegisterOnceWithdrawAndTheNearerOneWins) {
  makeThrower("", ePoint3(kThrowHeroX, kThrowHeroY, 0));
  ThrowMailbox* farActor = makeTarget("far", ePoint3(kThrowHeroX, kThrowHeroY - 800, 0));
  ThrowMailbox* nearActor = makeTarget("near", ePoint3(kThrowHeroX + 100, kThrowHeroY - 600, 0),
                                       "  prop target.xOffset = -100\n  prop target.zOffset = 50\n"
                                       "  prop target.useRotation = true");
  eFlyingTarget* farTarget = targetOf(farActor);
  eFlyingTarget* nearTarget = targetOf(nearActor);
  tell(farActor, "aimToMe");
  tell(farActor, "aimToMe");
  EXPECT_EQ(1, thrower->_targets.count) << "registered once";
  const eRef<eFlyingTarget> stranger = new eFlyingTarget;
  EXPECT_EQ(1, tell(hero, "disable_target", stranger));
  EXPECT_EQ(1, thrower->_targets.count) << "withdrawing an unknown target changes nothing";
  tell(nearActor, "aimToMe");
  EXPECT_EQ(2, thrower->_targets.count);

  // The aim point turns with its actor under useRotation.
  EXPECT_EQ(ePoint3(kThrowHeroX, kThrowHeroY - 600, 50), nearTarget->getPoint());
  const float half = 3.14159265f / 2;
  nearActor->_world.rotation = eQuat(0, 0, std::sin(half), std::cos(half));  // half a turn
  EXPECT_NEAR(kThrowHeroX + 200, nearTarget->getPoint().x, 1e-3);
  nearActor->_world.rotation = eQuat::identity();

  EXPECT_EQ(nearTarget, thrower->pickTarget());
  EXPECT_TRUE(nearTarget->_isCurrentTarget);
  EXPECT_FALSE(farTarget->_isCurrentTarget);
  // Equally near: the first registered wins.
  nearActor->_world.position = ePoint3(kThrowHeroX + 100, kThrowHeroY - 800, -50);
  EXPECT_EQ(farTarget, thrower->pickTarget());
  EXPECT_FALSE(nearTarget->_isCurrentTarget) << "the chosen one alone is current";

  // heroInside: strictly nearer than the radius, in 3D.
  const eRef<eFloat> radius = new eFloat(800);
  EXPECT_FALSE(farTarget->status(eString("heroInside"), radius));
  radius->_value = 800.01f;
  EXPECT_TRUE(farTarget->status(eString("heroInside"), radius));

  EXPECT_EQ(1, tell(farActor, "setDisabled"));
  ASSERT_EQ(1, thrower->_targets.count);
  EXPECT_EQ(nearTarget, thrower->_targets[0].get());
  // Ending withdraws; one that ends while no hero answers stays listed, skipped.
  theThrowHero = nullptr;
  nearActor->end();
  theThrowHero = hero;
  EXPECT_EQ(1, thrower->_targets.count);
  EXPECT_EQ(nullptr, thrower->pickTarget());
}

TEST_F(ThrowerTest, AThrownObjectFliesFromTheHandTowardTheTarget) {
  makeThrower("", ePoint3(kThrowHeroX, kThrowHeroY, 0));
  ThrowMailbox* ball = makeBall(ePoint3(kThrowHeroX, kThrowHeroY - 100, 0), "  prop flying.velocity = 50");
  eFlyingObjectCtrl* flight = flyingOf(ball);
  ThrowMailbox* target = makeTarget("target", ePoint3(kThrowHeroX, kThrowHeroY - 1060, 60));
  tell(target, "aimToMe");

  // The hero's touch offers it; the hero's script takes it.
  tell(ball, "touch", hero);
  EXPECT_EQ("forceTakeObjectNow@0", events("forceTake"));
  tell(hero, "takeObjectNow");
  EXPECT_EQ("caught@0", ball->joined({"caught"}));
  tell(hero, "startAim");
  step(2);
  EXPECT_EQ(ePoint3(kThrowHeroX, kThrowHeroY - 40, 80), ball->_world.position) << "in the hand";
  tell(hero, "throw");
  step(1);
  // Aimed 2 frames of 2: power 1.5, a speed of 75; the target 1000 ahead at
  // the launch height (the hero plus 60).
  EXPECT_EQ("thrown@3", ball->joined({"thrown"}));
  EXPECT_TRUE(flight->_flying);
  EXPECT_FLOAT_EQ(75, flight->_maxSpeed);
  EXPECT_TRUE(flight->_hasTarget);
  EXPECT_EQ(ePoint3(kThrowHeroX, kThrowHeroY - 1060, 60), flight->_targetPoint);
  EXPECT_EQ(hero, flight->_throwerActor.get());
  EXPECT_FALSE(thrower->status(eString("isCarryingThrowable"), nullptr));
  step(1);
  EXPECT_NEAR(kThrowHeroX, ball->_world.position.x, 1e-3);
  EXPECT_LT(ball->_world.position.y, kThrowHeroY - 40 - 70) << "off toward the target";
  EXPECT_GT(ball->_world.position.z, 80) << "rising on its arc";
}

TEST_F(ThrowerTest, TheHandIsFoundByNameOrTheProgramEnds) {
  EXPECT_DEATH(makeHero("  gadget eObjectThrower thrower"), "hero: no hand node named: 'reka'");

  makeHero("  gadget eObjectThrower thrower\n  prop thrower.handName = \"palm\"", ePoint3(), false,
           [](RecordingHero* h) { new eTransform(eString("palm"), h); });
  eObjectThrower* own = static_cast<eObjectThrower*>(hero->findGadget(&eObjectThrower::typeInfo));
  ASSERT_NE(nullptr, own);
  EXPECT_TRUE(own->_handName.equalsText("palm"));
  EXPECT_EQ(hero->findNodeByName(eString("palm")), own->_hand.get());
  EXPECT_EQ(scene.get(), own->registeredIn());
  hero->end();
  EXPECT_EQ(nullptr, own->registeredIn()) << "ending takes the post-update away";
}

}  // namespace
