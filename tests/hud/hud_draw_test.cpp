// The overlay and power bars drawn in a 640 x 480 window, read back: overlay
// units are window pixels with y flipped (window y = 479 - overlay y).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "hud/PowerBar.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "scene/ProcGeo.h"
#include "tests/hud/hud_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

constexpr uint32_t kShownRed = 0xFF0000u, kShownBlue = 0x0000FFu, kShownGreen = 0x00FF00u;

class HudDrawTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
  }
  void TearDown() override {
    glDepthFunc(GL_LEQUAL);
    HudTest::TearDown();
  }
  // One pass over the overlay as the scene draws it: it is never culled.
  void drawOverlay(uint32_t pass) {
    context->_passMask = pass | NF_VISIBLE | NF_ENABLED;
    context->_frustumClass = VF_INSIDE;
    overlay->outerDraw(*context);
  }
  // The colour at overlay (x, y).
  uint32_t at(int x, int y) { return glwin::pixel(x, 479 - y); }
};

TEST_F(HudDrawTest, TheOverlayDrawsOverNearerSceneWithItsOriginTopLeft) {
  // A green quad over the whole window, near the eye, in the depth buffer.
  context->setMaterial(nullptr, 0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glColor3f(0, 1, 0);
  glBegin(GL_QUADS);
  glVertex3f(-1, -1, -0.9f);
  glVertex3f(1, -1, -0.9f);
  glVertex3f(1, 1, -0.9f);
  glVertex3f(-1, 1, -0.9f);
  glEnd();
  // A 64 x 64 red square at overlay (0, 0).
  eMaterial* red = new eMaterial(hudSolidBitmap(kHudRed).get());
  red->_flags |= eMaterial::TWO_SIDED;
  red->_state = new eMaterialState;
  red->_state->_emissive = ePoint4(1, 1, 1, 1);
  eTransform* corner = new eTransform(eString("corner"), overlay);
  corner->_local.position = ePoint3(32, 32, 0);
  new egeo::Plane(eString("square"), corner, red, 32, 32, false, 1, 2);
  drawOverlay(NF_PASS1);
  EXPECT_EQ(at(2, 2), kShownRed);
  EXPECT_EQ(at(61, 61), kShownRed);
  EXPECT_EQ(at(66, 10), kShownGreen);
  EXPECT_EQ(at(10, 66), kShownGreen);
  GLint function = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &function);
  EXPECT_EQ(function, GL_LEQUAL);
  EXPECT_EQ(overlay->frustumTest(*context), VF_INSIDE);
  glDisable(GL_DEPTH_TEST);
}

class PowerBarDrawTest : public HudDrawTest {
 protected:
  void SetUp() override {
    HudDrawTest::SetUp();
    beginUI();
    ui->restart();  // the items out of the way
  }
  void TearDown() override {
    if (bar->_owner) bar->end(actor, nullptr);
    HudDrawTest::TearDown();
  }
  void beginBar(bool mirror) {
    bar->_mirror = mirror;
    bar->begin(actor, nullptr);
    bar->applyProperties(nullptr);
    eMsg show{eString("showBar")};
    bar->handleMessage(&show);
  }
  void drawBar(int32_t times) {
    for (int32_t i = 0; i < times; ++i) {
      glClear(GL_COLOR_BUFFER_BIT);
      drawOverlay(NF_PASS2);
    }
  }
  void setValue(float value) {
    eRefMsg m(eString("setValue"), new eFloat(value));
    bar->handleMessage(&m);
  }

  eRef<ePowerBar> bar = new ePowerBar;
};

TEST_F(PowerBarDrawTest, ADefaultBarPutsItsIconLeftOfTheBarAtY350) {
  beginBar(true);
  setValue(100);
  drawBar(35);  // each draw cuts to the value before its move: 34 moves, then the full bar
  const int y = 382;
  const struct Probe {
    int x, y;
    uint32_t colour;
  } probes[] = {{169, y, 0},         {173, y, kShownBlue}, {233, y, kShownBlue}, {237, y, kShownRed},
                {489, y, kShownRed}, {493, y, 0},          {300, 348, 0},        {300, 352, kShownRed},
                {300, 412, kShownRed}, {300, 416, 0},      {200, 352, kShownBlue}, {200, 412, kShownBlue}};
  for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

TEST_F(PowerBarDrawTest, AtHalfTheFillEmptiesAwayFromTheIcon) {
  const struct Case {
    bool mirror;
    int filledFrom, filledTo, iconFrom, iconTo;
  } cases[] = {{true, 235, 363, 171, 235}, {false, 315, 443, 443, 507}};
  for (const Case& c : cases) {
    beginBar(c.mirror);
    setValue(50);
    drawBar(18);
    const int y = 382;
    EXPECT_EQ(at(c.filledFrom + 2, y), kShownRed) << c.mirror;
    EXPECT_EQ(at(c.filledTo - 2, y), kShownRed) << c.mirror;
    const int emptyAt = c.mirror ? c.filledTo + 2 : c.filledFrom - 2;
    EXPECT_EQ(at(emptyAt, y), 0u) << c.mirror;
    EXPECT_EQ(at(c.iconFrom + 2, y), kShownBlue) << c.mirror;
    EXPECT_EQ(at(c.iconTo - 2, y), kShownBlue) << c.mirror;
    bar->end(actor, nullptr);
  }
}

}  // namespace
