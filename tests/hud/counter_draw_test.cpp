// The counter's icon drawn in a 640 x 480 window and read back (window
// y = 479 - overlay y).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "tests/hud/counter_fixture.h"

namespace {

class CounterDrawTest : public CounterIconTest {
 protected:
  uint32_t at(int x, int y) { return glwin::pixel(x, 479 - y); }
  // The counter with its icon, its lines at (100, 200), begun and shown.
  void beginShown() {
    counter->_useIcon = true;
    counter->_leftMargin = 100;
    counter->_topMargin = 200;
    counter->begin(owner, nullptr);
    tell(counter, "setVisible");
    context->_passMask = NF_PASS2 | NF_VISIBLE | NF_ENABLED;
    context->_frustumClass = VF_INSIDE;
  }
};

TEST_F(CounterDrawTest, TheIconIsA64UnitSquareCentred35LeftOfTheLinesAnd11Below) {
  beginShown();
  overlay->outerDraw(*context);
  // Centre (65, 211): x 33..97, y 179..243.
  const struct Probe {
    int x, y;
    bool red;
  } probes[] = {{35, 181, true},  {95, 241, true},  {31, 211, false},
                {99, 211, false}, {65, 177, false}, {65, 245, false}};
  for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y) == 0xFF0000u, p.red) << p.x << ", " << p.y;
}

// Shown, the count is drawn beside the icon; told to hide, the counter
// leaves nothing on the screen, its number no more than its icon.
TEST_F(CounterDrawTest, HiddenTheCounterDrawsNeitherItsIconNorItsNumber) {
  beginShown();
  for (int32_t i = 0; i < 5; ++i) tell(counter, "inc");
  counter->update(player);
  auto draw = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    overlay->outerDraw(*context);
  };
  draw();
  // The solid font's "5" at size 0.5: a white cell 10 wide from x 100.
  const glwin::Bounds lit = glwin::litBounds();
  EXPECT_EQ(lit.x0, 33) << "the icon's left edge";
  EXPECT_EQ(at(65, 211), 0xFF0000u);
  EXPECT_EQ(at(104, 205), 0xFFFFFFu) << "the number";
  EXPECT_EQ(at(112, 205), 0u) << "right of the number";
  tell(counter, "setInvisible");
  counter->update(player);
  draw();
  EXPECT_EQ(glwin::litPixels(), 0);
}

}  // namespace
