/*
 * Exercises ePathCamCtrl through the PathCamTest fixture, whose path runs from x 0 to x 1000, so
 * position p puts the eye at x 1000p. The cases cover where the controller gets its path or fixed
 * place and how startSearch picks a position whose eye-to-target distance meets the look distance.
 * They also cover placeEye's offsets, a walk capped by the path value times dt and bisected onto
 * the optimum, passing the ends, stop-at-end, cloning, the debug output and the fatal
 * secondUpdate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "core/lang/Cloner.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "app/Profiler.h"
#include "scene/DebugKeys.h"
#include "tests/game/camera/pathcam_fixture.h"
#include "tests/support/death_output.h"
#include "tests/support/stream_capture.h"

namespace {

// A camera on a path gets that spline. One without a path keeps none and stores its position as
// _fixedPos.
TEST_F(PathCamTest, TheControllerTakesTheSplineOfItsCamerasPathConstraintElseTheCamerasPlace) {
  EXPECT_EQ(path.get(), ctrl->_path.get());
  EXPECT_EQ(level, ctrl->_camera.get());
  eRef<eCamera> fixed = new eCamera;
  eSRP local = fixed->getLocal();
  local.position = ePoint3(10, 20, 30);
  fixed->setLocal(local);
  eRef<ePathCamCtrl> still = new ePathCamCtrl(fixed.get());
  EXPECT_EQ(nullptr, still->_path.get());
  EXPECT_EQ(ePoint3(10, 20, 30), still->_fixedPos);
}

// The look-at node lies 300 along +y from the camera, so forward is the unit +y axis and the eye
// stays put.
TEST_F(PathCamTest, WithoutAPathTheCameraStaysAtItsPlaceAndTurnsToItsLookAtNode) {
  eRef<eCamera> fixed = new eCamera;
  scene->attachChild(fixed.get(), -1);
  fixed->_local.position = ePoint3(100, 200, 50);
  fixed->computeWorld();
  eTransform* node = new eTransform(eString("lookHere"), scene);
  node->_local.position = ePoint3(100, 500, 50);
  node->computeWorld();
  fixed->_lookAtNode = node;
  eRef<ePathCamCtrl> still = new ePathCamCtrl(fixed.get());
  still->setTarget(target.get());
  still->updateObserver(observer, 1, 0);
  EXPECT_EQ(ePoint3(100, 200, 50), eye());
  EXPECT_NEAR(1, observer->_forward.y, 1e-6);
  EXPECT_NEAR(0, observer->_forward.x, 1e-6);
  EXPECT_NEAR(0, observer->_forward.z, 1e-6);
}

// With no target the position follows the time argument: 0.25 puts the eye at x 250.
TEST_F(PathCamTest, WithoutATargetTheCameraRidesThePathAtTheTime) {
  ctrl->updateObserver(observer, 1, 0.25f);
  EXPECT_NEAR(250, eye().x, 1e-3);
  // The camera's own rotation, the identity, looks along -z, look distance long.
  EXPECT_EQ(ePoint3(0, 0, -600), observer->_forward);
}

// Mode 0 resets to 0. Mode 1 takes the crossing nearer the eye: eye 0 gives 0.2354 and eye 900
// gives 0.7646. Mode 2 with the eye at 900 takes 0.2354.
TEST_F(PathCamTest, StartSearchFindsTheCrossingOfTheOptimumTheModeAsks) {
  // The target 300 beside x 500: the look distance 400 is met at x 500 -+ 264.575.
  const float near = 0.2354249f, far = 0.7645751f;
  const struct {
    int32_t mode;
    ePoint3 eye;
    float expected;
  } cases[] = {
      {0, ePoint3(), 0},
      {1, ePoint3(0, 0, 0), near},
      {1, ePoint3(900, 0, 0), far},
      {2, ePoint3(900, 0, 0), near},
      // A crossing from below the optimum to above it: the lower end is near.
      {3, ePoint3(0, 0, 0), far},
  };
  for (const auto& c : cases) {
    aimAt(ePoint3(500, 300, 0));
    observer->_local.position = c.eye;
    ctrl->_actPathPos = 0.5f;
    ctrl->startSearch(observer, c.mode);
    EXPECT_NEAR(c.expected, ctrl->_actPathPos, 2e-6) << "mode " << c.mode;
    EXPECT_NEAR(1000 * c.expected, eye().x, 2e-3) << "mode " << c.mode;
  }
}

// Without a target the position is left alone. With a target but a path of 0 or 1 keys it drops to
// 0 with no output.
TEST_F(PathCamTest, SearchesWithoutATargetOrOnAPathOfFewerThanTwoKeysDoNotSearch) {
  ctrl->_actPathPos = 0.5f;
  ctrl->startSearch(observer, 1);
  EXPECT_EQ(0.5f, ctrl->_actPathPos) << "no target";
  for (int32_t keys : {0, 1}) {
    ctrl->_path = pathCamStraightPath(ePoint3(0, 0, 0), ePoint3(1000, 0, 0), keys);
    aimAt(ePoint3(500, 300, 0));
    ctrl->_actPathPos = 0.5f;
    testing::internal::CaptureStdout();
    ctrl->startSearch(observer, 1);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0, ctrl->_actPathPos) << keys << " keys";
  }
}

// The target stands 1000 off the path against a look distance of 600, so no position meets it. The
// search warns and puts the eye at the path start.
TEST_F(PathCamTest, APathThatNeverCrossesTheOptimumGivesTheStartAndTheWarning) {
  // Never nearer than 1000 to a look distance of 600; the turning point is searched finer.
  aimAt(ePoint3(500, 1000, 0), 600);
  ctrl->_actPathPos = 0.5f;
  testing::internal::CaptureStdout();
  ctrl->startSearch(observer, 2);
  EXPECT_EQ("WARNING: ePathCameraCtrl::findFirstOptimal(): no solution, using time = 0.\n",
            testing::internal::GetCapturedStdout());
  EXPECT_EQ(0, ctrl->_actPathPos);
  EXPECT_EQ(ePoint3(0, 0, 0), eye());
}

// The limits arrive as a message to the level camera. Mode 0 keeps the eye on the path, 1 raises
// it to z 230, 2 raises and shifts it, 3 only shifts it. A target far to +y is clamped to -150
// (eye y 150) and one far to -y to 250 (eye y -250).
TEST_F(PathCamTest, TheEyeIsPlacedByTheModeAndTheSideShiftStaysWithinItsLimits) {
  EXPECT_EQ(1, level->handleMessage(eRef<eMsg>(new eRefMsg(eString("setSideMoveLimits"), new eFloatPair(-150, 250)))));
  EXPECT_EQ(-150, ctrl->_sideMin);
  EXPECT_EQ(250, ctrl->_sideMax);
  // The side axis is tangent x up = -y: a shift m moves the eye by -m in y.
  const struct {
    int32_t mode;
    float targetY;
    ePoint3 eye;
  } cases[] = {
      {0, 100000, ePoint3(500, 0, 0)},   {1, 100000, ePoint3(500, 0, 230)},
      {2, 100000, ePoint3(500, 150, 230)}, {2, -100000, ePoint3(500, -250, 230)},
      {3, 100, ePoint3(500, 100, 0)},    {3, -100000, ePoint3(500, -250, 0)},
  };
  for (const auto& c : cases) {
    aimAt(ePoint3(500, c.targetY, 50));
    ctrl->_placeMode = c.mode;
    ctrl->_actPathPos = 0.5f;
    ctrl->placeEye(observer);
    EXPECT_NEAR(c.eye.x, eye().x, 1e-3) << "mode " << c.mode << ", target y " << c.targetY;
    EXPECT_NEAR(c.eye.y, eye().y, 1e-3) << "mode " << c.mode << ", target y " << c.targetY;
    EXPECT_NEAR(c.eye.z, eye().z, 1e-3) << "mode " << c.mode << ", target y " << c.targetY;
  }
}

// The budget over the 1000-long path works out as follows: 200·1 gives 0.2, 200·0.5 and 50·2 give
// 0.1, and dt 0 gives none. The eye starts at (-1,-1,-1) so the last check proves the update
// placed it.
TEST_F(PathCamTest, AFrameWalksAtMostThePathValueTimesDtAndNoneAtDtZero) {
  // The target far ahead: the walk stops once it has covered the budget.
  const struct {
    float pathValue, dt, expected;
  } cases[] = {{200, 1, 0.2f}, {200, 0.5f, 0.1f}, {50, 2, 0.1f}, {200, 0, 0}};
  for (const auto& c : cases) {
    aimAt(ePoint3(5000, 0, 0));
    level->_pathValue = c.pathValue;
    ctrl->_actPathPos = 0;
    observer->_local.position = ePoint3(-1, -1, -1);
    ctrl->updateObserver(observer, c.dt, 0);
    // The walked length sums chords: the last step may fall either side of the budget.
    EXPECT_NEAR(c.expected, ctrl->_actPathPos, 1.1e-3) << c.pathValue << " x " << c.dt;
    EXPECT_NEAR(1000 * ctrl->_actPathPos, eye().x, 1e-3) << c.pathValue << " x " << c.dt;
  }
}

// With look distance 400 the optimum lies 400 before or after the target. Target 800 gives 0.4 and
// target 200 gives 0.6. With target 500, start 0.15 walks back to 0.1 and start 0.85 walks on to
// 0.9.
TEST_F(PathCamTest, TheWalkFollowsATargetToTheOptimumOnEitherSide) {
  // Too far ahead, too far behind, too near from either side: the bisection
  // ends on the optimum within its budget.
  const struct {
    float start, targetX, expected;
  } cases[] = {{0.3f, 800, 0.4f}, {0.7f, 200, 0.6f}, {0.15f, 500, 0.1f}, {0.85f, 500, 0.9f}};
  for (const auto& c : cases) {
    aimAt(ePoint3(c.targetX, 0, 0));
    ctrl->_actPathPos = c.start;
    ctrl->track(observer, 1);
    EXPECT_NEAR(c.expected, ctrl->_actPathPos, 2e-6) << c.start << " to " << c.targetX;
  }
}

// The target at 3000 puts the optimum at 2600. In 20 frames the walk reaches 2.6 with forward
// extension and stops at exactly 1 without it.
TEST_F(PathCamTest, TheForwardWalkPassesTheEndOnlyWhenAllowed) {
  for (const bool extend : {false, true}) {
    aimAt(ePoint3(3000, 0, 0));
    ctrl->_extendFwd = extend;
    ctrl->_actPathPos = 0.9f;
    for (int32_t frame = 0; frame < 20; ++frame) ctrl->track(observer, 1);
    if (extend) {
      EXPECT_NEAR(2.6f, ctrl->_actPathPos, 1e-5);
    } else {
      EXPECT_NEAR(1, ctrl->_actPathPos, 1e-6);
      EXPECT_LE(ctrl->_actPathPos, 1.0f);
    }
  }
  // Back below 0 alike.
  aimAt(ePoint3(-3000, 0, 0));
  ctrl->_extendBack = false;
  ctrl->_actPathPos = 0.1f;
  for (int32_t frame = 0; frame < 20; ++frame) ctrl->track(observer, 1);
  EXPECT_NEAR(0, ctrl->_actPathPos, 1e-6);
  EXPECT_GE(ctrl->_actPathPos, 0.0f);
}

// Every point of this path is (7,7,7), so no step brings the eye nearer and the position stays at
// 0.5.
TEST_F(PathCamTest, AWalkOnAPathThatStandsStillEnds) {
  ctrl->_path = pathCamStraightPath(ePoint3(7, 7, 7), ePoint3(7, 7, 7));
  aimAt(ePoint3(3000, 0, 0));
  ctrl->_extendFwd = ctrl->_extendBack = true;
  ctrl->_actPathPos = 0.5f;
  ctrl->track(observer, 1);
  EXPECT_EQ(0.5f, ctrl->_actPathPos) << "no point is nearer: the walks end after two path lengths";
}

// Bisecting over 0 to 1 probes 0.5 first. The call returns 0.5 both times but writes STALL to
// std::clog only once.
TEST_F(PathCamTest, ATargetInThePlaneNormalToThePathStopsTheBisectionThere) {
  // Along the tangent the distance to x 500 vanishes at 0.5, where the first probe lands.
  aimAt(path->getWorldPoint(0.5f) + ePoint3(0, 300, 0));
  ctrl->_distMode = 0;
  StreamCapture log(std::clog);
  for (int32_t i = 0; i < 2; ++i) {
    ctrl->_actPathPos = 0;
    EXPECT_EQ(0.5f, ctrl->bisect(1, false));
    EXPECT_EQ(0.5f, ctrl->_actPathPos);
  }
  EXPECT_EQ("STALL\n", log.text()) << "logged once";
}

// From 100 toward the float just above 101 the interval cannot shrink below the float spacing. The
// search logs the deadlock message and leaves the position at 101.
TEST_F(PathCamTest, ABisectionThatCannotNarrowEndsAfterAHundredSteps) {
  // Near 100 floats lie farther apart than the end test's 1e-6: the low end
  // closes in on the float above 101 until their midpoint rounds to itself.
  aimAt(ePoint3(500000, 0, 0));
  ctrl->_actPathPos = 100;
  StreamCapture log(std::clog);
  ctrl->bisect(std::nextafter(101.0f, 200.0f), false);
  EXPECT_EQ("binarySearch(): possible deadlock. broken.\n", log.text());
  EXPECT_EQ(101.0f, ctrl->_actPathPos);
}

// Only stop-at-end with a position above 0.99 counts: 0.99 does not, 0.9901 does, and without
// stop-at-end 1 does not. With no path the answer is false even with stop-at-end set.
TEST_F(PathCamTest, APathStopsAtItsEndPastNinetyNineHundredths) {
  const struct {
    bool stop;
    float t;
    bool atEnd;
  } cases[] = {{true, 0.99f, false}, {true, 0.9901f, true}, {false, 1, false}};
  for (const auto& c : cases) {
    ctrl->_stopAtEnd = c.stop;
    ctrl->_actPathPos = c.t;
    EXPECT_EQ(c.atEnd, ctrl->isAtEnd()) << c.t;
  }
  ctrl->_path = nullptr;
  ctrl->_stopAtEnd = true;
  EXPECT_FALSE(ctrl->isAtEnd());
}

// The copy keeps place mode, height, side minimum, backward extension and distance mode 1, but
// starts with no target at position 0. Its camera is a new copy whose controller is the copied
// controller.
TEST_F(PathCamTest, ACloneCopiesTheSettingsButNeitherTargetNorPosition) {
  aimAt(ePoint3(1, 2, 3));
  ctrl->_actPathPos = 0.7f;
  ctrl->_placeMode = 2;
  ctrl->_height = 90;
  ctrl->_sideMin = -5;
  ctrl->_extendBack = true;
  eCloner cloner(1);
  eRef<ePathCamCtrl> copy = static_cast<ePathCamCtrl*>(cloner.clone(ctrl));
  // The camera comes through the cloner too, holding the copy.
  const eRef<eCamera> cameraCopy = copy->_camera.get();
  EXPECT_EQ(nullptr, copy->getTarget());
  EXPECT_EQ(0, copy->_actPathPos);
  EXPECT_EQ(2, copy->_placeMode);
  EXPECT_EQ(90, copy->_height);
  EXPECT_EQ(-5, copy->_sideMin);
  EXPECT_TRUE(copy->_extendBack);
  EXPECT_EQ(1, copy->_distMode);
  ASSERT_NE(nullptr, cameraCopy.get());
  EXPECT_NE(level, cameraCopy.get());
  EXPECT_EQ(copy.get(), cameraCopy->getController());
}

// Debug key counts and profiler series are global, so they are saved and restored before the
// checks. The eye is 300 from the target against an optimum of 400, so the print shows -100 and
// the third plot is 5·(-100) = -500. With dt 0 the walk counters stay 0, giving 50 for the first
// two plots.
TEST_F(PathCamTest, TheDebugKeysPrintAndPlotTheWalk) {
  const uint8_t keys[2] = {getDebugKeyCount(')'), getDebugKeyCount('\\')};
  const char* names[kProfilerSeriesCount];
  float probes[kProfilerSeriesCount];
  for (int32_t i = 0; i < kProfilerSeriesCount; ++i) {
    names[i] = profilerSeries[i].name;
    probes[i] = profilerProbes[i];
  }
  setDebugKeyCount(')', 1);
  setDebugKeyCount('\\', 4);
  // Too near by 100, no budget: nothing moves.
  aimAt(ePoint3(500, 300, 0));
  ctrl->_actPathPos = 0.5f;
  testing::internal::CaptureStdout();
  ctrl->track(observer, 0);
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::string plotted[] = {profilerSeries[0].name, profilerSeries[1].name, profilerSeries[2].name,
                                 profilerSeries[3].name, profilerSeries[4].name};
  const float values[] = {profilerProbes[0], profilerProbes[1], profilerProbes[2], profilerProbes[3],
                          profilerProbes[4]};
  setDebugKeyCount(')', keys[0]);
  setDebugKeyCount('\\', keys[1]);
  for (int32_t i = 0; i < kProfilerSeriesCount; ++i) {
    profilerSeries[i].name = names[i];
    profilerProbes[i] = probes[i];
  }
  EXPECT_EQ(
      "optDist:    400.00000000, actDist:    300.00000000, actPathPos:      0.50000000\n"
      "curTime[actPos]/post:   0.5000 actDist/post-optDist: -100.000000\n",
      printed);
  EXPECT_EQ("-(float)iF + 50.0f", plotted[0]);
  EXPECT_EQ("-(float)iB + 50.0f", plotted[1]);
  EXPECT_EQ("5.0f * (actDist1 - optDist)", plotted[2]);
  EXPECT_EQ("_actPathPos", plotted[3]);
  EXPECT_EQ("(float)it", plotted[4]);
  const float expected[] = {50, 50, -500, 0.5f, 0};
  for (int32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(expected[i], values[i]) << plotted[i];
}

// secondUpdate ends the process with this message, so it runs in a death test after prepareToDie.
TEST_F(PathCamTest, TheSecondUpdateIsFatal) {
  EXPECT_DEATH(
      {
        prepareToDie();
        ctrl->secondUpdate(observer);
      },
      "< NOT implemented!!! >");
}

}  // namespace
