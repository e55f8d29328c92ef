// What the jump senses around the hero: the height over the ground, the
// precipice under a fall into the void, and the fatal set-ups.
#include <gtest/gtest.h>

#include "core/math/MathText.h"
#include "render/SurfaceInfo.h"
#include "tests/game/hero/jump_fixture.h"
#include "tests/support/death_output.h"

using JumpSensingTest = JumpWorldTest;
using JumpSensingDeathTest = JumpWorldTest;

namespace {
// Beyond the floor's edge x = 2000: nothing below.
const ePoint3 kJumpVoid{2600, 0, 0};
}  // namespace

TEST_F(JumpSensingTest, AFallIntoTheVoidIsAPrecipiceOnceItLastsMaxPrecipiceFallingTime) {
  makeJumper(kJumpVoid, "  gadget eExtraAlbox extra\n", "eJumpPhysics", 0);
  step(36);
  EXPECT_EQ("intoPrecipiceFall@35", events("intoPrecipice"));
  EXPECT_TRUE(jump->_precipice);
  EXPECT_TRUE(jumpStatus("overGroundHeightGT", 50));
  EXPECT_FLOAT_EQ(1000, jump->_overGroundHeight);
  // The sensor box follows the falling hero.
  const eALBox* box = static_cast<eExtraAlbox*>(hero->findGadget(&eExtraAlbox::typeInfo))->_node->getALBox();
  EXPECT_FLOAT_EQ(hero->getWorld().position.z, (box->getMin().z + box->getMax().z) / 2);
}

TEST_F(JumpSensingTest, AFallOntoGroundIsNoPrecipiceAndTellsItsHeight) {
  makeJumper(kOpenFloor, "  gadget eExtraAlbox extra\n", "eJumpPhysics", 0);
  // Above the reach of the restart's seating.
  placeHero(kOpenFloor + ePoint3(0, 0, 41));
  step();
  EXPECT_FLOAT_EQ(40, jump->_overGroundHeight);
  EXPECT_FALSE(jumpStatus("overGroundHeightGT", 50));
  EXPECT_TRUE(jumpStatus("overGroundHeightGT", 39.5f));
  EXPECT_FALSE(jump->_precipice);
  // Landed, then 81 a frame into the floor by frame 41: the falls are
  // traced from where they start and end on it.
  step(40);
  EXPECT_EQ("", events("intoPrecipice"));
  EXPECT_EQ("ground_noGround@1 ground_normal@7", events("ground_"));
  EXPECT_FLOAT_EQ(0, hero->getLocal().position.z);
  EXPECT_EQ(0, history()->getGroundType());
}

TEST_F(JumpSensingTest, WithoutTheExtraBoxOnlyTheFallLimitMakesAPrecipice) {
  makeJumper(kJumpVoid, "", "eJumpPhysics", 0);
  step(40);
  EXPECT_EQ("", events("intoPrecipice"));
  // 2000 below the floor's box (2 below the floor).
  step(10);
  EXPECT_EQ("intoPrecipiceFall@46", events("intoPrecipice"));
}

TEST_F(JumpSensingDeathTest, AJumpWithoutGravityAndASecondExtraBoxAreFatal) {
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n  gadget eJumpPhysics ctrl\n");
      },
      "no gravity. Referenced from eJumpPhysics in actor : 'hero'");
  EXPECT_DEATH(
      {
        prepareToDie();
        makeJumper(kOpenFloor, "  gadget eExtraAlbox extra\n  gadget eExtraAlbox extra2\n");
      },
      "more than one extraAlbox...");
}

