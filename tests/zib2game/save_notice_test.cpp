#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ProgramMain.h"
#include "core/lang/Ref.h"
#include "hud/Font.h"
#include "render/DrawContext.h"
#include "tests/support/gl/GlWindow.h"
#include "tools/mkfont/FontMaker.h"
#include "zib2/game/SaveNotice.h"

// The notice is drawn white, centred, its top at y 400 of the overlay and 0.4
// x 48 high, for four seconds of play; never once its time is up.
TEST(SaveNotice, DrawsTheTextCentredForFourSeconds) {
  const eRef<eFont> font = fontmaker::makeSolidFont();
  const eRef<eRefCounter> previous = defaultFont;
  defaultFont = font.get();
  eRef<eDrawContext> context = new eDrawContext;
  eSaveNotice notice;

  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  notice.draw(*context);
  EXPECT_EQ(glwin::litPixels(), 0) << "nothing to say yet";

  notice.show(u"The game could not be saved.");
  notice.advance(3.9f);
  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  notice.draw(*context);
  const glwin::Bounds drawn = glwin::litBounds();
  EXPECT_EQ(479 - drawn.y1, 400);
  EXPECT_EQ(drawn.y1 - drawn.y0 + 1, 19);
  EXPECT_LE(std::abs((drawn.x0 + drawn.x1) / 2 - 320), 1) << drawn.x0 << " " << drawn.x1;
  EXPECT_EQ(glwin::pixel((drawn.x0 + 2), (drawn.y0 + drawn.y1) / 2), 0xffffffu);

  notice.advance(0.2f);
  EXPECT_FALSE(notice.isShown());
  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  notice.draw(*context);
  EXPECT_EQ(glwin::litPixels(), 0);

  // Without a font nothing is drawn.
  defaultFont = nullptr;
  notice.show(u"x");
  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  notice.draw(*context);
  EXPECT_EQ(glwin::litPixels(), 0);
  defaultFont = previous;
}
