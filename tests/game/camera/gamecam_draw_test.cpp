/*
 * Draws through a real OpenGL window to check what the game camera puts on screen. A cut to a
 * level camera must give the modelview that gluLookAt builds from that camera to the node it looks
 * at. A blocked steer must fade in the 64 x 64 steering icon on the ortho overlay. The fixture
 * adds a draw context; on teardown it clears the right stick, detaches the observer and resets
 * both GL matrices so each test starts from identity.
 */
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "hud/Ortho2D.h"
#include "render/Bitmap.h"
#include "render/bmpio.h"
#include "render/DrawContext.h"
#include "render/Environment.h"
#include "render/Material.h"
#include "scene/TriMesh.h"
#include "app/Pad.h"
#include "tests/game/camera/gamecam_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

class GameCamDrawTest : public GameCamTest {
 protected:
  void SetUp() override {
    GameCamTest::SetUp();
    context = new eDrawContext;
  }
  void TearDown() override {
    getPad(0)->rightX = 0;
    context->_observer = nullptr;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GameCamTest::TearDown();
  }
  eRef<eDrawContext> context;
};

TEST_F(GameCamDrawTest, ACutToALevelCameraShowsTheNodeItLooksAt) {
  GameCamCountingFollow follow;
  makeCurrent(follow);
  eCamera* level = makeLevelCamera(ePoint3(500, 0, 200));
  eTransform* cube = new eTransform(eString("greenCube"), scene);
  cube->computeWorld();
  level->_lookAtNode = cube;
  EXPECT_EQ(1, tell(level, "cut_to_camera"));
  camera->masterCamera(1);

  glwin::begin();
  context->_observer = camera;
  context->_stack.reset();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  camera->apply();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Reference view from the level camera at (500, 0, 200) toward the cube at the origin with z up;
  // the camera's own matrix stack must match it.
  gluLookAt(500, 0, 200, 0, 0, 0, 0, 0, 1);
  float reference[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, reference);
  // The rotation within 1e-4, the translation (some 540 long) within 1e-4 of its length.
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(reference[i], context->_stack.top()[i], i >= 12 ? 0.054f : 1e-4f) << "element " << i;

  glLoadMatrixf(context->_stack.top());
  glColor3f(0, 1, 0);
  glutSolidCube(40);
  // The 40-wide green cube at the origin covers the centre pixel but not the corner at (2, 2).
  EXPECT_EQ(0x00FF00u, glwin::centre());
  EXPECT_EQ(0u, glwin::pixel(2, 2)) << "the cube is small in the view";
}

// A 4 x 4 red image is written under media/misc before the icon is made. The icon starts at alpha
// 0, and a second createSteeringIcon adds no second child.
TEST_F(GameCamDrawTest, TheSteeringIconIsFullyDrawnFifteenUnitsAfterABlockedSteer) {
  eRef<eBitmap> red = new eBitmap(4, 4, eBitmap::RGB8);
  red->clear(0xFF, 0, 0, 0xFF);
  std::filesystem::create_directories(folders.root() + "media/misc");
  tgaSave((folders.root() + "media/misc/camera.tga").c_str(), red.get());
  eOrtho2D* overlay = new eOrtho2D;
  overlay->setName(eString("OrthoNode"));
  scene->attachChild(overlay, -1);
  camera->createSteeringIcon();
  eEnvironment* icon = eKindCast<eEnvironment>(overlay->findChild(eString("$CameraSteeringImpossibleIcon")));
  ASSERT_TRUE(icon);
  EXPECT_EQ(0, icon->_alpha);
  camera->createSteeringIcon();
  EXPECT_EQ(1, overlay->childCount()) << "made once";

  GameCamCountingFollow follow;
  follow.eye = ePoint3(0, -100, 0);
  follow.steerX = false;
  makeCurrent(follow);
  getPad(0)->rightX = 1;
  // One 15-unit frame is the whole fade-in time, so a refused steer in x brings alpha straight to
  // 1.
  camera->masterCamera(15);
  EXPECT_EQ(1, icon->_alpha);

  glwin::begin(640, 480);
  context->_stack.reset();
  overlay->outerDraw(*context);
  // The 64 x 64 plane centred 304 right of and 50 above the overlay's origin.
  const glwin::Bounds b = glwin::litBounds();
  EXPECT_EQ(64, b.x1 - b.x0 + 1);
  EXPECT_EQ(64, b.y1 - b.y0 + 1);
  EXPECT_EQ(64 * 64, glwin::litPixels()) << "every pixel of the plane";
  // Red only: the environment lights it with no lights of its own.
  const uint32_t centre = glwin::pixel((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
  // Pixels are packed with green as 0x00FF00, as the cube test shows, so a value above 0xFFFF with
  // zero low 16 bits is red alone.
  EXPECT_GT(centre, 0xFFFFu);
  EXPECT_EQ(0u, centre & 0xFFFFu);

  camera->removeSteeringIcon();
  EXPECT_EQ(0, overlay->childCount());
}

}  // namespace
