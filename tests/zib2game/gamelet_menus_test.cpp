// The product application's menus as its initialisation builds them: the
// main page by the size of the level table, every page's items in order with
// their commands and the pages they open, the developers' pages, the limits
// and keys that are fatal, choosing on the menu node, and the pause menu's
// entries by the loaded level.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Pad.h"
#include "app/SaveGame.h"
#include "tests/app/input_session.h"
#include "tests/support/stream_capture.h"
#include "tests/zib2game/gamelet_fixture.h"
#include "zib2/menu/Menu.h"

namespace {

// Each item of a page as "<text> <command>", then " > <page>" when it opens one.
std::vector<std::string> menuBuildRows(const eZib2Gamelet& g, const eMenuItemGroup& page) {
  // Maps each page, question and counter group to a short label so rows can name the group an item
  // opens; the lookup compares pointers, so an item whose group is not listed here ends in " > "
  // with nothing after it.
  std::vector<std::pair<const eMenuItemGroup*, std::string>> names = {
      {&g._mainMenu, "main"},        {&g._loadMenu, "load"},          {&g._saveMenu, "save"},
      {&g._optionsPage, "options"},  {&g._controlsPage, "controls"},  {&g._soundPage, "sound"},
      {&g._creditsPage, "credits"},  {&g._exitQuestion, "exit?"},     {&g._abandonQuestion, "abandon?"},
      {&g._backToHubQuestion, "hub?"}, {&g._levelPage, "levels"},     {&g._bonusLevelPage, "bonus"},
      {&g._plotsPage, "plots"},      {&g._soundVolumeCounter, "sfx counter"}, {&g._musicVolumeCounter, "music counter"},
  };
  // One entry per configurable action, labelled by its action number, so a key item's row ends in
  // "key <action>", e.g. "key 14".
  for (int32_t i = 0; i < eZib2Gamelet::kConfigurableActions; ++i)
    names.emplace_back(&g._keyControls[i], "key " + std::to_string(g._keyControls[i]._action));
  std::vector<std::string> rows;
  for (int32_t i = 0; i < page._items.count; ++i) {
    const eMenuItem* item = page._items[i];
    // Items with empty text still get the separating space, which is why every controls row starts
    // with " ", e.g. " 1294 > key 14".
    std::string row = std::string(item->_text.toString().c_str()) + " " + std::to_string(item->_command);
    if (item->_group) {
      row += " > ";
      // Scans every entry rather than stopping at the first match; each entry holds a different
      // group, so at most one label is appended.
      for (const auto& [p, name] : names)
        if (p == item->_group) row += name;
    }
    rows.push_back(row);
  }
  return rows;
}

// Compares only the first three components of the item's colour; anything after them is not
// checked.
std::vector<float> menuBuildColor(const eMenuItem& item) { return {item._color[0], item._color[1], item._color[2]}; }

// Records every code the menu node sends.
class MenuBuildListener : public eMenuListener {
 public:
  // Returns true for every code and keeps them in arrival order, so tests can compare the exact
  // sequence one frame or one choice sends.
  bool menuCallback(int32_t code) override {
    codes.push_back(code);
    return true;
  }
  std::vector<int32_t> codes;
};

class MenuBuildTest : public GameletTest {
 protected:
  // A table of n levels named "l1" ... without titles.
  static void tableOf(int32_t n) {
    // Resets the table before adding, so calling tableOf twice gives n levels, not the sum.
    theGame = eLevelList();
    // Each option adds one level named by its 1-based index, e.g. n = 3 gives "l1", "l2", "l3".
    for (int32_t i = 1; i <= n; ++i) theGame.parseOption(eString::format("+level:\"l%d\"", i));
  }
};

// Five levels and six levels give different main pages: only the six-level table offers load,
// save, new game, hub and abandon, and only there are the slot pages parented to the main page
// with back command 1689.
TEST_F(MenuBuildTest, TheMainPageFollowsTheLevelCount) {
  const struct {
    int32_t levels;
    std::vector<std::string> main;
    bool slotPagesParented;
  } cases[] = {
      {5, {"new_race 768", "credits 0 > credits", "options 1440 > options", "exit 1689 > exit?"}, false},
      {6,
       {"new_race 768", "load_game 0 > load", "new_game 0", "save_game 785 > save", "back_to_hub 1689 > hub?",
        "abandon 1689 > abandon?", "credits 0 > credits", "options 1440 > options", "exit 1689 > exit?"},
       true},
  };
  // Each case builds its own gamelet and tears it down at the end, so the pool count on the
  // question check starts from the same point each time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    initWithLevels(c.levels);
    EXPECT_EQ(menuBuildRows(*gamelet, gamelet->_mainMenu), c.main);
    for (const eSaveMenuGroup* page : {&gamelet->_loadMenu, &gamelet->_saveMenu}) {
      EXPECT_EQ(page->_parent, c.slotPagesParented ? &gamelet->_mainMenu : nullptr);
      EXPECT_EQ(page->_backCommand, c.slotPagesParented ? 1689 : 0);
    }
    EXPECT_FALSE(gamelet->_creditsItem._visible) << "on the page, never shown";
    EXPECT_EQ(menuBuildColor(gamelet->_newRaceItem), (std::vector<float>{0.9f, 0.9f, 0.9f}));
    // The new game goes through the storage check, then 775.
    EXPECT_EQ(gamelet->_mainMenu._newGameItem, &gamelet->_newGameItem);
    EXPECT_EQ(gamelet->_mainMenu._mcNewGameCommand, 775);
    EXPECT_EQ(gamelet->_mainMenu._noRoomQuestion._items.count, 2) << "the main page's questions are built";
    EXPECT_EQ(gamelet->_noPadMenu._bootMenu, &gamelet->_bootMenu);
    // The difference counts the question items taken from the pool while the menus were built.
    EXPECT_EQ(question::tempItemsUsed() - questionItems, 82) << "of the 127 the question pool has for a run";
    // The developers' entries are hidden; "Choose level" only in a full table.
    EXPECT_EQ(gamelet->_chooseLevelItem._visible, c.levels < 6);
    for (const eMenuItem* item : {&gamelet->_nextLevelItem, &gamelet->_chooseBonusLevelItem, &gamelet->_restartItem,
                                  &gamelet->_reloadItem, &gamelet->_tryAgainItem, &gamelet->_plotsItem})
      EXPECT_FALSE(item->_visible) << item->_text.toString().c_str();
    EXPECT_TRUE(gamelet->_quickSaveItem._visible);
    // Deleted and nulled inside the loop so the next case's initWithLevels starts from a new
    // gamelet.
    delete gamelet;
    gamelet = nullptr;
    // Hands back the items taken since questionItems, so the next case's count again starts from
    // that point.
    question::releaseTempItems(questionItems);
  }
}

