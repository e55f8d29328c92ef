/*
 * Tests how eDrawContext keeps OpenGL state across a frame. It covers fog set-up and how additive
 * materials black out the fog colour, the once-per-run warning about a fog maximum, the debug fog
 * key, texture matrices built from eTexTransform, and beginFrame and endFrame resetting state and
 * loading the observer's matrices. It also covers the texture grid and statistics overlays. Each
 * test opens a GL window and makes a fresh context in SetUp. FrameTest adds an observer and works
 * out the expected matrices by running the observer's apply on its own.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>

#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "render/FogEnv.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "render/TexTransform.h"
#include "render/Texture.h"
#include "tests/scene/scene_support.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/stream_capture.h"

namespace {

// Fixture shared by the fog, texture-matrix and texture-grid tests; FrameTest extends it.
class DrawFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window comes first, so every OpenGL call and query in the tests has a current context.
    glwin::begin();
    context = new eDrawContext;
  }
  // A new context remembers no fog and no texture matrix: reset OpenGL's.
  void TearDown() override {
    glDisable(GL_FOG);
    // Reset the texture matrix and hand back GL_MODELVIEW, the mode the texture-transform test
    // expects to find after a call.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
  }

  static ePoint4 fogColour() {
    ePoint4 c;
    // glGetFloatv writes four floats from &c.x, so this relies on ePoint4 holding x, y, z and w
    // one after another.
    glGetFloatv(GL_FOG_COLOR, &c.x);
    return c;
  }
  // Colour (0.25, 0.5, 0.75) and a linear range from 10 to 20; a maximum below 1 is what sets off
  // the console warning in the second test.
  static eRef<eFogEnv> fog(float maximum) {
    eRef<eFogEnv> f = new eFogEnv;
    f->_colour = ePoint3(0.25f, 0.5f, 0.75f);
    f->_start = 10;
    f->_end = 20;
    f->_maximum = maximum;
    return f;
  }
  // Callers pass a texture mode shifted left one bit, as in TM_BLEND << 1. The material gets one
  // map.
  eRef<eMaterial> material(uint8_t flags) {
    eRef<eMaterial> m = new eMaterial(nullptr);
    m->_flags = flags;
    m->setMapCount(1);
    return m;
  }
  // m must hold 16 floats. OpenGL returns them column-major, so m[12] and m[13] are the u and v
  // translation and m[0] is the u scale.
  static void textureMatrix(float m[16]) { glGetFloatv(GL_TEXTURE_MATRIX, m); }

  // Reference-counted, so each test's fixture drops its own context when it is destroyed.
  eRef<eDrawContext> context;
};

TEST_F(DrawFrameTest, AdditiveDrawingBlacksOutTheFogColourAndBlendedRestoresIt) {
  // The maximum is 1, so this test prints no warning.
  eRef<eFogEnv> f = fog(1);
  context->setFog(f);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  EXPECT_EQ(ePoint4(0.25f, 0.5f, 0.75f, 1), fogColour());
  GLint mode = 0;
  glGetIntegerv(GL_FOG_MODE, &mode);
  EXPECT_EQ(GL_LINEAR, mode);
  float start = 0, end = 0;
  glGetFloatv(GL_FOG_START, &start);
  glGetFloatv(GL_FOG_END, &end);
  EXPECT_EQ(10, start);
  EXPECT_EQ(20, end);

  eRef<eMaterial> blended = material(eMaterial::TM_BLEND << 1);
  eRef<eMaterial> additive = material(eMaterial::TM_ADDITIVE << 1);
  eRef<eMaterial> opaque = material(0);
  // Blended comes first, so the switch to additive is made from a state that already has blending
  // on.
  context->setMaterial(blended, 0);
  context->setMaterial(additive, 0);
  // Fogging toward black means a distant additive surface adds nothing; blending stays on for the
  // additive mode.
  EXPECT_EQ(0, fogColour().x + fogColour().y + fogColour().z);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  context->setMaterial(blended, 0);
  EXPECT_EQ(ePoint4(0.25f, 0.5f, 0.75f, 1), fogColour());
  context->setMaterial(additive, 0);
  // Leaving additive mode restores the fog's own colour for opaque materials as well as blended
  // ones.
  context->setMaterial(opaque, 0);
  EXPECT_EQ(ePoint4(0.25f, 0.5f, 0.75f, 1), fogColour());

  // A fog arriving while additive drawing is on starts black.
  context->setMaterial(additive, 0);
  // A null fog turns GL fog off, so the next setFog(f) counts as a change and sets the colour
  // anew.
  context->setFog(nullptr);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  context->setFog(f);
  EXPECT_EQ(ePoint4(0, 0, 0, 1), fogColour());
}

TEST_F(DrawFrameTest, TheFirstFogOfTheRunAloneReportsAnUnsupportedMaximum) {
  // A global that remembers whether the fog maximum has been checked this run; clearing it makes
  // the outcome independent of test order.
  fogMaximumChecked = false;
  eRef<eFogEnv> first = fog(0.5f), second = fog(0.5f);
  {
    // Collects what is written to std::cout until the end of the scope.
    StreamCapture console(std::cout);
    context->setFog(first);
    context->setFog(second);
    context->setFog(nullptr);
    context->setFog(first);
    EXPECT_EQ("fogMax = 0.5 is only supported on PS2.\n", console.text());
  }
  // A first fog of maximum 1 uses up the check all the same.
  fogMaximumChecked = false;
  // Clears the current fog, so full arrives as a new fog.
  context->setFog(nullptr);
  eRef<eFogEnv> full = fog(1);
  StreamCapture console(std::cout);
  context->setFog(full);
  context->setFog(first);
  // full had maximum 1, yet it set the global flag, so first's 0.5 prints nothing.
  EXPECT_EQ("", console.text());
}

TEST_F(DrawFrameTest, FogKeyRemembersTheFogWithoutTellingOpenGL) {
  eRef<eFogEnv> f = fog(1);
  {
    // The 'f' debug key is held for this scope: the context stores the fog but leaves GL fog off.
    DebugKeyScope key('f', 1);
    context->setFog(f);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_EQ(f.get(), context->_fog);
  }
  // The same fog again is no change, even with the key off.
  context->setFog(f);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
}

TEST_F(DrawFrameTest, TextureTransformScrollsByTheFractionsOfItsOffsets) {
  eRef<eTexTransform> t = new eTexTransform;
  ValueCtrl* u = new ValueCtrl;
  ValueCtrl* v = new ValueCtrl;
  // Worked numbers: the whole part 2 of 2.25 drops out, giving -0.25 in u, and -0.25 in v ends as
  // 0.75.
  u->value = 2.25f;
  v->value = -0.25f;
  t->UOfs = u;
  t->VOfs = v;
  context->setTexTransform(t);
  float m[16];
  textureMatrix(m);
  EXPECT_FLOAT_EQ(-0.25f, m[12]);
  EXPECT_FLOAT_EQ(0.75f, m[13]);
  GLint matrixMode = 0;
  // setTexTransform has to leave OpenGL in GL_MODELVIEW after editing the texture matrix.
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  EXPECT_EQ(GL_MODELVIEW, matrixMode);

  // Scales act about the texture's centre: (0.5, 0.5) stays put before the scroll.
  ValueCtrl* s = new ValueCtrl;
  s->value = 2;
  eRef<eTexTransform> scaled = new eTexTransform;
  scaled->UScale = s;
  // Scaling by 2 about the centre: u' = 2u + t with 2 * 0.5 + t = 0.5 gives t = -0.5, which is
  // m[12].
  context->setTexTransform(scaled);
  textureMatrix(m);
  EXPECT_FLOAT_EQ(2, m[0]);
  EXPECT_FLOAT_EQ(-0.5f, m[12]);

  // A texture without a transform hands over null: the identity.
  eRef<eTexture> plain = new eTexture;
  // The texture has no _transform, so bind passes null and the texture matrix goes back to the
  // identity, clearing the scale above.
  plain->bind(*context);
  textureMatrix(m);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(0, std::memcmp(identity, m, sizeof m));
  // Its bind hands its own transform over.
  eRef<eTexture> scrolling = new eTexture;
  scrolling->_transform = t;
  scrolling->bind(*context);
  // Only the pointer is checked here; the matrix for t was already checked above.
  EXPECT_EQ(t.get(), context->_texTransform);
}

// FrameTest adds an observer at (1, 2, 3) for the beginFrame and endFrame tests.
class FrameTest : public DrawFrameTest {
 protected:
  void SetUp() override {
    DrawFrameTest::SetUp();
    observer = new eObserver(ePoint3(1, 2, 3), 20);
  }
  // The projection and view that the observer's apply makes on its own.
  void expected(float projection[16], eMatrix4& view) {
    // Starts from an empty stack and an identity projection, so the matrices read back come from
    // apply alone.
    context->_stack.reset();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // apply is run with the context pointing at the observer, as it will be inside beginFrame; the
    // pointer is cleared after the call.
    context->_observer = observer;
    observer->apply();
    context->_observer = nullptr;
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Puts the projection back to the identity, so a matching matrix later can only have come from
    // beginFrame.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    view = context->_stack.topMatrix();
  }
  eRef<eObserver> observer;
};

TEST_F(FrameTest, BeginFrameLoadsTheObserverAndResetsTheFrameState) {
  float projection[16];
  eMatrix4 view;
  expected(projection, view);

  // Dirties every piece of state that beginFrame is expected to reset: blending through a blended
  // material, the pass mask, the frustum class, counters, globals, the cull face and lighting.
  eRef<eMaterial> m = material(eMaterial::TM_BLEND << 1);
  context->setMaterial(m, 0);
  context->_passMask = 0x40000000;
  context->_frustumClass = VF_INSIDE;
  context->_visibleObjects = context->_indices = context->_cullCounters[2] = 7;
  textureBindCount = loadXforms = environmentsTraversed = lightsSetUp = fogsApplied = 3;
  liveEnvironments = 2;
  context->setCullFace(GL_FRONT);
  glEnable(GL_LIGHTING);
  const int32_t frame = context->_frame;

  context->beginFrame(observer);
  EXPECT_EQ(frame + 1, context->_frame);
  // Whatever pass mask was set before, beginFrame installs 0x30000000.
  EXPECT_EQ(0x30000000u, context->_passMask);
  EXPECT_EQ(VF_ISECT, context->_frustumClass);
  EXPECT_EQ(observer.get(), context->_observer);
  EXPECT_EQ(nullptr, context->_material);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(GLenum(GL_BACK), context->_cullFace);
  // Zeroed after the frame's own requests.
  EXPECT_EQ(0, context->_materialCalls);
  EXPECT_EQ(0, context->_visibleObjects + context->_indices + context->_cullCounters[2]);
  EXPECT_EQ(0, textureBindCount + loadXforms + environmentsTraversed + lightsSetUp + fogsApplied);
  // liveEnvironments counts existing environments, not per-frame work, so beginFrame leaves the
  // faked 2 in place.
  EXPECT_EQ(2, liveEnvironments);
  // Sets the global back to zero by hand, since beginFrame did not.
  liveEnvironments = 0;

  float loaded[16];
  glGetFloatv(GL_PROJECTION_MATRIX, loaded);
  EXPECT_EQ(0, std::memcmp(projection, loaded, sizeof loaded));
  EXPECT_TRUE(context->_stack.atBase());
  // beginFrame leaves the stack at its base, holding the view matrix that apply produced.
  EXPECT_EQ(0, std::memcmp(view.m, context->_stack.baseEntry().matrix.m, sizeof view.m));
  context->endFrame();
  EXPECT_EQ(nullptr, context->_observer);
  // TearDown resets only fog and the texture matrix, so the projection that beginFrame loaded is
  // cleared here.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

using FrameDeathTest = FrameTest;

// Pushing without a matching pop makes endFrame end the process with this message; the regex
// escapes the parentheses and the dot.
TEST_F(FrameDeathTest, AnUnpairedPushEndsTheFrameFatally) {
  EXPECT_DEATH(
      {
        context->beginFrame(observer);
        context->_stack.push();
        context->endFrame();
      },
      "eMatrixStack::end\\(\\): stack is not empty\\.");
}

TEST_F(DrawFrameTest, ShowTexturesFillsOneGridCellPerTexture) {
  GLuint names[2];
  glGenTextures(2, names);
  const uint8_t colours[2][3] = {{255, 0, 0}, {0, 255, 0}};
  for (int i = 0; i < 2; ++i) {
    glBindTexture(GL_TEXTURE_2D, names[i]);
    // With only level 0 and no mipmaps, OpenGL's default minifying filter would leave the texture
    // incomplete; GL_NEAREST makes it usable.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, colours[i]);
  }
  // Cells follow the live texture names in order.
  int cellOf[2] = {0, 0};
  // A texture's cell index is the number of live texture names below it, counting from name 1.
  for (int i = 0; i < 2; ++i)
    for (GLuint name = 1; name < names[i]; ++name) cellOf[i] += glIsTexture(name) ? 1 : 0;
  // Turned on so the final check shows that showTextures restores attributes it changes.
  glEnable(GL_DEPTH_TEST);
  // Press count 1: 8 by 6 cells; bit 2 of the count: 16 by 12. Row 0 is at the top.
  for (const int columns : {8, 16}) {
    // Count 1 gives 8 columns; count 3 sets bit 2 and gives 16.
    DebugKeyScope key('T', columns == 8 ? 1 : 3);
    glClear(GL_COLOR_BUFFER_BIT);
    context->showTextures();
    // Cells span the window width over the column count and are 4/3 as tall as they are wide.
    const float width = float(glwin::kSize) / float(columns), height = width * 4 / 3;
    for (int i = 0; i < 2; ++i) {
      const int column = cellOf[i] % columns, row = cellOf[i] / columns;
      // Samples each cell's centre; y is flipped because window pixels count up from the bottom
      // while grid row 0 is at the top.
      const int x = int(width * (float(column) + 0.5f)), y = glwin::kSize - 1 - int(height * (float(row) + 0.5f));
      EXPECT_EQ(i == 0 ? 0xFF0000u : 0x00FF00u, glwin::pixel(x, y)) << columns << " columns, texture " << i;
    }
  }
  // Attributes come back as they were.
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  // The names are freed, so later tests do not see extra live textures.
  glDeleteTextures(2, names);
}

}  // namespace

namespace {

TEST(DrawStatisticsTest, ThreeLinesStandRightOfX300FromY40) {
  // A window of the largest size, so the text fits.
  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  eRef<eDrawContext> context = new eDrawContext;
  context->printStatistics();
  // Only the lit bounding box is checked, not the glyphs.
  const glwin::Bounds lit = glwin::litBounds();
  EXPECT_GE(lit.x0, 300);
  EXPECT_GE(lit.y0, 30);
  EXPECT_LE(lit.y1, 100);
  // A height over 40 pixels inside the 30 to 100 band is taken as three lines of text.
  EXPECT_GT(lit.y1 - lit.y0, 40) << "three lines";
}

}  // namespace
