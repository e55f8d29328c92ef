// The follow camera whose target is a spline follower's point.
#include <gtest/gtest.h>

#include "anim/BezierSplineNode.h"
#include "core/lang/Ref.h"
#include "core/math/Helpers.h"
#include "core/math/Point.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/SplineHintFollowCameraCtrl.h"
#include "game/npc/SplineBase.h"
#include "tests/game/camera/boatcam_fixture.h"

namespace {

TEST_F(BoatCamTest, SplineHintCamTargetsTheFollowersPointUntilRestart) {
  eSplineHintFollowCameraCtrl* c = makeCameraHero<eSplineHintFollowCameraCtrl>("eSplineHintFollowCameraCtrl");
  const ePoint3 own = c->getTargetPos();
  eRef<eSplineBase> follower = new eSplineBase;
  follower->_spline = courseLine(ePoint3(-600, 400, 100), ePoint3(400, 400, 100));
  follower->_parameter = 0.5f;
  EXPECT_EQ(1, tell(c, "setSplineBase", follower.get()));
  EXPECT_NEAR(0, (c->getTargetPos() - ePoint3(-100, 400, 100)).length(), 1e-4f) << "the spline's midpoint";
  EXPECT_NEAR(0, (c->getLookAtPoint() - ePoint3(-100, 400, 100 + c->_lookAtH)).length(), 1e-4f);
  // The follow step places the eye about the follower's point.
  for (int32_t i = 0; i < 3; ++i) c->followUpdate(1);
  EXPECT_NEAR(c->_currentR, length2D(c->_eye - ePoint3(-100, 400, 100)), 1e-2f);
  follower->_parameter = 1;
  EXPECT_NEAR(0, (c->getTargetPos() - ePoint3(400, 400, 100)).length(), 1e-4f) << "it moves with the follower";
  // Anything else lets the follower go, and so does a restart.
  const eRef<eCameraZonePacket> other = new eCameraZonePacket;
  EXPECT_EQ(1, tell(c, "setSplineBase", other.get()));
  EXPECT_EQ(own, c->getTargetPos());
  tell(c, "setSplineBase", follower.get());
  c->restart();
  EXPECT_FALSE(c->_splineBase);
  EXPECT_EQ(own, c->getTargetPos());
}

}  // namespace