TEST_F(MenuBuildTest, EveryPageReadsInItsOrder) {
  initWithLevels(6);
  const eZib2Gamelet& g = *gamelet;
  // Both pages share the six slot rows; slot i carries command 1024 + i, e.g. slot 3 sends 1027.
  std::vector<std::string> load = {"load_game 1689"}, save = {"save_game 1689"};
  for (int32_t i = 0; i < 6; ++i) {
    load.push_back("slot " + std::to_string(i) + " " + std::to_string(1024 + i));
    save.push_back(load.back());
  }
  load.push_back("cancel_load 0 > main");
  save.push_back("cancel_save 0 > main");
  EXPECT_EQ(menuBuildRows(g, g._loadMenu), load);
  EXPECT_EQ(menuBuildRows(g, g._saveMenu), save);
  // Item 0 is the heading and item 7 the cancel item after the six slots, which takes the larger
  // gap.
  for (const eSaveMenuGroup* page : {&g._loadMenu, &g._saveMenu}) {
    EXPECT_EQ(page->_yOffset, -64);
    EXPECT_EQ(page->_items[0]->_gap, -32);
    EXPECT_FALSE(page->_items[0]->_enabled);
    EXPECT_EQ(page->_items[7]->_gap, 64);
    EXPECT_EQ(page->_overwriteQuestion._items.count, 3) << "the page's questions are built";
  }
  EXPECT_EQ(menuBuildColor(g._loadHeading), (std::vector<float>{1.0f, 0.4f, 0.1f}));
  EXPECT_EQ(menuBuildColor(g._saveHeading), (std::vector<float>{0.9f, 0.34f, 0.0f}));

  EXPECT_EQ(menuBuildRows(g, g._optionsPage), (std::vector<std::string>{"options 1689", "controls 1521 > controls",
                                                                        "sound 23282 > sound", "back 0 > main"}));
  EXPECT_EQ(g._optionsPage._parent, &g._mainMenu);
  EXPECT_EQ(g._optionsPage._backCommand, 1689);
  EXPECT_EQ(menuBuildColor(g._optionsHeading), (std::vector<float>{0.9f, 0.34f, 0.0f}));
  EXPECT_FALSE(g._optionsHeading._enabled);

  // The controls page: the 15 actions' items first, at 0.3.
  std::vector<std::string> controls;
  // The 15 actions are not contiguous; each key item has empty text and command 1280 + action,
  // e.g. action 14 gives " 1294 > key 14".
  for (int32_t action : {0, 1, 2, 3, 4, 5, 14, 18, 19, 20, 21, 22, 23, 24, 25})
    controls.push_back(" " + std::to_string(1280 + action) + " > key " + std::to_string(action));
  EXPECT_EQ(g._controlsPage._keyCount, 15);
  // Index 6 is the seventh action in the list above, action 14; each key control also points back
  // at the controls page.
  EXPECT_STREQ(g._keyControls[6]._name.toString().c_str(), "KF_RESET_CAMERA") << "the action's name, translated";
  EXPECT_EQ(g._keyControls[6]._page, &g._controlsPage);
  // The first 15 items are exactly the key items, drawn smaller than the accept, defaults and
  // cancel items after them.
  for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(g._controlsPage._items[i]->_scale, 0.3f) << i;
  controls.insert(controls.end(), {"accept 1534 > options", "defaults 1522 > options", "cancel 1535 > options"});
  EXPECT_EQ(menuBuildRows(g, g._controlsPage), controls);
  EXPECT_EQ(g._controlsPage._scale, 0.75f);
  EXPECT_EQ(g._controlsAcceptItem._gap, 32);
  for (const eMenuItem* item : {&g._controlsAcceptItem, &g._controlsDefaultsItem, &g._controlsCancelItem})
    EXPECT_EQ(item->_scale, 0.5f);

  // Both counter items read "xxx" with command 1689 and open their counter groups; accept and
  // cancel return to the options page.
  EXPECT_EQ(menuBuildRows(g, g._soundPage),
            (std::vector<std::string>{"xxx 1689 > sfx counter", "xxx 1689 > music counter", "accept 1457 > options",
                                      "cancel 1456 > options"}));
  EXPECT_STREQ(g._soundVolumeCounter._caption.toString().c_str(), "sound_volume");
  EXPECT_STREQ(g._musicVolumeCounter._caption.toString().c_str(), "music_volume");
  EXPECT_EQ(g._soundPage._scale, 0.8f);
  EXPECT_EQ(g._soundPage._parent, &g._optionsPage);
  EXPECT_EQ(g._soundPage._backCommand, 1456);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(g._soundPage._items[i]->_scale, 0.55f) << i;
  EXPECT_EQ(g._soundAcceptItem._gap, 32);

  // One back item ends the credits, options and plots pages.
  for (const eMenuItemGroup* page : {&g._creditsPage, &g._optionsPage, &g._plotsPage})
    EXPECT_EQ(page->_items[page->_items.count - 1], &g._backItem);
  EXPECT_EQ(g._backItem._gap, 32);
  EXPECT_EQ(g._creditsPage._parent, &g._mainMenu);
  EXPECT_EQ(g._creditsPage._backCommand, 1689);
  // Credits hold two disabled text lines followed by the shared back item.
  ASSERT_EQ(g._creditsPage._items.count, 3);
  EXPECT_EQ(menuBuildColor(*g._creditsPage._items[0]), (std::vector<float>{1.0f, 0.1f, 0.1f}));
  EXPECT_EQ(menuBuildColor(*g._creditsPage._items[1]), (std::vector<float>{0.2f, 1.0f, 0.5f}));
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(g._creditsPage._items[i]->_scale, 0.7f);
    EXPECT_FALSE(g._creditsPage._items[i]->_enabled);
  }

  // The questions: text (wrapped, not selectable), yes, and no as the default.
  const struct {
    const eMenuItemGroup* page;
    const char* key;
    int32_t yes;
  } questions[] = {
      {&g._exitQuestion, "are_you_sure_exit", 771},
      {&g._abandonQuestion, "are_you_sure_abandon", 776},
      {&g._backToHubQuestion, "arey_you_sure_back_to_hub", 773},
  };
  for (const auto& q : questions) {
    SCOPED_TRACE(q.key);
    // Each question is its text (1689), yes with the question's own command, and no (1689) opening
    // the main page.
    EXPECT_EQ(menuBuildRows(g, *q.page), (std::vector<std::string>{std::string(q.key) + " 1689",
                                                                   "menu_yes " + std::to_string(q.yes),
                                                                   "menu_no 1689 > main"}));
    const eMenuItem* text = q.page->_items[0];
    EXPECT_TRUE(text->_wordWrap);
    EXPECT_FALSE(text->_enabled);
    EXPECT_EQ(text->_gap, -32);
    EXPECT_FALSE(q.page->_items[1]->_isDefault);
    // "no" is the default, which is why the choosing test finds each question opening at index 2.
    EXPECT_TRUE(q.page->_items[2]->_isDefault);
    EXPECT_EQ(q.page->_parent, nullptr);
  }

  // The plots page.
  std::vector<std::string> plots = {"large 2305", "small 2304", "disable 2306"};
  // Thirteen plot entries with commands 2320 to 2332, after the three size and disable entries.
  for (int32_t i = 0; i < 13; ++i) plots.push_back("plot " + std::to_string(i) + " " + std::to_string(2320 + i));
  plots.push_back("back 0 > main");
  EXPECT_EQ(menuBuildRows(g, g._plotsPage), plots);
}

