// The baseball HUD drawn on the 640 x 480 overlay and read back: window
// y = 479 - overlay y.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/lang/Ref.h"
#include "game/levelactors/Baseball.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "render/DrawContext.h"
#include "scene/Node.h"
#include "scene/TriMesh.h"
#include "tests/game/levelactors/bieg_fixture.h"
#include "tests/game/levelactors/overlay_draw_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

class BaseballDrawTest : public OverlayDrawTest<BiegTest> {
 protected:
  static void show(eNode* node, bool shown) {
    if (shown)
      node->_flags |= NF_VISIBLE;
    else
      node->_flags &= ~NF_VISIBLE;
  }
};

TEST_F(BaseballDrawTest, TheFrameAndTheHeroScoreSitAtTheTopOfTheOverlay) {
  Actor* actor = runActor("pitch", "?actor Pitch {\n  gadget eBaseball ball\n  default state Play { }\n}\n");
  eBaseball* ball = static_cast<eBaseball*>(actor->findGadget(&eBaseball::typeInfo));
  // The frame alone: 180 x 72 at (213, 6).
  show(ball->frame(), true);
  for (int32_t i = 0; i < eBaseball::kFields; ++i) show(ball->field(i), false);
  drawOverlay();
  EXPECT_EQ(kBaseballFrameShown, at(213 + 90, 6 + 36)) << "its centre";
  EXPECT_EQ(kBaseballFrameShown, at(214, 7));
  EXPECT_EQ(kBaseballFrameShown, at(391, 76));
  EXPECT_EQ(0u, at(210, 42)) << "left of it";
  EXPECT_EQ(0u, at(303, 81)) << "below it";
  // The hero's score alone: "00" at scale 0.45 from (270, 30), 18 wide.
  show(ball->frame(), false);
  show(ball->field(0), true);
  drawOverlay();
  const glwin::Bounds lit = glwin::litBounds();
  ASSERT_LE(lit.x0, lit.x1);
  EXPECT_NEAR(270, lit.x0, 1);
  EXPECT_NEAR(288, lit.x1 + 1, 1);
  EXPECT_NEAR(30, 480 - (lit.y1 + 1), 1) << "its top";
  EXPECT_EQ(0xFFFFFFu, at(275, 33));
  // The word over it: "PITCH" at 0.3 from (288, 12), 30 wide, ending above
  // the numbers.
  show(ball->field(0), false);
  show(ball->field(3), true);
  drawOverlay();
  const glwin::Bounds word = glwin::litBounds();
  ASSERT_LE(word.x0, word.x1);
  EXPECT_NEAR(288, word.x0, 1);
  EXPECT_NEAR(318, word.x1 + 1, 1);
  EXPECT_NEAR(12, 480 - (word.y1 + 1), 1) << "its top";
  EXPECT_LT(480 - word.y0, 30) << "its bottom, above the numbers";
}

}  // namespace
