// The board's orientation gadget: heading and tilt, the rider's lean
// controllers, crouch and jump scale, the ramp-check pause, the navigation
// point, the restart on the ground and the trail and spray it drives.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/ComponentCtrl.h"
#include "app/GameServices.h"
#include "core/lang/TypedMsg.h"
#include "game/hero/ExactRotCtrl.h"
#include "jix/ScriptWarnings.h"
#include "tests/anim/spline_fixtures.h"
#include "tests/game/hero/snow_fixture.h"

namespace {

using SnowOrientationTest = SnowWorldTest;

// A horizontal velocity whose target yaw (atan2(x, y) + 180) is degrees.
ePoint3 velocityToward(float degrees, float speed = 10) {
  // The angle is shifted by 180 and turned into radians, and x takes its sine and y its cosine, so
  // atan2(x, y) + 180 gives degrees back. Example: 90 gives a = -90°, the velocity (-10, 0, 0),
  // and atan2(-10, 0) + 180 = 90.
  const float a = (degrees - 180) * float(M_PI) / 180;
  return ePoint3(std::sin(a), std::cos(a), 0) * speed;
}

// For unit quaternions the absolute dot product is 1 only when both are the same rotation up to
// sign.
void expectQuatNear(const eQuat& expected, const eQuat& actual) {
  // q and -q are the same rotation.
  const float s = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
  EXPECT_NEAR(1, std::fabs(s), 1e-5f);
}

// Returns the handler's result: these tests read 1 as handled and -1 as heard and passed on.
int32_t sendTo(Gadget* g, const char* name) {
  const eRef<eMsg> m = new eMsg(eString(name));
  return g->handleMessage(m);
}

// Each case seats the board untilted at a yaw and makes one call. From 359 toward 1 the short way
// is +2 through 0 and lands on 1; from 0 toward 90 the turn is capped at 5; from 10 toward 350 the
// difference is -20 and the short way turns down by 5. A velocity along +y targets 180, a
// difference of exactly 180, which turns up. Horizontal speeds up to 0.001 leave the yaw as it is.
TEST_F(SnowOrientationTest, TheHeadingTurnsAtMostFiveDegreesACallTheShortWay) {
  makeRider();
  const struct {
    float yaw;
    ePoint3 velocity;
    float expected;
  } cases[] = {
      {359, velocityToward(1), 1},         // +2 through 0
      {1, velocityToward(359), 359},       // -2 through 0
      {0, velocityToward(90), 5},          // capped
      {10, velocityToward(350), 5},        // the short way is down
      {100, velocityToward(102), 102},     // reached
      {0, ePoint3(0, 10, 0), 5},           // exactly opposite: 180 is not above 180, turns up
      {40, ePoint3(0.0007f, 0.0007f, 50), 40},  // standing: 0.00099 horizontal
      {40, ePoint3(0.001f, 0, 0), 40},     // 0.001 still stands
  };
  for (const auto& c : cases) {
    seatBoard(c.yaw);
    board->computeOrientation(c.velocity, ePoint3(0, 0, 1), false);
    EXPECT_NEAR(c.expected, board->_yaw, 1e-3f) << "from " << c.yaw;
    // The heading quaternion must follow the yaw after every call, not only the yaw number.
    expectQuatNear(snowYaw(board->_yaw), board->_heading);
  }
  // Just above the 0.001 threshold the board turns.
  seatBoard(40);
  board->computeOrientation(ePoint3(0.0011f, 0, 0), ePoint3(0, 0, 1), false);
  EXPECT_NE(40, board->_yaw) << "above 0.001 the board turns";
}

// Two ground normals tilted 20°, one about y and one about x, at yaws 0 and 90, over three calls
// each: on the ground the board's up axis must equal the normal and its forward axis (-y) must lie
// in the slope, on the first call and on every call after.
TEST_F(SnowOrientationTest, OnGroundTheBoardTiltsOntoTheSlopeAndKeepsItInTheAirItLevels) {
  makeRider();
  const float a = 20 * float(M_PI) / 180;
  for (const ePoint3& n : {ePoint3(std::sin(a), 0, std::cos(a)), ePoint3(0, -std::sin(a), std::cos(a))}) {
    for (float yaw : {0.0f, 90.0f}) {
      seatBoard(yaw);
      for (int32_t call = 0; call < 3; ++call) {
        const eQuat q = board->computeOrientation(ePoint3(), n, true);
        const ePoint3 up = q.rotate(ePoint3(0, 0, 1));
        EXPECT_NEAR(0, (up - n).length(), 1e-3f) << "yaw " << yaw << " call " << call;
        const ePoint3 forward = q.rotate(ePoint3(0, -1, 0));
        EXPECT_NEAR(0, dot(forward, n), 1e-3f) << "the board lies in the slope";
      }
    }
  }
  // In the air the normal is ignored and the heading is returned as it stands.
  const eQuat air = board->computeOrientation(ePoint3(), ePoint3(1, 0, 0), false);
  expectQuatNear(board->_heading, air);
}

TEST_F(SnowOrientationTest, TheLeanGoesOntoTheControllerThatZibHas) {
  const eQuat q1 = eAxisAngle{ePoint3(0, 1, 0), binaryAngleOfDegrees(30)}.toQuat();
  const eQuat q2 = snowYaw(50);
  eQuat product;
  // The combined lean is q1 applied after q2 in setProduct's order; _lean keeps only q2.
  product.setProduct(q1, q2);

  // No controller on "+zib": a combined one holding the exact rotation.
  makeRider();
  // With no controller on "+zib", the board builds an exact-rotation controller and sets it as the
  // rotation part of a combined controller on the node, and no lean controller exists.
  ASSERT_NE(nullptr, board->_exactCtrl);
  EXPECT_EQ(nullptr, board->_leanCtrl);
  eSRPCombineCtrl* combined = eKindCast<eSRPCombineCtrl>(zib->getSRPCtrl());
  ASSERT_NE(nullptr, combined);
  EXPECT_EQ(board->_exactCtrl, combined->getRotCtrl());
  board->setBodyLean(q1, q2);
  expectQuatNear(product, board->_exactCtrl->_rotation);
  expectQuatNear(product, combined->evaluate(0.0f).rotation);
  expectQuatNear(q2, board->_lean);
}

// When "+zib" already has a controller, the lean controller replaces it on the node and keeps it
// as its inner controller, and the product goes to its target instead.
TEST_F(SnowOrientationTest, AnAnimatedZibIsWrappedInAnExtraRotation) {
  const eQuat q1 = eAxisAngle{ePoint3(0, 1, 0), binaryAngleOfDegrees(30)}.toQuat();
  const eQuat q2 = snowYaw(50);
  eQuat product;
  product.setProduct(q1, q2);
  makeRider(kSnowStart, true);
  ASSERT_NE(nullptr, board->_leanCtrl);
  EXPECT_EQ(nullptr, board->_exactCtrl);
  EXPECT_EQ(board->_leanCtrl, zib->getSRPCtrl());
  EXPECT_NE(nullptr, eKindCast<eExtraPosMultiCtrl>(board->_leanCtrl->_inner.get())) << "the bone's own controller";
  board->setBodyLean(q1, q2);
  expectQuatNear(product, board->_leanCtrl->_target);

  // Without "+zib" only the lean is kept.
  board->_leanCtrl = nullptr;
  // With the lean controller cleared, setBodyLean still stores its second argument in _lean.
  board->setBodyLean(q2, q1);
  expectQuatNear(q1, board->_lean);
}

TEST_F(SnowOrientationTest, CrouchingScalesTheJumpAndTheRampCheckPausesTwentyFiveFrames) {
  makeRider();
  // With _lastStep at 1, each update adds one frame to the crouch time, as the table counts them.
  scene->_lastStep = 1;
  EXPECT_FLOAT_EQ(0.45f, board->getJumpScale()) << "not crouched";
  EXPECT_EQ(1, sendTo(board, "startCrouch"));
  const struct {
    int32_t frames;
    float scale;
  } table[] = {{0, 0.45f}, {10, 0.45f}, {20, 0.5f}, {40, 1}, {45, 1}};
  // done carries over between rows, so each row's frame count is a running total of updates.
  int32_t done = 0;
  for (const auto& row : table) {
    // The scale stays 0.45 up to 10 frames, is 0.5 at 20, reaches 1 at 40 and stays there.
    for (; done < row.frames; ++done) board->update(*scene);
    EXPECT_FLOAT_EQ(row.scale, board->getJumpScale()) << row.frames << " frames";
  }
  EXPECT_FLOAT_EQ(40, board->_crouchTime) << "held at maxJumpTime";
  EXPECT_EQ(1, sendTo(board, "endCrouch"));
  // After endCrouch, an update leaves the crouch time where it was put.
  board->_crouchTime = 30;
  board->update(*scene);
  EXPECT_FLOAT_EQ(30, board->_crouchTime) << "no longer crouching";
  EXPECT_EQ(1, sendTo(board, "startCrouch"));
  EXPECT_FLOAT_EQ(0.45f, board->getJumpScale()) << "a new crouch starts from 0";

  // The pause starts at 25 and loses one per update: still above 0 after 24 updates, 0 after the
  // 25th.
  EXPECT_EQ(-1, sendTo(board, "disbaleExtraRampCheck")) << "heard, and passed on";
  EXPECT_FLOAT_EQ(25, board->_rampCheckPause);
  for (int32_t i = 0; i < 24; ++i) board->update(*scene);
  EXPECT_GT(board->_rampCheckPause, 0);
  board->update(*scene);
  EXPECT_FLOAT_EQ(0, board->_rampCheckPause);

  // Relative steering is switched on the board but read back through the riding mode's status.
  EXPECT_EQ(1, sendTo(board, "enableRelativeSteering"));
  EXPECT_TRUE(ride->status(eString("isRelativeSteering"), nullptr));
  EXPECT_EQ(1, sendTo(board, "disableRelativeSteering"));
  EXPECT_FALSE(ride->status(eString("isRelativeSteering"), nullptr));
}

TEST_F(SnowOrientationTest, TheNaviPointIsTakenFromBesideTheSendingZone) {
  makeRider();
  eGroup* course = new eGroup(eString("course"), level->root);
  eNode* zone = new eNode(eString("jumpZone"), course);
  eTransform* navi = new eTransform(eString("+navi"), course);
  navi->_local.position = navi->_world.position = ePoint3(300, -200, 1100);
  eNode* lonely = new eNode(eString("lonelyZone"), new eGroup(eString("elsewhere"), level->root));

  // The lonely zone's group has no "+navi", so one warning is raised and nothing is acquired; the
  // count is put back so later checks start from the same value.
  const int32_t warnings = scriptWarningCount;
  const eRef<eMsg> lost = new eMsg(eString("acquireNaviPoint"));
  EXPECT_EQ(1, lonely->send(board, lost));
  EXPECT_EQ(warnings + 1, scriptWarningCount) << "there shuld be naviPoint named '+navi' ...";
  EXPECT_FALSE(board->status(eString("isNaviAcquired"), nullptr));
  scriptWarningCount = warnings;

  const eRef<eMsg> found = new eMsg(eString("acquireNaviPoint"));
  board->_naviStarted = true;
  // From a zone whose group holds "+navi", the point is its world position and _naviStarted is
  // cleared; clearNavi then resets the point to zero.
  EXPECT_EQ(1, zone->send(board, found));
  EXPECT_TRUE(board->status(eString("isNaviAcquired"), nullptr));
  EXPECT_EQ(ePoint3(300, -200, 1100), board->_naviPoint);
  EXPECT_FALSE(board->_naviStarted);
  board->clearNavi();
  EXPECT_FALSE(board->status(eString("isNaviAcquired"), nullptr));
  EXPECT_EQ(ePoint3(), board->_naviPoint);
}

// The straight spline runs from y = 500 to y = -500 at height 700, so a hero at y = 0 stands at
// parameter 0.5 and the direction is -y. The committed parameter is what restart goes back to
// after _splineParam is moved to 0.9.
TEST_F(SnowOrientationTest, RestartSeatsTheBoardOnTheSnowBelowTheStartAndGoesBackToTheCommittedSpline) {
  addSnowSheet("slopeTop", 0, 0, 700, 300);
  makeRider(ePoint3(0, 0, 1000));
  hero->setInitialSRP(eSRP{snowYaw(30), ePoint3(50, 20, 1000), 1});
  eRef<eBezierSplineNode> spline =
      splinetest::nodeWith({splinetest::straight(ePoint3(0, 500, 700), ePoint3(0, -500, 700))});
  const eRef<eRefMsg> set = new eRefMsg(eString("setDirectionSpline"), spline.get());
  EXPECT_EQ(1, board->handleMessage(set));
  board->trackSpline();
  EXPECT_NEAR(0.5f, board->_splineParam, 1e-3f) << "the hero stands half way along";
  const ePoint3 along = board->getSplineDirection();
  EXPECT_NEAR(0, (along - ePoint3(0, -1, 0)).length(), 1e-4f);
  scene->commit();
  EXPECT_FLOAT_EQ(board->_splineParam, board->_committedParam);
  board->_splineParam = 0.9f;
  board->_crouching = board->_relativeSteering = true;

  // The application's hero is this one: its start transform counts.
  static eNode* snowHero;
  snowHero = hero;
  eNode* (*const savedGetHero)() = theGameFlowHooks.getHero;
  theGameFlowHooks.getHero = [] { return snowHero; };
  board->restart();
  theGameFlowHooks.getHero = savedGetHero;
  // The start is at height 1000 with the sheet at 700 below it, so restart drops the hero onto the
  // sheet at the start's x and y, with the start's yaw of 30.
  EXPECT_EQ(ePoint3(50, 20, 700), hero->getLocal().position) << "on the snow below the start";
  EXPECT_NEAR(30, board->_yaw, 0.02f) << "in binary units";
  EXPECT_EQ(hero->getLocal().position, hero->getWorld().position);
  EXPECT_FALSE(board->_crouching);
  EXPECT_FALSE(board->_relativeSteering);
  EXPECT_NEAR(0.5f, board->_splineParam, 1e-3f);
  EXPECT_EQ(nullptr, board->_directionSpline.get());
  EXPECT_EQ(ePoint3(), board->getSplineDirection());
}

// Once the only eRef to the spline is dropped, the board gives a zero direction and trackSpline
// leaves the parameter untouched.
TEST_F(SnowOrientationTest, ADirectionSplineThatGoesAwayIsForgotten) {
  makeRider();
  eRef<eBezierSplineNode> spline =
      splinetest::nodeWith({splinetest::straight(ePoint3(0, 500, 700), ePoint3(0, -500, 700))});
  board->_directionSpline = spline.get();
  EXPECT_NEAR(0, (board->getSplineDirection() - ePoint3(0, -1, 0)).length(), 1e-4f);
  spline = nullptr;
  EXPECT_EQ(ePoint3(), board->getSplineDirection());
  board->_splineParam = 0.3f;
  board->trackSpline();
  EXPECT_EQ(0.3f, board->_splineParam);
}

TEST_F(SnowOrientationTest, TheTrailLiesBesideTheBoardAndTheSprayFollowsTheSpeed) {
  makeRider();
  recordEffects();
  // Nothing to drive until the actor has a trail and an emitter.
  board->updateSpray(0.5f, false);
  board->updateMarks(ePoint3(0, -1, 0), false);
  EXPECT_EQ("", effects);
  EXPECT_TRUE(ribbonEnds.empty());

  eGroup* spray = new eGroup(eString("spray"), hero);
  board->_spray = spray;
  board->_marks = history();
  // Alpha and size follow the speed clamped to 0..1 (0.5 stays, 1.5 gives 1, -1 gives 0), and
  // braking sets the size to 1 whatever the speed.
  board->updateSpray(0.5f, false);
  board->updateSpray(1.5f, false);
  board->updateSpray(0.25f, true);
  board->updateSpray(-1, false);
  EXPECT_EQ("alpha=0.50 size=0.50 alpha=1.00 size=1.00 alpha=0.25 size=1.00 alpha=0.00 size=0.00", effects);
  // An emitter taken out of the actor and gone is no longer driven.
  spray->detachFromParent();
  effects.clear();
  board->updateSpray(0.5f, false);
  EXPECT_EQ("", effects);

  seatBoard(0);
  // The ribbon ends are compared as offsets from a point 12 above the hero. The first row's
  // direction has length 3, so the direction need not be of unit length. Without braking both ends
  // share one y offset, with braking their y offsets have opposite signs, and a direction 30° off
  // the board's heading moves both ends well away from the x axis.
  const ePoint3 base = hero->getWorld().position + ePoint3(0, 0, 12);
  const struct {
    ePoint3 direction;
    bool braking;
    ePoint3 a, b;
  } cases[] = {
      {ePoint3(0, -3, 0), false, ePoint3(16.9676f, 2.8632f, 0), ePoint3(-16.9676f, 2.8632f, 0)},
      {ePoint3(0, -1, 0), true, ePoint3(17.35f, -2.8632f, 0), ePoint3(-17.35f, 2.8632f, 0)},
      {ePoint3(0.5f, -0.8660254f, 0), true, ePoint3(35.1554f, 38.6862f, 0), ePoint3(-35.1554f, -38.6862f, 0)},
  };
  for (const auto& c : cases) {
    ribbonEnds.clear();
    board->updateMarks(c.direction, c.braking);
    ASSERT_EQ(2u, ribbonEnds.size());
    EXPECT_NEAR(0, (ribbonEnds[0] - base - c.a).length(), 1e-3f) << c.direction.x << " braking " << c.braking;
    EXPECT_NEAR(0, (ribbonEnds[1] - base - c.b).length(), 1e-3f) << c.direction.x << " braking " << c.braking;
  }
}

}  // namespace
