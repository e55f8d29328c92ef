// Eggs: the release push, the flight's acceleration, homing; their targets'
// aim points and current time; the egg pool; the multi-target thrower's cone,
// strafe lock, throws and the loss of a locked target; the fatal errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "collision/ALBox.h"
#include "jix/ScriptWarnings.h"
#include "scene/proxies.h"
#include "tests/game/gadgets/egg_fixture.h"

namespace {

using EggFlightTest = EggTest;

// An egg gadget on a plain listener at p, driven frame by frame.
eRef<eFlyingEgg> eggOn(Actor* actor) {
  // Begun on the listener with no script namespace, so each test sets the egg's fields by hand and
  // drives it with eggFrames.
  eRef<eFlyingEgg> egg = new eFlyingEgg;
  egg->begin(actor, nullptr);
  return egg;
}

// Sends a message whose payload is the string text, and returns what the receiver's handler
// answers.
int32_t eggTellString(eObject* to, const char* name, const char* text) {
  const eRef<eMsg> message = new eRefMsg(eString(name), new eString2(eString(text)));
  return to->handleMessage(message);
}

// Each frame steps the gadget by 1 and then recomputes the actor's world transform, so getWorld
// reads the place that update just set.
void eggFrames(Gadget* gadget, Actor* actor, int32_t frames) {
  for (int32_t i = 0; i < frames; ++i) {
    eAnimate player;
    player._lastStep = 1;
    gadget->update(player);
    actor->computeWorld();
  }
}

// Release push: start 400, end 0 over a release time of 100, so the z velocity drops by (400 - 0)
// / 100 = 4 each frame.
TEST_F(EggFlightTest, TheReleasePushDecaysToTheEndValueAndThenReleases) {
  ThrowMailbox* actor = makeListener("dropped", ePoint3(0, 0, 5000));
  eRef<eFlyingEgg> egg = eggOn(actor);
  egg->_releaseTime = 100;
  egg->_startZVelocity = 400;
  egg->_endZVelocity = 0;
  egg->_extraVelocity = 0;
  // The state turns RELEASED at once; the push is first applied on the next update.
  tell(egg, "release");
  EXPECT_EQ(eFlyingEgg::RELEASED, egg->_state);
  eggFrames(egg, actor, 1);
  // After one frame the velocity is 400 - 4 = 396, and the egg drops by that decayed value rather
  // than by the starting 400.
  EXPECT_FLOAT_EQ(396, egg->_zVelocity);
  EXPECT_FLOAT_EQ(5000 - 396, actor->getWorld().position.z);
  eggFrames(egg, actor, 49);
  // After 50 frames in all: 400 - 50 x 4 = 200.
  EXPECT_FLOAT_EQ(200, egg->_zVelocity);
  eggFrames(egg, actor, 49);
  // After 99 frames: 400 - 99 x 4 = 4. The released message has still not been sent.
  EXPECT_FLOAT_EQ(4, egg->_zVelocity);
  EXPECT_EQ("", actor->joined({"released"})) << "not before the release time is over";
  // The hundredth update brings the push to 0 and sends released; frame is set first so that its
  // stamp reads 100.
  frame = 100;
  eggFrames(egg, actor, 1);
  EXPECT_FLOAT_EQ(0, egg->_zVelocity);
  EXPECT_EQ("released@100", actor->joined({"released"}));
  eggFrames(egg, actor, 20);
  EXPECT_FLOAT_EQ(0, egg->_zVelocity) << "clamped at the end value";
}

// A plain flight gains 10 each frame up to a cap of 400: 390 after 39 frames, 400 after 40, and
// 400 from then on.
TEST_F(EggFlightTest, AFlightAcceleratesFromRestToTheMaximumAndNoFurther) {
  ThrowMailbox* actor = makeListener("accelerated", ePoint3(0, 0, 5000));
  eRef<eFlyingEgg> egg = eggOn(actor);
  // The egg flies with no box.
  egg->_box = nullptr;
  // fly with 0 starts a plain flight (FLYING) from rest; the homing test below passes 1.
  tellFloat(egg, "fly", 0);
  EXPECT_EQ(eFlyingEgg::FLYING, egg->_state);
  eggFrames(egg, actor, 39);
  EXPECT_FLOAT_EQ(390, egg->_speed);
  eggFrames(egg, actor, 1);
  EXPECT_FLOAT_EQ(400, egg->_speed);
  eggFrames(egg, actor, 30);
  EXPECT_FLOAT_EQ(400, egg->_speed);
  // Forward (-y) by the speed of each frame: 10 + 20 + ... + 400, then 30 x 400.
  EXPECT_NEAR(-(8200 + 12000), actor->getWorld().position.y, 0.5f);
  // A step of none moves nothing (and divides nothing).
  eggFrames(egg, actor, 0);
  eAnimate still;
  still._lastStep = 0;
  // The egg is stopped and then given a step of 0. Neither its velocity nor its speed may come out
  // as NaN or infinity.
  tell(egg, "stop");
  egg->update(still);
  EXPECT_TRUE(std::isfinite(egg->_velocity.x) && std::isfinite(egg->_speed));
}

// A pooled egg flies, stops where it bursts and is carried again from a
// hand far off: its next release starts still, with none of the last
// flight's speed nor the jump from where it burst to the hand.
TEST_F(EggFlightTest, AStoppedEggIsReleasedAgainFromRest) {
  // The release push is -20 at both start and end, so each release frame lifts z by 20 and moves
  // nothing else.
  ThrowMailbox* actor = makeListener("reused", ePoint3(0, 0, 5000));
  eRef<eFlyingEgg> egg = eggOn(actor);
  egg->_box = nullptr;
  egg->_releaseTime = 10;
  egg->_startZVelocity = egg->_endZVelocity = -20;
  egg->_extraVelocity = 0;
  // carried is how many frames the stopped egg waits at the hand before it is released again:
  // none, one or two.
  for (const int32_t carried : {0, 1, 2}) {
    tellFloat(egg, "fly", 0);
    eggFrames(egg, actor, 5);
    tell(egg, "stop");
    // Back at the hand.
    actor->_local.position = ePoint3(-300, 400, 100);
    actor->computeWorld();
    eggFrames(egg, actor, carried);
    // While held, the velocity must be zero whatever the last flight reached.
    EXPECT_EQ(ePoint3(), egg->_velocity) << carried;
    tell(egg, "release");
    eggFrames(egg, actor, 1);
    // Only the push moves it: x and y stay at the hand's, and z is 100 + 20. Leftover flight
    // speed, or the jump from the burst point, would show in x or y.
    EXPECT_EQ(ePoint3(-300, 400, 120), actor->getWorld().position) << carried;
  }
}

// The egg starts at x 0 heading -y at 10; the target lies 1000 along +x, so the direction to it is
// (1, 0, 0).
TEST_F(EggFlightTest, HomingTurnsAQuarterOfTheWayToTheTargetEachFrame) {
  ThrowMailbox* aimed = makeActor("nest", "?actor EggNest {\n  gadget eEggTarget aim\n  default state Idle { }\n}\n",
                                  ePoint3(1000, 0, 5000));
  ThrowMailbox* actor = makeListener("homing", ePoint3(0, 0, 5000));
  eRef<eFlyingEgg> egg = eggOn(actor);
  egg->_box = nullptr;
  egg->_autoTargeting = true;
  egg->_velocity = ePoint3(0, -10, 0);
  // aim_to marks the target as homed on, and fly 1 with autoTargeting on puts the egg in HOMING
  // rather than FLYING.
  tell(egg, "aim_to", eggTargetOf(aimed));
  EXPECT_TRUE(eggTargetOf(aimed)->_isEggTarget);
  tellFloat(egg, "fly", 1);
  EXPECT_EQ(eFlyingEgg::HOMING, egg->_state);
  eggFrames(egg, actor, 1);
  // unit(0.75 (0, -1, 0) + 0.25 (1, 0, 0)) times the speed of 10 and the step.
  EXPECT_NEAR(0.316228f * 10, egg->_velocity.x, 1e-4f);
  EXPECT_NEAR(-0.948683f * 10, egg->_velocity.y, 1e-4f);
  // One step of 1 at velocity x 3.16228 moves the egg that far along x.
  EXPECT_NEAR(3.16228f, actor->getWorld().position.x, 1e-3f);
  // The target no longer homed on: the egg flies straight on.
  eggTargetOf(aimed)->setEggTarget(false);
  eggFrames(egg, actor, 1);
  // Once the target's flag is cleared, the next frame drops the egg back to a plain flight.
  EXPECT_EQ(eFlyingEgg::FLYING, egg->_state);
}

// Collision with the level ends homing: the target loses its homed-on flag and the egg returns to
// FLYING.
TEST_F(EggFlightTest, MeetingTheWorldEndsHoming) {
  ThrowMailbox* aimed = makeActor("roost", "?actor EggRoost {\n  gadget eEggTarget aim\n  default state Idle { }\n}\n",
                                  ePoint3(1500, -3000, 500));
  level->addBlock("cliff", ePoint3(1400, -600, 400), ePoint3(1600, -400, 600));
  ThrowMailbox* actor = makeActor(
      "bird", "?actor EggBird {\n  prop misc.sphere.radius = 20\n  gadget eFlyingEgg egg\n  default state Go { }\n}\n",
      ePoint3(1500, 0, 500));
  eFlyingEgg* egg = static_cast<eFlyingEgg*>(actor->findGadget(&eFlyingEgg::typeInfo));
  // The sphere radius in the script gives this egg a box, which this test needs.
  ASSERT_NE(nullptr, egg->_box.get());
  egg->_autoTargeting = true;
  egg->_velocity = ePoint3(0, -1, 0);
  tell(actor, "aim_to", eggTargetOf(aimed));
  tellFloat(actor, "fly", 1);
  int32_t contact = 0;
  // Records the first frame on which the egg reports a world collision; contact stays 0 until
  // then.
  step(20, [&](int32_t f) {
    if (!contact && egg->status(eString("anyWorldCollision"), nullptr)) contact = f;
  });
  // 10 + 20 + ... a frame: after 9 frames the egg (its box 20 around it)
  // stands at y -450, over the cliff's face at -400, and the overlap list
  // holds the cliff for the test of frame 10.
  EXPECT_EQ(10, contact);
  EXPECT_FALSE(eggTargetOf(aimed)->_isEggTarget);
  EXPECT_EQ(eFlyingEgg::FLYING, egg->_state);
}

using EggTargetTest = EggTest;

// Aim point with offsets taken in the actor's local frame.
TEST_F(EggTargetTest, TheAimPointAndTheCurrentTime) {
  makeEggThrower();
  ThrowMailbox* actor = makeActor(
      "perch", "?actor EggPerch {\n  gadget eEggTarget aim\n  prop aim.zOffset = 30\n  prop aim.xOffset = 10\n"
               "  prop aim.offsetInLocal = on\n  default state Idle { }\n}\n",
      ePoint3(100, 200, 300));
  eEggTarget* target = eggTargetOf(actor);
  // A quarter turn that takes +x to -y.
  actor->_world.rotation = eQuat(0, 0, std::sin(3.14159265f / 4), std::cos(3.14159265f / 4));
  const ePoint3 point = target->getPoint();
  EXPECT_NEAR(100, point.x, 1e-3f);
  EXPECT_NEAR(190, point.y, 1e-3f);
  EXPECT_NEAR(330, point.z, 1e-3f);
  tell(actor, "setEnabled");
  // A second enable on the same target must not add it twice to the thrower's list.
  tell(actor, "setEnabled");
  ASSERT_EQ(1, multi->_targets.count) << "registered once";
  target->setCurrentTarget(true);
  // Current-target status lasts five frames: still set after 4, cleared by the fifth.
  eggFrames(target, actor, 4);
  EXPECT_TRUE(target->_isCurrentTarget);
  eggFrames(target, actor, 1);
  EXPECT_FALSE(target->_isCurrentTarget) << "5 frames after it was chosen";
  // Disabling removes the target from the thrower's list.
  tell(actor, "setDisabled");
  EXPECT_EQ(0, multi->_targets.count);
}

// The water and glove targets answer a level's script as the egg target
// does: its messages and properties compile and act.
TEST_F(EggTargetTest, TheWaterAndGloveTargetsTakeTheEggTargetsScript) {
  // Each kind is enabled by its script's enter block and disabled by the world.down() handler,
  // which the message "down" triggers.
  makeEggThrower();
  for (const char* kind : {"eWaterTarget", "eGloveTarget"}) {
    ThrowMailbox* actor = makeActor("mark",
                                    std::string("?actor EggMark {\n  gadget ") + kind +
                                        " aim\n  prop aim.zOffset = 30\n"
                                        "  default state Idle {\n    enter {\n      aim.setEnabled()\n    }\n"
                                        "    when world.down() aim.setDisabled()\n  }\n}\n",
                                    ePoint3(100, 200, 300));
    // zOffset 30 without offsetInLocal adds plain world z: 300 + 30.
    EXPECT_EQ(ePoint3(100, 200, 330), eggTargetOf(actor)->getPoint()) << kind;
    EXPECT_EQ(1, multi->_targets.count) << kind;
    tell(actor, "down");
    EXPECT_EQ(0, multi->_targets.count) << kind;
  }
}

// A boneName makes the aim point the world place of that bone; a name with no bone ends the
// program.
TEST_F(EggTargetTest, ABoneNamedIsTheAimPointAndMustExist) {
  // An actor with a bone "beak" 70 above it, its target aiming at the bone named.
  const auto perched = [this](const char* bone) {
    ThrowMailbox* actor = new ThrowMailbox("gull", scene, &frame);
    actor->_local.position = actor->_world.position = ePoint3(100, 200, 300);
    eTransform* beak = new eTransform(eString("beak"), actor);
    beak->_local.position = ePoint3(0, 0, 70);
    // World transforms are computed before the script is bound and begun, so the beak's world
    // place is 300 + 70.
    actor->computeWorld();
    eRef<eRefCounter> compiled = compileScript((std::string("?actor EggGull {\n  gadget eEggTarget aim\n  prop aim.zOffset = 5\n"
                                                            "  prop aim.boneName = \"") +
                                                bone + "\"\n  default state Idle { }\n}\n")
                                                   .c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    actors.push_back(actor);
    return actor;
  };
  // Runs in a death-test child process; begin must fail with the bone's name in its message.
  EXPECT_DEATH(perched("tail"), "no bone was found : 'tail'. actor was dumped to log.");
  eEggTarget* target = eggTargetOf(perched("beak"));
  step();
  // Bone at z 370. The zOffset of 5 is not added when a bone is named.
  EXPECT_EQ(ePoint3(100, 200, 370), target->getPoint()) << "the bone's place, no offset";
}

// With no thrower in the scene, thrower() is null, yet both messages are still handled and return
// 1.
TEST_F(EggTargetTest, WithoutAThrowerInTheSceneEnablingDoesNothing) {
  ThrowMailbox* actor = makeActor("lonely", "?actor EggLonely {\n  gadget eEggTarget aim\n  default state Idle { }\n}\n",
                                  ePoint3());
  EXPECT_EQ(nullptr, eggTargetOf(actor)->thrower());
  EXPECT_EQ(1, tell(actor, "setEnabled"));
  EXPECT_EQ(1, tell(actor, "setDisabled"));
}

using EggPoolTest = EggTest;

// Pool of three eggs, named "egg " plus their index.
TEST_F(EggPoolTest, EggsAreNamedHandedOutAndComeBackWhenInvisible) {
  makeEggThrower();
  ASSERT_EQ(3, factory->_eggs.count);
  EXPECT_STREQ("egg 0", factory->_eggs[0]->getName().c_str());
  EXPECT_STREQ("egg 1", factory->_eggs[1]->getName().c_str());
  EXPECT_STREQ("egg 2", factory->_eggs[2]->getName().c_str());
  for (int32_t i = 0; i < 3; ++i) {
    // Each showAtBone hands out the next free egg and puts it under the thrower's group, which
    // hangs from the wing bone.
    tell(eggHero, "showAtBone");
    EXPECT_EQ(factory->_eggs[i].get(), multi->_egg.get()) << i;
    EXPECT_EQ(multi->_group.get(), factory->_eggs[i]->getParent()) << i;
  }
  EXPECT_EQ(wing, multi->_group->getParent());
  EXPECT_STREQ("MultiTargetThrower group", multi->_group->getName().c_str());
  EXPECT_FALSE(factory->status(eString("isFreeEgg"), nullptr));
  tell(eggHero, "showAtBone");
  // With every egg out, a fourth showAtBone carries nothing.
  EXPECT_EQ(nullptr, multi->_egg.get()) << "all eggs are out";
  Actor* first = factory->_eggs[0];
  // Clearing an egg's visible flag returns it to the pool on the next step: it is free again and
  // detached.
  first->_flags &= ~NF_VISIBLE;
  step();
  EXPECT_TRUE(factory->status(eString("isFreeEgg"), nullptr));
  EXPECT_EQ(nullptr, first->getParent());
  tell(eggHero, "showAtBone");
  EXPECT_EQ(first, multi->_egg.get());
}

// The egg model has a sphere, so the wing gets an ENTRY box and each egg a BULLET box. Egg boxes
// stay unregistered until an egg is shown.
TEST_F(EggPoolTest, EggsWithBoxesEnterTheWorldAroundTheBoneThatCarriesThem) {
  makeEggThrower("", ePoint3(0, 0, 500), "  prop misc.sphere.radius = 20\n  gadget eFlyingEgg egg\n");
  ASSERT_NE(nullptr, wing->getALBox());
  EXPECT_EQ(eALBox::ENTRY, wing->getALBox()->_kind);
  for (int32_t i = 0; i < factory->_eggs.count; ++i) {
    ASSERT_NE(nullptr, factory->_eggs[i]->getALBox()) << i;
    EXPECT_EQ(eALBox::BULLET, factory->_eggs[i]->getALBox()->_kind) << i;
    EXPECT_FALSE(factory->_eggs[i]->getALBox()->isRegistered()) << i;
  }
  tell(eggHero, "showAtBone");
  Actor* egg = multi->_egg;
  ASSERT_NE(nullptr, egg);
  EXPECT_TRUE(egg->getALBox()->isRegistered());
  // No bullet owner is set in the collision manager while the egg is only carried.
  EXPECT_EQ(nullptr, scene->getCollisionMgr()._bulletOwner);
  tell(eggHero, "throw");
  // 45 steps pass the 40-frame throw wait, so the egg has been let go.
  step(45);
  EXPECT_EQ(egg, multi->_lastThrown.get());
  // Back to the pool: out of the world with it.
  egg->_flags &= ~NF_VISIBLE;
  step();
  EXPECT_EQ(nullptr, egg->getParent());
  EXPECT_FALSE(egg->getALBox()->isRegistered());
}

// A projectile's script hides it where it hits; the pool takes it back, and
// shown at the bone again it is visible, held until thrown: the pool
// neither takes it back in between nor hands it out a second time.
TEST_F(EggPoolTest, AnEggHiddenByItsLastFlightIsShownAgainAndHeldUntilThrown) {
  // An egg hidden by its own flight goes back to the pool, then comes out visible again.
  makeEggThrower();
  tell(eggHero, "showAtBone");
  Actor* egg = multi->_egg;
  ASSERT_EQ(factory->_eggs[0].get(), egg);
  tell(eggHero, "throw");
  step(40);
  ASSERT_EQ(egg, multi->_lastThrown.get());
  egg->_flags &= ~NF_VISIBLE;
  step();
  // _free[0] is 1 once the hidden egg is back in the pool.
  ASSERT_EQ(1, factory->_free[0]);
  tell(eggHero, "showAtBone");
  ASSERT_EQ(egg, multi->_egg.get());
  EXPECT_TRUE(egg->_flags & NF_VISIBLE);
  tell(eggHero, "throw");
  step(40);
  EXPECT_EQ(egg, multi->_lastThrown.get());
  // In flight again it stays under the group and out of the pool, so the next showAtBone hands out
  // egg 1.
  EXPECT_EQ(multi->_group.get(), egg->getParent());
  EXPECT_EQ(0, factory->_free[0]) << "an egg in flight is not in the pool";
  tell(eggHero, "showAtBone");
  EXPECT_EQ(factory->_eggs[1].get(), multi->_egg.get());
}

// Two eggs shown and one throw started, then a reset.
TEST_F(EggPoolTest, ARestartTakesEveryEggBack) {
  makeEggThrower();
  tell(eggHero, "showAtBone");
  tell(eggHero, "showAtBone");
  tell(eggHero, "throw");
  // Reset clears the carried egg and the throw wait, and frees and detaches every egg.
  eggHero->reset(nullptr);
  EXPECT_TRUE(multi->status(eString("canThrow"), nullptr));
  EXPECT_FALSE(multi->status(eString("isCarryingEgg"), nullptr));
  EXPECT_EQ(nullptr, multi->_egg.get());
  for (int32_t i = 0; i < factory->_eggs.count; ++i) {
    EXPECT_EQ(1, factory->_free[i]) << i;
    EXPECT_EQ(nullptr, factory->_eggs[i]->getParent()) << i;
  }
}

using EggThrowerTest = EggTest;

// forward needs a carried egg and forwardToThrown a thrown one; each call without its object adds
// one script warning.
TEST_F(EggThrowerTest, ForwardingWithoutAnObjectWarns) {
  makeEggThrower();
  const int32_t before = scriptWarningCount;
  eggTellString(eggHero, "forward", "hatch");
  EXPECT_EQ(before + 1, scriptWarningCount);
  eggTellString(eggHero, "forwardToThrown", "hatch");
  EXPECT_EQ(before + 2, scriptWarningCount);
  tell(eggHero, "showAtBone");
  eggTellString(eggHero, "forward", "hatch");
  // Once an egg is carried, forward adds no warning.
  EXPECT_EQ(before + 2, scriptWarningCount);
  // Restores the global counter so later tests start from the same count.
  scriptWarningCount = before;
}

// A point at distance and degrees to the side of -y, at the thrower's height.
ePoint3 eggBearing(float distance, float degrees) {
  // Degrees to radians; sin gives x and -cos gives y, so 0 degrees is straight ahead along -y, at
  // the thrower's z of 500.
  const float a = degrees * 3.14159265f / 180;
  return ePoint3(distance * std::sin(a), -distance * std::cos(a), 500);
}

// Each row: a lone target at a distance and an angle off -y. Strafe locks reach up to 31 degrees
// but not 33, and any distance under 2000. Automatic targets reach only under 1000.
TEST_F(EggThrowerTest, TheConeAndTheDistanceLimitsOfStrafeAndAutomaticTargets) {
  makeEggThrower();
  const struct {
    float distance, degrees;
    bool strafe, automatic;
  } rows[] = {
      {500, 31, true, true},   {500, -31, true, true}, {500, 33, false, false},
      {999, 0, true, true},    {1000, 0, true, false}, {1999, 0, true, false},
      {2000, 0, false, false},
  };
  for (const auto& row : rows) {
    ThrowMailbox* actor = makeEggTarget("cone", eggBearing(row.distance, row.degrees));
    eEggTarget* target = eggTargetOf(actor);
    // Cleared each row so that exactly one strafe_center is seen per getNextTarget, whether or not
    // a lock is found.
    eggHero->heard.clear();
    tell(eggHero, "getNextTarget");
    EXPECT_EQ(row.strafe, multi->_locked) << row.distance << " " << row.degrees;
    EXPECT_EQ(row.strafe, target->_isCurrentTarget) << row.distance << " " << row.degrees;
    EXPECT_EQ("strafe_center@0", eggHero->joined({"strafe_center"}));
    tell(eggHero, "discardTarget");
    EXPECT_FALSE(target->_isCurrentTarget);
    // autoTarget gives 0 for the row's one target when it is in reach, -1 otherwise.
    EXPECT_EQ(row.automatic ? 0 : -1, multi->autoTarget()) << row.distance << " " << row.degrees;
    // Disabling removes the row's target, so the next row starts with only its own.
    tell(actor, "setDisabled");
  }
}

// The first request locks the nearer target (500), the second the next nearest (600).
TEST_F(EggThrowerTest, AskingTwiceLocksTheNextNearestTarget) {
  makeEggThrower();
  eEggTarget* near = eggTargetOf(makeEggTarget("near", eggBearing(500, 5)));
  eEggTarget* far = eggTargetOf(makeEggTarget("far", eggBearing(600, -5)));
  tell(eggHero, "getNextTarget");
  EXPECT_EQ(near, multi->lockedTarget());
  tell(eggHero, "getNextTarget");
  EXPECT_EQ(far, multi->lockedTarget());
  // The lock moves on, but near keeps its current-target status until its five frames run out.
  EXPECT_TRUE(near->_isCurrentTarget) << "still current until its time is over";
}

// A throw holds the egg for 40 frames: still carried after 39, let go on the 40th.
TEST_F(EggThrowerTest, AThrowWaitsAndHandsTheEggItsThrowerAndTarget) {
  makeEggThrower();
  eEggTarget* target = eggTargetOf(makeEggTarget("nest", eggBearing(800, 0)));
  tell(eggHero, "showAtBone");
  Actor* egg = multi->_egg;
  ASSERT_NE(nullptr, egg);
  EXPECT_TRUE(multi->status(eString("isCarryingEgg"), nullptr));
  tell(eggHero, "throw");
  EXPECT_FALSE(multi->status(eString("canThrow"), nullptr));
  step(39);
  EXPECT_FALSE(multi->status(eString("canThrow"), nullptr));
  EXPECT_EQ(egg, multi->_egg.get());
  step();
  EXPECT_TRUE(multi->status(eString("canThrow"), nullptr));
  EXPECT_EQ(nullptr, multi->_egg.get());
  EXPECT_EQ(egg, multi->_lastThrown.get());
  EXPECT_FALSE(multi->status(eString("isCarryingEgg"), nullptr));
  // Showing stays barred for a further 40 frames after the release.
  EXPECT_FALSE(multi->status(eString("canShow"), nullptr));
  eFlyingEgg* flying = static_cast<eFlyingEgg*>(egg->findGadget(&eFlyingEgg::typeInfo));
  ASSERT_NE(nullptr, flying);
  EXPECT_EQ(eggHero, flying->_eagle.get());
  // The target at 800 is under the 1000 automatic reach, so the egg is given it and the target is
  // flagged as homed on.
  EXPECT_EQ(target, flying->_target.get()) << "the automatic search found it";
  EXPECT_TRUE(target->_isEggTarget);
  step(40);
  EXPECT_TRUE(multi->status(eString("canShow"), nullptr));
}

// Targets at 500, 700 and 900; the nearest, "lost", is locked.
TEST_F(EggThrowerTest, LosingTheLockedTargetSearchesAgain) {
  makeEggThrower();
  ThrowMailbox* lost = makeEggTarget("lost", eggBearing(500, 0));
  ThrowMailbox* other = makeEggTarget("other", eggBearing(700, 0));
  ThrowMailbox* kept = makeEggTarget("kept", eggBearing(900, 0));
  tell(eggHero, "getNextTarget");
  ASSERT_EQ(eggTargetOf(lost), multi->lockedTarget());
  // Removing another target keeps the lock.
  tell(other, "setDisabled");
  EXPECT_EQ(eggTargetOf(lost), multi->lockedTarget());
  eggHero->heard.clear();
  // The locked target's actor goes: it withdraws as it ends.
  lost->end();
  lost->detachFromParent();
  std::erase(actors, lost);
  EXPECT_EQ(eggTargetOf(kept), multi->lockedTarget());
  // The search sends strafe_center twice and newTargetAcquired once.
  EXPECT_EQ("strafe_center@0 strafe_center@0 newTargetAcquired@0",
            eggHero->joined({"strafe_center", "newTargetAcquired"}));
  // Also when the new search locks nothing.
  eggHero->heard.clear();
  // The same messages follow when the new search finds nothing and the lock ends.
  tell(kept, "setDisabled");
  EXPECT_FALSE(multi->_locked);
  EXPECT_EQ("strafe_center@0 strafe_center@0 newTargetAcquired@0",
            eggHero->joined({"strafe_center", "newTargetAcquired"}));
}

// Each case must end the program with its message: an actor that cannot be loaded, more than 256
// eggs, no linkBoneName, and a thrower with no egg factory.
TEST_F(EggThrowerTest, MissingPartsEndTheProgram) {
  EXPECT_DEATH(makeActor("a", "?actor EggX {\n  gadget eEggsFactory eggs\n  prop eggs.meshName = \"x\"\n"
                              "  default state Fly { }\n}\n", ePoint3()),
               "eEggsFactory::begin : cannot load actor : x");
  EXPECT_DEATH(makeEggThrower("  prop eggs.maxEggs = 100000"), "maxEggs 100000: a pool holds at most 256 eggs");
  // The egg model is cached first, so the factory loads and the failure comes from the thrower
  // alone.
  EXPECT_DEATH(
      {
        cacheEggModel();
        makeActor("a", "?actor EggA {\n  gadget eEggsFactory eggs\n  prop eggs.meshName = \"egg.ar\"\n"
                       "  gadget eMultiTargetThrower g\n  default state Fly { }\n}\n", ePoint3());
      },
      "eMultiTargetThrower in actor : 'a' property 'g.linkBoneName' should be specified");
  EXPECT_DEATH(makeActor("a", "?actor EggB {\n  gadget eMultiTargetThrower g\n  prop g.linkBoneName = \"a\"\n"
                              "  default state Fly { }\n}\n", ePoint3()),
               "gadget eMultiTargetThrower needs eEggsFactory in actor a");
}

// Both statuses report the target's flags; current lasts five frames, and restart clears both.
TEST_F(EggTargetTest, TheStatusesTellTheHomingAndTheCurrentTarget) {
  makeEggThrower();
  ThrowMailbox* actor = makeEggTarget("perch", eggBearing(500, 0));
  eEggTarget* target = eggTargetOf(actor);
  auto status = [&](const char* name) { return target->status(eString(name), nullptr); };
  EXPECT_FALSE(status("isEggTarget"));
  EXPECT_FALSE(status("isCurrentTarget"));
  target->setEggTarget(true);
  target->setCurrentTarget(true);
  EXPECT_TRUE(status("isEggTarget"));
  EXPECT_TRUE(status("isCurrentTarget"));
  eggFrames(target, actor, 5);
  EXPECT_FALSE(status("isCurrentTarget")) << "5 frames after it was chosen";
  EXPECT_TRUE(status("isEggTarget"));
  target->setCurrentTarget(true);
  target->restart();
  EXPECT_FALSE(status("isEggTarget"));
  EXPECT_FALSE(status("isCurrentTarget"));
}

// The sight: loaded at begin under its own pivot, shown on the locked target
// after each scene update, hidden when the lock ends; with sightEnabled off
// it is never shown nor hidden.
TEST_F(EggThrowerTest, TheSightFollowsTheLockedTarget) {
  // Each pass tears down and sets up again, so the second pass starts from a fresh scene and
  // cache.
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    TearDown();
    SetUp();
    // The sight archive is cached under the name the thrower's script gives.
    Cache::add(eString("sight.ar"), new eGroup(eString("crosshair"), nullptr), loadSceneArchive);
    makeEggThrower(std::string("  prop thrower.sightArName = \"sight.ar\"\n  prop thrower.sightEnabled = ") +
                   (enabled ? "on" : "off") + "\n");
    const eRef<ePivot> sight = multi->_sight;
    ASSERT_NE(nullptr, sight);
    EXPECT_STREQ("#water_target_sight", sight->getName().c_str());
    // The sight pivot hangs from the scene root, holds the archive's group, and starts hidden.
    EXPECT_EQ(static_cast<eGroup*>(scene.get()), sight->getParent());
    ASSERT_EQ(1, sight->childCount());
    EXPECT_STREQ("crosshair", sight->childAt(0)->getName().c_str());
    EXPECT_FALSE(sight->hasFlag(NF_VISIBLE));
    ThrowMailbox* actor = makeEggTarget("nest", eggBearing(500, 0));
    tell(eggHero, "getNextTarget");
    ASSERT_TRUE(multi->_locked);
    step();
    EXPECT_EQ(enabled, sight->hasFlag(NF_VISIBLE));
    // When shown, the sight sits at the locked target's aim point.
    if (enabled) EXPECT_EQ(eggTargetOf(actor)->getPoint(), sight->_local.position);
    // Forced visible, so the test can see whether discarding the lock hides it; with sightEnabled
    // off it is left as is.
    sight->_flags |= NF_VISIBLE;
    tell(eggHero, "discardTarget");
    EXPECT_EQ(!enabled, sight->hasFlag(NF_VISIBLE));
    step();
    EXPECT_EQ(!enabled, sight->hasFlag(NF_VISIBLE)) << "no lock, nothing shown";
    tell(actor, "setDisabled");
    eggHero->end();
    // Ending the thrower takes the sight out of the scene.
    EXPECT_EQ(nullptr, sight->getParent()) << "taken out at end";
  }
}

// A locked target is thrown at, rather than the nearest one, while it stays
// in the cone; once outside it the egg flies at nothing.
TEST_F(EggThrowerTest, AThrowGoesToTheLockedTargetWhileItIsInTheCone) {
  // Two requests lock "far" at -5 degrees, inside the cone, though "near" is nearer.
  makeEggThrower();
  eEggTarget* near = eggTargetOf(makeEggTarget("near", eggBearing(500, 5)));
  ThrowMailbox* farActor = makeEggTarget("far", eggBearing(600, -5));
  eEggTarget* far = eggTargetOf(farActor);
  tell(eggHero, "getNextTarget");
  tell(eggHero, "getNextTarget");
  ASSERT_EQ(far, multi->lockedTarget());
  for (const bool inCone : {true, false}) {
    SCOPED_TRACE(inCone);
    if (!inCone) {
      // -40 degrees is past the cone's edge, between 31 and 33 degrees, so the lock no longer
      // counts at throw time.
      farActor->_local.position = farActor->_world.position = eggBearing(600, -40);
      // Marks the bound dirty after the move.
      farActor->markBoundDirty();
    }
    // Cleared before each throw, so the check below reflects only this throw.
    far->setEggTarget(false);
    tell(eggHero, "showAtBone");
    Actor* egg = multi->_egg;
    ASSERT_NE(nullptr, egg);
    tell(eggHero, "throw");
    step(40);
    eFlyingEgg* flying = static_cast<eFlyingEgg*>(egg->findGadget(&eFlyingEgg::typeInfo));
    ASSERT_NE(nullptr, flying);
    EXPECT_EQ(inCone ? far : nullptr, flying->_target.get());
    EXPECT_EQ(inCone, far->_isEggTarget);
    EXPECT_FALSE(near->_isEggTarget) << "the nearest is not taken while locked";
    // A further 40 frames let showing become possible again before the next round.
    step(40);
  }
}

}  // namespace
