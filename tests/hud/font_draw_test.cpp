#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/Lang.h"
#include "core/io/Archive.h"
#include "hud/BuiltInFont.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "tests/hud/font_fixture.h"
#include "tests/support/gl/GlWindow.h"
#include "tools/DemoMedia.h"
#include "tools/mkfont/FontMaker.h"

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

// The built-in font, each glyph of a language's texts drawn with its own
// atlas cell cleared: nothing may light. A lit pixel is a neighbouring
// cell's edge sampled at the glyph box's border, the stray mark seen under
// a line of text. Cells two apart in both directions never touch, so each
// of four batches clears and draws its cells at once.
TEST(BuiltInFontDrawTest, NoGlyphOfAnyLanguageShowsANeighbouringCell) {
  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  eRef<eDrawContext> context = new eDrawContext;
  context->beginOrtho2D(0, 640, 480, 0);
  uint32_t size = 0;
  const uint8_t* image = builtInFontImage(&size);
  eRef<eFont> font = eKindCast<eFont>(eArchive::loadObject(eArchiveImage{image, int32_t(size)}, 84, 137));
  ASSERT_TRUE(font);
  const eBitmap* atlas = font->_maps[0]->_bitmap.get();
  ASSERT_EQ(atlas->_format, eBitmap::PAL8_RGBA8);
  const demo::Bytes file = demo::languageFile();
  eLang lang;
  lang.loadMemory("lang_pc.ini", file.data(), int32_t(file.size()));
  ASSERT_GT(lang.languages().count, 5);
  for (int32_t l = 0; l < lang.languages().count; ++l) {
    SCOPED_TRACE(lang.languages()[l].c_str());
    std::set<int32_t> glyphs;
    for (const eLangEntry& entry : lang.entries())
      for (const char16_t* c = entry.texts[l].c_str(); *c; ++c)
        if (*c != ' ' && font->glyphIndex(*c) >= 0) glyphs.insert(font->glyphIndex(*c));
    ASSERT_GT(glyphs.size(), 20u);
    for (int32_t batch = 0; batch < 4; ++batch) {
      std::vector<int32_t> drawn;
      for (int32_t g : glyphs)
        if ((g % eFont::kColumns) % 2 == batch % 2 && (g / eFont::kColumns) % 2 == batch / 2) drawn.push_back(g);
      eBitmap* cleared = fontmaker::newAtlas();
      std::memcpy(cleared->_pixels, atlas->_pixels, size_t(atlas->getDataSize()));
      for (int32_t g : drawn)
        for (int32_t y = 0; y < eFont::kCell; ++y)
          for (int32_t x = 0; x < eFont::kCell; ++x)
            cleared->_pixels[(eFont::kCell * (g / eFont::kColumns) + y) * eFont::kAtlasWidth +
                             eFont::kCell * (g % eFont::kColumns) + x] = 0;
      eRef<eFont> probe = new eFont;
      probe->buildFromBitmap(cleared, font->_glyphWidths, font->_glyphCount, font->_glyphCodes);
      context->setMaterial(probe, 0);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      // One glyph in each 52-unit square: no two boxes touch.
      std::string codes;
      for (size_t i = 0; i < drawn.size(); ++i) {
        const char16_t code[2] = {char16_t(font->_glyphCodes[drawn[i]]), 0};
        eTextItem item;
        item.text = eWString(code);
        item.x = int32_t(i % 12) * 52;
        item.y = int32_t(i / 12) * 52;
        item.xGiven = 1;
        probe->drawText(item);
        codes += " " + std::to_string(code[0]);
      }
      const glwin::Bounds lit = glwin::litBounds();
      EXPECT_EQ(glwin::litPixels(), 0) << "codes" << codes << ": lit from " << lit.x0 << "," << 479 - lit.y1;
    }
  }
  context->endOrtho2D();
}
