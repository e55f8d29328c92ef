// The walking collision response on the test level: sub-steps, the ground
// records, a landing held by the jump family, steps, ground snap, low
// ceilings, too-steep slopes, walls met at an angle and touched hazards.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "collision/CollisionStats.h"
#include "render/SurfaceInfo.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "tests/game/hero/physics_fixture.h"

namespace {

using ResponseTest = PhysicsWorldTest;

std::string groundName(eHistory* h) { return h->getGeoParent() ? h->getGeoParent()->getName().c_str() : "-"; }

TEST_F(ResponseTest, TheDisplacementIsSplitIntoSubStepsOfAtMostTenUpToFive) {
  makeMover(ePoint3(700, 700, 0));
  // A length no float holds moves nothing, in one sub-step.
  const struct {
    float length;
    int32_t queries;
    float moved;
  } cases[] = {{0, 1, 0},   {10, 1, 10},      {10.5f, 2, 10.5f},    {50, 5, 50},
               {60, 5, 60}, {NAN, 1, 0}, {INFINITY, 1, 0}, {-INFINITY, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    placeHero(ePoint3(700, 700, 0));
    history()->setGeoParent(nullptr);
    history()->setGroundType(kNoGround);
    history()->_groundPoint = ePoint3(1, 2, 3);
    const int32_t before = collisionCounters.colliders;
    respond(ePoint3(c.length, 0, 0));
    EXPECT_EQ(c.queries, collisionCounters.colliders - before);
    EXPECT_EQ(ePoint3(700 + c.moved, 700, 0), mode->_newSRP.position);
    EXPECT_EQ(0, history()->getGroundType()) << "fresh ground records even without motion";
    EXPECT_EQ("floor", groundName(history()));
    EXPECT_EQ(mode->_newSRP.position, history()->_groundPoint);
    EXPECT_EQ(ePoint3(700, 700, 0), history()->getTracePoint()) << "the ground under the frame's start";
  }
}

TEST_F(ResponseTest, ALandingHeldByTheJumpMovesAndSnapsNothingOnce) {
  makeMover(ePoint3(700, 700, 5));
  placeHero(ePoint3(700, 700, 5));
  history()->_jumpBlocked = true;
  history()->setGroundType(kNoGround);
  respond(ePoint3(30, 0, 0));
  EXPECT_EQ(ePoint3(700, 700, 5), mode->_newSRP.position) << "no motion and no snap down";
  EXPECT_FALSE(history()->_jumpBlocked);
  EXPECT_EQ(0, history()->getGroundType());
  // Hurting ground keeps its type.
  placeHero(ePoint3(600, 0, 3));
  history()->_jumpBlocked = true;
  respond(ePoint3(0, 20, 0));
  EXPECT_EQ(ePoint3(600, 0, 3), mode->_newSRP.position);
  EXPECT_EQ(int32_t(PP_HURT_GROUND), history()->getGroundType());
  // The next frame moves and snaps again.
  respond(ePoint3(0, 20, 0));
  EXPECT_EQ(ePoint3(600, 20, 1), mode->_newSRP.position);
}

TEST_F(ResponseTest, GroundWithinReachIsSnappedOntoAndStepsUpToThirtyClimbed) {
  level->addBlock("block30", ePoint3(1000, 600, 0), ePoint3(1200, 800, 30));
  level->addBlock("block31", ePoint3(1000, 1000, 0), ePoint3(1200, 1200, 31));
  level->addBlock("block14", ePoint3(600, 1000, 0), ePoint3(800, 1200, 14));
  makeMover(ePoint3(700, 700, 0));
  const struct {
    ePoint3 at;
    float z;
    int32_t ground;
  } cases[] = {
      {{700, 700, 14}, 0, 0},          // flat ground 14 below
      {{700, 700, 15}, 0, 0},          //
      {{700, 700, 16}, 16, kNoGround}, // out of reach: falling
      {{1100, 700, 0}, 30, 0},         // a step of 30 is still ground
      {{1100, 1100, 0}, 0, 0},         // 31 is a step too high: the floor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.x + c.at.y + c.at.z);
    placeHero(c.at);
    respond(ePoint3());
    EXPECT_EQ(c.z, mode->_newSRP.position.z);
    EXPECT_EQ(c.ground, history()->getGroundType());
  }
  // Walking onto a step lower than the hull's bottom tip.
  placeHero(ePoint3(560, 1100, 0));
  turnHero(-90);
  walk(10);
  step(8);
  EXPECT_EQ(ePoint3(640, 1100, 14), hero->getLocal().position);
  EXPECT_EQ("block14", groundName(history()));
}

TEST_F(ResponseTest, ACeilingLowerThanTheHeroCancelsTheWholeFrame) {
  makeMover(ePoint3(-800, 1100, 0));
  respond(ePoint3(20, 0, 0));
  EXPECT_EQ(ePoint3(-800, 1100, 0), mode->_newSRP.position);
  EXPECT_EQ(0, history()->getCeilingType()) << "the corridor's ceiling above";
  // Under the corridor's ceiling with it lifted out of the way the hero walks.
  findNode(scene, eString("corridorCeiling"))->setNoCollideFlags(eIsectAction::NO_HERO);
  respond(ePoint3(20, 0, 0));
  EXPECT_EQ(ePoint3(-780, 1100, 0), mode->_newSRP.position);
}

TEST_F(ResponseTest, PushingIntoATooSteepSlopeHoldsForTheSlopeTimeThenFalls) {
  makeMover(ePoint3(0, 250, 0), 180);  // facing +y, up the 40-degree slope
  walk(5);
  int32_t firstSteep = 0, noGround = 0;
  for (int32_t i = 0; i < 60 && !noGround; ++i) {
    step();
    const int32_t g = history()->getGroundType();
    if (g == kTooSteep && !firstSteep) firstSteep = frame;
    if (g == kNoGround) noGround = frame;
    if (firstSteep && !noGround) {
      EXPECT_TRUE(history()->_pushingIntoSlope);
    }
  }
  EXPECT_EQ(10, firstSteep) << "the slope begins at y 300";
  EXPECT_EQ(firstSteep + 31, noGround) << "30 frames of the timer, then the frame it ran out";
  EXPECT_EQ("ground_noGround@41", events("ground_")) << "too steep raises no event";
}

TEST_F(ResponseTest, StandingStillOnATooSteepSlopeSlidesOffAtOnce) {
  makeMover(ePoint3(0, 400, 300 * std::tan(40 * float(M_PI) / 180) / 3));
  respond(ePoint3(0, 0.05f, 0));
  EXPECT_EQ(kNoGround, history()->getGroundType());
  // Walking down it snaps onto it at once.
  respond(ePoint3(0, -5, 0));
  EXPECT_EQ(kTooSteep, history()->getGroundType());
  EXPECT_FALSE(history()->_pushingIntoSlope);
  EXPECT_LT(mode->_newSRP.position.z, hero->getLocal().position.z);
}

TEST_F(ResponseTest, PushedBackOnATooSteepSlopeTheHeroKeepsItsPlaceOnIt) {
  level->addBlock("fence", ePoint3(-100, 420, 0), ePoint3(100, 440, 400));
  const float z = 80 * std::tan(40 * float(M_PI) / 180);
  makeMover(ePoint3(0, 380, z), 180);
  placeHero(ePoint3(0, 380, z));
  step();
  respond(ePoint3(0, 8, 0));
  EXPECT_EQ(ePoint3(), mode->_tia.getCorrection()) << "clear of the fence: the slope timer starts";
  EXPECT_EQ(1, history()->getSlopeTimeRatio());
  const ePoint3 onSlope = mode->_newSRP.position;
  EXPECT_NEAR(388, onSlope.y, 1e-3f);
  for (int32_t i = 0; i < 3; ++i) {
    hero->_local.position = mode->_newSRP.position;
    respond(ePoint3(0, 8, 0));
    // The probe down the slope finds nothing up the push: the hero only
    // snaps where the fence pushed it, 30 from its face, onto the slope's
    // surface there (not the height of where it stood before the push).
    EXPECT_NEAR(390, mode->_newSRP.position.y, 1e-3f);
    EXPECT_NEAR(90 * std::tan(40 * float(M_PI) / 180), mode->_newSRP.position.z, 1e-3f);
    EXPECT_EQ(kTooSteep, history()->getGroundType());
    EXPECT_TRUE(history()->_pushingIntoSlope);
  }
  EXPECT_NEAR(-8, mode->_tia.getCorrection().y, 1e-3f);
}

// A push-out moves the hero sideways after the ground under it was
// measured: on a slope it must still end on the surface, not inside it.
TEST_F(ResponseTest, PushedUpASlopeTheHeroEndsOnItsSurface) {
  const float ramp = std::tan(20 * float(M_PI) / 180), slope = std::tan(40 * float(M_PI) / 180);
  {
    SCOPED_TRACE("walking down the ramp into a post whose face is at x -250");
    level->addBlock("post", ePoint3(-250, -100, 0), ePoint3(-200, 100, 300));
    makeMover(ePoint3(-285, 0, 85 * ramp));
    respond(ePoint3(10, 0, 0));
    EXPECT_NEAR(-5, mode->_tia.getCorrection().x, 1e-3f);
    EXPECT_NEAR(-280, mode->_newSRP.position.x, 1e-3f);
    EXPECT_NEAR(80 * ramp, mode->_newSRP.position.z, 1e-3f) << "not the 75's height, 1.8 inside the ramp";
  }
  {
    SCOPED_TRACE("along the too-steep slope, a fence below pushing up it");
    level->addBlock("fence", ePoint3(-100, 300, 0), ePoint3(100, 375, 400));
    makeMover(ePoint3(20, 400, 100 * slope));
    placeHero(ePoint3(20, 400, 100 * slope));
    respond(ePoint3(-8, 0.5f, 0));
    EXPECT_EQ(kTooSteep, history()->getGroundType());
    EXPECT_NEAR(405, mode->_newSRP.position.y, 1e-3f);
    EXPECT_GE(mode->_newSRP.position.z, 105 * slope - 1e-3f) << "not inside the slope";
  }
}

// The snap is measured where the step put the hero; the wall's push then
// carries its axis over a box lower than the hull's lower cone, which
// gathers no contact: the feet go onto the box, as a snap there would have
// put them, not into it.
TEST_F(ResponseTest, APushOverALowBoxPutsTheFeetOnItsTop) {
  level->addBlock("box10", ePoint3(-50, -372, 0), ePoint3(50, -340, 10));
  makeMover(ePoint3(0, -375, 0));
  respond(ePoint3(0, -5, 0));
  EXPECT_NEAR(10, mode->_tia.getCorrection().y, 1e-3f) << "the wall's push, 30 from its face";
  EXPECT_EQ(ePoint3(0, -370, 10), mode->_newSRP.position) << "on the box, not 10 inside it";
  EXPECT_EQ(ePoint3(0, -370, 10), history()->_groundPoint);
  // Beside the box the push leaves the feet on the floor.
  placeHero(ePoint3(80, -375, 0));
  respond(ePoint3(0, -5, 0));
  EXPECT_EQ(ePoint3(80, -370, 0), mode->_newSRP.position);
}

TEST_F(ResponseTest, TheWallTestTellsAPushBackWithinAboutFortyFiveDegreesOfHeadOn) {
  makeMover(ePoint3(0, -375, 0));
  const struct {
    float degrees;
    bool onTheWall;
  } cases[] = {{0, true}, {44, true}, {46, false}, {90, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    placeHero(ePoint3(0, -375, 0));
    const float a = c.degrees * float(M_PI) / 180;
    respond(ePoint3(std::sin(a), -std::cos(a), 0) * 5);
    EXPECT_EQ(c.onTheWall, mode->_moveOnTheWall);
    EXPECT_GE(mode->_newSRP.position.y, -370.01f) << "kept out of the wall";
    EXPECT_EQ(c.onTheWall, mode->status(eString("moveOnTheWall"), nullptr));
  }
}

TEST_F(ResponseTest, OnlyTheWorstHazardTouchedInASubStepIsFlagged) {
  level->addBlock("lavaBlock", ePoint3(600, 1015, 0), ePoint3(700, 1100, 60), 0x2000000D);
  level->addBlock("killer", ePoint3(700, 1015, 0), ePoint3(800, 1100, 60), 0x2000000E);
  level->addBlock("thorns", ePoint3(1000, 1015, 0), ePoint3(1100, 1100, 60), PP_HURT_OBJECT);
  makeMover(ePoint3(1300, 1300, 0));
  const struct {
    float x;
    uint32_t flag;
  } cases[] = {{700, HF_KILL_OBJECT_TOUCHED}, {640, HF_LAVA_TOUCHED}, {1050, HF_HURT_TOUCHED}, {1300, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    placeHero(ePoint3(c.x, 990, 0));
    step();  // the hero's box takes in what it overlaps there
    history()->_flags = 0;
    respond(ePoint3());
    EXPECT_EQ(c.flag, history()->_flags & HF_WALL_HAZARDS);
  }
}

TEST_F(ResponseTest, TheDownSlopeProbeKeepsTheHighestHitAndSkipsFlatFacesOfTheGround) {
  makeMover(ePoint3(200, -800, 40));
  step();
  eNode* floor = findNode(scene, eString("floor"));
  eNode* step40 = findNode(scene, eString("step40"));
  auto run = [&](eHeroTracer& t, const ePoint3& from, const ePoint3& to) {
    t._findAll = 1;
    t._from = from;
    t._to = to;
    t.iterateColliders(hero->getALBox());
  };
  eHeroTracer probe;
  run(probe, ePoint3(200, -800, 100), ePoint3(200, -800, -10));
  EXPECT_EQ(ePoint3(200, -800, 40), probe._hitPoint) << "the step's top above the floor";
  EXPECT_EQ(0, probe._hitType);
  EXPECT_NEAR(1, probe._hitNormal.z * probe._hitNormal.z, 1e-6f);
  eHeroTracer skipping;
  skipping._ignored = step40;
  run(skipping, probe._from, probe._to);
  EXPECT_EQ(ePoint3(200, -800, 0), skipping._hitPoint) << "the ground's flat face does not count";
  eHeroTracer none;
  none._ignored = floor;
  run(none, ePoint3(250, -650, 10), ePoint3(250, -650, -10));
  EXPECT_EQ(-1, none._hitType);
}

}  // namespace
