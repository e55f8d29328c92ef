// The credits drawn in a 640 x 480 window cleared to white, with the GL state
// the program's window sets up (vertex colours drive the emission), and read
// back (window y = 479 - overlay y).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <utility>

#include "app/GlutShell.h"
#include "hud/ColouredPlane.h"
#include "render/Material.h"
#include "render/DrawContext.h"
#include "tests/hud/credits_fixture.h"
#include "scene/prepare.h"
#include "tests/support/gl/GlWindow.h"

namespace {

class CreditsDrawTest : public CreditsTest {
 protected:
  void SetUp() override {
    CreditsTest::SetUp();
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    setDefaultGLState();
    // As after the scene's unlit materials: no ambient light.
    const GLfloat black[] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    context = new eDrawContext;
    beginCredits();
    tell("start");
  }
  void TearDown() override {
    context = nullptr;
    glPopAttrib();
    CreditsTest::TearDown();
  }
  // The overlay's blended pass, as the scene draws it, over white.
  void drawOverlay() {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context->_passMask = NF_PASS2 | NF_VISIBLE | NF_ENABLED;
    context->_frustumClass = VF_INSIDE;
    overlay->outerDraw(*context);
    glDepthFunc(GL_LEQUAL);
  }
  static uint32_t at(int x, int y) { return glwin::pixel(x, 479 - y); }

  eRef<eDrawContext> context;
};

TEST_F(CreditsDrawTest, TheBackdropDarkensTheScreenAsItFadesIn) {
  drawOverlay();
  EXPECT_EQ(at(320, 240), 0xFFFFFFu) << "node alpha 0 draws nothing";
  // Under the credits' environment the lighting is on: the vertex colour is
  // the emission and the node alpha the only alpha.
  const struct Case {
    int32_t updates;
    int r, g, b;  // over white: 255 (1 - a), and 51 a more in blue
  } cases[] = {
      {11, 242, 242, 245},  // alpha 0.05: 255 - 255 a, plus 0.2 x 255 a in blue
      {40, 191, 191, 204},  // alpha 0.25, after 51 updates
  };
  for (const Case& c : cases) {
    updates(c.updates);
    drawOverlay();
    for (const auto& [x, y] : {std::pair{320, 240}, std::pair{1, 1}, std::pair{638, 478}}) {
      const uint32_t p = at(x, y);
      EXPECT_NEAR(int(p >> 16), c.r, 2) << x << ", " << y << " after " << c.updates;
      EXPECT_NEAR(int((p >> 8) & 0xFF), c.g, 2) << x << ", " << y;
      EXPECT_NEAR(int(p & 0xFF), c.b, 2) << x << ", " << y;
    }
  }
}

// A HUD box beside the credits: gone while they roll, back after a restart.
TEST_F(CreditsDrawTest, TheHudsBoxesGoWhileTheCreditsRoll) {
  eRef<eTransform> box = new eTransform(eString("box"), overlay);
  box->_local.position = ePoint3(100, 100, 0);
  eRef<eMaterial> white = makeWhitePlaneMaterial();
  makeColouredPlane(box, white, 20, 20, ePoint4(1, 0, 0, 1));
  prepareForDrawing(box);
  const struct {
    bool rolling;
    uint32_t centre;
  } cases[] = {{true, 0xFFFFFFu}, {false, 0xFF0000u}};
  for (const auto& c : cases) {
    if (!c.rolling) credits->restart();
    drawOverlay();
    EXPECT_EQ(at(100, 100), c.centre) << c.rolling;
    EXPECT_EQ(at(79, 100), 0xFFFFFFu) << c.rolling;
  }
}

TEST_F(CreditsDrawTest, ARowRisesOneAndAHalfUnitsATick) {
  // "Credits of this edition" at 0.6: 20 letters and 3 spaces, 258 wide from x 191.
  updates(26);
  eCreditsText* slot = credits->_slots[0];
  ASSERT_TRUE(slot->_active);
  ASSERT_EQ(slot->_position.x, 191);
  const uint32_t white = 0xFFFFFFu;
  int32_t done = 0;
  for (int32_t t : {60, 226, 300}) {
    updates(t - done);
    done = t;
    drawOverlay();
    // Glyphs 48 x 0.6 = 28.8 high from y = 500 - 1.5 t.
    const int top = 500 - 3 * t / 2, bottom = top + 28;
    EXPECT_NE(at(195, top - 1), white) << t;
    EXPECT_EQ(at(195, top), white) << t;
    EXPECT_EQ(at(195, bottom), white) << t;
    EXPECT_NE(at(195, bottom + 1), white) << t;
    EXPECT_NE(at(190, top + 10), white) << t;
    EXPECT_EQ(at(191, top + 10), white) << t;
    EXPECT_EQ(at(448, top + 10), white) << t;
    EXPECT_NE(at(449, top + 10), white) << t;
  }
}

}  // namespace
