/*
 * Checks that drawHeroPosition writes the hero's coordinates, truncated toward zero, as text at a
 * fixed overlay spot in the default font. It compares the lit pixels with the font's own drawing
 * of the expected string in a freshly cleared window. It also checks that nothing is drawn while
 * defaultFont is null, and puts the saved font back afterwards.
 */
#include <gtest/gtest.h>

#include "app/ProgramMain.h"
#include "core/lang/Ref.h"
#include "hud/Font.h"
#include "render/DrawContext.h"
#include "tests/support/gl/GlWindow.h"
#include "tools/mkfont/FontMaker.h"
#include "zib2/game/HeroPositionText.h"

namespace {

struct HeroTextPicture {
  glwin::Bounds bounds;
  int lit;
};

// Takes a snapshot of the current window: the box around its lit pixels and how many are lit.
HeroTextPicture heroTextPicture() { return {glwin::litBounds(), glwin::litPixels()}; }

}  // namespace

TEST(HeroPositionText, DrawsTheTruncatedPositionWithTheDefaultFont) {
  const eRef<eFont> font = fontmaker::makeSolidFont();
  // Held so the global default font can be restored at the end; failed EXPECTs do not return
  // early, so the restore still runs.
  const eRef<eRefCounter> previous = defaultFont;
  defaultFont = font.get();
  eRef<eDrawContext> context = new eDrawContext;

  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  // 1.7, -2.9 and 300.2 truncate to 1, -2 and 300, the text drawn directly for comparison below.
  drawHeroPosition(*context, ePoint3(1.7f, -2.9f, 300.2f));
  const HeroTextPicture drawn = heroTextPicture();
  // Top left at (30, 60) of the y-down overlay, 0.4 x 48 high, grey 0.6.
  EXPECT_EQ(drawn.bounds.x0, 30);
  // Rows come back bottom-up, so 479 minus the row gives the row of the 480-high y-down overlay.
  EXPECT_EQ(479 - drawn.bounds.y1, 60);
  // A size of 0.4 on 48-pixel glyphs gives 19.2, drawn as 19 rows.
  EXPECT_EQ(drawn.bounds.y1 - drawn.bounds.y0 + 1, 19);
  // 0.6 of 255 is 153, 0x99 in each channel; (33, 65) lies inside the first glyph of the solid
  // font.
  EXPECT_EQ(glwin::pixel(33, 479 - 65), 0x999999u);

  // The same as the font's own drawing of the expected text.
  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  eStringItem item;
  item.text = "Zib at 1, -2, 300";
  item.x = 30;
  item.y = 60;
  item.size = 0.4f;
  item.xGiven = 1;
  item.r = item.g = item.b = 0.6f;
  context->beginOrtho2D(0, 640, 480, 0);
  context->setMaterial(font.get(), 0);
  font->drawString(item);
  context->endOrtho2D();
  const HeroTextPicture wanted = heroTextPicture();
  EXPECT_EQ(drawn.bounds.x1, wanted.bounds.x1);
  EXPECT_EQ(drawn.lit, wanted.lit);
  // One more character is wider.
  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  // 3000 has four digits instead of three, so the right edge of the text moves further out.
  drawHeroPosition(*context, ePoint3(1.7f, -2.9f, 3000.2f));
  EXPECT_GT(heroTextPicture().bounds.x1, wanted.bounds.x1);

  // Without a font nothing is drawn.
  defaultFont = nullptr;
  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  drawHeroPosition(*context, ePoint3(1, 2, 3));
  EXPECT_EQ(glwin::litPixels(), 0);
  defaultFont = previous;
}
