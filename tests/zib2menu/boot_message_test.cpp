// The text pages' message read back from the 640 x 480 test window with the
// solid test font (glyphs 20 wide, 48 x size high).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/Ref.h"
#include "hud/Font.h"
#include "render/DrawContext.h"
#include "tests/support/gl/GlWindow.h"
#include "tools/mkfont/FontMaker.h"
#include "zib2/menu/TextMenu.h"

class BootMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    context = new eDrawContext;
    context->beginOrtho2D(0, 640, 480, 0);
    context->setMaterial(font.get(), 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override { context->endOrtho2D(); }

  // The lit row bands in overlay rows (y down) at column x: first and last row of each.
  static std::vector<std::pair<int, int>> bandsAt(int x) {
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < 480; ++y) {
      if (glwin::pixel(x, 479 - y) == 0) continue;
      if (!bands.empty() && bands.back().second == y - 1)
        bands.back().second = y;
      else
        bands.push_back({y, y});
    }
    return bands;
  }

  eRef<eFont> font = fontmaker::makeSolidFont();
  eRef<eDrawContext> context;
  eTextMenu page;
};

TEST_F(BootMessageTest, EmptyTextDrawsNothing) {
  page.drawMessage(context.get(), font.get(), eWString());
  EXPECT_EQ(glwin::litPixels(), 0);
}

TEST_F(BootMessageTest, AtMostTwentyLinesCentredOn224) {
  std::u16string text = u"A";
  for (int i = 1; i < 25; ++i) text += u"|A";
  page.drawMessage(context.get(), font.get(), eWString(text.c_str()));
  const auto bands = bandsAt(320);
  ASSERT_EQ(bands.size(), 20u);
  // 224 - 10 x 20: lines 19.2 high, 20 apart.
  EXPECT_EQ(bands.front(), std::make_pair(24, 42));
  EXPECT_EQ(bands.back(), std::make_pair(404, 422));
  // One letter of 8, centred on 320.
  const glwin::Bounds lit = glwin::litBounds();
  EXPECT_EQ(lit.x0, 316);
  EXPECT_EQ(lit.x1, 323);
  EXPECT_EQ(glwin::pixel(320, 479 - 30), 0xFFFFFFu) << "white";
}

TEST_F(BootMessageTest, AWordWiderThanTheLineEndsTheCut) {
  // 70 letters at 8 each, from x 48 with 40 used: no line takes the word.
  const std::u16string wide(70, u'A');
  const std::u16string text = u"A|" + wide + u"|A";
  page.drawMessage(context.get(), font.get(), eWString(text.c_str()));
  const auto bands = bandsAt(320);
  EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{204, 222}, {224, 242}}))
      << "two lines: the word and all after it go out as the second";
  EXPECT_EQ(glwin::litBounds().x0, 320 - (71 * 8 + 8) / 2) << "the rest, '|' and all, on one line";
}
