#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "collision/ALBox.h"
#include "collision/CollisionStats.h"
#include "collision/HullShapes.h"
#include "core/lang/Msg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/hero/Jump.h"
#include "jix/Anim.h"
#include "jix/ScriptWarnings.h"
#include "scene/actions.h"
#include "tests/game/hero/carrier_fixture.h"

using CarrierListenerTest = CarrierWorldTest;

// A fast hero linked with blending starts one frame ahead of itself, eases
// onto the bone and sits on it from frame 15 on, turned as the bone.
TEST_F(CarrierListenerTest, BlendedLinkStartsOneFrameAheadAndIsOnTheBoneAfter15Frames) {
  makeRider();
  const ePoint3 velocity(40, -20, 0);
  history()->setVelocity(velocity);
  eSRP turned = hero->getLocal();
  turned.rotation = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(90)}.toQuat();
  hero->setLocal(turned);
  hero->computeWorld();
  linkRider(true);
  const ePoint3 offset = kCarrierHeroStart + velocity - kCarrierBonePlace;
  EXPECT_EQ(offset, listener->_linkOffset);
  EXPECT_EQ("linkToParent@0", events("link"));

  for (int32_t f = 1; f <= 16; ++f) {
    SCOPED_TRACE(f);
    step();
    const ePoint3 expected = f < 15 ? kCarrierBonePlace + offset * easeInOut(1 - f / 15.0f, 0.5f, 0.5f)
                                    : kCarrierBonePlace;
    const ePoint3 at = hero->getWorld().position;
    EXPECT_NEAR(expected.x, at.x, 1e-3f);
    EXPECT_NEAR(expected.y, at.y, 1e-3f);
    EXPECT_NEAR(expected.z, at.z, 1e-3f);
    if (f == 14) {
      EXPECT_GT(std::fabs(at.x - kCarrierBonePlace.x), 1e-2f);
    }
  }
  const eQuat q = hero->getWorld().rotation;
  EXPECT_NEAR(1, std::fabs(q.w), 1e-5f);
  // The history stands where the hero does and follows the bone's motion.
  EXPECT_EQ(kCarrierBonePlace, history()->getTracePoint());
  EXPECT_EQ(ePoint3(), history()->getVelocity());
}

// Without blending the hero is on the bone from the first frame, and its
// history's velocity is the jump it made there; unlinking frees it.
TEST_F(CarrierListenerTest, PlainLinkSnapsAndUnlinkRaisesTheEvent) {
  makeRider();
  linkRider(false);
  step();
  EXPECT_EQ(kCarrierBonePlace, hero->getWorld().position);
  EXPECT_EQ(kCarrierBonePlace - kCarrierHeroStart, history()->getVelocity());
  listener->unlink();
  EXPECT_FALSE(listener->_linked);
  EXPECT_EQ(nullptr, listener->_linkBoneNode.get());
  EXPECT_EQ("linkToParent@0 unlink@1", events("link") + " " + events("unlink"));
  // "detach" drops the link quietly.
  linkRider(false);
  clearEvents();
  const eRef<eMsg> detach = new eMsg(eString("detach"));
  EXPECT_EQ(1, listener->handleMessage(detach));
  EXPECT_FALSE(listener->_linked);
  EXPECT_EQ("", events());
}

// The steering messages switch the listener and still reach the pad gadget.
TEST_F(CarrierListenerTest, SteeringReachesTheListenerAndThePad) {
  makeRider();
  auto* pad = static_cast<ePadGadget*>(hero->findGadget(&ePadGadget::typeInfo));
  const eRef<eMsg> off = new eMsg(eString("disableSteering"));
  EXPECT_EQ(-1, listener->handleMessage(off));
  EXPECT_FALSE(listener->_steeringEnabled);
  listener->_steeringEnabled = true;
  hero->handleMessage(off);
  EXPECT_FALSE(listener->_steeringEnabled);
  EXPECT_TRUE(pad->_steeringDisabled);
  const eRef<eMsg> on = new eMsg(eString("enableSteering"));
  hero->handleMessage(on);
  EXPECT_TRUE(listener->_steeringEnabled);
  EXPECT_FALSE(pad->_steeringDisabled);
}

