#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/camera/CameraShaker.h"
#include "scene/Scene.h"
#include "tests/game/camera/gamecam_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

TEST_F(GameCamTest, ShakerPassesTheShakeOnWithItsAmplitude) {
  GameCamCountingFollow follow;
  follow.eye = ePoint3(-100, -100, -100);  // looking at the origin along (1, 1, 1)
  makeCurrent(follow);
  const float v = 1 / std::sqrt(3.f);
  eRef<eCameraShaker> shaker = new eCameraShaker;
  for (float amplitude : {1.f, 2.f}) {
    // Without an argument the master camera shakes with amplitude 1.
    EXPECT_EQ(1, amplitude == 1 ? tell(shaker.get(), "shake") : tell(shaker.get(), "shake", new eFloat(amplitude)));
    camera->masterCamera(1);
    camera->masterCamera(1);
    EXPECT_NEAR(-100 + amplitude * v, camera->getLocal().position.x, 1e-3f) << "amplitude " << amplitude;
  }
  EXPECT_EQ(-1, tell(shaker.get(), "wobble"));
}

TEST_F(GameCamTest, FovCtrlStartsAt75AndBlendsSmoothlyTo40) {
  eScene::setCurrent(scene);
  scene->_time = 100;
  camera->setFov(30);
  eRef<eCameraFOVCtrl> control = new eCameraFOVCtrl;
  control->restart();
  EXPECT_FLOAT_EQ(75, camera->_fov);
  camera->setFov(30);
  control->update(*scene);
  EXPECT_FLOAT_EQ(75, camera->_fov) << "written at every update";
  // A perspective of 75 degrees: the projection's y scale is 1 / tan(37.5
  // degrees), its x scale the same over a square window.
  glwin::begin();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  camera->loadProjection();
  float projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  EXPECT_NEAR(1.3032f, projection[5], 1e-4f);
  EXPECT_NEAR(1.3032f, projection[0], 1e-4f);

  EXPECT_EQ(1, tell(control.get(), "fov.blend", new eFloatPair(40, 10)));
  // The default ease (25, 25) is a half-and-half ease-in-out: 2t² up to the middle.
  const float expected[] = {75, 74.3f, 72.2f, 68.7f, 63.8f, 57.5f, 51.2f, 46.3f, 42.8f, 40.7f, 40};
  for (int32_t t = 0; t <= 12; ++t) {
    scene->_time = 100 + float(t);
    control->update(*scene);
    EXPECT_NEAR(t <= 10 ? expected[t] : 40, camera->_fov, 1e-3f) << "blend time " << t;
  }
  EXPECT_EQ(-1, tell(control.get(), "zoom"));
}

}  // namespace
