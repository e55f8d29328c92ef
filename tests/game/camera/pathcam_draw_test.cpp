#include <GL/freeglut.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/math/Helpers.h"
#include "render/DrawContext.h"
#include "tests/game/camera/gamecam_fixture.h"
#include "tests/game/camera/pathcam_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// A level camera on a straight path 400 beside the line a target walks
// along, cut in by the master camera: every frame it slides to keep its
// look distance of 500 (300 behind the target along the path).
class PathCamDrawTest : public GameCamTest {
 protected:
  void SetUp() override {
    GameCamTest::SetUp();
    context = new eDrawContext;
    target = new PathCamPlacedTarget;
    follow.target = target.get();
    path = pathCamStraightPath(ePoint3(-1000, -400, 100), ePoint3(2000, -400, 100));
    scene->attachChild(path.get(), -1);
    level = new eCamera;
    scene->attachChild(level, -1);
    level->_lookDistance = 500;
    ctrl = new ePathCamCtrl(pathCamFollowing(level, path.get()));
    ctrl->_distMode = 1;
    level->setController(ctrl);
  }
  void TearDown() override {
    context->_observer = nullptr;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ctrl = nullptr;
    level = nullptr;
    path = nullptr;
    GameCamTest::TearDown();
  }

  eRef<eDrawContext> context;
  GameCamCountingFollow follow;
  eRef<PathCamPlacedTarget> target;
  eRef<eBezierSplineNode> path;
  eCamera* level = nullptr;
  ePathCamCtrl* ctrl = nullptr;
};

TEST_F(PathCamDrawTest, ALevelCameraOnAPathKeepsItsLookDistanceToAWalkingTarget) {
  makeCurrent(follow);
  target->at = ePoint3(0, 0, 0);
  EXPECT_EQ(1, tell(level, "cut_to_camera_fwd_search"));
  // 5 a frame, well within the walk of 200 a frame.
  for (int32_t frame = 1; frame <= 60; ++frame) {
    target->at.x += 5;
    camera->masterCamera(1);
    const ePoint3 eye = camera->getLocal().position;
    ASSERT_NEAR(500, length2D(target->at - eye), 0.01) << "frame " << frame;
    ASSERT_NEAR(target->at.x - 300, eye.x, 0.01) << "frame " << frame;
    ASSERT_NEAR(-400, eye.y, 1e-3) << "frame " << frame;
  }

  glwin::begin();
  context->_observer = camera;
  context->_stack.reset();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  camera->apply();
  glMatrixMode(GL_MODELVIEW);
  // The look-at point, 120 above the target, is in the middle of the view.
  const ePoint3 look = target->at + ePoint3(0, 0, 120);
  glLoadMatrixf(context->_stack.top());
  glTranslatef(look.x, look.y, look.z);
  glColor3f(0, 1, 0);
  glutSolidCube(40);
  EXPECT_EQ(0x00FF00u, glwin::centre());
  EXPECT_EQ(0u, glwin::pixel(2, 2)) << "the cube is small in the view";
}

}  // namespace
