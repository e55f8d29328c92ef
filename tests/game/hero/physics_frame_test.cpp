// The movement modes' frame on the test level with the minimal mode: the
// turn toward the stick, the root motion, carrier riding and its stand-on
// messages, restart, the script interface, attach and the debug aids.
#include <gtest/gtest.h>

#include <stdio.h>

#include <cmath>
#include <string>

#include "app/PadGadget.h"
#include "app/Profiler.h"
#include "collision/ALBox.h"
#include "collision/HullShapes.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "scene/DebugKeys.h"
#include "scene/Pivot.h"
#include "scene/TriMesh.h"
#include "tests/game/hero/physics_fixture.h"
#include "tests/support/death_output.h"

namespace {

using FrameTest = PhysicsWorldTest;

// The angle in degrees between the hero's facing and +y.
float turnedFromPlusY(const ePoint3& f) { return float(std::acos(std::clamp(f.y, -1.0f, 1.0f)) * 180 / M_PI); }

TEST_F(FrameTest, TheHeroTurnsSeventyPercentOfTheWayToTheStickEachFrame) {
  ScriptedPad stick({{1, 1, 0, 0, 0, 0}, {12, 0, 0, 0, 0, 0}});
  pad = &stick;
  makeMover(ePoint3(0, 0, 0), 180);
  ASSERT_NEAR(0, turnedFromPlusY(facing()), 1e-3f) << "starts facing +y";
  const float expected[] = {63, 81.9f, 87.57f};
  for (float e : expected) {
    step();
    EXPECT_NEAR(e, turnedFromPlusY(facing()), 0.02f) << frame;
    EXPECT_GT(facing().x, 0) << "toward the stick: +x, the camera looking along +y";
  }
  float last = 0;
  for (int32_t i = 0; i < 8; ++i) {
    step();
    const float turned = turnedFromPlusY(facing());
    EXPECT_GE(turned, last - 1e-3f);
    EXPECT_LE(turned, 90.01f) << "never past the stick";
    last = turned;
  }
  EXPECT_NEAR(90, last, 0.02f);
  EXPECT_EQ(ePoint3(0, 0, 0), hero->getLocal().position) << "no root motion: no displacement";
  // Released: the heading stays where it is.
  const eQuat held = hero->getLocal().rotation;
  step(3);
  EXPECT_EQ(held, hero->getLocal().rotation);
}

TEST_F(FrameTest, RootMotionMovesTheHeroInItsOwnFrameAndSetsItsVelocity) {
  makeMover(ePoint3(700, 700, 0), 90);  // facing -x
  walk(6);
  step(5);
  EXPECT_TRUE(hero->getLocal().position.nearlyEquals(ePoint3(670, 700, 0), 1e-3f)) << hero->getLocal().position.x;
  EXPECT_TRUE(history()->getVelocity().nearlyEquals(ePoint3(-6, 0, 0), 1e-3f));
  EXPECT_EQ(0, history()->getGroundType());
  EXPECT_EQ("floor", std::string(history()->getGeoParent()->getName().c_str()));
  // A frame without time moves nothing and keeps the velocity.
  mode->_deltaTime = 0;
  mode->_oldSRP = hero->getLocal();
  mode->_ctrlSRP.position = ePoint3(0, -6, 0);
  EXPECT_EQ(ePoint3(), mode->computeMotion());
  EXPECT_EQ(mode->_oldSRP, mode->_newSRP);
  EXPECT_TRUE(history()->getVelocity().nearlyEquals(ePoint3(-6, 0, 0), 1e-3f));
}

TEST_F(FrameTest, AScriptedPadWalksTheHeroAroundTheLevel) {
  // Forward for 10 frames, then right: the camera looks along +y.
  ScriptedPad stick({{1, 0, 1, 0, 0, 0}, {11, 1, 0, 0, 0, 0}, {21, 0, 0, 0, 0, 0}});
  pad = &stick;
  makeMover(ePoint3(700, 700, 0), 180);
  walk(4);
  step(10);
  EXPECT_NEAR(180, std::fabs(heading()), 0.01f) << "facing +y";
  const ePoint3 afterForward = hero->getLocal().position;
  EXPECT_NEAR(700, afterForward.x, 0.01f);
  EXPECT_NEAR(740, afterForward.y, 0.01f);
  step(10);
  EXPECT_NEAR(-90, heading(), 0.01f) << "facing +x";
  EXPECT_GT(hero->getLocal().position.x, 700 + 4 * 7);
  EXPECT_EQ(0, hero->getLocal().position.z);
  EXPECT_EQ(0, history()->getGroundType());
}

TEST_F(FrameTest, TheHeroRidesACarrierTurningWithItsYawOnly) {
  makeMover(ePoint3(-1100, -1200, 10));
  step(2);  // the first frame finds the plate, the second rides it
  ASSERT_EQ(level->carrierPlate, history()->getGeoParent());
  for (int32_t i = 0; i < 5; ++i) {
    const float before = heading();
    const eSRP carrier = level->carrier->getWorld();
    const ePoint3 relative = carrier.rotation.conjugate().rotate(hero->getLocal().position - carrier.position);
    step();
    const eSRP now = level->carrier->getWorld();
    EXPECT_NEAR(1, heading() - before, 0.0055f) << "one degree a frame, within a binary unit";
    const ePoint3 expected = now.rotation.rotate(relative) + now.position;
    EXPECT_TRUE(hero->getLocal().position.nearlyEquals(expected, 0.01f)) << frame;
  }
  // A rolling carrier does not tip the hero.
  const float half = 10 * float(M_PI) / 360;
  level->carrier->_local.rotation.setProduct(eQuat(std::sin(half), 0, 0, std::cos(half)), level->carrier->_local.rotation);
  step();
  const ePoint3 up = hero->getLocal().rotation.rotate(ePoint3(0, 0, 1));
  EXPECT_TRUE(up.nearlyEquals(ePoint3(0, 0, 1), 1e-4f)) << up.x << " " << up.y << " " << up.z;
}

}  // namespace
