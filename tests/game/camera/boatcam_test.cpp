// The motor-boat follow camera: trackers, their weights, the turn toward
// their direction, the heading range and the spline marks.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "anim/BezierSplineNode.h"
#include "app/Profiler.h"
#include "core/lang/Ref.h"
#include "core/math/Helpers.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/MotorboatCameraCtrl.h"
#include "render/Environment.h"
#include "scene/DebugKeys.h"
#include "scene/Group.h"
#include "tests/game/camera/boatcam_fixture.h"
#include "tests/support/stream_capture.h"

namespace {

// One degree in radians; the tests convert between the controller's radian angles and the degrees
// their cases are written in.
constexpr float kBoatCamDegree = 0.017453292f;

// The angle between two headings, in degrees, the short way.
float boatCamDegreesApart(float a, float b) { return std::fabs(wrapAngle(a - b)) / kBoatCamDegree; }

// The course runs along x from -2000 to 2000, so a point at x has parameter (x + 2000) / 4000; the
// hero at (100, 50) projects to x 100, parameter 0.525, and lies 50 off the line, the boatDistance
// every row expects.
TEST_F(BoatCamTest, BoatCamTrackerKeepsTheCameraPointAtLeast150BehindTheBoat) {
  eMotorboatCameraCtrl* c = makeCameraHero<eMotorboatCameraCtrl>("eMotorboatCameraCtrl");
  placeHero(ePoint3(100, 50, 0));
  eMotorboatCameraCtrl::Tracker tracker;
  tracker.spline = courseLine(ePoint3(-2000, 0, 0), ePoint3(2000, 0, 0));
  struct Row {
    float observerX, cameraX;
  } rows[] = {
      {0, -50},       // 100 behind the boat's projection: taken back to 150
      {-200, -200},   // far enough behind: as it is
      {400, -50},     // ahead of the boat: taken back too
  };
  for (const Row& row : rows) {
    // The last argument picks tracker slot 0. Observer x 0 gives a camera point only 100 behind
    // the boat, so it is moved to 100 - 150 = -50: parameter 0.4875 and direction.x -150.
    c->updateTracker(tracker, ePoint3(row.observerX, 300, 200), 0);
    EXPECT_NEAR(0.525f, tracker.boatParameter[0], 1e-5f) << "the boat projects to x 100";
    EXPECT_NEAR((row.cameraX + 2000) / 4000, tracker.cameraParameter[0], 1e-5f) << row.observerX;
    EXPECT_NEAR(row.cameraX - 100, tracker.direction.x, 1e-2f) << row.observerX;
    EXPECT_NEAR(0, tracker.direction.y, 1e-3f);
    EXPECT_NEAR(50, tracker.boatDistance, 1e-3f);
  }
  EXPECT_EQ(0, tracker.boatParameter[1]) << "the other slot keeps its parameters";
  EXPECT_EQ(0, tracker.cameraParameter[1]);
}

// The rows fit a score of 1 + boatDistance / 10 + 10 per degree between direction and reference;
// row one gives 1 + 5 + 450 = 456.
TEST(BoatCamScore, BoatDistanceAndDisagreementInDegreesScoreATracker) {
  struct Row {
    ePoint3 direction, reference;
    float boatDistance, score;
  } rows[] = {
      {{-1, 1, 0}, {-1, 0, 0}, 50, 6 + 450},         // 45 degrees apart
      {{-1, 0, 0}, {-1, 0, 0}, 0, 1},                // agreeing, on the spline: the least score
      {{-1, 0.1763270f, 0}, {-1, -0.1763270f, 0}, 90, 10 + 200},  // 20 degrees across the half turn
  };
  // In the third row the two directions lie 10 degrees either side of -x, so their atan2 headings
  // differ by about 340 degrees; the expected 200 needs the short way round, 20 degrees.
  for (const Row& row : rows) {
    eMotorboatCameraCtrl::Tracker tracker;
    tracker.direction = row.direction;
    tracker.boatDistance = row.boatDistance;
    EXPECT_NEAR(row.score, eMotorboatCameraCtrl::trackerScore(tracker, row.reference), 1e-3f) << row.score;
  }
}

// Each weight is its tracker's inverse score over the sum of the inverses: with scores 901 and
// 911, w0 = (1/901) / (1/901 + 1/911) = 911 / 1812, so the nearer tracker weighs a little more and
// the weights add to 1.
TEST_F(BoatCamTest, BoatCamTrackersAreWeightedByTheInverseOfTheirScores) {
  eMotorboatCameraCtrl* c = makeCameraHero<eMotorboatCameraCtrl>("eMotorboatCameraCtrl");
  const eRef<eBezierSplineNode> near = courseLine(ePoint3(-2000, 0, 0), ePoint3(2000, 0, 0));
  const eRef<eBezierSplineNode> far = courseLine(ePoint3(-2000, 100, 0), ePoint3(2000, 100, 0));
  c->restart();  // the activating frame made it ready
  EXPECT_EQ(1, tell(c, "attachSpline", near.get()));
  c->followUpdate(1);
  EXPECT_EQ(1, c->_weights[0]) << "one tracker weighs 1 whatever its score";
  EXPECT_NEAR(901, c->_scores[0], 1e-2f) << "on its spline, 90 degrees off the direction of the restart";
  EXPECT_TRUE(c->_ready);

  // A restart drops the attached trackers and the ready flag, so both splines must be attached
  // again before the next update.
  c->restart();
  EXPECT_EQ(0, c->_trackerCount);
  EXPECT_FALSE(c->_ready);
  EXPECT_EQ(1, tell(c, "attachSpline", near.get()));
  EXPECT_EQ(1, tell(c, "attachSpline", far.get()));
  c->followUpdate(1);
  // The far course lies 100 from the boat, which adds 100 / 10 = 10 to the near course's 901.
  EXPECT_NEAR(911, c->_scores[1], 1e-2f) << "100 from the boat";
  EXPECT_NEAR(911.f / 1812, c->_weights[0], 1e-6f);
  EXPECT_NEAR(901.f / 1812, c->_weights[1], 1e-6f);
  EXPECT_EQ(0, c->_weights[2]);
}

TEST_F(BoatCamTest, BoatCamTurnsTwoDegreesAUnitAndWritesTheHeadingIntoTheZoneHint) {
  eMotorboatCameraCtrl* c = makeCameraHero<eMotorboatCameraCtrl>("eMotorboatCameraCtrl");
  const eRef<eBezierSplineNode> course = courseLine(ePoint3(-2000, 0, 0), ePoint3(2000, 0, 0));
  const eRef<eCameraZonePacket> packet = new eCameraZonePacket;
  packet->r = 280;
  packet->h = 180;
  const eRef<eGroup> zone = new eGroup(eString("zone"), nullptr);
  c->restart();
  c->setCameraZone(packet.get(), zone.get());
  c->attachSpline(course.get());
  // Right after the restart the current angle is 90 degrees and the course makes the target 180,
  // so the turn takes 90 / 2 = 45 unit updates.
  ASSERT_NEAR(0, boatCamDegreesApart(c->_currentAngle, 90 * kBoatCamDegree), 1e-3f) << "behind the hero";
  c->followUpdate(1);
  EXPECT_EQ(eCameraZonePacket::K_NONE, packet->kind) << "the first update after a restart only weighs";
  EXPECT_NEAR(0, boatCamDegreesApart(c->_currentAngle, 90 * kBoatCamDegree), 1e-3f);
  // The course's direction looks from -x: 90 degrees away, 45 units at 2 a unit.
  for (int32_t unit = 1; unit <= 45; ++unit) {
    c->followUpdate(1);
    EXPECT_NEAR(0, boatCamDegreesApart(c->_targetAngle, 180 * kBoatCamDegree), 1e-3f);
    // For angles between 0 and 180, 180 minus the distance to 180 is the angle itself, so after
    // unit n it must read 90 + 2n.
    ASSERT_NEAR(90 + 2 * unit, 180 - boatCamDegreesApart(c->_currentAngle, 180 * kBoatCamDegree), 1e-3f) << unit;
  }
  c->followUpdate(1);
  EXPECT_NEAR(0, boatCamDegreesApart(c->_currentAngle, 180 * kBoatCamDegree), 1e-4f) << "arrived";
  // Once the turn has arrived, the hint holds the unit vector of the current heading in x and y,
  // with z 0.
  EXPECT_EQ(eCameraZonePacket::K_HV, packet->kind);
  EXPECT_NEAR(std::cos(c->_currentAngle), packet->point.x, 1e-6f);
  EXPECT_NEAR(std::sin(c->_currentAngle), packet->point.y, 1e-6f);
  EXPECT_EQ(0, packet->point.z);
  // A longer unit turns further.
  c->_currentAngle = 90 * kBoatCamDegree;
  // The turn scales with the time step: 2.5 units at 2 degrees each take 90 to 95.
  c->followUpdate(2.5f);
  EXPECT_NEAR(95, c->_currentAngle / kBoatCamDegree, 1e-3f);
  c->_zonePacket = nullptr;  // the packet goes with the test
}

// The script line sets range to 45 degrees either side of the current angle, here 0, in place of
// the default 60 seen in the restart test.
TEST_F(BoatCamTest, BoatCamHoldsTheEyeOffsetWithinRangeFromTheHundredthUpdate) {
  eMotorboatCameraCtrl* c = makeCameraHero<eMotorboatCameraCtrl>("eMotorboatCameraCtrl", "  prop camera.range = 45\n");
  EXPECT_EQ(45, c->range);
  c->restart();
  c->_currentAngle = 0;
  ePoint3 offset(0, 100, 50);
  // Before the controller is ready, the call neither counts nor bounds anything.
  c->postFollowUpdate(&offset);
  EXPECT_EQ(0, c->_updateCount) << "not before the first weighing";
  c->_ready = true;
  // With the count at 98 the next call is the 99th, which still leaves the offset alone; from the
  // 100th on its heading is bounded.
  c->_updateCount = 98;
  c->postFollowUpdate(&offset);
  EXPECT_EQ(ePoint3(0, 100, 50), offset) << "the 99th update leaves it";
  struct Row {
    float degrees, held;
  } rows[] = {{90, 45}, {-90, -45}, {45, 45}, {-44, -44}, {170, 45}};
  for (const Row& row : rows) {
    const float a = row.degrees * kBoatCamDegree;
    // Each offset is 200 long horizontally at the row's heading. Outside ±45 it is turned to the
    // nearer limit (170 to 45, -90 to -45), keeping length and height; 45 and -44 pass unchanged.
    ePoint3 o(200 * std::cos(a), 200 * std::sin(a), 50);
    c->postFollowUpdate(&o);
    EXPECT_NEAR(row.held, std::atan2(o.y, o.x) / kBoatCamDegree, 1e-3f) << row.degrees;
    EXPECT_NEAR(200, length2D(o), 1e-3f);
    EXPECT_EQ(50, o.z);
  }
  // 99 calls before the rows, plus one for each of the five rows.
  EXPECT_EQ(104, c->_updateCount);
}

// The fixture clears the once-a-run warning flag in SetUp and restores it in TearDown, so this
// test sees the report fresh whatever ran before it.
TEST_F(BoatCamTest, BoatCamRestartLooksFromBehindTheActorAndReportsMissingTrackersOnce) {
  eMotorboatCameraCtrl* c = makeCameraHero<eMotorboatCameraCtrl>("eMotorboatCameraCtrl");
  EXPECT_EQ(60, c->range);
  faceHeading(0);
  c->attachSpline(courseLine(ePoint3(-2000, 0, 0), ePoint3(2000, 0, 0)).get());
  c->followUpdate(1);
  c->followUpdate(1);
  c->_updateCount = 7;
  // Two updates made the controller ready before the restart resets trackers, readiness and count
  // together.
  c->restart();
  EXPECT_EQ(0, c->_trackerCount);
  EXPECT_FALSE(c->_trackers[0].spline) << "released";
  EXPECT_FALSE(c->_ready);
  EXPECT_EQ(0, c->_updateCount);
  EXPECT_EQ(1, c->_weights[0]);
  EXPECT_EQ(0, c->_weights[1]);
  EXPECT_EQ(0, c->_weights[2]);
  EXPECT_NEAR(180, boatCamDegreesApart(c->_targetAngle, 0), 1e-3f) << "the actor faces +x: it looks from -x";
  EXPECT_EQ(c->_targetAngle, c->_currentAngle);
  std::string text;
  {
    StreamCapture out(std::cout);
    // The first update after a restart only makes the controller ready, so the missing-tracker
    // report can come only from the later updates.
    c->followUpdate(1);
    EXPECT_EQ(std::string::npos, out.text().find("no trackers.")) << "not before the camera is ready";
    c->followUpdate(1);
    c->followUpdate(1);
    text = out.text();
  }
  const size_t at = text.find("INFO: no trackers.");
  EXPECT_NE(std::string::npos, at) << text;
  // The second search starts 18 characters past the first hit, the length of "INFO: no trackers.",
  // so any repeat of the report would be found.
  EXPECT_EQ(std::string::npos, text.find("no trackers.", at + 18)) << "once a run";
  // The direction of a node's x axis.
  const eRef<eGroup> holder = new eGroup(eString("holder"), nullptr);
  // Facing heading 90 turns the hero by -180 degrees about z, so its own x axis points along -x,
  // heading 180.
  faceHeading(90);
  c->setTargetDirectionFromNode(hero);
  EXPECT_NEAR(0, boatCamDegreesApart(c->_targetAngle, 180 * kBoatCamDegree), 1e-3f);
  c->setTargetDirectionFromNode(holder.get());
  EXPECT_EQ(0, c->_targetAngle) << "a node without a transform: +x";
}

// There are three tracker slots, each giving its spline its own colour; attaching marks the spline
// and its ancestors with a static bound of radius 1000000 at the origin.
TEST_F(BoatCamTest, BoatCamMarksTrackersUpToTheSceneAndDiesOnAFourth) {
  eMotorboatCameraCtrl* c = makeCameraHero<eMotorboatCameraCtrl>("eMotorboatCameraCtrl");
  eGroup* course = new eGroup(eString("course"), nullptr);
  scene->attachChild(course, -1);
  eRef<eBezierSplineNode> trackers[3];
  for (eRef<eBezierSplineNode>& t : trackers) {
    t = courseLine(ePoint3(-2000, 0, 0), ePoint3(2000, 0, 0));
    course->attachChild(t.get(), -1);
    EXPECT_EQ(1, tell(c, "attachSpline", t.get()));
  }
  EXPECT_EQ(0x000000FFu, trackers[0]->_color);
  EXPECT_EQ(0x0000FF00u, trackers[1]->_color);
  EXPECT_EQ(0x00FF0000u, trackers[2]->_color);
  // Both the spline and its parent group carry the mark; the scene, checked below, does not.
  for (eNode* n : {static_cast<eNode*>(trackers[0].get()), static_cast<eNode*>(course)}) {
    EXPECT_TRUE(n->hasFlag(NF_STATIC_BOUND)) << n->getName().c_str();
    EXPECT_EQ(1000000, n->getBoundSphere().radius);
    EXPECT_EQ(ePoint3(), n->getBoundSphere().centre);
  }
  EXPECT_FALSE(scene->hasFlag(NF_STATIC_BOUND)) << "the walk stops at the scene";
  // An environment stops it too; numbers beyond the trackers' are yellow.
  const eRef<eGroup> outer = new eGroup(eString("outer"), nullptr);
  eEnvironment* environment = new eEnvironment;
  outer->attachChild(environment, -1);
  const eRef<eBezierSplineNode> other = courseLine(ePoint3(), ePoint3(1, 0, 0));
  environment->attachChild(other.get(), -1);
  // Index 3 lies past the three slots' colours.
  markSplineNode(*other, 3);
  EXPECT_EQ(0x0000FFFFu, other->_color);
  EXPECT_TRUE(other->hasFlag(NF_STATIC_BOUND));
  EXPECT_FALSE(environment->hasFlag(NF_STATIC_BOUND));
  EXPECT_FALSE(outer->hasFlag(NF_STATIC_BOUND));
  // With all three slots full, a fourth attach, even of a spline already attached, aborts with
  // this message.
  EXPECT_DEATH(tell(c, "attachSpline", trackers[0].get()), "Too many trackers\\.");
}

// The profiler probes and series names are globals, so they are saved first and restored at the
// end to leave other tests unaffected.
TEST_F(BoatCamTest, BoatCamFeedsGraphPagesFiveAndSeven) {
  eMotorboatCameraCtrl* c = makeCameraHero<eMotorboatCameraCtrl>("eMotorboatCameraCtrl");
  c->attachSpline(courseLine(ePoint3(-2000, 0, 0), ePoint3(2000, 0, 0)).get());
  float probes[kProfilerSeriesCount];
  const char* names[kProfilerSeriesCount];
  for (int32_t i = 0; i < kProfilerSeriesCount; ++i) {
    probes[i] = profilerProbes[i];
    names[i] = profilerSeries[i].name;
  }
  // Seven presses of the backslash debug key select the page graphing the tracker scores, each as
  // 30 + score / 20.
  setDebugKeyCount('\\', 7);
  c->followUpdate(1);
  EXPECT_STREQ("30.f + _scores[0] / 20.f", profilerSeries[0].name);
  EXPECT_FLOAT_EQ(30 + c->_scores[0] / 20, profilerProbes[0]);
  EXPECT_STREQ("30.f + _scores[2] / 20.f", profilerSeries[2].name);
  // A count of 18 is expected to select page five, which graphs the target angle in degrees and
  // the weights.
  setDebugKeyCount('\\', 5 + 13);
  c->followUpdate(1);
  EXPECT_STREQ("50.f + ( float(180.0f/3.14159265358979324f) * (_targetAngle) ) / 5.f", profilerSeries[0].name);
  EXPECT_NEAR(50 + c->_targetAngle / kBoatCamDegree / 5, profilerProbes[0], 1e-3f);
  EXPECT_STREQ("5.f + _weights[2] * 20.f", profilerSeries[4].name);
  // Probe 2 reads 5 + 1 × 20 from the single tracker's weight of 1.
  EXPECT_FLOAT_EQ(25, profilerProbes[2]) << "the one tracker weighs 1";
  // The key count is shared state too, so it goes back to zero before the saved series are put
  // back.
  setDebugKeyCount('\\', 0);
  for (int32_t i = 0; i < kProfilerSeriesCount; ++i) {
    profilerProbes[i] = probes[i];
    profilerSeries[i].name = names[i];
  }
}

}  // namespace