TEST_F(JumpSensingTest, AClimbableWallAheadTurnsTheHeroToFaceIt) {
  const struct {
    const char* what;
    uint32_t pp;
    float x;  // the wall's face
    bool found;
  } cases[] = {
      {"CLIMB 50 ahead", PP_CLIMB, 1550, true},
      {"CLIMB beyond the probe's 67.5", PP_CLIMB, 1570, false},
      {"an ordinary wall", 0, 1550, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    makeJumper(kOpenFloor);
    level->addBlock("climbWall", {c.x, 400, 0}, {c.x + 100, 600, 200}, c.pp);
    // Facing a little off +x: the wall's facing is square to it.
    turnHero(-80);
    jump->_oldSRP = jump->_newSRP = hero->getLocal();
    EXPECT_EQ(c.found, jump->checkClimbWall());
    EXPECT_EQ(c.found, (history()->_flags & HF_CLIMB_WALL) != 0);
    if (!c.found) continue;
    EXPECT_TRUE(jump->_newSRP.rotation.rotate(ePoint3(0, -1, 0)).nearlyEquals(ePoint3(1, 0, 0), 1e-3f));
    EXPECT_NEAR(c.x, history()->_climbWallPoint.x, 1e-3f);
    EXPECT_NEAR(50, history()->_climbWallPoint.z, 1e-3f);
  }
}

// A fall onto a slot narrower than the hull, between two blocks 200 high:
// the hull's lower cone meets both inner edges, the walls' pushes oppose each
// other and the sub-step is refused. The hero lands there, its fall at rest,
// and falls on from rest once the walls are gone.
TEST_F(JumpSensingTest, AFallWedgedBetweenTwoWallsLandsAndFallsOnWhenTheyGo) {
  eTriMesh* walls[] = {level->addBlock("slotLeft", ePoint3(1400, 300, 0), ePoint3(1475, 500, 200)),
                       level->addBlock("slotRight", ePoint3(1525, 300, 0), ePoint3(1600, 500, 200))};
  makeJumper(ePoint3(1500, 400, 230), "", "eJumpPhysics", 0);
  std::vector<float> heights;
  step(30, [&](int32_t) { heights.push_back(hero->getLocal().position.z); });
  // Held at frame 9; the first drop from rest fits one unit deeper, where
  // the hero stays.
  const float falling[] = {229, 226, 221, 214, 205, 194, 181, 166, 166, 165};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(falling[i], heights[i]) << i + 1;
  for (size_t i = 10; i < heights.size(); ++i) EXPECT_EQ(165, heights[i]) << i + 1;
  EXPECT_EQ("ground_noGround@1 ground_normal@9 ground_noGround@10 ground_normal@11", events("ground_"));
  EXPECT_FALSE(gravity->_paused);
  EXPECT_EQ(0, gravity->getActDelta());

  for (eTriMesh* wall : walls) level->root->detachChild(wall);
  heights.clear();
  step(4, [&](int32_t) { heights.push_back(hero->getLocal().position.z); });
  EXPECT_EQ((std::vector<float>{164, 161, 156, 149}), heights);
}

// A motion no float holds (from a NaN or infinite frame time or speed)
// moves the hero nothing.
TEST_F(JumpSensingTest, AMotionNoFloatHoldsMovesNothing) {
  makeJumper(kOpenFloor);
  const ePoint3 start = kOpenFloor;
  for (const ePoint3& motion : {ePoint3(NAN, 0, -5), ePoint3(0, 0, -INFINITY), ePoint3(0, 0, INFINITY),
                                ePoint3(INFINITY, 0, 0)}) {
    jump->_oldSRP = jump->_newSRP = hero->getLocal();
    jump->_motion = motion;
    jump->collisionResponse();
    EXPECT_EQ(start, jump->_newSRP.position) << motion.x << " " << motion.z;
  }
}

// The wall's push carries the falling hero's axis over a box lower than the
// hull's lower cone, which gathers no contact, and a rise snaps onto no flat
// ground: the feet go onto the box, not into it; beside it they stay where
// the fall put them.
TEST_F(JumpSensingTest, AFallPushedOverALowBoxPutsTheFeetOnItsTop) {
  level->addBlock("box10", ePoint3(-50, -372, 0), ePoint3(50, -340, 10));
  makeJumper(ePoint3(0, -375, 5));
  const struct {
    ePoint3 start, motion, end;
  } cases[] = {
      {{0, -375, 5}, {0, -5, -1}, {0, -370, 10}},
      {{80, -375, 5}, {0, -5, -1}, {80, -370, 4}},
      {{0, -320, 2}, {0, -25, 3}, {0, -345, 10}},  // rising across its side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start.x + c.start.y);
    placeHero(c.start);
    jump->_oldSRP = jump->_newSRP = hero->getLocal();
    jump->_motion = c.motion;
    jump->collisionResponse();
    EXPECT_NEAR(0, (jump->_newSRP.position - c.end).length(), 1e-3f) << jump->_newSRP.position;
  }
}

// A box too tall to step onto but lower than the ceilings' probe (40 to 60
// above the feet): the wall's push carrying the axis of a hero falling or
// rising over it refuses the sub-step, and the frame ends where the
// sub-step before left the hero, not inside the box.
TEST_F(JumpSensingTest, APushOrRiseOverATallBoxIsRefused) {
  const struct {
    float height;
    ePoint3 start, motion, end;
  } cases[] = {
      {40, {0, -375, 5}, {0, -5, -1}, {0, -375, 5}},
      {60, {0, -375, 5}, {0, -5, -1}, {0, -375, 5}},
      {50, {0, -375, 5}, {0, -5, 3}, {0, -375, 5}},  // rising
  };
  makeJumper(ePoint3(0, -375, 5));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height + c.start.y);
    eTriMesh* box = level->addBlock("tall", ePoint3(-50, -372, 0), ePoint3(50, -340, c.height));
    placeHero(c.start);
    jump->_oldSRP = jump->_newSRP = hero->getLocal();
    jump->_motion = c.motion;
    jump->collisionResponse();
    EXPECT_NEAR(0, (jump->_newSRP.position - c.end).length(), 1e-3f) << jump->_newSRP.position;
    EXPECT_TRUE(history()->_wallBlocked);
    box->getParent()->detachChild(box);
  }
}
