// What the product application draws of its own: the loading screen, the
// legal screens under the fade, and the small logo over an active menu or
// the hub's new game.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "app/GameServices.h"
#include "app/ProgramMain.h"
#include "hud/FadeSpriteHooks.h"
#include "hud/Font.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "render/bmpio.h"
#include "tests/support/stream_capture.h"
#include "tests/zib2game/gamelet_fixture.h"
#include "tools/mkfont/FontMaker.h"

namespace {

// RGB at overlay (x, y) of the 640 x 480 window as the last swap showed it.
// The software driver swaps by copying and keeps the back buffer, while the
// front of the unexposed test window reads black: the back buffer is read.
uint32_t shownPixel(int x, int y) { return glwin::pixel(x, 479 - y); }

// Pixels in the overlay rows y0..y1 (all columns) whose green is above 100
// (the title's yellow, the text's grey; the test picture is red).
int greenPixelsInRows(int y0, int y1) {
  int count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < 640; ++x) count += ((shownPixel(x, y) >> 8) & 0xFF) > 100;
  return count;
}

eRef<eBitmap> plainPicture(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
  eRef<eBitmap> picture = new eBitmap(w, h, eBitmap::RGBA8);
  for (int32_t i = 0; i < w * h; ++i) {
    uint8_t* p = picture->_pixels + 4 * i;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
  }
  return picture;
}

eRef<eMaterial> plainMaterial(uint8_t r, uint8_t g, uint8_t b) {
  const eRef<eBitmap> picture = plainPicture(4, 4, r, g, b);
  return new eMaterial(new eTexture(picture.get()));
}

class GameletScreenTest : public GameletTest {
 protected:
  void SetUp() override {
    GameletTest::SetUp();
    savedFont = defaultFont;
    defaultFont = fontmaker::makeSolidFont();
    make();
  }
  void TearDown() override {
    defaultFont = savedFont;
    GameletTest::TearDown();
  }
  eRef<eRefCounter> savedFont;
};

TEST_F(GameletScreenTest, TheBarFillsFromTheLeftUnderAWidePicture) {
  gamelet->beginLoadingScreen(plainPicture(512, 256, 255, 0, 0).get());
  gamelet->setLoadingBarMaterial(plainMaterial(255, 255, 255).get());
  gamelet->drawLoadingScreen(0.5f, false, 1);
  // At 4:3 the picture spans y 62.5 to 382.5 when the bar shows.
  EXPECT_EQ(shownPixel(100, 60), 0x000000u);
  EXPECT_EQ(shownPixel(100, 64), 0xFF0000u);
  EXPECT_EQ(shownPixel(100, 381), 0xFF0000u);
  EXPECT_EQ(shownPixel(100, 384), 0x000000u);
  // The bar, y 401.5 to 413.5: white from x 32, its right 288 units black.
  EXPECT_EQ(shownPixel(100, 400), 0x000000u);
  EXPECT_EQ(shownPixel(33, 407), 0xFFFFFFu);
  EXPECT_EQ(shownPixel(31, 407), 0x000000u);
  EXPECT_EQ(shownPixel(319, 407), 0xFFFFFFu);
  EXPECT_EQ(shownPixel(321, 407), 0x000000u);
  EXPECT_EQ(shownPixel(100, 415), 0x000000u);
  // No level loaded: neither the loading line nor a title.
  EXPECT_EQ(greenPixelsInRows(0, 479), 288 * 12) << "only the bar's white";

  gamelet->drawLoadingScreen(0, false, 1);
  EXPECT_EQ(shownPixel(33, 407), 0x000000u) << "progress 0: all black";
  gamelet->drawLoadingScreen(1, false, 1);
  EXPECT_EQ(shownPixel(606, 407), 0xFFFFFFu) << "progress 1: the whole bar";
  gamelet->endLoadingScreen();
}

