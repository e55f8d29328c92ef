// The default page's column read back from the 640 x 480 test window: the
// slide, the centring of wrapped items, the select bar and the text colours.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/Ref.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/zib2menu/menu_fixture.h"
#include "tools/mkfont/FontMaker.h"
#include "zib2/menu/MenuMedia.h"

namespace {

// The menu node's part: a white select-bar picture and the solid test font
// (glyphs 20 wide, the space 10), with a log of what was bound.
class MenuTestMedia : public eMenuMedia {
 public:
  MenuTestMedia() {
    const eRef<eBitmap> white = new eBitmap(4, 4, eBitmap::RGBA8);
    for (int32_t i = 0; i < 4 * 4 * 4; ++i) white->_pixels[i] = 255;
    const eRef<eTexture> texture = new eTexture(white.get());
    bar = new eMaterial(texture.get());
    bar->_flags = eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << 1);
  }
  void useMedia(eDrawContext* context, int32_t index) override {
    used.push_back(index);
    context->setMaterial(index == kFont ? static_cast<eMaterial*>(font.get()) : bar.get(), 0);
  }
  eRef<eFont> font = fontmaker::makeSolidFont();
  eRef<eMaterial> bar;
  std::vector<int32_t> used;
};

class MenuColumnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    context = new eDrawContext;
    context->beginOrtho2D(0, 640, 480, 0);
    context->setMaterial(media.font, 0);
  }
  void TearDown() override { context->endOrtho2D(); }

  // Between draws: the window's state (projection, materials) stays.
  static void clearWindow() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
  void draw(MenuTestPage& p, float clock) { p.page.draw(context.get(), media.font.get(), 0, clock, &media); }
  // Overlay coordinates, y down.
  static uint32_t pixelAt(int x, int y) { return glwin::pixel(x, 479 - y); }
  static int red(uint32_t rgb) { return int(rgb >> 16); }
  static glwin::Bounds litOverlay() {
    const glwin::Bounds b = glwin::litBounds();
    return {b.x0, 479 - b.y1, b.x1, 479 - b.y0};
  }

  MenuTestMedia media;
  eRef<eDrawContext> context;
};

TEST_F(MenuColumnTest, ItemsSlideInTwoTicksApart) {
  // The hidden item takes no slot: the second visible item follows the first by two ticks.
  MenuTestPage p("shss");
  p.page.resetSlide();
  draw(p, 0);
  EXPECT_EQ(glwin::litPixels(), 0) << "at 650 the fade is 0: the bar at x 634 does not show";
  EXPECT_EQ(media.used, (std::vector<int32_t>{eMenuMedia::kSelectBar, eMenuMedia::kFont}));
  const struct Case {
    float clock;
    float x[3];
  } cases[] = {
      {0, {650, 650, 650}},
      {1, {503.592f, 650, 650}},
      {2, {340.852f, 650, 650}},  // the second's slot begins after T = 2
      {3, {204.387f, 503.592f, 650}},
      {5.5f, {40.390f, 149.416f, 419.689f}},
      {5.625f, {40, 137.249f, 399.442f}},  // the first arrives
      {7.5f, {40, 40.390f, 149.416f}},
      {7.625f, {40, 40, 137.249f}},  // the second two ticks later
      {9.625f, {40, 40, 40}},
  };
  for (const Case& c : cases) {
    draw(p, c.clock);
    EXPECT_NEAR(p.items[0]._x, c.x[0], 0.01) << c.clock;
    EXPECT_NEAR(p.items[2]._x, c.x[1], 0.01) << c.clock;
    EXPECT_NEAR(p.items[3]._x, c.x[2], 0.01) << c.clock;
    EXPECT_EQ(p.items[1]._x, 650.0f) << c.clock;
  }
  // Until its slot comes an item keeps its place, wherever that is.
  p.items[3]._x = 300;
  draw(p, 4);
  EXPECT_EQ(p.items[3]._x, 300.0f);
}

// Fifteen words of ten letters: at size 0.5 five fit on a line from x 48 with
// offset 10 (5 x 105 = 525 < 534), so the text takes three lines.
std::u16string menuThreeLines() {
  std::u16string text;
  for (int i = 0; i < 15; ++i) text += i ? u" AAAAAAAAAA" : u"AAAAAAAAAA";
  return text;
}