TEST_F(MenuBuildTest, LevelsGoToTheLevelOrBonusPageUpTo31) {
  make();
  // Fatal beyond 31 levels, and for a key the language table lacks.
  tableOf(32);
  EXPECT_DEATH(gamelet->buildMenus(), "Too many levels\\. Increase MAX_LEVELS\\.");
  tableOf(6);
  EXPECT_DEATH(
      {
        loadGameletLanguage("arey_you_sure_back_to_hub");
        gamelet->buildMenus();
      },
      "eLang::convert\\(\\): tag <arey_you_sure_back_to_hub> not found\\.");

  // A full 31-level table; indices 4, 14 and 24 (levels 5, 15 and 25) get "Bonus:" titles and go
  // to the bonus page.
  tableOf(31);
  for (int32_t i = 0; i < 31; ++i)
    theGame.level(i)->_title = eWString(eString::format(i % 10 == 4 ? "Bonus: %d" : "Level %d", i + 1));
  // A lower-case "bonus:" title still lands on the level page, as the expected rows built below
  // show.
  theGame.level(0)->_title = u"bonus: lower case";
  {
    StreamCapture log(std::clog), out(std::cout);
    gamelet->buildMenus();
  }
  std::vector<std::string> levels, bonus;
  // Item commands are the 1-based level numbers; the loop splits titles with the same index rule
  // used for naming them.
  for (int32_t i = 0; i < 31; ++i)
    (i % 10 == 4 ? bonus : levels)
        .push_back(std::string(theGame.level(i)->_title.toString().c_str()) + " " + std::to_string(i + 1));
  EXPECT_EQ(menuBuildRows(*gamelet, gamelet->_bonusLevelPage),
            (std::vector<std::string>{"Bonus: 5 5", "Bonus: 15 15", "Bonus: 25 25"}));
  EXPECT_EQ(menuBuildRows(*gamelet, gamelet->_levelPage), levels);
  EXPECT_EQ(gamelet->_levelPage._items[0]->_scale, 0.45f);
  for (const eMenuItemGroup* page : {&gamelet->_levelPage, &gamelet->_bonusLevelPage}) {
    EXPECT_EQ(page->_parent, &gamelet->_mainMenu);
    EXPECT_EQ(page->_backCommand, 1689);
  }
  EXPECT_EQ(gamelet->_chooseLevelItem._group, &gamelet->_levelPage);
  EXPECT_EQ(gamelet->_chooseBonusLevelItem._group, &gamelet->_bonusLevelPage);
  EXPECT_EQ(gamelet->_plotsItem._group, &gamelet->_plotsPage);
  const std::vector<float> developer = {0.5f, 0.5f, 0.0f};
  for (const eMenuItem* item : {&gamelet->_chooseLevelItem, &gamelet->_chooseBonusLevelItem, &gamelet->_plotsItem,
                                &gamelet->_nextLevelItem, &gamelet->_restartItem, &gamelet->_reloadItem,
                                &gamelet->_tryAgainItem, &gamelet->_reloadScriptsItem})
    EXPECT_EQ(menuBuildColor(*item), developer) << item->_text.toString().c_str();
  EXPECT_EQ(menuBuildColor(gamelet->_quickSaveItem), (std::vector<float>{0.89f, 0.89f, 0.89f}));
  // Developer and quick-save items each send their own command, checked by the item's text on
  // failure.
  const std::vector<std::pair<const eMenuItem*, int32_t>> commands = {
      {&gamelet->_nextLevelItem, 772}, {&gamelet->_restartItem, 768},     {&gamelet->_reloadItem, 774},
      {&gamelet->_tryAgainItem, 769},  {&gamelet->_quickSaveItem, 770}, {&gamelet->_reloadScriptsItem, 777}};
  for (const auto& [item, command] : commands) EXPECT_EQ(item->_command, command) << item->_text.toString().c_str();
}

