// The follow frame against the test level's geometry: the master camera
// has its collision box, so the response sees the walls the eye meets.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Point.h"
#include "game/camera/CameraCDR.h"
#include "game/camera/FollowCameraCtrl.h"
#include "tests/game/camera/follow_fixture.h"
#include "tests/game/support/hero_world.h"

TEST_F(FollowTest, FollowFrameSixShorteningResponsesStartASideTurn) {
  // A wall 100 behind the hero (the camera's side, +y) from x -60 on: the
  // -45-degree probe passes its end, the +45-degree one meets it.
  level->addBlock("nearWall", ePoint3(-60, 100, 0), ePoint3(2000, 110, 400));
  makeFollowHero();
  giveCameraBox();
  makeCurrent();
  // The distance springs back to the optimal 280 in every call while the
  // height stays, so each response pulls the eye in front of the wall again.
  follow->_allowInterp = true;
  follow->rStep.set(1000);
  follow->hStep.set(0);
  const float optimal = follow->optimalDistance();
  for (int32_t call = 1; call <= 6; ++call) {
    follow->followUpdate(1);
    EXPECT_EQ(ecameraCDR::RT_SEP_RD, int32_t(follow->_response._type)) << "call " << call;
    EXPECT_EQ(call, follow->_responseCounter);
    EXPECT_NEAR(71, follow->_currentR, 0.01f) << "the sphere's 29 before the wall";
    EXPECT_LT(follow->currentSphereDistance(), 0.40677965f * optimal);
    EXPECT_EQ(call == 6, follow->_autoTurnRequest) << "more than five in a row, call " << call;
    EXPECT_EQ(0, follow->_turnAngle);
  }
  // The next call turns toward the free side, 45 degrees over 5 units.
  follow->followUpdate(1);
  EXPECT_NEAR(-0.78539819f, follow->_turnAngle, 1e-6f);
  EXPECT_EQ(5, follow->_turnDuration);
  EXPECT_EQ(1, follow->_turnElapsed);
  EXPECT_GT(0, follow->_eye.x) << "a fifth of the turn taken, toward -x";
}
