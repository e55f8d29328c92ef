// The spring trunk and the spring mode on the test level's open floor: the
// pad announcing itself, the launch and the flight's speed and curve, the
// arrival on the destination, the vertical-trajectory status, a hero
// already on the destination, a launch without a pad, "reachedEnd" and
// "startFlyDown", the flight's pass through the level, and the fatal
// configurations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/ComponentCtrl.h"
#include "anim/ExtraCtrl.h"
#include "anim/MultiCtrl.h"
#include "app/GameServices.h"
#include "core/lang/TypedMsg.h"
#include "game/gadgets/PowerUpManager.h"
#include "game/hero/Spring.h"
#include "jix/Actor.h"
#include "jix/ScriptWarnings.h"
#include "scene/Pivot.h"
#include "tests/game/hero/jump_fixture.h"
#include "tests/support/death_output.h"

namespace {

eNode* springHeroForHooks = nullptr;

class SpringTest : public JumpWorldTest {
 protected:
  void SetUp() override {
    JumpWorldTest::SetUp();
    savedGetHero = theGameFlowHooks.getHero;
    theGameFlowHooks.getHero = [] { return springHeroForHooks; };
  }
  void TearDown() override {
    theGameFlowHooks.getHero = savedGetHero;
    springHeroForHooks = nullptr;
    JumpWorldTest::TearDown();
  }
  // The hero with the spring mode at p, its power-up manager and the bone
  // "root-move".
  eSpringPhysics2* makeSpringHero(const ePoint3& p, const std::string& lines = "") {
    makeHero("  gadget ePadGadget pad\n  gadget eGravity gravity\n  gadget ePowerUpManager powerups\n"
             "  gadget eSpringPhysics2 ctrl\n" + lines,
             p, false, [](RecordingHero* h) { new ePivot(eString("root-move"), h); });
    spring = static_cast<eSpringPhysics2*>(hero->findGadget(&eSpringPhysics2::typeInfo));
    gravity = static_cast<eGravity*>(hero->findGadget(&eGravity::typeInfo));
    springHeroForHooks = hero;
    return spring;
  }
  // A pad in its own actor at padAt throwing to destination.
  eSpringTrunk2* makePad(const ePoint3& padAt, const ePoint3& destination, float vi = 100, float ve = 0.9f) {
    padActor = new Actor(eString("springPad"), level->root);
    padActor->_local.position = padAt;
    padActor->_world = padActor->_local;
    trunk = new eSpringTrunk2;
    trunk->_owner = padActor;
    padActor->_gadgets.append(eRef<Gadget>(trunk.get()));
    trunk->_enabled = true;
    trunk->_destination = destination;
    trunk->_initialVelocity = vi;
    trunk->_endVelocity = ve;
    return trunk.get();
  }
  // One flight frame of dt from the hero's place; the hero moves there.
  ePoint3 springFrame(float dt = 1) {
    spring->_deltaTime = dt;
    spring->_oldSRP = spring->_newSRP = hero->getLocal();
    const ePoint3 m = spring->computeMotion();
    placeHero(spring->_newSRP.position);
    return m;
  }

