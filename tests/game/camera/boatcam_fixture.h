#pragma once
// The spline-hint and motor-boat camera tests: the follow-camera setting with
// the hero carrying one of those cameras, course splines made in code, and
// the once-a-run report flags put back after each test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/BezierSplineNode.h"
#include "core/math/Helpers.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "game/camera/MotorboatCameraCtrl.h"
#include "game/camera/MotorboatCameraCtrl4.h"
#include "jix/ScriptWarnings.h"
#include "tests/anim/spline_fixtures.h"
#include "tests/game/camera/follow_fixture.h"

class BoatCamTest : public FollowTest {
 protected:
  void SetUp() override {
    FollowTest::SetUp();
    savedNoTrackers = eMotorboatCameraCtrl::warnedNoTrackers;
    savedFewSplines = eMotorboatCameraCtrl4::warnedFewSplines;
    savedWarnings = scriptWarningCount;
    eMotorboatCameraCtrl::warnedNoTrackers = eMotorboatCameraCtrl4::warnedFewSplines = false;
  }
  void TearDown() override {
    eMotorboatCameraCtrl::warnedNoTrackers = savedNoTrackers;
    eMotorboatCameraCtrl4::warnedFewSplines = savedFewSplines;
    scriptWarningCount = savedWarnings;
    FollowTest::TearDown();
  }
  // The hero with the named camera (the script's further lines after it),
  // made the master camera's follow controller.
  template <class C>
  C* makeCameraHero(const char* className, const std::string& lines = "") {
    makeHero(std::string("  gadget eExtraAlbox extra\n  gadget ") + className + " camera\n" + lines);
    follow = static_cast<eFollowCameraCtrl*>(hero->findGadget(&C::typeInfo));
    makeCurrent();
    return static_cast<C*>(follow);
  }
  // Turns the hero about z so that its front ((0, -1, 0) of its own) has
  // the heading atan2(y, x) in degrees.
  void faceHeading(float degrees) {
    const float turn = -(degrees + 90) * 0.017453292f / 2;
    hero->_local.rotation = eQuat(0, 0, std::sin(turn), std::cos(turn));
    hero->computeWorld();
    const ePoint3 front = hero->getWorld().rotation.rotate(ePoint3(0, -1, 0));
    ASSERT_NEAR(0, wrapAngle(std::atan2(front.y, front.x) - degrees * 0.017453292f), 1e-5f);
  }
  // A straight course spline with its length measured.
  static eRef<eBezierSplineNode> courseLine(const ePoint3& a, const ePoint3& b) {
    eRef<eSpline3D> s = splinetest::straight(a, b);
    s->computeLength();
    return splinetest::nodeWith({s.get()});
  }

  bool savedNoTrackers = false, savedFewSplines = false;
  int32_t savedWarnings = 0;
};