// A hero track handed over while unlinked is dropped; while linked it plays
// on the next frame and "playParentAnim" plays it again.
TEST_F(CarrierListenerTest, HandedTracksPlayOnlyWhileLinked) {
  makeRider();
  const float play[4] = {3, 0, 0.25f, 0.75f};
  listener->setPendingAnim(0, play);
  EXPECT_EQ(-1, listener->_pendingTrack);
  linkRider(false);
  listener->setPendingAnim(0, play);
  EXPECT_EQ(0, listener->_pendingTrack);
  step();
  EXPECT_EQ(-1, listener->_pendingTrack);
  EXPECT_EQ(0, listener->_anim->_currentTrack);
  EXPECT_FLOAT_EQ(3, listener->_anim->_lastTransition);
  const eRef<eMsg> again = new eMsg(eString("playParentAnim"));
  EXPECT_EQ(1, listener->handleMessage(again));
  EXPECT_EQ(0, listener->_pendingTrack);
  EXPECT_FLOAT_EQ(0.75f, listener->_pendingPlay[3]);
}

// The jump flies to the point the carrier handed over and reports to the
// carrier it came with.
TEST_F(CarrierListenerTest, TheJumpAcquiresTheCarriersNavigationPoint) {
  makeHero("  gadget ePadGadget pad\n  gadget eParentListener carrierLink\n  gadget eGravity gravity\n"
           "  gadget eJumpPhysics ctrl\n  prop ctrl.jumpToNavi = true\n",
           kCarrierHeroStart);
  listener = static_cast<eParentListener*>(hero->findGadget(&eParentListener::typeInfo));
  auto* jump = static_cast<eJumpPhysics*>(hero->findGadget(&eJumpPhysics::typeInfo));
  Actor* carrier = new Actor(eString("cart"), level->root);
  const ePoint3 point = kCarrierHeroStart + ePoint3(0, -200, 0);
  listener->jumpToParentNavi(point, carrier);
  EXPECT_TRUE(listener->status(eString("jumpToNavi"), nullptr));
  EXPECT_EQ("jumpToParentNavi@0", events("jumpTo"));
  const eRef<eMsg> acquire = new eMsg(eString("acquireNavi"));
  const int32_t warnings = scriptWarningCount;
  EXPECT_EQ(1, jump->handleMessage(acquire));
  EXPECT_EQ(warnings, scriptWarningCount);
  EXPECT_EQ(carrier, jump->_naviOwner.get());
  EXPECT_EQ(point - kCarrierHeroStart, jump->_naviDelta);
  step(20);
  const ePoint3 at = hero->getWorld().position;
  EXPECT_NEAR(point.x, at.x, 1e-3f);
  EXPECT_NEAR(point.y, at.y, 1e-3f);
  EXPECT_NEAR(point.z, at.z, 1e-3f);
}

