/*
 * Tests the carrier gadget (`eHeroParent`) by sending it messages by name and checking what
 * reaches the rider's `eParentListener`. Each test first builds a hero that carries a listener,
 * then a carrier that finds that hero as its child when it begins. The checks cover linking,
 * detaching and killing, invisibility and immortality, navigation jumps, death types, a ride
 * restored after a restart, and the track map that mirrors the carrier's state tracks onto the
 * hero's. They also cover the fatal errors for missing parts, a zone waiting on the ride's end,
 * and a child destroyed before its carrier. `events(prefix)` reads back what the hero recorded as
 * "name@frame" entries, space-separated.
 */
#include <gtest/gtest.h>

#include <string>

#include "anim/Track.h"
#include "collision/Zone.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/PowerUpManager.h"
#include "game/hero/Jump.h"
#include "jix/ScriptWarnings.h"
#include "jix/State.h"
#include "tests/game/hero/carrier_fixture.h"
#include "tests/support/death_output.h"

using CarrierParentTest = CarrierWorldTest;
using CarrierParentDeathTest = CarrierWorldTest;

namespace {

// Calls the target's handler directly and returns its code unchanged: the tests expect 1 for a
// message taken and -1 for one left for the carrier's other gadgets.
int32_t carrierTell(eObject* to, eMsg* m) { return to->handleMessage(m); }

// A zone that only notes the messages it gets.
class CarrierWaitingZone : public eZone {
 public:
  // No fitting and no inside test are needed, because the carrier reaches the zone only through
  // `handleMessage`.
  void fitBox(const eSRP&) override {}
  bool isInside(const ePoint3&) const override { return false; }
  // Appends each name with a trailing space and always returns 1, so a message heard once reads
  // "emptyInsideInfo " and a repeat would show up as a doubled word.
  int32_t handleMessage(eMsg* m) override {
    heard += std::string(m->getName().c_str()) + " ";
    return 1;
  }
  std::string heard;
};

// Builds a message with a name only and no payload; the `eRef` keeps it alive for the call and
// releases it afterwards.
int32_t carrierSay(eObject* to, const char* name) {
  const eRef<eMsg> m = new eMsg(eString(name));
  return carrierTell(to, m);
}

}  // namespace

// "linkToMe" glues the hero to "+zib" with the carrier's settings,
// "detachFromMe" frees it; "kill" reaches only a hero riding this carrier.
TEST_F(CarrierParentTest, LinkDetachAndKillOnlyWhenRidingThisCarrier) {
  // The rider must exist before the carrier, because the carrier looks its child up when it
  // begins.
  makeRider();
  makeCarrier("  prop ride.lnkInterpEnabled = true\n  prop ride.checkPowerUps = false\n");
  // Before any link, "kill" is still taken (returns 1) but no death events appear.
  EXPECT_EQ(1, carrierSay(parent, "kill"));
  EXPECT_EQ("", events("death") + events("getKilled"));

  EXPECT_EQ(1, carrierSay(parent, "linkToMe"));
  EXPECT_TRUE(listener->_linked);
  EXPECT_EQ(carrier, listener->_parent.get());
  EXPECT_EQ(carrierBone, listener->_linkBoneNode.get());
  // The two carrier props from the script are handed to the listener at link time: interpolation
  // on, power-up checks off.
  EXPECT_TRUE(listener->_linkInterp);
  EXPECT_FALSE(listener->_checkPowerUps);
  EXPECT_EQ("linkToParent@0", events("link"));
  // After 15 frames glued to the bone, the hero stands at the bone's world place, (0, 2000, 100).
  step(15);
  EXPECT_EQ(ePoint3(0, 2000, 100), hero->getWorld().position);

  clearEvents();
  EXPECT_EQ(1, carrierSay(parent, "kill"));
  // Both death events land at frame 15, the frame the kill was sent.
  EXPECT_EQ("death_type@15 getKilled@15", events("death") + " " + events("getKilled"));
  EXPECT_EQ(1, carrierSay(parent, "detachFromMe"));
  EXPECT_FALSE(listener->_linked);
  EXPECT_EQ("unlink@15", events("unlink"));

  // "pressOToUse": the hero's "pressOtoUseEnabled" while it may steer.
  EXPECT_FALSE(parent->status(eString("pressOToUse"), nullptr));
  // "pressOToUse" is true only while both the listener's `_pressOtoUseEnabled` and
  // `_steeringEnabled` hold.
  listener->_pressOtoUseEnabled = true;
  EXPECT_TRUE(parent->status(eString("pressOToUse"), nullptr));
  listener->_steeringEnabled = false;
  EXPECT_FALSE(parent->status(eString("pressOToUse"), nullptr));
}

