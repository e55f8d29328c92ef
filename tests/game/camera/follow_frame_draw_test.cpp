// The follow camera's view drawn under Xvfb and read back: what the
// centre of the picture shows after the follow frame placed the eye.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/Application.h"
#include "core/lang/Ref.h"
#include "core/math/Box3.h"
#include "core/math/Point.h"
#include "game/camera/CameraDeflector.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/camera/GameCamera.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"
#include "tests/game/camera/follow_fixture.h"
#include "tests/game/support/hero_world.h"
#include "tests/support/gl/GlWindow.h"

// Adds a draw context whose observer is the master camera, so that the follow camera's view can be
// drawn with GL and its pixels read back.
class FollowFrameDrawTest : public FollowTest {
 protected:
  void SetUp() override {
    FollowTest::SetUp();
    context = new eDrawContext;
  }
  void TearDown() override {
    // Clears the observer and resets both GL matrices so that the next test starts from identity.
    context->_observer = nullptr;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    context = nullptr;
    FollowTest::TearDown();
  }
  // The master camera's projection and view, as a frame begins drawing.
  void beginView() {
    // Projection comes from camera->apply while GL_PROJECTION is current; the model-view is loaded
    // from the freshly reset context stack.
    glwin::begin();
    context->_observer = camera;
    context->_stack.reset();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    camera->apply();
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(context->_stack.top());
  }
  static void solidBox(const eBox3& box, uint32_t rgb) {
    // rgb is packed as 0xRRGGBB; each shift followed by the GLubyte cast keeps one channel, so
    // 0x808080 gives 128, 128, 128.
    glColor3ub(GLubyte(rgb >> 16), GLubyte(rgb >> 8), GLubyte(rgb));
    drawBox(box, true);
  }

  static constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kGrey = 0x808080;
  eRef<eDrawContext> context;
};

TEST_F(FollowFrameDrawTest, FollowFrameLooksAtTheLookPointFromTheDefaultPlace) {
  makeFollowHero();
  makeCurrent();
  // A second master frame after the one in makeCurrent; by then the radius and height are expected
  // at 280 and 180.
  camera->masterCamera(1);
  EXPECT_NEAR(280, follow->_currentR, 1e-3f);
  EXPECT_NEAR(180, follow->_currentH, 1e-3f);
  beginView();
  const ePoint3 look = follow->getLookAtPoint();
  glPushMatrix();
  glTranslatef(look.x, look.y, look.z);
  glColor3f(1, 0, 0);
  glutSolidCube(20);
  glPopMatrix();
  // The eye looks at the look-at point, so a 20-unit cube placed there covers the centre pixel
  // while the corner pixel stays clear.
  EXPECT_EQ(kRed, glwin::centre());
  EXPECT_EQ(0u, glwin::pixel(2, 2)) << "the cube is small in the view";
}

TEST_F(FollowFrameDrawTest, FollowFrameMovesTheEyeInFrontOfAWallHidingTheHero) {
  // A grey wall across the line from the default eye (280 behind, 180 up) to the hero.
  const eBox3 wall{ePoint3(-400, 150, 0), ePoint3(400, 160, 400)};
  level->addBlock("greyWall", wall.min, wall.max);
  const eBox3 heroBox{ePoint3(-30, -30, 0), ePoint3(30, 30, 180)};
  // The same scene twice: without the box the wall hides the hero; with it the eye is moved in
  // front of the wall.
  for (bool collision : {false, true}) {
    makeFollowHero();
    if (collision) giveCameraBox();
    makeCurrent();
    // Ten frames give the eye time to settle before the picture is drawn.
    for (int32_t i = 0; i < 10; ++i) camera->masterCamera(1);
    beginView();
    solidBox(wall, kGrey);
    solidBox(heroBox, kGreen);
    if (collision) {
      EXPECT_EQ(kGreen, glwin::centre()) << "the hero, seen from before the wall";
      // The wall's near face is at y 150; the eye has to stay in front of it by the camera's
      // radius of 29.
      EXPECT_GT(150 - 29 + 0.01f, camera->getLocal().position.y);
    } else {
      EXPECT_EQ(kGrey, glwin::centre()) << "without the collision box the wall hides the hero";
    }
    // Dropping the hero lets the next pass build a new one.
    hero = nullptr;
  }
}