// The ride's pickup queries: one per 10 units of the frame's way, at least
// one and at most five, and none without "checkPowerUps".
TEST_F(CarrierListenerTest, PickupQueriesFollowTheWayTravelled) {
  EXPECT_EQ(1, eParentListener::pickupQueries(0));
  EXPECT_EQ(1, eParentListener::pickupQueries(19.9f));
  EXPECT_EQ(2, eParentListener::pickupQueries(20));
  EXPECT_EQ(4, eParentListener::pickupQueries(49.9f));
  EXPECT_EQ(5, eParentListener::pickupQueries(50));
  EXPECT_EQ(5, eParentListener::pickupQueries(1e9f));

  makeRider();
  linkRider(false);
  step();  // onto the bone
  const struct {
    float way;
    bool checkPowerUps;
    int32_t walks;
  } cases[] = {{60, true, 5}, {5, true, 1}, {35, true, 3}, {60, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    listener->_checkPowerUps = c.checkPowerUps;
    step(1, [](int32_t) {});  // settles the previous move
    eSRP place = bone->getLocal();
    place.position.x += c.way;
    bone->setLocal(place);
    // The hero's own frame walks no colliders: the difference is the ride's.
    listener->_checkPowerUps = false;
    const int32_t base = collisionCounters.colliders;
    step();
    const int32_t own = collisionCounters.colliders - base;
    place.position.x += c.way;
    bone->setLocal(place);
    listener->_checkPowerUps = c.checkPowerUps;
    const int32_t before = collisionCounters.colliders;
    step();
    EXPECT_EQ(c.walks + own, collisionCounters.colliders - before);
  }
}

// A medal the ride passes between two frames, out of the hero's reach where
// each frame leaves it, is touched by the ride's queries once; without
// "checkPowerUps" it is not touched at all.
TEST_F(CarrierListenerTest, AMedalOnTheRidesPathIsCollected) {
  for (const bool check : {true, false}) {
    SCOPED_TRACE(check);
    TearDown();
    SetUp();
    frame = 0;
    makeRider();
    listener->_checkPowerUps = check;
    // A walking hero's hull: 30 wide, from 10 to 115 above its feet.
    eHShape* hull = static_cast<eHShape*>(findNode(hero, &eHShape::typeInfo));
    hull->beginEdit();
    hull->setBottom(10, 30);
    for (int32_t i = 0; i < eHShape::kSections; ++i) hull->setSection(i, 30, 35);
    hull->endEdit();
    // A pickup as a level has it: a scripted actor whose collision sphere
    // stands for it in the hero's queries, its box centred on it.
    auto* medal = new RecordingHero(eString("medal"), level->root, &frame);
    medal->_local.position = medal->_world.position = ePoint3(1500, 880, 150);
    medal->setInitialSRP(medal->_local);
    eRef<eRefCounter> compiled =
        compileScript("?actor Medal {\n  gadget eCollisionSphere body\n  default state Idle { }\n}\n");
    medal->bindScript(eKindCast<Namespace>(compiled.get()));
    new eALBox(medal, eBox3{medal->_world.position - ePoint3(10, 10, 10), medal->_world.position + ePoint3(10, 10, 10)});
    medal->begin();
    medal->reset(nullptr);
    medal->resumeAnimation();
    linkRider(false);
    step();  // onto the bone at y 700
    int32_t touchedIn = -1;
    for (int32_t f = 0; f < 3; ++f) {
      eSRP place = bone->getLocal();
      place.position.y += 120;
      bone->setLocal(place);
      step();
      for (const RecordingHero::Event& e : medal->events)
        if (e.name == "touch" && touchedIn < 0) touchedIn = e.frame;
    }
    int32_t touches = 0;
    for (const RecordingHero::Event& e : medal->events) touches += e.name == "touch";
    EXPECT_EQ(check ? 1 : 0, touches);
    // On the way from y 820 to 940, 60 from both ends (the hull's and the
    // sphere's radii make 40).
    if (check) {
      EXPECT_EQ(3, touchedIn);
    }
  }
}

// "attach" only says once a run that it is deprecated.
TEST_F(CarrierListenerTest, AttachIsDeprecatedAndSaysSoOnce) {
  makeRider();
  const bool warned = eParentListener::attachWarned;
  eParentListener::attachWarned = false;
  std::ostringstream console;
  std::streambuf* old = std::cout.rdbuf(console.rdbuf());
  const eRef<eMsg> attach = new eMsg(eString("attach"));
  EXPECT_EQ(1, listener->handleMessage(attach));
  EXPECT_EQ(1, listener->handleMessage(attach));
  std::cout.rdbuf(old);
  eParentListener::attachWarned = warned;
  EXPECT_EQ("attach is deprecated.\n", console.str());
  EXPECT_FALSE(listener->_linked);
  EXPECT_EQ("", events());
}