TEST_F(MenuBuildTest, ChoosingOnTheMenuNode) {
  InputSession input;
  writeGameletMenuMedia(folders.root());
  initWithLevels(6);
  MenuBuildListener listener;
  StreamCapture log(std::clog), out(std::cout), err(std::cerr);
  eMenu::menuSerialize = true;
  eRef<eMenu> menu = new eMenu(&listener);
  eMenu::menuSerialize = false;
  // Puts the main page on the menu before the first frame.
  menu->setContext(1, &gamelet->_mainMenu, false, false);
  *getPad(0) = ePadDevice();
  // One menu frame of dt 1 with button 0 held or released; the test always follows a press with a
  // released frame, so each frame(true) is a fresh press.
  const auto frame = [&](bool select) {
    getPad(0)->buttons[0] = select ? 1 : 0;
    menu->update(nullptr, 1, 0, nullptr, false);
  };
  // A released first frame, then activation; codes sent on opening are discarded so only choices
  // are checked.
  frame(false);
  menu->setActive(true);
  listener.codes.clear();

  // Controls: the page shows, and 1521 goes out in the same frame.
  menu->setCurrentPage(1, &gamelet->_optionsPage);
  // The options heading is disabled, so the page starts on its first selectable item, controls.
  EXPECT_EQ(gamelet->_optionsPage.getCurrentItem(), &gamelet->_controlsItem) << "the heading is not selectable";
  frame(true);
  EXPECT_EQ(menu->currentPage(), &gamelet->_controlsPage);
  EXPECT_EQ(listener.codes, std::vector<int32_t>{1521});
  frame(false);

  // Sound: the music preview plays while the page is open; accept leaves
  // it as back, with 1457, and the preview stops.
  writeLevelWav(folders.root() + "sound/mnu_music.wav", 8000, 4410, true);
  testing::internal::CaptureStdout();
  // The counter plays its preview through the menu's emitter.
  gamelet->_musicVolumeCounter.setSoundEmitter(menu->_emitter.get());
  listener.codes.clear();
  menu->setCurrentPage(1, &gamelet->_optionsPage);
  // Index 2 is the sound item: heading 0, controls 1, sound 2.
  gamelet->_optionsPage.setCurrentIndex(2);
  frame(true);
  EXPECT_EQ(menu->currentPage(), &gamelet->_soundPage);
  EXPECT_NE(gamelet->_musicVolumeCounter._preview, nullptr);
  frame(false);
  // Two down pushes, each followed by a neutral frame, move from the sound counter (0) past the
  // music counter (1) to accept (2).
  for (int32_t down = 0; down < 2; ++down) {
    getPad(0)->leftY = -1;
    frame(false);
    getPad(0)->leftY = 0;
    frame(false);
  }
  EXPECT_EQ(gamelet->_soundPage.getCurrentItem(), &gamelet->_soundAcceptItem);
  frame(true);
  frame(false);
  EXPECT_EQ(menu->currentPage(), &gamelet->_optionsPage);
  // 23282 comes from choosing sound on the options page and 1457 from accept.
  EXPECT_EQ(listener.codes, (std::vector<int32_t>{23282, 1457}));
  EXPECT_EQ(gamelet->_musicVolumeCounter._preview, nullptr);
  // The trace shows enter on opening and leave on accepting, with cursor toggles around them in
  // that order.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "cursor on\n eMusicVolumeCounter::enter() cursor off\ncursor on\ncursor off\n"
            " eMusicVolumeCounter::leave() ");

  // The window closed from the sound page: the exit question replaces the
  // page (as the application does on the window's close), and the preview
  // stops with it, not at the next level load.
  testing::internal::CaptureStdout();
  menu->setCurrentPage(1, &gamelet->_optionsPage);
  gamelet->_optionsPage.setCurrentIndex(2);
  frame(true);
  frame(false);
  EXPECT_EQ(menu->currentPage(), &gamelet->_soundPage);
  EXPECT_NE(gamelet->_musicVolumeCounter._preview, nullptr);
  menu->setActive(true);
  // Replacing the sound page directly, without a choice on it, must still call leave and drop the
  // preview.
  menu->setCurrentPage(1, &gamelet->_exitQuestion);
  EXPECT_EQ(gamelet->_musicVolumeCounter._preview, nullptr);
  const std::string closed = testing::internal::GetCapturedStdout();
  EXPECT_NE(closed.find(" eMusicVolumeCounter::leave() "), std::string::npos) << closed;

  // Each question opens on "no", which returns to the main page with 1689.
  for (eMenuItemGroup* question :
       {&gamelet->_exitQuestion, &gamelet->_abandonQuestion, &gamelet->_backToHubQuestion}) {
    listener.codes.clear();
    menu->setCurrentPage(1, question);
    // Each question opens on its default "no" at index 2.
    EXPECT_EQ(question->_current, 2);
    frame(true);
    frame(false);
    EXPECT_EQ(menu->currentPage(), &gamelet->_mainMenu);
    EXPECT_EQ(listener.codes, std::vector<int32_t>{1689});
  }

  // The exit question's yes: 771, and the menu closes.
  listener.codes.clear();
  menu->setCurrentPage(1, &gamelet->_exitQuestion);
  // Index 1 is "yes".
  gamelet->_exitQuestion.setCurrentIndex(1);
  frame(true);
  // "yes" sends its command and then the close code, in that order, in the same frame.
  EXPECT_EQ(listener.codes, (std::vector<int32_t>{771, eMenu::kCloseCode}));
  EXPECT_FALSE(menu->isActive());
  *getPad(0) = ePadDevice();
  menu = nullptr;
}