// A carrier that hides its rider tells the hero when the ride begins and
// ends; "setHeroImmortal" makes the rider's power-up manager immortal for the
// time given (0 without one).
TEST_F(CarrierParentTest, InvisibilityAndImmortalityReachTheRider) {
  // The rider gets a power-up manager so that "setHeroImmortal" has somewhere to land.
  makeRider("  gadget ePowerUpManager powerUps\n");
  makeCarrier("  prop ride.isHeroInvisibleForEnemies = true\n");
  EXPECT_EQ(1, carrierSay(parent, "linkToMe"));
  EXPECT_EQ(1, carrierSay(parent, "detachFromMe"));
  // The second ride runs with hiding off, so only one begin/end pair is recorded, both at frame 0.
  parent->_isHeroInvisibleForEnemies = false;
  carrierSay(parent, "linkToMe");
  carrierSay(parent, "detachFromMe");
  EXPECT_EQ("beginInvisibleForEnemyMode@0", events("beginInvisible"));
  EXPECT_EQ("endInvisibleForEnemyMode@0", events("endInvisible"));

  auto* manager = static_cast<ePowerUpManager*>(hero->findGadget(&ePowerUpManager::typeInfo));
  ASSERT_NE(nullptr, manager);
  ASSERT_FALSE(manager->_immortal);
  // The float payload is the immortal time; it goes to the manager as 90.
  eRef<eRefMsg> immortal = new eRefMsg(eString("setHeroImmortal"), new eFloat(90));
  EXPECT_EQ(1, carrierTell(parent, immortal));
  EXPECT_TRUE(manager->_immortal);
  EXPECT_EQ(90, manager->_immortalTime);
  // A nonzero elapsed time shows that the payload-less message resets it as well as setting the
  // time to 0.
  manager->_immortalElapsed = 12;
  EXPECT_EQ(1, carrierSay(parent, "setHeroImmortal"));
  EXPECT_EQ(0, manager->_immortalTime);
  EXPECT_EQ(0, manager->_immortalElapsed);
}

