// The level panels: the hub's column of level pictures, opened on the last
// accessible hub level and scrolled by the stick, the end-of-level pages,
// the pause menu's level counters, and the backdrop under every open menu,
// read back from the test window.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/MiscIni.h"
#include "hud/UI.h"
#include "render/ScreenRect.h"
#include "tests/zib2menu/menu_node_fixture.h"

namespace {

// Level picture j of the hub, solid.
uint32_t levelPanelColour(int32_t j) { return uint32_t(j * 30) << 16 | uint32_t(255 - j * 30) << 8 | 60; }
constexpr uint32_t kLevelPanelLock = 0xFF00FF;
constexpr uint32_t kLevelPanelMedal = 0xFFFF00;

// A colour times a share, as blending over black leaves it.
uint32_t levelPanelScaled(uint32_t rgb, float share) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) out |= uint32_t(float((rgb >> shift) & 0xFF) * share + 0.5f) << shift;
  return out;
}

::testing::AssertionResult levelPanelNear(uint32_t actual, uint32_t wanted) {
  for (int shift : {16, 8, 0})
    if (std::abs(int((actual >> shift) & 0xFF) - int((wanted >> shift) & 0xFF)) > 2)
      return ::testing::AssertionFailure() << std::hex << actual << " is not " << wanted;
  return ::testing::AssertionSuccess();
}

eRef<eMaterial> levelPanelMaterial(uint32_t rgb, uint8_t alpha = 0xFF) {
  eRef<eBitmap> bitmap = new eBitmap(4, 4, eBitmap::RGBA8);
  bitmap->clear(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), alpha);
  return eMenu::makeMenuMaterial(bitmap.get());
}

