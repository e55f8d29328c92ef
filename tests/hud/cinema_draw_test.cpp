// The curtains drawn over white in a 640 x 480 window and read back (window
// y = 479 - overlay y).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "render/DrawContext.h"
#include "tests/hud/cinema_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

class CinemaDrawTest : public CinemaTest {
 protected:
  void SetUp() override {
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    context = new eDrawContext;
    CinemaTest::SetUp();
  }
  void TearDown() override {
    CinemaTest::TearDown();
    context = nullptr;
  }
  // The overlay over a white window; whether overlay rows y are black at x 320.
  std::vector<bool> blackRows(std::initializer_list<int> rows) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    context->_passMask = NF_PASS2 | NF_VISIBLE | NF_ENABLED;
    context->_frustumClass = VF_INSIDE;
    overlay->outerDraw(*context);
    std::vector<bool> black;
    for (int y : rows) {
      const uint32_t rgb = glwin::pixel(320, 479 - y);
      EXPECT_TRUE(rgb == 0 || rgb == 0xFFFFFFu) << y << ": " << std::hex << rgb;
      black.push_back(rgb == 0);
    }
    return black;
  }

  eRef<eDrawContext> context;
};

TEST_F(CinemaDrawTest, CurtainsInCoverTheTop60AndTheBottom92Units) {
  cinema->begin(owner, nullptr);
  tell(cinema, "enableCinemaMode");
  EXPECT_EQ(blackRows({2, 30, 446, 450, 478}), (std::vector<bool>{false, false, false, true, true}))
      << "just enabled: the lower curtain's top 32 units show";
  ticks(cinema, 30);
  EXPECT_EQ(blackRows({2, 30, 58, 62, 240, 386, 390, 440, 478}),
            (std::vector<bool>{true, true, true, false, false, false, true, true, true}));
}

TEST_F(CinemaDrawTest, AHintShowsOnlyTheLowerCurtain) {
  cinema->begin(owner, nullptr);
  tell(cinema, "enableHint");
  ticks(cinema, 30);
  EXPECT_EQ(blackRows({30, 240, 440}), (std::vector<bool>{false, false, true}));
}

}  // namespace