// "enableOutNavi" needs an exit point; with one the hero jumps and lands on
// it. "enableInNavi" aims at the bone, "disableNavi" clears the jump.
TEST_F(CarrierParentTest, NavigationJumpsGoToTheExitPointOrTheBone) {
  // Built by hand instead of with `makeRider`, so that the hero also has gravity and jump physics
  // with `jumpToNavi` on.
  makeHero("  gadget ePadGadget pad\n  gadget eParentListener carrierLink\n  gadget eGravity gravity\n"
           "  gadget eJumpPhysics ctrl\n  prop ctrl.jumpToNavi = true\n",
           kCarrierHeroStart);
  listener = static_cast<eParentListener*>(hero->findGadget(&eParentListener::typeInfo));
  // Must be set before `makeCarrier`, which finds its child through it.
  theCarrierTestHero = hero;
  auto* jump = static_cast<eJumpPhysics*>(hero->findGadget(&eJumpPhysics::typeInfo));

  // This carrier has no exit point, so "enableOutNavi" below starts no jump and leaves
  // `_jumpToNavi` false.
  makeCarrier("  prop ride.enableNoCollide = true\n", kCarrierHeroStart + ePoint3(0, 100, 0));
  EXPECT_EQ(1, carrierSay(parent, "enableOutNavi"));
  EXPECT_FALSE(listener->_jumpToNavi);
  EXPECT_EQ("", events("jumpTo"));
  EXPECT_EQ(1, carrierSay(parent, "enableInNavi"));
  // The in-navi point is 100 above the carrier at start + (0, 100, 0), giving start + (0, 100,
  // 100).
  EXPECT_EQ(kCarrierHeroStart + ePoint3(0, 100, 100), listener->_naviPoint);
  EXPECT_EQ(carrier, listener->_naviNode.get());
  EXPECT_EQ(1, carrierSay(parent, "disableNavi"));
  EXPECT_FALSE(listener->_jumpToNavi);
  EXPECT_EQ(nullptr, listener->_naviNode.get());
  // The first carrier is ended, detached and dropped before the second one is built in its place.
  carrier->end();
  carrier->getParent()->detachChild(carrier);
  carrier = nullptr;
  clearEvents();

  // This carrier has an exit point: from the carrier at start + (0, -500, -100), the exit lies at
  // (0, 300, 100) relative, which is start + (0, -200, 0).
  makeCarrier("", kCarrierHeroStart + ePoint3(0, -500, -100), true);
  const ePoint3 exit = kCarrierHeroStart + ePoint3(0, -200, 0);
  EXPECT_TRUE(parent->_hasOutNavi);
  EXPECT_EQ(exit, parent->_outNaviPoint);
  EXPECT_EQ(1, carrierSay(parent, "enableOutNavi"));
  EXPECT_EQ("jumpToParentNavi@0", events("jumpTo"));
  EXPECT_EQ(nullptr, listener->_naviNode.get());
  // The jump only takes off once the physics acquires the navi point; 20 frames are enough for it
  // to land on the exit.
  EXPECT_EQ(1, carrierSay(jump, "acquireNavi"));
  step(20);
  const ePoint3 at = hero->getWorld().position;
  EXPECT_NEAR(exit.x, at.x, 1e-3f);
  EXPECT_NEAR(exit.y, at.y, 1e-3f);
  EXPECT_NEAR(exit.z, at.z, 1e-3f);
}

// Damage goes on with the carrier's death type; the names map to their
// numbers, and an unknown one warns and falls back to 1.
TEST_F(CarrierParentTest, DeathTypesAndForwardedEvents) {
  makeRider();
  makeCarrier();
  // Each case gives the script name, the numeric type expected, and how many script warnings it
  // should add; unknown names such as "DEATH_6" or "" fall back to 1.
  const struct {
    const char* name;
    int32_t type;
    int32_t warnings;
  } cases[] = {{"DEATH_NORMAL", 1, 0},    {"DEATH_HURT_GROUND", 2, 0}, {"DEATH_LAVA", 3, 0}, {"DEATH_WATER", 4, 0},
               {"DEATH_PRECIPICE", 5, 0}, {"DEATH_SNOWBOARD", 7, 0},   {"DEATH_6", 1, 1},    {"", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set to 9 first, so that a case that left the field untouched would fail.
    parent->_deathType = 9;
    // The counter is read before and restored after each case, so later cases and tests start from
    // the same count.
    const int32_t warnings = scriptWarningCount;
    eRef<eRefMsg> m = new eRefMsg(eString("setDieType"), new eString2(eString(c.name)));
    // Output is captured to check that the "unknown death type" text appears only for the warning
    // cases.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, carrierTell(parent, m));
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.type, parent->_deathType);
    EXPECT_EQ(warnings + c.warnings, scriptWarningCount);
    EXPECT_EQ(c.warnings ? 1 : 0, int(out.find("unknown death type") != std::string::npos)) << out;
    scriptWarningCount = warnings;
  }
  parent->_deathType = 4;
  // Sent with death type 4 set; the hero records one death_type event followed by decrease_energy.
  eRef<eRefMsg> hurt = new eRefMsg(eString("decreaseEnergy"), new eFloat(2.9f));
  EXPECT_EQ(1, carrierTell(parent, hurt));
  for (const char* event : {"throwBoomerang", "acquireTarget", "unacquireTarget"}) EXPECT_EQ(1, carrierSay(parent, event));
  EXPECT_EQ("death_type@0 decrease_energy@0 throwBoomerang@0 acquireTarget@0 unacquireTarget@0",
            events("death_") + " " + events("decrease_") + " " + events("throw") + " " + events("acquire") + " " +
                events("unacquire"));
}