TEST_F(MenuColumnTest, WrappedItemsAndGapsMoveTheItemsBelow) {
  const std::u16string unbreakable(60, u'A');  // 600 wide: no line takes it
  const struct Case {
    const char* what;
    std::u16string text;
    bool wrap;
    float gap, yOffset;
    int top, bottom;  // rows of the first item's text
    float nextY;      // where the item below is drawn
  } cases[] = {
      // One line each: 60 s = 30 high in all, centred in 448.
      {"plain", u"AAAA", false, 0, 0, 194, 217, 224},
      {"y offset times the page scale", u"AAAA", false, 0, 20, 204, 227, 234},
      {"gap before", u"AAAA", false, 40, 0, 204, 227, 234},
      {"gap after", u"AAAA", false, -40, 0, 184, 207, 234},
      // Three lines count 180 s; the next item moves by 240 s.
      {"three lines", menuThreeLines(), true, 0, 0, 164, 247, 284},
      {"empty lines are not counted", u"A||B", true, 0, 0, 179, 232, 269},
      {"a word wider than the line is one line", unbreakable, true, 0, 0, 194, 217, 254},
      {"after the lines that fit", u"AAAAA " + unbreakable, true, 0, 0, 179, 232, 269},
      {"too long to wrap", std::u16string(eFont::kMaxLineText, u'A'), true, 0, 0, 194, 217, 254},
      {"an empty wrapped text", u"", true, 0, 0, -1, -1, 224},
  };
  for (const Case& c : cases) {
    clearWindow();
    std::vector<std::string> log;
    MenuTestControl below(log, "below", false);
    below._draws = true;
    MenuTestPage p("sd");
    p.page._yOffset = c.yOffset;
    p.items[0]._text = c.text.c_str();
    p.items[0]._wordWrap = c.wrap;
    p.items[0]._gap = c.gap;
    p.items[1]._text = u"";
    p.items[1]._group = &below;
    p.page._current = 1;  // not selectable: no bar
    draw(p, 100);
    ASSERT_EQ(below._drawn.size(), 1u) << c.what;
    EXPECT_FLOAT_EQ(below._drawn[0].y, c.nextY) << c.what;
    EXPECT_FLOAT_EQ(below._drawn[0].size, 0.5f) << c.what;
    const glwin::Bounds b = litOverlay();
    if (c.top < 0) {
      EXPECT_EQ(glwin::litPixels(), 0) << c.what;
      continue;
    }
    EXPECT_EQ(b.x0, 40) << c.what;
    EXPECT_EQ(b.y0, c.top) << c.what;
    EXPECT_EQ(b.y1, c.bottom) << c.what;
  }
}

TEST_F(MenuColumnTest, SelectBarPulsesBehindTheCurrentItem) {
  // One item: the column is 30 high, so the item is at y 209 and the bar at
  // y 205, 600 wide from x 24.
  MenuTestPage p("s");
  p.items[0]._text = u"A";
  p.items[0]._x = 40;
  const struct Case {
    float clock;
    int bar;
  } cases[] = {{0, 153}, {18, 204}, {54, 102}, {72, 153}};
  for (const Case& c : cases) {
    clearWindow();
    draw(p, c.clock);
    const uint32_t bar = pixelAt(300, 215);
    EXPECT_NEAR(red(bar), c.bar, 2) << c.clock;
    EXPECT_EQ(bar & 0xFF, bar >> 16) << "white";
    EXPECT_EQ(pixelAt(45, 215), 0xFFFFFFu) << "the current item's text, over the bar";
    const glwin::Bounds b = litOverlay();
    EXPECT_EQ(b.x0, 24) << c.clock;
    EXPECT_EQ(b.y0, 205) << c.clock;
    EXPECT_EQ(b.x1, 623) << c.clock;
    EXPECT_NEAR(b.y1, 232, 1) << c.clock;  // 27.5 high
  }
}

TEST_F(MenuColumnTest, NoBarWhenNothingIsSelectable) {
  MenuTestPage p("dd");
  p.page.setDefaultItem();
  draw(p, 18);
  EXPECT_TRUE(media.used.empty());
  // Both items slid in (x 40) and show in their own colour; no bar beside them.
  EXPECT_EQ(pixelAt(300, 215), 0u);
  const glwin::Bounds b = litOverlay();
  EXPECT_EQ(b.x0, 40);
  EXPECT_LT(b.x1, 200);
}

TEST_F(MenuColumnTest, TextColours) {
  std::vector<std::string> log;
  MenuTestControl control(log, "control", true);
  control._draws = true;
  // Three items 30 apart from y 179: the current one, another, one a control draws.
  MenuTestPage p("sss");
  for (eMenuItem& item : p.items) {
    item._text = u"AAAA";
    item._x = 40;
  }
  p.items[2]._group = &control;
  draw(p, 0);
  EXPECT_EQ(pixelAt(45, 185), 0xFFFFFFu) << "current: white";
  const uint32_t other = pixelAt(45, 215);
  EXPECT_NEAR(red(other), 182, 2) << "0.89 at 0.8 of the fade";
  EXPECT_EQ(other & 0xFF, other >> 16);
  const uint32_t grey = pixelAt(45, 245);
  EXPECT_NEAR(red(grey), 179, 1) << "the control draws it in grey 0.7";
  ASSERT_EQ(control._drawn.size(), 1u);
  EXPECT_FLOAT_EQ(control._drawn[0].grey, 0.7f);
  EXPECT_FLOAT_EQ(control._drawn[0].y, 239);

  // Current, the control draws it white over the bar.
  clearWindow();
  p.page._current = 2;
  draw(p, 0);
  EXPECT_EQ(pixelAt(45, 245), 0xFFFFFFu);
  EXPECT_NEAR(red(pixelAt(300, 245)), 153, 2) << "the bar is still drawn behind it";
  EXPECT_FLOAT_EQ(control._drawn[1].grey, 1);
  const uint32_t notCurrent = pixelAt(45, 185);
  EXPECT_NEAR(red(notCurrent), 182, 2);
  // An item's own colour.
  clearWindow();
  p.items[0]._color[0] = 1;
  p.items[0]._color[1] = 0;
  p.items[0]._color[2] = 0.5f;
  draw(p, 0);
  EXPECT_EQ(pixelAt(45, 185), 0xCC0066u);
}

}  // namespace
