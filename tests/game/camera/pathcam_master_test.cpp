/*
 * Checks an ePathCamCtrl level camera under the master camera. Cut and blend messages hand the
 * controller the follow controller's target and start the search they name. A follow controller
 * requested later passes its target on at the next master step. A camera that stops at its path's
 * end blends back to the follow controller.
 */
#include <gtest/gtest.h>

#include "game/camera/PathCamCtrl.h"
#include "tests/game/camera/gamecam_fixture.h"
#include "tests/game/camera/pathcam_fixture.h"

namespace {

// The master camera with a follow controller whose target stands 300 beside
// x 500 of a level camera's path along +x (look distance 400: the optimum
// lies at x 235.4 and 764.6).
class PathCamMasterTest : public GameCamTest {
 protected:
  void SetUp() override {
    GameCamTest::SetUp();
    target = new PathCamPlacedTarget;
    target->at = ePoint3(500, 300, 0);
    follow.target = target.get();
    path = pathCamStraightPath(ePoint3(0, 0, 0), ePoint3(1000, 0, 0));
    scene->attachChild(path.get(), -1);
    level = new eCamera;
    scene->attachChild(level, -1);
    level->_lookDistance = 400;
    ctrl = new ePathCamCtrl(pathCamFollowing(level, path.get()));
    ctrl->_distMode = 1;
    level->setController(ctrl);
  }
  void TearDown() override {
    ctrl = nullptr;
    level = nullptr;
    path = nullptr;
    GameCamTest::TearDown();
  }

  GameCamCountingFollow follow;
  eRef<PathCamPlacedTarget> target;
  eRef<eBezierSplineNode> path;
  eCamera* level = nullptr;
  ePathCamCtrl* ctrl = nullptr;
};

// A plain cut leaves the position at 0. A forward search lands on the crossing at x 235.4 and a
// backward one on x 764.6, for cut and blend alike.
TEST_F(PathCamMasterTest, ACutOrBlendHandsThePathCameraTheFollowTargetAndStartsItsSearch) {
  const struct {
    const char* message;
    float expected;
  } cases[] = {{"cut_to_camera", 0},
               {"cut_to_camera_fwd_search", 0.2354249f},
               {"cut_to_camera_bkw_search", 0.7645751f},
               {"blend_to_camera_bkw_search", 0.7645751f},
               {"blend_to_camera_fwd_search", 0.2354249f}};
  makeCurrent(follow);
  for (const auto& c : cases) {
    // Each message first returns to the game camera, so it starts from the follow controller. The
    // target is cleared and the position set to 0.5, so the checks prove the message set both.
    tell(camera, "cut_to_game_camera");
    ctrl->setTarget(nullptr);
    ctrl->_actPathPos = 0.5f;
    EXPECT_EQ(1, tell(level, c.message));
    EXPECT_EQ(target.get(), ctrl->getTarget()) << c.message;
    EXPECT_NEAR(c.expected, ctrl->_actPathPos, 2e-6) << c.message;
    // The path runs from 0 to 1000 along x, so the eye's x is 1000 times the path position.
    EXPECT_NEAR(1000 * c.expected, camera->getLocal().position.x, 2e-3) << c.message << ": the eye is placed";
    EXPECT_EQ(level, camera->currentSlaveCamera());
  }
}

TEST_F(PathCamMasterTest, AFollowControllerActivatedLaterGivesThePathCameraItsTarget) {
  EXPECT_EQ(1, tell(level, "cut_to_camera"));
  EXPECT_EQ(nullptr, ctrl->getTarget()) << "no follow target yet";
  camera->requestFollowCtrl(&follow, false);
  camera->masterCamera(1);
  EXPECT_EQ(target.get(), ctrl->getTarget());
}

TEST_F(PathCamMasterTest, APathCameraAtItsEndBlendsBackToTheFollowController) {
  makeCurrent(follow);
  // The optimum lies past the end: the camera walks to 1 and stays there.
  target->at = ePoint3(1500, 0, 0);
  ctrl->_extendFwd = false;
  for (const bool stop : {false, true}) {
    ctrl->_stopAtEnd = stop;
    EXPECT_EQ(1, tell(level, "cut_to_camera"));
    ctrl->_actPathPos = 0.98f;
    const int32_t takeOvers = follow.takeOvers;
    camera->masterCamera(1);
    // Stop at end adds the follow controller as a second source and counts one take-over. Without
    // it the path camera stays the only source.
    ASSERT_EQ(stop ? 2 : 1, camera->sourceCount()) << "stop at end " << stop;
    EXPECT_EQ(stop, camera->entry(camera->sourceCount() - 1).isFollow());
    EXPECT_EQ(takeOvers + (stop ? 1 : 0), follow.takeOvers);
  }
}

}  // namespace