// Riding at a checkpoint: a restart puts the carrier where the hero restarts
// and its script hears "startRide" on the next frame; without the ride
// nothing happens.
TEST_F(CarrierParentTest, ACommittedRideStartsAgainAtTheHerosRestartPlace) {
  makeRider();
  makeCarrier();
  // A commit with no ride in progress records `_rideAtCommit` as false.
  scene->commit();
  EXPECT_FALSE(parent->_rideAtCommit);
  carrierSay(parent, "linkToMe");
  scene->commit();
  EXPECT_TRUE(parent->_rideAtCommit);
  step(3);
  carrier->events.clear();
  // Resetting both the carrier and the hero returns them to the committed state: the carrier goes
  // to the hero's restart place and is not linked, with "startRide" pending.
  carrier->reset(nullptr);
  hero->reset(nullptr);
  EXPECT_EQ(kCarrierHeroStart, carrier->getLocal().position);
  EXPECT_EQ(kCarrierHeroStart, carrier->getWorld().position);
  EXPECT_TRUE(parent->_startRidePending);
  EXPECT_FALSE(listener->_linked);
  step();
  // The pending ride fires exactly once, on the next frame (frame 4, after 3 stepped frames).
  ASSERT_EQ(1u, carrier->events.size());
  EXPECT_EQ("startRide", carrier->events[0].name);
  EXPECT_EQ(4, carrier->events[0].frame);
  EXPECT_FALSE(parent->_startRidePending);
  // The script links again, without the blend.
  parent->_lnkInterpEnabled = true;
  // While a start is pending, "linkToMe" skips the blend even with `_lnkInterpEnabled` set.
  parent->_startRidePending = true;
  carrierSay(parent, "linkToMe");
  EXPECT_FALSE(listener->_linkInterp);
}

// The mirror hands the hero its track of the same name; a state track the
// map does not cover (9 of 3) or one the hero lacks hands nothing.
TEST_F(CarrierParentTest, StateTracksMirrorThroughTheMapOnly) {
  // The hero's own tracks are indexed ride_sit = 0 and ride_go = 1.
  makeHero("  gadget ePadGadget pad\n  gadget eParentListener carrierLink\n", kCarrierHeroStart, false,
           [](RecordingHero* h) {
             h->attachChild(new eHShape, -1);
             h->addTrack(new eTrack(eString("ride_sit"), 0, 10, 0));
             h->addTrack(new eTrack(eString("ride_go"), 0, 20, 0));
           });
  listener = static_cast<eParentListener*>(hero->findGadget(&eParentListener::typeInfo));
  theCarrierTestHero = hero;
  makeCarrier("", ePoint3(0, 2000, 0), false, [](RecordingHero* c) {
    for (const char* name : {"ride_go", "ride_jump", "ride_sit"}) c->addTrack(new eTrack(eString(name), 0, 20, 0));
  });
  // The map is indexed by the carrier's tracks (go, jump, sit) and holds hero indices 1, -1 (the
  // hero has no ride_jump) and 0.
  ASSERT_EQ(3, parent->_trackMap.count);
  EXPECT_EQ(1, parent->_trackMap[0]);
  EXPECT_EQ(-1, parent->_trackMap[1]);
  EXPECT_EQ(0, parent->_trackMap[2]);
  carrierSay(parent, "linkToMe");
  eRef<State> state = new State;
  // Tracks 9 and 3 fall outside the 3-entry map, -1 is no track, and 1 maps to -1; each leaves
  // `_pendingTrack` at -1.
  for (int32_t t : {9, 3, -1, 1}) {
    SCOPED_TRACE(t);
    state->_animTrack = t;
    parent->applyProperties(state);
    EXPECT_EQ(-1, listener->_pendingTrack);
  }
  state->_animTrack = 2;
  parent->applyProperties(state);
  EXPECT_EQ(0, listener->_pendingTrack);
}

