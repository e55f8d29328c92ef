// The snowboard on a ramp: binding the guide spline under the ramp mesh,
// the side offset's entry blend and steering, leaving the spline at its
// end, the response's straight-down probe and ramp ground while blending.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "anim/BezierSplineNode.h"
#include "core/lang/TypedMsg.h"
#include "game/hero/History.h"
#include "game/hero/SnowboardRamp.h"
#include "jix/ScriptWarnings.h"
#include "scene/Group.h"
#include "tests/anim/spline_fixtures.h"
#include "tests/game/hero/snow_fixture.h"
#include "tests/support/death_output.h"
#include "tests/support/stream_capture.h"

namespace {

void expectRampPoint(const ePoint3& expected, const ePoint3& actual, float tolerance = 1e-2f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

class SnowJumpRampTest : public SnowWorldTest {
 protected:
  void makeRampRider(const ePoint3& p = kSnowStart) {
    makeHero("  gadget ePadGadget pad\n  gadget eSnowboardOrientation board\n  gadget eSnowboardRampPhysics ride\n", p,
             false, [&](RecordingHero* h) { zib = new eTransform(eString("+zib"), h); });
    board = static_cast<eSnowboardOrientation*>(hero->findGadget(&eSnowboardOrientation::typeInfo));
    ramp = static_cast<eSnowboardRampPhysics*>(hero->findGadget(&eSnowboardRampPhysics::typeInfo));
    padGadget = ramp->_padGadget.get();
    placeRider(p);
  }
  // A group of the level holding the rail mesh (named mesh, a strip under
  // the spline) and, with a spline, the guide along -y from y 500 to -500
  // at the start's height.
  eTriMesh* addRail(const char* group, const char* mesh, bool withSpline = true) {
    eGroup* holder = new eGroup(eString(group), level->root);
    eTriMesh* rail = addSnowSheet(mesh, 0, 0, kSnowStart.z - 200, 10, kRamp);
    holder->attachChild(rail, -1);
    if (withSpline)
      holder->attachChild(splinetest::nodeWith({splinetest::straight(ePoint3(0, 500, kSnowStart.z),
                                                                     ePoint3(0, -500, kSnowStart.z))})
                              .get(),
                          -1);
    return rail;
  }
  bool sendRamp(const char* name) {
    const eRef<eMsg> m = new eMsg(eString(name));
    return ramp->handleMessage(m) == 1;
  }
  ePoint3 rampMotion(float dt = 1) {
    ramp->_deltaTime = dt;
    ramp->_oldSRP = ramp->_newSRP = hero->getLocal();
    return ramp->computeMotion();
  }

  eSnowboardRampPhysics* ramp = nullptr;  // held by the script
};

using SnowJumpRampDeathTest = SnowJumpRampTest;

TEST_F(SnowJumpRampTest, TheEntryOffsetFadesOverTheBlendThenFollowsTheStickWithinTheLimit) {
  makeRampRider(ePoint3(10, 250, kSnowStart.z + 30));
  history()->setGeoParent(addRail("rail", "+rail"));
  ASSERT_TRUE(sendRamp("getSpline"));
  ASSERT_TRUE(ramp->_spline);
  EXPECT_NEAR(0.25f, ramp->_startParam, 1e-3f) << "across the spline from the hero";
  // The side axis is +x's opposite for a spline along -y: 10 to the +x side is -10.
  EXPECT_NEAR(-10, ramp->_startOffset, 1e-3f);
  EXPECT_FLOAT_EQ(5, ramp->_blendTime);

  holdSnowStick(1, 0);
  float y = 250;
  // The blend: 5 frames, blend time 5 down to 0, offset from -10 to 0 at the
  // spline's height; then 2 a frame to the stick's side up to 23, at the height the board had.
  const float xs[] = {10, 8, 6, 4, 2, 0, -2, -4, -6, -8, -10, -12, -14, -16, -18, -20, -22, -23, -23};
  for (int32_t i = 0; i < int32_t(std::size(xs)); ++i) {
    SCOPED_TRACE(i);
    const ePoint3 before = hero->getLocal().position;
    const ePoint3 motion = rampMotion();
    y -= 120;  // maxVelocity along the spline
    const float z = i <= 5 ? kSnowStart.z : before.z;
    const ePoint3 after = before + motion;
    EXPECT_NEAR(xs[i], after.x, 1e-3f);
    EXPECT_NEAR(y, after.y, 0.05f) << "the spline's advance is good to 0.02";
    EXPECT_NEAR(z, after.z, 1e-3f);
    expectRampPoint(motion, history()->getVelocity());
    placeRider(after);
    y = after.y;
    ramp->_blendTime -= 1;
    if (y < -300) {
      // Back up the spline for the rest.
      ramp->_splineParam = 0.1f;
      y = 400;
    }
  }
  EXPECT_FLOAT_EQ(23, ramp->_sideOffset);
  holdSnowStick(-1, 0);
  rampMotion();
  EXPECT_FLOAT_EQ(21, ramp->_sideOffset);
}

TEST_F(SnowJumpRampTest, AtTheSplinesEndTheBoardGoesOnItsVelocityAndANullStepOrNoSplineMovesNothing) {
  makeRampRider(ePoint3(0, 0, kSnowStart.z));
  const ePoint3 v(3, -4, 1);
  EXPECT_EQ(ePoint3(), rampMotion()) << "no spline bound: the board stands";
  history()->setGeoParent(addRail("rail", "+rail"));
  ASSERT_TRUE(sendRamp("getSpline"));
  for (float dt : {0.0f, -1.0f}) {
    history()->setVelocity(v);
    EXPECT_EQ(ePoint3(), rampMotion(dt));
    EXPECT_EQ(v, history()->getVelocity());
  }
  ramp->_splineParam = 0.99f;
  history()->setVelocity(v);
  expectRampPoint(v * 2, rampMotion(2));
  EXPECT_FLOAT_EQ(0.99f, ramp->_splineParam);

  // Unbound by the message and by a restart.
  ASSERT_TRUE(sendRamp("clearSpline"));
  EXPECT_FALSE(ramp->_spline);
  EXPECT_EQ(0, ramp->_splineParam);
  ASSERT_TRUE(sendRamp("getSpline"));
  ASSERT_TRUE(ramp->_spline);
  ramp->restart();
  EXPECT_FALSE(ramp->_spline);
}

TEST_F(SnowJumpRampTest, TheSplineIsFoundAboveHashGroupsAndItsAbsenceIsReported) {
  makeRampRider(ePoint3(0, 0, kSnowStart.z));
  // "#" groups between the mesh and the group holding the spline.
  addRail("rail", "+ignored");
  eGroup* rail = static_cast<eGroup*>(level->root->findNodeByName(eString("rail")));
  eGroup* inner = new eGroup(eString("#inner"), rail);
  eGroup* innermost = new eGroup(eString("#innermost"), inner);
  eTriMesh* deep = addSnowSheet("+deep", 0, 0, 0, 5, kRamp);
  innermost->attachChild(deep, -1);
  history()->setGeoParent(deep);
  ASSERT_TRUE(sendRamp("getSpline"));
  EXPECT_EQ(rail->findNodeByType(&eBezierSplineNode::typeInfo), ramp->_spline.get());
  sendRamp("clearSpline");

  // A group without a spline: two console lines, no spline.
  eTriMesh* bare = addRail("bare", "+bare", false);
  history()->setGeoParent(bare);
  {
    StreamCapture console(std::cout);
    ASSERT_TRUE(sendRamp("getSpline"));
    EXPECT_EQ("eSnowboardRampPhysics::getSplineData() : no spline.... \n _history->getGeoParent()              : " +
                  std::string(bare->getPath().c_str()) + "\n",
              console.text());
  }
  EXPECT_FALSE(ramp->_spline);

  // "#" groups up to no parent: a warning, no spline.
  eRef<eGroup> loose = new eGroup(eString("#loose"), nullptr);
  eTriMesh* stray = new eTriMesh;
  stray->setName(eString("+stray"));
  loose->attachChild(stray, -1);
  history()->setGeoParent(stray);
  const int32_t warnings = scriptWarningCount;
  ASSERT_TRUE(sendRamp("getSpline"));
  EXPECT_EQ(warnings + 1, scriptWarningCount);
  scriptWarningCount = warnings;
  EXPECT_FALSE(ramp->_spline);
  history()->setGeoParent(nullptr);
}

TEST_F(SnowJumpRampTest, TheResponseProbesStraightDownAndTheGroundIsARampWhileBlending) {
  const struct {
    const char* name;
    bool sheet;
    float blend;
    int32_t type;
  } cases[] = {
      {"tiltedOverSnow", true, -1, int32_t(kFloor)},  // the board's tilt does not turn the probe
      {"blendingOverNothing", false, 0, int32_t(kRamp)},
      {"overNothing", false, -0.5f, kNoGround},
  };
  makeRampRider();
  float x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ePoint3 start = kSnowStart + ePoint3(x, 0, 0);
    x += 2000;
    if (c.sheet) addSnowSheet(c.name, start.x, 0, start.z - 30, 200);
    placeRider(start);
    ramp->_blendTime = c.blend;
    ramp->_deltaTime = 1;
    const eQuat tilt = eAxisAngle{ePoint3(1, 0, 0), binaryAngleOfDegrees(90)}.toQuat();
    ramp->_oldSRP = hero->getLocal();
    ramp->_newSRP = eSRP{tilt, start, 1};
    ramp->_motion = ePoint3();
    ramp->collisionResponse();
    EXPECT_EQ(c.type, history()->getGroundType());
    EXPECT_EQ(tilt, ramp->_newSRP.rotation) << "put back";
  }
}

TEST_F(SnowJumpRampDeathTest, ARampWhoseNameLacksThePlusIsFatal) {
  makeRampRider();
  history()->setGeoParent(addRail("rail", "x"));
  EXPECT_DEATH(
      {
        prepareToDie();
        sendRamp("getSpline");
      },
      escaped("rampa's name should start with : '+'. Object : 'x'"));
}

}  // namespace
