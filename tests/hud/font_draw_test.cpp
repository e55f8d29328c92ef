#include <gtest/gtest.h>

#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "tests/hud/font_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// The 640 x 480 overlay over the whole test window, the font current.
class FontDrawTest : public SolidFontTest {
 protected:
  void SetUp() override {
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    context = new eDrawContext;
    context->beginOrtho2D(0, 640, 480, 0);
    context->setMaterial(font, 0);
  }
  void TearDown() override { context->endOrtho2D(); }

  // Lit bounds in overlay units (y down).
  glwin::Bounds overlayBounds() {
    const glwin::Bounds b = glwin::litBounds();
    return {b.x0, 479 - b.y1, b.x1, 479 - b.y0};
  }

  eRef<eDrawContext> context;
};

void expectBounds(const glwin::Bounds& b, int x0, int y0, int x1, int y1) {
  EXPECT_EQ(b.x0, x0);
  EXPECT_EQ(b.y0, y0);
  EXPECT_EQ(b.x1, x1);
  EXPECT_EQ(b.y1, y1);
}

TEST_F(FontDrawTest, GlyphLightsOnlyItsQuad) {
  eTextItem item;
  item.text = u"A";
  item.x = 100;
  item.y = 100;
  item.xGiven = 1;
  font->drawText(item);
  expectBounds(overlayBounds(), 100, 100, 119, 147);
  EXPECT_EQ(glwin::pixel(110, 479 - 120), 0xFFFFFFu);
}

TEST_F(FontDrawTest, CentredTextStartsLeftOfTheMiddleByHalfItsWidth) {
  eTextItem item;
  item.text = u"AAAAAAAAAA";
  item.y = 10;
  font->drawText(item);
  expectBounds(overlayBounds(), 220, 10, 419, 57);
}

TEST_F(FontDrawTest, SpacesAdvanceWithoutDrawing) {
  eTextItem item;
  item.text = u"A \x4E00" u"A";
  item.x = 0;
  item.y = 0;
  item.xGiven = 1;
  item.r = 1;
  item.g = 0;
  item.b = 0;
  font->drawText(item);
  expectBounds(overlayBounds(), 0, 0, 59, 47);
  EXPECT_EQ(glwin::pixel(10, 470), 0xFF0000u);
  EXPECT_EQ(glwin::pixel(25, 470), 0u) << "the space";
  EXPECT_EQ(glwin::pixel(35, 470), 0xFF0000u) << "a missing character shows the space's (solid) cell";
  EXPECT_EQ(glwin::pixel(50, 470), 0xFF0000u);
}

TEST_F(FontDrawTest, FontWithoutSpaceDrawsMissingCharactersAsNothing) {
  eRef<eFont> bare = new eFont;
  const float width = 20;
  const uint16_t code = 'A';
  eBitmap* atlas = fontmaker::newAtlas();
  for (int y = 0; y < eFont::kCell; ++y)
    for (int x = 0; x < eFont::kCell; ++x) atlas->_pixels[y * eFont::kAtlasWidth + x] = 255;
  bare->buildFromBitmap(atlas, &width, 1, &code);
  context->setMaterial(bare, 0);
  eStringItem item;
  item.text = "A B A";
  item.x = 0;
  item.y = 0;
  item.xGiven = 1;
  bare->drawString(item);
  // The spaces and the B neither draw nor advance: the two A touch.
  expectBounds(overlayBounds(), 0, 0, 39, 47);
}

TEST_F(FontDrawTest, BentTitleIsTallerAndTranslucent) {
  eTextItem item;
  item.text = u"AAAA";
  item.x = 100;
  item.y = 100;
  item.xGiven = 1;
  item.bend = 10;
  item.alpha = 1;
  font->drawText(item);
  // Half a sine over 80 units: the ends stay at 100, the middle drops by 10.
  const glwin::Bounds b = overlayBounds();
  EXPECT_EQ(b.x0, 100);
  EXPECT_EQ(b.x1, 179);
  EXPECT_EQ(b.y0, 100);
  EXPECT_NEAR(b.y1, 100 + 80 + 10, 1);
  const uint32_t grey = glwin::pixel(140, 479 - 150);
  EXPECT_NEAR(int(grey >> 16), 204, 2);
  EXPECT_EQ(grey & 0xFF, grey >> 16);
}

}  // namespace