TEST_F(CarrierParentDeathTest, MissingPartsAreFatal) {
  // Each block runs in a child process, so every one of them rebuilds the hero and carrier it
  // needs.
  EXPECT_DEATH(
      {
        prepareToDie();
        makeRider();
        makeCarrier("  prop ride.linkBone = \"+seat\"\n");
      },
      escaped("no bone named '+seat' found."));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeRider();
        makeCarrier("  prop ride.childName = \"rider\"\n");
      },
      escaped("no node named 'rider' found in scene."));
  // `makeHero` with no lines gives a hero without an `eParentListener`.
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero();
        theCarrierTestHero = hero;
        makeCarrier();
      },
      escaped("no parentListener in child : 'hero'."));
  // Actors without a script have no Anim.
  EXPECT_DEATH(
      {
        prepareToDie();
        eRef<Actor> bare = new Actor(eString("bare"), nullptr);
        eRef<eHeroParent> ride = new eHeroParent;
        ride->_childName = eString("hero");
        ride->begin(bare.get(), nullptr);
      },
      escaped("no Anim in parent."));
  EXPECT_DEATH(
      {
        prepareToDie();
        eRef<Actor> bare = new Actor(eString("bare"), nullptr);
        eRef<eParentListener> link = new eParentListener;
        link->begin(bare.get(), nullptr);
      },
      escaped("confused : no anim gadget found in actor."));
}

// The zone that sent "waitForOOn" (the message stays unhandled for the
// carrier's other gadgets) hears "emptyInsideInfo" when the ride ends, once;
// a zone destroyed while it waits just ends the wait.
TEST_F(CarrierParentTest, TheWaitingZoneHearsTheRidesEndOnceAndMayDieFirst) {
  makeRider();
  makeCarrier();
  eRef<CarrierWaitingZone> zone = new CarrierWaitingZone;
  const eRef<eMsg> wait = new eMsg(eString("waitForOOn"));
  wait->_sender = carrier;
  // The message is returned as -1 so the carrier's other gadgets still see it; a sender that is
  // not a zone is not stored.
  EXPECT_EQ(-1, carrierTell(parent, wait));
  EXPECT_EQ(nullptr, parent->_waitingZone.get()) << "only a zone waits";
  wait->_sender = zone.get();
  EXPECT_EQ(-1, carrierTell(parent, wait));
  carrierSay(parent, "linkToMe");
  carrierSay(parent, "detachFromMe");
  carrierSay(parent, "reactivateZone");
  // Link, detach and reactivate produce exactly one "emptyInsideInfo".
  EXPECT_EQ("emptyInsideInfo ", zone->heard);

  carrierTell(parent, wait);
  // Dropping the last reference clears `_waitingZone`, and "reactivateZone" then still returns 1
  // with no zone to tell.
  zone = nullptr;
  EXPECT_EQ(nullptr, parent->_waitingZone.get());
  EXPECT_EQ(1, carrierSay(parent, "reactivateZone"));
}