TEST_F(MenuBuildTest, PauseMenuEntriesFollowTheLoadedLevel) {
  make();
  // Bit flags for the entries each case expects visible; kHubRules covers the publisher line, the
  // main page's check, and hiding save.
  enum : uint8_t { kBackToHub = 1, kNewRace = 2, kNewGame = 4, kLoadGame = 8, kAbandon = 16, kHubRules = 32 };
  const struct {
    bool hubFirst;
    int32_t level;
    bool saved;
    uint8_t shown;
  } cases[] = {
      // First level "21_ladownia": the hub is level 1, the return level 2.
      {true, 1, false, kNewGame | kHubRules},
      {true, 1, true, kNewGame | kLoadGame | kHubRules},
      {true, 2, true, kAbandon},
      {true, 3, false, kBackToHub | kAbandon},
      {true, 6, false, kBackToHub | kAbandon},
      {true, 7, false, kAbandon},
      {true, 8, false, kBackToHub | kAbandon},
      {true, 12, false, kAbandon},
      {true, 13, false, kBackToHub | kNewRace | kAbandon},
      {true, 16, false, kAbandon},
      {true, 20, false, kAbandon},
      {true, 22, false, kBackToHub | kAbandon},
      {true, 23, false, kAbandon},
      {true, 24, false, kBackToHub | kAbandon},
      // Any other first level: the hub is the return level 1, nothing special.
      {false, 1, true, kNewGame | kLoadGame | kHubRules},
      {false, 2, true, kBackToHub | kAbandon},
      {false, 7, false, kBackToHub | kAbandon},
      {false, 13, false, kBackToHub | kAbandon},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.hubFirst ? "hub first, level " : "level ") << c.level
                                    << (c.saved ? ", saved" : ""));
    gamelet->_firstLevelIsHub = c.hubFirst;
    // With the hub first the return level is 2, otherwise 1; this pairs with _firstLevelIsHub for
    // every case.
    gamelet->_returnLevel = c.hubFirst ? 2 : 1;
    gamelet->_loadedLevel = c.level;
    // Only whether a save file exists matters to these cases: hub cases differing only in it
    // differ only in kLoadGame.
    if (c.saved)
      steam.files[kSaveGameName] = std::string(16, 's');
    else
      steam.files.erase(kSaveGameName);
    // Set the other way: the restart decides it.
    gamelet->_saveGameItem._visible = (c.shown & kHubRules) != 0;
    {
      StreamCapture log(std::clog), out(std::cout);
      // The restart recomputes every entry's visibility from the loaded level, the hub setting and
      // the save file.
      gamelet->restart();
    }
    EXPECT_EQ(gamelet->_backToHubItem._visible, (c.shown & kBackToHub) != 0);
    EXPECT_EQ(gamelet->_newRaceItem._visible, (c.shown & kNewRace) != 0);
    EXPECT_EQ(gamelet->_newGameItem._visible, (c.shown & kNewGame) != 0);
    EXPECT_EQ(gamelet->_loadGameItem._visible, (c.shown & kLoadGame) != 0);
    EXPECT_EQ(gamelet->_abandonItem._visible, (c.shown & kAbandon) != 0);
    EXPECT_EQ(gamelet->_publisherLine._visible, (c.shown & kHubRules) != 0);
    // The main page's check is enabled only in the hub.
    EXPECT_EQ(gamelet->_mainMenu._checkEnabled, (c.shown & kHubRules) != 0);
    // Saving to a slot is offered everywhere but in the hub.
    EXPECT_EQ(gamelet->_saveGameItem._visible, (c.shown & kHubRules) == 0);
  }

  // A new game in the hub: abandon in place of new game and load game.
  gamelet->_firstLevelIsHub = true;
  gamelet->_returnLevel = 2;
  gamelet->_loadedLevel = 1;
  // A save exists, so the hub shows load game before the new game starts.
  steam.files[kSaveGameName] = std::string(16, 's');
  {
    StreamCapture log(std::clog), out(std::cout);
    gamelet->restart();
  }
  // Guards the precondition: load game must be shown for its hiding by newGame to mean anything.
  ASSERT_TRUE(gamelet->_loadGameItem._visible);
  // Starting a new game in the hub hides new game and load game and shows abandon, without a
  // restart.
  gamelet->newGame();
  EXPECT_FALSE(gamelet->_newGameItem._visible);
  EXPECT_FALSE(gamelet->_loadGameItem._visible);
  EXPECT_TRUE(gamelet->_abandonItem._visible);
}

}  // namespace