TEST_F(FollowFrameDrawTest, FollowFrameDeflectorsDrawTheirZonesWhileWIsOn) {
  makeFollowHero();
  makeCurrent();
  // An application for the post-draw list, with the sound-off device; the
  // test's scene stays current.
  std::unique_ptr<eApplication> app;
  // The global application and the ZIB2_SOUND variable are saved here and restored at the end of
  // the test.
  eApplication* const savedApplication = theApplication;
  const char* sound = std::getenv("ZIB2_SOUND");
  const std::string savedSound = sound ? sound : "";
  setenv("ZIB2_SOUND", "none", 1);
  {
    eKeepCurrentScene keep;
    // Built inside the block so that eKeepCurrentScene keeps the test's scene current while the
    // application is constructed.
    app = std::make_unique<eApplication>();
  }
  Actor* rock = new Actor(eString("rock"), scene.get());
  // In the later top-down view of 10 units a pixel, (200, 100) maps to pixel ((200+1000)/10,
  // (100+1000)/10) = (120, 110); r2 750 becomes 75 pixels and r1 470 becomes 47.
  rock->_local.position = rock->_world.position = ePoint3(200, 100, 0);
  eRef<eRefCounter> compiled =
      compileScript("?actor Rock {\n  gadget eCameraDeflector deflector\n  default state Idle { }\n}\n");
  rock->bindScript(eKindCast<Namespace>(compiled.get()));
  rock->begin();
  auto* deflector = static_cast<eCameraDeflector*>(rock->findGadget(&eCameraDeflector::typeInfo));
  ASSERT_EQ(1, camera->getDeflectors().count);

  follow->followUpdate(1);
  EXPECT_EQ(0, app->getPostDrawCallbacks().count) << "'w' off";
  setDebugKeyCount('w', 1);
  follow->followUpdate(1);
  // Two updates with 'w' on still leave a single entry, so registration does not repeat.
  follow->followUpdate(1);
  ASSERT_EQ(1, app->getPostDrawCallbacks().count) << "listed once";
  EXPECT_EQ(static_cast<ePostDrawCallback*>(deflector), app->getPostDrawCallbacks()[0]);

  // From above, 10 units a pixel, the owner at pixel (120, 110): r1 470 and
  // r2 750 as 18-sided wire rings, green while idle, red in a descent.
  struct Case {
    float descentTime;
    uint32_t rgb;
  } const cases[] = {{eCameraDeflector::kIdle, kGreen}, {1, kRed}};
  for (const Case& c : cases) {
    // Setting the descent time directly picks the ring colour: green while idle, red during a
    // descent.
    deflector->_descentTime = c.descentTime;
    glwin::begin(200, 200);
    context->_stack.reset();
    glMatrixMode(GL_PROJECTION);
    // An orthographic view from above that maps -1000..1000 onto the 200-pixel window.
    glOrtho(-1000, 1000, -1000, 1000, -5000, 5000);
    glMatrixMode(GL_MODELVIEW);
    deflector->postDraw(context.get());
    const glwin::Bounds b = glwin::litBounds();
    EXPECT_NEAR(120 + 75, b.x1, 2);
    EXPECT_NEAR(120 - 75, b.x0, 2);
    EXPECT_NEAR(110 + 75, b.y1, 2);
    EXPECT_NEAR(110 - 75, b.y0, 2);
    EXPECT_TRUE(glwin::colourNear(b.x1, 110, c.rgb));
    EXPECT_TRUE(glwin::colourNear(120 + 47, 110, c.rgb)) << "the inner ring";
    // Only the rings are drawn, so the owner's own pixel stays unlit.
    EXPECT_EQ(0u, glwin::pixel(120, 110));
  }
  setDebugKeyCount('w', 0);
  glwin::begin(200, 200);
  deflector->postDraw(context.get());
  EXPECT_EQ(0, glwin::litPixels()) << "nothing once 'w' is off";

  // A deflector that goes leaves the list.
  rock->end();
  // Detaching the rock takes its deflector off the post-draw list.
  rock->detachFromParent();
  EXPECT_EQ(0, app->getPostDrawCallbacks().count);
  // The application is destroyed before the saved pointer is put back.
  app = nullptr;
  theApplication = savedApplication;
  if (sound)
    setenv("ZIB2_SOUND", savedSound.c_str(), 1);
  else
    unsetenv("ZIB2_SOUND");
}