TEST_F(GameletScreenTest, TheLoadingLineShowsForEveryLevelTheTitleNotForLevel1) {
  gamelet->beginLoadingScreen(plainPicture(512, 256, 255, 0, 0).get());
  gamelet->setLoadingBarMaterial(plainMaterial(0, 0, 255).get());
  const struct {
    int32_t level;
    bool line;
    bool title;
  } cases[] = {{-1, false, false}, {1, true, false}, {2, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    gamelet->_loadedLevel = c.level;
    gamelet->drawLoadingScreen(0.5f, false, 1);
    // The loading line sits above the bar (from y 388); the title in the picture.
    EXPECT_EQ(greenPixelsInRows(383, 400) > 0, c.line);
    EXPECT_EQ(greenPixelsInRows(62, 382) > 0, c.title);
  }
  gamelet->endLoadingScreen();
  EXPECT_FALSE(gamelet->_loadingScreenOn);
}

TEST_F(GameletScreenTest, ALoadingScreenBeginsOnlyAfterADrawnFrame) {
  const eRef<eBitmap> picture = plainPicture(16, 16, 0, 255, 0);
  gamelet->beginLoadingScreen(picture.get());
  EXPECT_TRUE(gamelet->_loadingScreenOn);
  gamelet->endLoadingScreen();
  gamelet->beginLoadingScreen(picture.get());
  EXPECT_FALSE(gamelet->_loadingScreenOn) << "no frame drawn since the last one";
  gamelet->draw();
  gamelet->beginLoadingScreen(picture.get());
  EXPECT_TRUE(gamelet->_loadingScreenOn);
  // A square picture: side 360 at (140, 60).
  gamelet->drawLoadingScreen(-1, false, 1);
  EXPECT_EQ(shownPixel(142, 62), 0x00FF00u);
  EXPECT_EQ(shownPixel(138, 62), 0x000000u);
  EXPECT_EQ(shownPixel(497, 418), 0x00FF00u);
  EXPECT_EQ(shownPixel(502, 422), 0x000000u);
  gamelet->endLoadingScreen();
}

std::vector<std::string> fadeCalls;

TEST_F(GameletScreenTest, LegalScreensFadeEachPictureUnderTheFadeSprite) {
  // Three pictures of their own colours; the third by language.
  std::filesystem::create_directories(folders.root() + "misc/legal");
  const struct {
    const char* name;
    uint8_t r, g, b;
  } pictures[] = {{"1_brix.bmp", 255, 0, 0}, {"2_legal_lines.bmp", 0, 255, 0}, {"3_zib_EN.bmp", 0, 0, 255}};
  for (const auto& p : pictures)
    bmpSave((folders.root() + "misc/legal/" + p.name).c_str(), plainPicture(8, 8, p.r, p.g, p.b).get());

  const eFadeSpriteHooks savedHooks = theFadeSpriteHooks;
  fadeCalls.clear();
  theFadeSpriteHooks.begin = [] { fadeCalls.push_back("begin"); };
  theFadeSpriteHooks.end = [] { fadeCalls.push_back("end"); };
  theFadeSpriteHooks.setAlpha = [](float alpha) { fadeCalls.push_back(std::to_string(alpha)); };
  // 1/16 s in and out at 60 frames a second: 3.75 frames each, 7 in all.
  gamelet->_legalTiming = eLegalScreenTiming{0.0625f, 0, 0.0625f};
  gamelet->showLegalScreens();
  theFadeSpriteHooks = savedHooks;

  const eLegalScreenFrames frames = legalScreenFrames(gamelet->_legalTiming, 60);
  ASSERT_EQ(frames.count, 7);
  std::vector<std::string> one{"begin"};
  for (int32_t i = 1; i <= frames.count; ++i) one.push_back(std::to_string(legalScreenFade(frames, i)));
  one.push_back("end");
  std::vector<std::string> wanted;
  for (int k = 0; k < 3; ++k) wanted.insert(wanted.end(), one.begin(), one.end());
  EXPECT_EQ(fadeCalls, wanted);
  // The last frame shows the third picture at 1 - 3.25 / 3.75 of its brightness.
  const uint32_t last = shownPixel(320, 240);
  EXPECT_EQ(last >> 8, 0u);
  EXPECT_NEAR(double(last & 0xFF), 255 * (1 - 3.25 / 3.75), 2);
  EXPECT_FALSE(gamelet->_loadingScreenOn);
  // The first level's load follows without a drawn frame: its loading
  // screen still shows.
  const eRef<eBitmap> picture = plainPicture(16, 16, 0, 255, 0);
  gamelet->beginLoadingScreen(picture.get());
  EXPECT_TRUE(gamelet->_loadingScreenOn);
  gamelet->endLoadingScreen();
}

TEST_F(GameletScreenTest, TheSmallLogoShowsOverAnActiveMenu) {
  static bool active = false;
  const auto savedHook = theGameFlowHooks.isMenuActive;
  theGameFlowHooks.isMenuActive = [] { return active; };
  gamelet->setLogoMaterial(plainMaterial(255, 0, 0).get());
  // Also without a menu while the hub, the first level, offers a new game.
  const struct {
    bool menu, newGame;
    int32_t level;
    bool hubFirst, shown;
  } cases[] = {
      {false, true, -1, false, false}, {true, true, -1, false, true}, {true, false, 2, false, true},
      {false, true, 1, true, true},    {false, false, 1, true, false}, {false, true, 2, true, false},
      {false, true, 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.menu << c.newGame << c.level << c.hubFirst);
    active = c.menu;
    gamelet->_newGameItem._visible = c.newGame;
    gamelet->_loadedLevel = c.level;
    gamelet->_firstLevelIsHub = c.hubFirst;
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    StreamCapture log(std::clog);
    gamelet->draw();
    EXPECT_EQ(glwin::pixel(520, 479 - 48), c.shown ? 0xFF0000u : 0x000000u);
  }
  gamelet->_loadedLevel = -1;
  GLint depthFunction = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
  EXPECT_EQ(depthFunction, GL_LEQUAL);
  theGameFlowHooks.isMenuActive = savedHook;
}

}  // namespace
