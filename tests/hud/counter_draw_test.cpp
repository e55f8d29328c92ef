// The counter's icon drawn in a 640 x 480 window and read back (window
// y = 479 - overlay y).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "tests/hud/counter_fixture.h"

namespace {

class CounterDrawTest : public CounterIconTest {
 protected:
  uint32_t at(int x, int y) { return glwin::pixel(x, 479 - y); }
};

TEST_F(CounterDrawTest, TheIconIsA64UnitSquareCentred35LeftOfTheLinesAnd11Below) {
  counter->_useIcon = true;
  counter->_leftMargin = 100;
  counter->_topMargin = 200;
  counter->begin(owner, nullptr);
  tell(counter, "setVisible");
  context->_passMask = NF_PASS2 | NF_VISIBLE | NF_ENABLED;
  context->_frustumClass = VF_INSIDE;
  overlay->outerDraw(*context);
  // Centre (65, 211): x 33..97, y 179..243.
  const struct Probe {
    int x, y;
    bool red;
  } probes[] = {{35, 181, true},  {95, 241, true},  {31, 211, false},
                {99, 211, false}, {65, 177, false}, {65, 245, false}};
  for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y) == 0xFF0000u, p.red) << p.x << ", " << p.y;
}

}  // namespace
