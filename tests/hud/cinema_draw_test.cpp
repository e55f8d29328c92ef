// The curtains drawn over white in a 640 x 480 window and read back (window
// y = 479 - overlay y).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
  std::vector<bool> blackRows(const std::vector<int>& rows) {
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

  // The overlay rows black at x 320, counted.
  int blackRowCount() {
    std::vector<int> rows(480);
    for (int y = 0; y < 480; ++y) rows[size_t(y)] = y;
    const std::vector<bool> black = blackRows(rows);
    return int(std::count(black.begin(), black.end(), true));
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

// bandDrawn says what the read-back shows, through an enable, the slide in,
// the slide out to its last tick, a hint, and curtains enabled but moved
// wholly out of the overlay by their heights.
TEST_F(CinemaDrawTest, BandDrawnIsTrueExactlyWhenACurtainRowIsBlack) {
  cinema->begin(owner, nullptr);
  const struct Step {
    const char* message;  // told first, or none
    int ticks;
    bool drawn;
    int rows;  // black rows at x 320
  } steps[] = {
      {nullptr, 0, false, 0},
      // The lower curtain's top 32 units show at once.
      {"enableCinemaMode", 0, true, 32},
      {nullptr, 30, true, 60 + 92},
      // Out at 3 degrees a tick: 29 ticks leave 3 degrees, the top curtain's
      // 60 * sin 3 = 3.1 units and the lower one's 32 + 3.1.
      {"disableCinemaMode", 29, true, 3 + 35},
      {nullptr, 1, false, 0},
      {"enableHint", 1, true, 35},
  };
  for (const Step& step : steps) {
    if (step.message) tell(cinema, step.message);
    ticks(cinema, step.ticks);
    SCOPED_TRACE(step.message ? step.message : "ticks");
    EXPECT_EQ(cinema->bandDrawn(), step.drawn) << cinema->_angle;
    EXPECT_NEAR(blackRowCount(), step.rows, 1) << cinema->_angle;
  }
  // The hint's curtain enabled but not visible: no pass draws it.
  cinema->_bottomCurtain->_flags &= ~NF_VISIBLE;
  EXPECT_FALSE(cinema->bandDrawn());
  EXPECT_EQ(blackRowCount(), 0);
  // Heights that keep the curtains, enabled, above and below the overlay,
  // and one unit either way into it.
  const struct Heights {
    float up, down;
    bool drawn;
  } heights[] = {{-10, -40, false}, {1, -40, true}, {-10, -31, true}};
  for (const Heights& h : heights) {
    cinema->end(owner, nullptr);
    cinema->_curtainUpHeight = h.up;
    cinema->_curtainDownHeight = h.down;
    cinema->begin(owner, nullptr);
    tell(cinema, "enableCinemaMode");
    ticks(cinema, 30);
    SCOPED_TRACE(testing::Message() << h.up << " " << h.down);
    EXPECT_TRUE(enabled(cinema->_topCurtain) && enabled(cinema->_bottomCurtain));
    EXPECT_EQ(cinema->bandDrawn(), h.drawn);
    EXPECT_EQ(blackRowCount(), h.drawn ? 1 : 0);
  }
}

}  // namespace