// The track map checks only the tracks the carrier's states play: a
// different length (with "checkRanges"), a different loop type, or a track
// the child lacks (with "warnIfNoAnims") each warn.
TEST_F(CarrierParentTest, TheTrackMapWarnsAboutTheTracksTheStatesPlay) {
  makeHero("  gadget ePadGadget pad\n  gadget eParentListener carrierLink\n", kCarrierHeroStart, false,
           [](RecordingHero* h) {
             h->attachChild(new eHShape, -1);
             // Hero tracks are single-shot: ride_sit spans 0..10 and ride_go spans 0..20.
             h->addTrack(new eTrack(eString("ride_sit"), 0, 10, LT_SINGLE));
             h->addTrack(new eTrack(eString("ride_go"), 0, 20, LT_SINGLE));
           });
  listener = static_cast<eParentListener*>(hero->findGadget(&eParentListener::typeInfo));
  theCarrierTestHero = hero;
  // Only these three tracks are checked; ride_spare, which no state plays, never appears in the
  // output.
  const std::string states =
      "  state Go (\"ride_go\") { }\n  state Jump (\"ride_jump\") { }\n  state Sit (\"ride_sit\") { }\n";
  // ride_go repeats where the hero's track is single (loop warning), ride_jump is missing on the
  // hero, and ride_sit spans 20 frames against the hero's 10 (range warning).
  const auto tracks = [](RecordingHero* c) {
    c->addTrack(new eTrack(eString("ride_go"), 0, 20, LT_REPEAT));
    c->addTrack(new eTrack(eString("ride_jump"), 0, 20, LT_SINGLE));
    c->addTrack(new eTrack(eString("ride_sit"), 5, 25, LT_SINGLE));
    c->addTrack(new eTrack(eString("ride_spare"), 0, 1, LT_SINGLE));
  };
  const std::string loop = "Inconsistent loop type in anim \"ride_go\".";
  const std::string missing = "no animation ride_jump in actor hero.";
  const std::string range = "Inconsistent anim range in anim \"ride_sit\". p:[20.00]c:[10.00] ";
  const struct {
    const char* props;
    int32_t warnings;
    bool withRange, withMissing;
  } cases[] = {{"", 3, true, true}, {"  prop ride.checkRanges = false\n  prop ride.warnIfNoAnims = false\n", 1, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.props);
    const int32_t warnings = scriptWarningCount;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    makeCarrier(states + c.props, ePoint3(0, 2000, 0), false, tracks);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings + c.warnings, scriptWarningCount);
    scriptWarningCount = warnings;
    EXPECT_NE(std::string::npos, out.find(loop)) << out;
    EXPECT_EQ(c.withMissing, out.find(missing) != std::string::npos) << out;
    EXPECT_EQ(c.withRange, out.find(range) != std::string::npos) << out;
    EXPECT_EQ(std::string::npos, out.find("ride_spare"));
    // The map covers all four carrier tracks, including the unchecked ride_spare, which maps to
    // -1.
    ASSERT_EQ(4, parent->_trackMap.count);
    EXPECT_EQ(1, parent->_trackMap[0]);
    EXPECT_EQ(-1, parent->_trackMap[1]);
    EXPECT_EQ(0, parent->_trackMap[2]);
    EXPECT_EQ(-1, parent->_trackMap[3]);
    carrier->end();
    carrier->getParent()->detachChild(carrier);
    carrier = nullptr;
  }
}

// A child destroyed before its carrier leaves a carrier without a child:
// its messages, the mirror and the commit find nothing to reach.
TEST_F(CarrierParentTest, AChildDestroyedFirstIsNoLongerReached) {
  makeRider();
  makeCarrier();
  carrierSay(parent, "linkToMe");
  // The hero is ended and detached while still linked, leaving the carrier's child gone.
  hero->end();
  scene->detachChild(hero);
  hero = nullptr;
  EXPECT_EQ(nullptr, parent->childListener());
  for (const char* m : {"linkToMe", "kill", "enableInNavi", "disableNavi", "detachFromMe"})
    EXPECT_EQ(1, carrierSay(parent, m)) << m;
  EXPECT_FALSE(parent->status(eString("pressOToUse"), nullptr));
  eRef<State> state = new State;
  state->_animTrack = 0;
  parent->applyProperties(state);
  // Even though the ride was linked before the child died, the commit records no ride.
  scene->commit();
  EXPECT_FALSE(parent->_rideAtCommit);
}