class LevelPanelTest : public MenuNodeTest {
 protected:
  void SetUp() override {
    MenuNodeTest::SetUp();
    savedGame = theGame;
    theGame = eLevelList();
  }
  void TearDown() override {
    menu = nullptr;
    hud = nullptr;
    theMiscIni.clear();
    theGame = savedGame;
    MenuNodeTest::TearDown();
  }
  // The first level, the hub and n hub levels, all closed.
  static void levelTable(int32_t hubLevels) {
    for (int32_t i = 0; i < hubLevels + 2; ++i)
      theGame.parseOption(eString(("+level:\"L" + std::to_string(i) + "\"").c_str()));
  }
  static void open(std::initializer_list<int32_t> hubLevels) {
    for (int32_t j : hubLevels) theGame.level(j + 2)->_accessible = true;
  }
  // A menu of a hub level, its pictures solid.
  eMenu* makeHubMenu() {
    const std::string media = folders.root() + "media/";
    std::filesystem::create_directories(media + "levels/hub");
    std::ofstream(media + "levels/hub/misc.ini") << "isHub = true\n";
    theMiscIni.load(eString("hub"));
    std::filesystem::create_directories(media + "menu/levels");
    for (int32_t j = 0; j < 21; ++j) {
      eRef<eBitmap> picture = new eBitmap(4, 4, eBitmap::RGB8);
      const uint32_t c = levelPanelColour(j);
      picture->clear(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0xFF);
      bmpSave((media + "menu/levels/level" + std::to_string(j + 1) + ".bmp").c_str(), picture.get());
    }
    for (const auto& [name, colour] : {std::pair{"menu/projekt/lata.tga", 0x808080u},
                                       std::pair{"menu/levels/lock.tga", kLevelPanelLock}}) {
      eRef<eBitmap> picture = new eBitmap(4, 4, eBitmap::RGB8);
      picture->clear(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 0xFF);
      tgaSave((media + name).c_str(), picture.get());
    }
    StreamCapture console(std::cout);
    makeMenu();
    hubLog = console.text();
    return menu.get();
  }
  // A HUD whose icons are solid: the medal yellow, the others white.
  void giveHud() {
    hud = new eUI;
    for (int32_t i = 0; i < eUI::kItemCount; ++i) {
      eRef<eUIItem> item = new eUIItem;
      item->_icons[0] = levelPanelMaterial(i == eUI::kMedals ? kLevelPanelMedal : 0xFFFFFF);
      hud->_items.append(item);
    }
    menu->setHudSource(hud.get());
  }
  // The menu drawn over black: overlay units are pixels, y down.
  void draw(uint32_t clear = 0) {
    glClearColor(float(clear >> 16 & 0xFF) / 255, float(clear >> 8 & 0xFF) / 255, float(clear & 0xFF) / 255, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    context->beginOrtho2D(0, 640, 480, 0);
    menu->innerDraw(*context);
    context->endOrtho2D();
  }
  static uint32_t at(float x, float y) { return glwin::pixel(int(x), 479 - int(y)); }
  // The hub column alone: no gradient over it.
  void plainColumn() {
    darkenBackground();
    menu->_media[eMenu::kGradient] = levelPanelMaterial(0, 0);
  }

  eLevelList savedGame;
  eRef<eUI> hud;
  std::string hubLog;
};

TEST_F(LevelPanelTest, TheHubOpensOnTheLastAccessibleLevel) {
  levelTable(7);
  open({0, 1, 2, 3, 4});
  makeHubMenu();
  EXPECT_EQ(hubLog, " ===========================> Loading hub media <===========================\n");
  EXPECT_EQ(menu->_levelPictures.count, 7) << "a table of 7 hub levels loads 7 pictures";
  ASSERT_EQ(menu->_levelPanelPageA._items.count, 1);
  EXPECT_EQ(std::string(menu->_acceptItem._text.toString().c_str()), "ACCEPT");
  EXPECT_EQ(menu->_acceptItem._command, 43707);
  EXPECT_EQ(menu->_levelPanelPageA._yOffset, 300);

  MenuTestPage pause("s");
  menu->setContext(1, &pause.page, false, false);
  frame();
  played().clear();
  menu->showLevelPanel(false);
  EXPECT_EQ(menu->getHubIndex(), 4);
  EXPECT_EQ(takeCodes(), std::vector<int32_t>{eMenu::kOpenCode});
  EXPECT_TRUE(menu->isActive());
  EXPECT_EQ(menu->currentContext(), &menu->context(2));
  EXPECT_EQ(played(), std::vector<eSample*>{appearSound()});
  EXPECT_FALSE(menu->_levelPanelPageA.allowsBack());
  frame();
  EXPECT_EQ(menu->currentContext(), &menu->context(2)) << "the panel takes the pause menu's place";
  tap(kBack);
  EXPECT_TRUE(menu->_hubPanelShown) << "back is not allowed";
  EXPECT_TRUE(menu->isActive());

  // Allowed, back closes the panel and the pause menu comes back.
  menu->showLevelPanel(true);
  takeCodes();
  tap(kBack);
  EXPECT_FALSE(menu->_hubPanelShown);
  EXPECT_FALSE(menu->isActive());
  EXPECT_EQ(menu->currentContext(), &menu->context(1));

  // None open: the first; all open: the last.
  for (int32_t j = 0; j < 7; ++j) theGame.level(j + 2)->_accessible = false;
  menu->showLevelPanel(true);
  EXPECT_EQ(menu->getHubIndex(), 0);
  open({0, 1, 2, 3, 4, 5, 6});
  menu->showLevelPanel(true);
  EXPECT_EQ(menu->getHubIndex(), 6);
}

TEST_F(LevelPanelTest, TheStickScrollsTheColumnOneLevelAboutEveryTenTicks) {
  levelTable(7);
  open({0, 1, 2, 3, 4});
  makeHubMenu()->showLevelPanel(true);
  stick(-0.4f);  // any push down steps on
  for (int32_t i = 0; i < 11; ++i) frame();
  EXPECT_EQ(menu->getHubIndex(), 4);
  frame();
  EXPECT_EQ(menu->getHubIndex(), 5);
  for (int32_t i = 0; i < 11; ++i) frame();
  EXPECT_EQ(menu->getHubIndex(), 6);
  for (int32_t i = 0; i < 30; ++i) frame();
  EXPECT_EQ(menu->getHubIndex(), 6) << "past the last picture nothing happens";
  stick(0.9f);  // (0.9 - 0.3) / 0.7 is beyond 0.7
  frame();
  EXPECT_EQ(menu->getHubIndex(), 5);
  stick(0.75f);  // 0.64 after the dead zone: not far enough
  for (int32_t i = 0; i < 30; ++i) frame();
  EXPECT_EQ(menu->getHubIndex(), 5);
  // The buttons as the stick, the clock long past 10: a step at once, then
  // one every 11 ticks.
  stick(0);
  hold(kUp);
  frame();
  EXPECT_EQ(menu->getHubIndex(), 4);
  for (int32_t i = 0; i < 10; ++i) frame();
  EXPECT_EQ(menu->getHubIndex(), 4);
  frame();
  EXPECT_EQ(menu->getHubIndex(), 3);
  hold(kUp, false);
  hold(kDown);
  for (int32_t i = 0; i < 11; ++i) frame();
  EXPECT_EQ(menu->getHubIndex(), 4);
}

TEST_F(LevelPanelTest, TheEndPagesSendTheirCommandsAndStayOpen) {
  levelTable(20);
  makeMenu();
  for (const auto& [last, hubItem] : {std::pair{18, false}, std::pair{17, true}}) {
    SCOPED_TRACE(last);
    theGame.beginSession(nullptr, last);
    menu->showLevelStatistic(false);
    EXPECT_EQ(menu->_backToHubItem._visible, hubItem);
  }
  EXPECT_TRUE(menu->_statisticsShown);
  EXPECT_EQ(menu->currentPage(), &menu->_levelPanelPageB);
  EXPECT_FALSE(menu->_levelPanelPageB.allowsBack());
  takeCodes();
  hold(kSelect);  // the button that opened the page does not select
  frame();
  EXPECT_TRUE(takeCodes().empty()) << "select was latched";
  hold(kSelect, false);
  frame();
  // Each choice sends its command and shows the page again from its first item.
  auto choose = [&](int32_t item) {
    for (int32_t i = 0; i < item; ++i) {
      stick(-1);
      frame();
      stick(0);
      frame();
    }
    tap(kSelect);
    EXPECT_TRUE(menu->isActive());
    const std::vector<int32_t> codes = takeCodes();
    return codes.size() == 1 ? codes[0] : -1;
  };
  EXPECT_EQ(choose(0), 43697);
  EXPECT_EQ(choose(1), 774);
  EXPECT_EQ(choose(2), 43699);
  EXPECT_EQ(menu->currentPage(), &menu->_levelPanelPageB);

  menu->showLevelStatistic(true);
  EXPECT_EQ(menu->currentPage(), &menu->_levelPanelPageC);
  frame();
  takeCodes();
  EXPECT_EQ(choose(0), 43705);
  EXPECT_EQ(choose(1), 774);
  tap(kBack);
  tap(kMenuKey);
  EXPECT_TRUE(menu->isActive()) << "neither back nor the menu key leaves the page";
}

TEST_F(LevelPanelTest, BackdropFadesInOverNineTicks) {
  makeMenu();
  MenuTestPage page;
  menu->setContext(0, &page.page, false, false);
  menu->setActive(true);
  frame();
  const eRef<eMaterial> clear = levelPanelMaterial(0, 0);
  for (int32_t picture : {eMenu::kCloud1, eMenu::kCloud2, eMenu::kPlasma}) menu->_media[picture] = clear;
  eMenu::menuClock = 0;
  draw(0xFFFFFF);
  EXPECT_TRUE(levelPanelNear(at(320, 30), 0x808080)) << "a band at half strength";
  EXPECT_TRUE(levelPanelNear(at(320, 420), 0x808080));
  EXPECT_EQ(at(320, 240), 0xFFFFFFu) << "nothing else yet";
  EXPECT_FALSE(eMenu::backgroundFadedIn);

  eMenu::menuClock = 9;
  draw(0xFFFFFF);
  EXPECT_TRUE(eMenu::backgroundFadedIn);
  EXPECT_EQ(at(320, 240), 0x4080C0u) << "the background picture, whole";
  EXPECT_EQ(at(320, 30), 0u);
  EXPECT_EQ(at(320, 460), 0u) << "the lower band reaches the bottom edge";
  // Faded in, it stays at full strength whatever the clock.
  eMenu::menuClock = 0;
  menu->_blackMaterial = clear;
  draw(0xFFFFFF);
  EXPECT_EQ(at(320, 240), 0x4080C0u);
  for (const auto& [y, inside] : {std::pair{61, true}, std::pair{58, false}, std::pair{413, true}, std::pair{416, false}})
    EXPECT_EQ(at(320, float(y)) == 0x4080C0u, inside) << "y " << y << ": the picture covers 60 to 414";
  // The menu closing ends it.
  tap(kMenuKey);
  EXPECT_FALSE(eMenu::backgroundFadedIn);
}

TEST_F(LevelPanelTest, CloudsDriftRightAndAreBlackUntilPastTheEdge) {
  makeMenu();
  // Left of the screen too: x from -640 to 640.
  const eRef<eMaterial> white = levelPanelMaterial(0xFFFFFF);
  auto cloudAt = [&](float clock, float x) {
    eMenu::cloudClock = clock;
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    context->beginOrtho2D(-640, 640, 480, 0);
    context->setMaterial(white.get(), 0);
    // The last layer's first cloud: size 1, y 90 to 154, speed 0.4 a tick, from x 159 - 300.
    menu->drawClouds(0.8f, 1, 159, 27.3f, 1, 0.9f, 1);
    context->endOrtho2D();
    return glwin::pixel(int((x + 640) / 2), 479 - 120);
  };
  EXPECT_EQ(cloudAt(0, -300), 0u) << "x -141: drawn black, ending at its x";
  EXPECT_EQ(cloudAt(0, -100), 0xFFFFFFu);
  // 1000 ticks on: x 259, brightness 0.9 x 259 / 512.
  EXPECT_TRUE(levelPanelNear(cloudAt(1000, 130), levelPanelScaled(0xFFFFFF, 0.9f * 259 / 512)));
  EXPECT_EQ(cloudAt(1000, 270), 0xFFFFFFu) << "the picture reaches left of x";
  // It wraps every 1240 units.
  EXPECT_TRUE(levelPanelNear(cloudAt(1000 + 3100, 130), levelPanelScaled(0xFFFFFF, 0.9f * 259 / 512)));
}

TEST_F(LevelPanelTest, TheColumnShowsTheLevelsAroundTheChosenOne) {
  levelTable(7);
  open({0, 1, 2, 3, 4});
  makeHubMenu()->showLevelPanel(true);
  plainColumn();
  giveHud();
  frame();
  draw();
  EXPECT_TRUE(levelPanelNear(at(510, 70), levelPanelScaled(levelPanelColour(3), 0.7f)));
  EXPECT_TRUE(levelPanelNear(at(510, 224), levelPanelColour(4)));
  EXPECT_TRUE(levelPanelNear(at(510, 384), levelPanelScaled(levelPanelColour(5), 0.7f)));
  EXPECT_TRUE(levelPanelNear(at(510, 470), levelPanelScaled(levelPanelColour(6), 0.4f)));
  EXPECT_TRUE(levelPanelNear(at(54, 200), levelPanelScaled(kLevelPanelMedal, 0.9f))) << "the chosen level's block";

  // A closed level under the lock.
  theGame.level(4 + 2)->_accessible = false;
  draw();
  EXPECT_EQ(at(510, 224), kLevelPanelLock);
  theGame.level(4 + 2)->_accessible = true;

  // One step on: the column moves up, the block leaves to the left.
  theGame.level(5 + 2)->_accessible = true;
  stick(-1);
  for (int32_t i = 0; i < 12 && menu->getHubIndex() == 4; ++i) frame();
  stick(0);
  ASSERT_EQ(menu->getHubIndex(), 5);
  draw();
  EXPECT_EQ(at(54, 200), 0u) << "the block starts at x -440";
  // sin(9 degrees) x 160 = 25 units of the move.
  EXPECT_TRUE(levelPanelNear(at(510, 224 - 25 - 10), levelPanelScaled(levelPanelColour(4), 1 - 0.3f * 25 / 160)));
  EXPECT_TRUE(levelPanelNear(at(510, 304 - 25 + 10), levelPanelScaled(levelPanelColour(5), 0.7f + 0.3f * 25 / 160)));
  for (int32_t i = 0; i < 9; ++i) frame();
  draw();  // past 9 ticks the move ends with this frame
  EXPECT_EQ(menu->_hubShownIndex, 5);
  draw();
  EXPECT_TRUE(levelPanelNear(at(510, 224), levelPanelColour(5)));
  EXPECT_TRUE(levelPanelNear(at(54, 200), levelPanelScaled(kLevelPanelMedal, 0.9f))) << "back at x 40";

  // Without a HUD the panel draws without icons.
  menu->setHudSource(nullptr);
  draw();
  EXPECT_EQ(at(54, 200), 0u);
  EXPECT_TRUE(levelPanelNear(at(510, 224), levelPanelColour(5)));
}

// A stick held when the panel opens (carried over from walking into the
// board) scrolls nothing until it has been let go.
TEST_F(LevelPanelTest, AStickHeldWhenThePanelOpensScrollsOnlyOnceLetGo) {
  levelTable(7);
  open({0, 1, 2, 3, 4});
  stick(-1);
  makeHubMenu()->showLevelPanel(true);
  for (int32_t i = 0; i < 40; ++i) frame();
  EXPECT_EQ(menu->getHubIndex(), 4);
  stick(0);
  frame();
  stick(-1);
  frame();
  EXPECT_EQ(menu->getHubIndex(), 5);
}

// The stick held from play when the statistics open (the hero ran through
// the finish) moves no selection until it has been let go, whichever way
// it is pushed and whether or not the menu was open already.
TEST_F(LevelPanelTest, AStickHeldWhenTheStatisticsOpenMovesNothingUntilLetGo) {
  levelTable(20);
  makeMenu();
  theGame.beginSession(nullptr, 17);
  for (const float held : {1.0f, -1.0f}) {
    SCOPED_TRACE(held);
    stick(held);
    menu->showLevelStatistic(false);
    for (int32_t i = 0; i < 5; ++i) frame();
    EXPECT_EQ(menu->_levelPanelPageB._current, 0);
    stick(0);
    frame();
    stick(-1);
    frame();
    EXPECT_EQ(menu->_levelPanelPageB._current, 1);
  }
}

// Under the pause menu's main page: the last level's counts, and in a hub,
// which holds nothing to collect, the game's totals.
TEST_F(LevelPanelTest, TheMainPageCountsTheLevelOrInAHubTheGame) {
  levelTable(3);
  theGame.level(2)->_collected[0] = 1;
  theGame.level(2)->_totals[0] = 3;
  theGame.level(3)->_totals[1] = 5;
  theGame.setCounter(0, 2);
  theGame.setCounter(1, 4);
  theGame.beginSession(nullptr, 2);
  makeMenu();
  EXPECT_EQ(menu->levelCounterText(0), eString("1/3"));
  EXPECT_EQ(menu->levelCounterText(1), eString("0/0"));
  makeHubMenu();
  EXPECT_EQ(menu->levelCounterText(0), eString("2/3"));
  EXPECT_EQ(menu->levelCounterText(1), eString("4/5"));
  EXPECT_EQ(menu->levelCounterText(2), eString("0/0"));
}

TEST_F(LevelPanelTest, PauseMenuCountersNeedARootPageOfFiveItemsAndAMedal) {
  levelTable(3);
  theGame.beginSession(nullptr, 2);
  makeMenu();
  darkenBackground();
  giveHud();
  MenuTestPage root("sssss");
  MenuTestPage four("ssss");
  MenuTestPage sub("sssss");
  sub.page._parent = &four.page;
  auto medalShown = [&](eMenuItemGroup& page, int32_t medals) {
    theGame.setCounter(0, medals);
    menu->setContext(0, &page, false, false);
    menu->setActive(true);
    for (int32_t i = 0; i < 60; ++i) frame();
    // The block follows the first item as the last drawing left it: slid in, x0 = 0.
    draw();
    draw();
    return at(56, 346) == levelPanelScaled(kLevelPanelMedal, 0.9f);
  };
  EXPECT_TRUE(medalShown(root.page, 1));
  EXPECT_FALSE(medalShown(root.page, 0)) << "before the first medal";
  EXPECT_FALSE(medalShown(four.page, 1));
  EXPECT_FALSE(medalShown(sub.page, 1)) << "not on a sub-page";
  menu->setHudSource(nullptr);
  EXPECT_FALSE(medalShown(root.page, 1));
}

}  // namespace
