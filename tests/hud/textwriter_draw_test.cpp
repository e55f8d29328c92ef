// Text writers drawn in a 640 x 480 window and read back (window y = 479 -
// overlay y): the icon after the frame, from the application's post-draw
// list, and typed letters fading in on the overlay.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/Application.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/bmpio.h"
#include "scene/Cache.h"
#include "tests/hud/textwriter_fixture.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"

namespace {

constexpr uint32_t kTextWriterRed = 0xFF0000u, kTextWriterBlue = 0x0000FFu;

class TextWriterDrawTest : public TextWriterTest {
 protected:
  void SetUp() override {
    TextWriterTest::SetUp();
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    // The application makes a scene of its own current: the test's comes back.
    app = new eApplication;
    eScene::setCurrent(scene);
    ASSERT_TRUE(folders.enter("textwriter"));
    // A 64 x 64 picture, left half red, right half blue: one texel a pixel at scale 1.
    eRef<eBitmap> icon = new eBitmap(64, 64, eBitmap::RGBA8);
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x) icon->setPixel(x, y, x < 32 ? 0xFF0000FFu : 0xFFFF0000u);
    tgaSave((folders.root() + "icon.tga").c_str(), icon);
  }
  void TearDown() override {
    TextWriterTest::TearDown();
    Cache::clear();
    folders.leave();
    delete app;
  }
  // The frame's post-draw step, as the application runs it.
  void postDraw() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (ePostDrawCallback* callback : app->getPostDrawCallbacks()) callback->postDraw(app->_drawContext);
  }
  // The overlay's blended pass, as the scene draws it.
  void drawOverlay() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    eDrawContext* context = app->_drawContext;
    context->_passMask = NF_PASS2 | NF_VISIBLE | NF_ENABLED;
    context->_frustumClass = VF_INSIDE;
    overlay->outerDraw(*context);
    glDepthFunc(GL_LEQUAL);
  }
  static uint32_t at(int x, int y) { return glwin::pixel(x, 479 - y); }

  eApplication* app = nullptr;
  SearchFolders folders;
};

TEST_F(TextWriterDrawTest, TheIconCoversItsSquareFromTheTopMirrored) {
  writer = new eTextWriterEx;
  writer->_icon1Name = eString("icon.tga");
  writer->begin(owner, nullptr);
  ASSERT_EQ(app->getPostDrawCallbacks().count, 1);
  tell(writer, "setIcon", 1);
  postDraw();
  const struct Probe {
    int x, y;
    uint32_t colour;
  } probes[] = {
      {12, 402, kTextWriterBlue}, {40, 432, kTextWriterBlue}, {44, 432, kTextWriterRed}, {72, 462, kTextWriterRed},
      {8, 432, 0},                {76, 432, 0},               {40, 398, 0},             {40, 466, 0},
  };
  for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.colour) << p.x << ", " << p.y;
  const glwin::Bounds b = glwin::litBounds();
  EXPECT_EQ(b.x0, 10);
  EXPECT_EQ(b.x1, 73);
  EXPECT_EQ(479 - b.y1, 400);
  EXPECT_EQ(479 - b.y0, 463);

  // Only icons 1 to 3 with a picture are drawn.
  const struct Case {
    float icon;
    bool drawn;
  } cases[] = {{2.7f, false}, {4, false}, {0, false}, {1.5f, true}};
  for (const Case& c : cases) {
    tell(writer, "setIcon", c.icon);
    postDraw();
    EXPECT_EQ(glwin::litPixels() > 0, c.drawn) << c.icon;
  }
  tell(writer, "hideIcon");
  postDraw();
  EXPECT_EQ(glwin::litPixels(), 0);

  writer->end(owner, nullptr);
  EXPECT_EQ(app->getPostDrawCallbacks().count, 0);
}

TEST_F(TextWriterDrawTest, TypedLettersFadeInOnTheOverlay) {
  beginWriter();
  tell(writer, "setText", "HELLO");
  // The first glyph covers x 50..60 and y 300..324.
  drawOverlay();
  EXPECT_EQ(at(55, 312), 0u);
  updates(1, 1.5f);
  drawOverlay();
  const uint32_t half = at(55, 312);
  for (int shift : {0, 8, 16}) {
    const uint32_t channel = (half >> shift) & 0xFF;
    EXPECT_GE(channel, 126u) << shift;
    EXPECT_LE(channel, 129u) << shift;
  }
  EXPECT_EQ(at(65, 312), 0u) << "the next letter has not begun";
  updates(1, 1.5f);
  drawOverlay();
  EXPECT_EQ(at(55, 312), 0xFFFFFFu);
}

}  // namespace
