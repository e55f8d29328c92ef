// The open yes/no box drawn over white in a 640 x 480 window, in the
// program's GL state, and read back (window y = 479 - overlay y).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/GlutShell.h"
#include "render/DrawContext.h"
#include "tests/hud/askyesno_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

class AskYesNoDrawTest : public AskYesNoTest {
 protected:
  void SetUp() override {
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    // The program's lighting and colour state, given back afterwards.
    glPushAttrib(GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT);
    setDefaultGLState();
    context = new eDrawContext;
    AskYesNoTest::SetUp();
  }
  void TearDown() override {
    AskYesNoTest::TearDown();
    glPopAttrib();
    context = nullptr;
  }
  uint32_t at(int x, int y) { return glwin::pixel(x, 479 - y); }

  eRef<eDrawContext> context;
};

// Within 2 of each channel.
bool askYesNoNear(uint32_t rgb, int r, int g, int b) {
  const int got[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
  return std::abs(got[0] - r) <= 2 && std::abs(got[1] - g) <= 2 && std::abs(got[2] - b) <= 2;
}

TEST_F(AskYesNoDrawTest, TheBandIsTranslucentDarkBlueOverWhite) {
  beginBox();
  open();
  // No ambient light: the box's environment has none and no lights.
  const GLfloat none[4] = {0, 0, 0, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  context->_passMask = NF_PASS2 | NF_VISIBLE | NF_ENABLED;
  context->_frustumClass = VF_INSIDE;
  overlay->outerDraw(*context);
  // The band covers y 227.3 to 347.3 across the overlay. Its environment
  // lights it: the vertex colour is its emission, and the alpha is the
  // nodes' (0.85 of the band times 1 of the open box); the vertex alpha does
  // not take part. Over white it stays dark: light text on it reads.
  for (const auto& [x, y] : {std::pair{20, 240}, std::pair{620, 340}, std::pair{320, 230}})
    EXPECT_TRUE(askYesNoNear(at(x, y), 38, 38, 82)) << x << ", " << y << ": " << std::hex << at(x, y);
  for (const auto& [x, y] : {std::pair{20, 224}, std::pair{20, 350}}) EXPECT_EQ(at(x, y), 0xFFFFFFu) << x << ", " << y;
}

}  // namespace