  eNode* (*savedGetHero)() = nullptr;
  eSpringPhysics2* spring = nullptr;  // held by the script
  Actor* padActor = nullptr;          // held by the level
  eRef<eSpringTrunk2> trunk;
};

using SpringDeathTest = SpringTest;

TEST_F(SpringTest, EqualSpeedsFlyAtConstantSpeedAndArriveOnTheDestination) {
  const ePoint3 start = kOpenFloor;
  makeSpringHero(start);
  // The pad under the hero: the curve is the straight line.
  spring->launch(makePad(start, start + ePoint3(500, 0, 0), 50, 50));
  EXPECT_EQ(10, spring->_flightTime) << "length / speed";
  for (int32_t k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    springFrame();
    EXPECT_NEAR(50 * float(k), spring->_pathPoint.x - start.x, 1e-3f);
    EXPECT_FALSE(spring->_arrived) << "the point at the length is not past it";
    EXPECT_NEAR(start.y, hero->getLocal().position.y, 1e-3f);
    EXPECT_NEAR(start.z, hero->getLocal().position.z, 1e-3f);
  }
  springFrame();
  EXPECT_TRUE(spring->_arrived);
  EXPECT_EQ(start + ePoint3(500, 0, 0), hero->getLocal().position);
  EXPECT_TRUE(history()->getVelocity().nearlyEquals(ePoint3(50, 0, 0), 1e-4f));
}

TEST_F(SpringTest, TheDefaultsLaunchAtAHundredAndTheCurveBendsTowardThePadsLine) {
  const ePoint3 start = kOpenFloor;
  makeSpringHero(start);
  // The pad 300 to the side: its line from (x, y + 300) to the destination.
  const ePoint3 to = start + ePoint3(1000, 0, 500);
  spring->launch(makePad(start + ePoint3(0, 300, 0), to));
  const float length = (to - start).length();
  EXPECT_NEAR(2 * length / 100.9f, spring->_flightTime, 1e-3f) << "2L / (vi + ve)";
  const ePoint3 first = springFrame();
  EXPECT_NEAR(100, (spring->_pathPoint - start).length(), 1e-3f);
  EXPECT_LE(first.length(), 100);
  EXPECT_GT(first.y, 0) << "toward the pad's line";
  // The speed falls linearly: the second frame advances the point by
  // 100 + (0.9 - 100) / flightTime.
  const ePoint3 before = spring->_pathPoint;
  springFrame();
  EXPECT_NEAR(100 + (0.9f - 100) / spring->_flightTime, (spring->_pathPoint - before).length(), 1e-3f);
  int32_t frames = 2;
  while (!spring->_arrived && frames < 200) {
    springFrame();
    ++frames;
  }
  ASSERT_TRUE(spring->_arrived);
  EXPECT_EQ(to, hero->getLocal().position);
  const ePoint3 padDirection = (to - padActor->getWorld().position).normalized();
  EXPECT_TRUE(history()->getVelocity().nearlyEquals(padDirection * 0.9f, 1e-5f));
  EXPECT_NEAR(padDirection.z * 0.9f, spring->_arrivalVerticalSpeed, 1e-5f);
  // The hero faces along the flight.
  const ePoint3 f = spring->_newSRP.rotation.rotate(ePoint3(0, -1, 0));
  EXPECT_TRUE(f.nearlyEquals(ePoint3(padDirection.x, padDirection.y, 0).normalized(), 1e-3f))
      << f.x << " " << f.y << " " << f.z;
}

TEST_F(SpringTest, APadWhoseActorLetsItGoEndsTheFlightIntoTheJump) {
  const ePoint3 start = kOpenFloor;
  makeSpringHero(start);
  spring->launch(makePad(start, start + ePoint3(0, 0, 1000), 50, 50));
  springFrame();
  ASSERT_EQ(trunk.get(), spring->trunk());
  padActor->_gadgets.clear();
  EXPECT_EQ(nullptr, spring->trunk());
  EXPECT_FALSE(spring->status(eString("hasVerticalSpringTrajectory"), nullptr));
  const float z = hero->getLocal().position.z;
  springFrame();
  EXPECT_FALSE(spring->_arrived);
  EXPECT_LT(hero->getLocal().position.z - z, 50) << "no longer carried up the line";
}

TEST_F(SpringTest, AVerticalTrajectoryIsTenTimesHigherThanWide) {
  const ePoint3 start = kOpenFloor;
  makeSpringHero(start);
  EXPECT_FALSE(spring->status(eString("hasVerticalSpringTrajectory"), nullptr)) << "no flight";
  const struct {
    ePoint3 offset;
    bool vertical;
  } cases[] = {
      {{0, 0, 1000}, true}, {{200, 0, 1000}, false}, {{99, 0, 1000}, true},
      {{100, 0, 1000}, false}, {{0, 60, -1000}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset.x + c.offset.y);
    spring->launch(makePad(start, start + c.offset));
    EXPECT_EQ(c.vertical, spring->status(eString("hasVerticalSpringTrajectory"), nullptr));
  }
}

TEST_F(SpringTest, AHeroOnTheDestinationArrivesAtOnce) {
  const ePoint3 start = kOpenFloor;
  makeSpringHero(start);
  spring->launch(makePad(start + ePoint3(100, 0, 0), start));
  EXPECT_EQ(0, spring->_flightLength);
  const ePoint3 m = springFrame();
  EXPECT_TRUE(spring->_arrived);
  EXPECT_EQ(ePoint3(), m);
  EXPECT_EQ(start, hero->getLocal().position);
  EXPECT_TRUE(history()->getVelocity().nearlyEquals(ePoint3(-0.9f, 0, 0), 1e-5f));
}

TEST_F(SpringTest, ThePadAnnouncesItselfToTheHeroWhoseManagerLaunchesIt) {
  const ePoint3 start = kOpenFloor;
  // The pad is a gadget of the hero's own actor here, so its "tovikOnMe"
  // is recorded; its parameters are the state's values under its name.
  makeSpringHero(start, "  gadget eSpringTrunk2 trunk\n  prop trunk.initialVelocity = 60\n"
                        "  prop trunk.destinationX = 1500\n  prop trunk.destinationY = 500\n"
                        "  prop trunk.destinationZ = 800\n");
  eSpringTrunk2* pad = static_cast<eSpringTrunk2*>(hero->findGadget(&eSpringTrunk2::typeInfo));
  EXPECT_EQ(ePoint3(1500, 500, 800), pad->destination());
  EXPECT_EQ(60, pad->initialVelocity());
  EXPECT_EQ(0.9f, pad->endVelocity());
  EXPECT_EQ(1, pad->gravity());
  EXPECT_TRUE(pad->_enabled);
  ePowerUpManager* manager = static_cast<ePowerUpManager*>(hero->findGadget(&ePowerUpManager::typeInfo));
  // Without a pad stepped on: a warning and no launch.
  const int32_t warnings = scriptWarningCount;
  const eRef<eMsg> up = new eMsg(eString("startFlyUp"));
  EXPECT_EQ(1, spring->handleMessage(up));
  EXPECT_EQ(warnings + 1, scriptWarningCount);
  scriptWarningCount = warnings;
  EXPECT_EQ(nullptr, spring->trunk());
  EXPECT_EQ(start, hero->getLocal().position);

  const eRef<eMsg> disable = new eMsg(eString("setSpringDisabled"));
  EXPECT_EQ(1, pad->handleMessage(disable));
  const eRef<eMsg> stepped = new eMsg(eString("tovik_stepped_onto"));
  stepped->_sender = hero;
  EXPECT_EQ(-1, pad->handleMessage(stepped));
  EXPECT_EQ(nullptr, manager->springTrunk()) << "disabled";
  const eRef<eMsg> enable = new eMsg(eString("setSpringEnabled"));
  EXPECT_EQ(1, pad->handleMessage(enable));
  clearEvents();
  stepped->_sender = hero;
  EXPECT_EQ(-1, pad->handleMessage(stepped)) << "never answered";
  EXPECT_EQ(pad, manager->springTrunk());
  EXPECT_NE(std::string::npos, events().find("springTrunk2@"));
  EXPECT_NE(std::string::npos, events().find("tovikOnMe@"));
  // A touch by a node that is not the application's hero tells the node,
  // but the pad's actor hears nothing.
  clearEvents();
  springHeroForHooks = nullptr;
  const eRef<eMsg> touch = new eObjectMsg(eString("touch"), hero);
  EXPECT_EQ(-1, pad->handleMessage(touch));
  EXPECT_NE(std::string::npos, events().find("springTrunk2@"));
  EXPECT_EQ(std::string::npos, events().find("tovikOnMe"));

  EXPECT_EQ(1, spring->handleMessage(up));
  EXPECT_EQ(pad, spring->trunk());
  EXPECT_EQ(60, spring->_launchSpeed);
  EXPECT_TRUE(spring->status(eString("hasVerticalSpringTrajectory"), nullptr));
}

TEST_F(SpringTest, ReachedEndRepeatsUntilTheFlyDownGivesThePadsGravity) {
  const ePoint3 start = kOpenFloor;
  makeSpringHero(start);
  makePad(start, start + ePoint3(0, 0, 50), 100, 10)->_gravity = 2;
  spring->launch(trunk.get());
  // The flight passes through the level: no ground, nothing stops it.
  springFrame();
  ASSERT_TRUE(spring->_arrived);
  spring->_motion = hero->getLocal().position - start;
  spring->collisionResponse();
  EXPECT_EQ(kNoGround, history()->getGroundType());
  clearEvents();
  for (int32_t i = 0; i < 3; ++i) spring->notifyEvents();
  EXPECT_EQ("reachedEnd@0 reachedEnd@0 reachedEnd@0", events("reachedEnd"));
  const eRef<eMsg> down = new eMsg(eString("startFlyDown"));
  EXPECT_EQ(1, spring->handleMessage(down));
  EXPECT_EQ(100, spring->setMaxVelocity);
  EXPECT_EQ(nullptr, spring->trunk());
  EXPECT_EQ(2, gravity->gravity);
  EXPECT_EQ(-10, gravity->initialVelocity) << "the arrival's upward 10, downward positive";
  EXPECT_EQ(300, gravity->_limit);
  clearEvents();
  spring->notifyEvents();
  EXPECT_EQ(std::string::npos, events().find("reachedEnd"));
}

TEST_F(SpringTest, TheAlignBoneTurnsAlongTheFlightUntilItGetsItsRotationBack) {
  const ePoint3 start = kOpenFloor;
  makeSpringHero(start);
  eTransform* bone = eKindCast<eTransform>(hero->findNodeByName(eString("root-move")));
  ASSERT_TRUE(bone);
  State* state = hero->_activePath.states[hero->_activePath.count - 1];
  const int32_t savedTrack = state->_animTrack;
  state->_animTrack = 0;
  for (const bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped);
    eRef<eMultiCtrl<eSRPCtrl>> multi = new eMultiCtrl<eSRPCtrl>;
    eRef<eSRPCombineCtrl> combine = new eSRPCombineCtrl;
    eRef<eCtrl<eQuat>> own = new eExtraRotCtrl;
    combine->setRotCtrl(own.get());
    multi->_ctrls.append(eRef<eSRPCtrl>(combine.get()));
    if (wrapped)
      bone->setSRPCtrl(new eExtraRotMultiCtrl(multi.get()));
    else
      bone->setSRPCtrl(multi.get());
    gravity->gravity = 1;
    spring->applyProperties(state);
    EXPECT_TRUE(spring->_aligning);
    EXPECT_EQ(spring->_exactRot.get(), combine->getRotCtrl());
    EXPECT_TRUE(gravity->isOff());
    // Entering again while aligning keeps the saved rotation.
    spring->applyProperties(state);
    EXPECT_EQ(own.get(), spring->_savedRot.get());

    // Straight up: the bone pitches by atan2(0, -v) + pi about x, then half
    // a turn about the pitched y.
    spring->launch(makePad(start, start + ePoint3(0, 0, 1000), 50, 50));
    springFrame();
    EXPECT_FALSE(spring->_exactRot->_rotation.rotate(ePoint3(1, 0, 0)).nearlyEquals(ePoint3(1, 0, 0), 1e-3f))
        << "turned";
    if (!wrapped) {
      spring->endAligning();
      EXPECT_TRUE(spring->_exactRot->_rotation.rotate(ePoint3(1, 0, 0)).nearlyEquals(ePoint3(1, 0, 0), 1e-6f));
    } else {
      spring->restart();
      EXPECT_EQ(nullptr, spring->trunk());
      EXPECT_FALSE(spring->_arrived);
    }
    EXPECT_FALSE(spring->_aligning);
    EXPECT_EQ(own.get(), combine->getRotCtrl());
  }
  // A bone without blend controllers is left alone; the gravity still goes off.
  bone->setSRPCtrl(nullptr);
  gravity->gravity = 1;
  spring->applyProperties(state);
  EXPECT_FALSE(spring->_aligning);
  EXPECT_TRUE(gravity->isOff());
  state->_animTrack = savedTrack;
}

TEST_F(SpringDeathTest, TheBoneThePowerUpsAndReachableSpeedsAreRequired) {
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n  gadget eGravity gravity\n  gadget ePowerUpManager powerups\n"
                 "  gadget eSpringPhysics2 ctrl\n");
      },
      escaped("no bone 'root-move' in actor 'hero'"));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n  gadget eGravity gravity\n  gadget eSpringPhysics2 ctrl\n", ePoint3(),
                 false, [](RecordingHero* h) { new ePivot(eString("root-move"), h); });
      },
      escaped("ePowerUpManager gadget is needed in actor 'hero' to use eSpringPhysics2"));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeSpringHero(kOpenFloor);
        spring->launch(makePad(kOpenFloor, kOpenFloor + ePoint3(100, 0, 0), 1, -1));
      },
      escaped("initial plus end velocity 0 is not above 0"));
}

}  // namespace
