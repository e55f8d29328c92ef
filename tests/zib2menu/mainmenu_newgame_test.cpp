// The main page's new game through the menu node, frame by frame: check
// mode, the result and the new-game command told a frame apart, the no-room
// question, the formatting steps, and what check mode switches off.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "tests/support/stream_capture.h"
#include "tests/zib2menu/boot_fixture.h"
#include "tests/zib2menu/menu_node_fixture.h"
#include "zib2/menu/MainMenu.h"

// The main page with the messages it draws recorded.
class MainMenuProbe : public eMainMenu {
 public:
  using eMainMenu::eMainMenu;
  // Each UTF-16 unit is cut to one char, so only ASCII messages read back as written; the
  // formatting test compares these lines frame by frame.
  void drawMessage(eDrawContext*, eFont*, const eWString& text) override {
    std::string line;
    for (int32_t i = 0; i < text.length(); ++i) line += char(text[i]);
    messages.push_back(line);
  }
  std::vector<std::string> messages;
};

// Builds a main page in check mode with storage attached, a new-game item and an ordinary item
// whose command is 5, shown as context 1's active page.
class MainMenuTest : public MenuNodeTest {
 protected:
  void SetUp() override {
    MenuNodeTest::SetUp();
    bootLoadAnswerLanguage();
    main._storage = &storage;
    main._checkEnabled = true;
    // 775 is the code the tests expect one frame after the result code.
    main._mcNewGameCommand = 775;
    newGame._text = u"NEW GAME";
    main._newGameItem = &newGame;
    main.addItem(&newGame);
    other._command = 5;
    main.addItem(&other);
    makeMenu();
    menu->setContext(1, &main, false, false);
    menu->setActive(true);
    frame();  // the page's own check, outside check mode
    // Drops the codes from the first frame, so each test starts with none pending.
    takeCodes();
  }
  // Select held for the frame: the current item is entered.
  void choose() {
    // Select is released after the frame so the next frame does not see it still held.
    hold(kSelect);
    frame();
    hold(kSelect, false);
  }

  // Members are built in declaration order, so texts and storage exist before main is built with
  // them.
  eMemoryCardTexts texts = bootTestTexts();
  BootTestStorage storage;
  MainMenuProbe main{texts, listener};
  eMenuItem newGame, other;
};

TEST_F(MainMenuTest, NewGameTellsTheResultThenTheCommand) {
  StreamCapture out(std::cout);
  // Entering the new-game item starts the check rather than sending its command.
  choose();
  EXPECT_TRUE(main._inCheck);
  EXPECT_EQ(main.getResult(), 0) << "entering the page again cleared the result";
  EXPECT_TRUE(takeCodes().empty());
  // While the check runs: no back, no stick, no item changes.
  hold(kBack);
  stick(-1);
  frame();  // the check again
  EXPECT_TRUE(takeCodes().empty());
  EXPECT_EQ(main._current, 0);
  EXPECT_TRUE(menu->isActive());
  hold(kBack, false);
  stick(0);
  frame();
  // The result comes on its own frame; the new-game command and the close follow on the next.
  EXPECT_EQ(takeCodes(), std::vector<int32_t>{eBootMenu::kStorageUsable});
  frame();
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{775, eMenu::kCloseCode}));
  EXPECT_FALSE(main._inCheck);
  EXPECT_FALSE(menu->isActive());
  EXPECT_EQ(out.text(),
            "enter item\n"
            "eBootMenu::enter : _state: 0\n"
            "getMenuCb()->menuCallback( getResult() )\n"
            "getMenuCb()->menuCallback( _mcNewGameCommand );\n"
            "forceBreak\n");

  // Outside check mode any other item is an ordinary one.
  menu->setActive(true);
  // Drops the open code that setActive queues.
  takeCodes();
  // A stick of -1 moves down, from item 0 to item 1.
  stick(-1);
  frame();
  stick(0);
  EXPECT_EQ(main._current, 1);
  choose();
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{5, eMenu::kCloseCode}));
}

TEST_F(MainMenuTest, NoRoomAsksAndASkipTellsZero) {
  // 100 free is too little room, so the check ends in kNoRoom.
  storage.free = 100;
  main.buildQuestions(false);
  eMenuItemGroup& noRoom = main._noRoomQuestion;
  ASSERT_EQ(noRoom._items.count, 2);
  EXPECT_EQ(noRoom._items[0]->_command, eBootMenu::kSkipSaving);
  EXPECT_EQ(noRoom._items[1]->_command, eBootMenu::kSkipSaving);
  EXPECT_EQ(noRoom._parent, &main);
  frame();
  EXPECT_EQ(main._state, eBootMenu::kNoRoom);
  EXPECT_EQ(menu->currentPage(), &main) << "no question outside check mode";

  choose();
  // A stale text shows whether the question's text is set again when it is asked.
  noRoom._items[0]->_text = u"stale";
  StreamCapture out(std::cout);
  frame();
  EXPECT_EQ(menu->currentPage(), &noRoom);
  EXPECT_TRUE(noRoom._items[0]->_text == eWString(u"NO ROOM")) << "the text is set again as it is asked";
  // Retry checks again and keeps asking while there is no room.
  main.answer(eBootMenu::kRetry);
  frame();
  EXPECT_EQ(menu->currentPage(), &noRoom);
  EXPECT_NE(out.text().find("eBootMenu::enterCheckMode()\n"), std::string::npos) << out.text();
  EXPECT_TRUE(takeCodes().empty());

  // Select on the question's first item answers kSkipSaving: _ready is set now, result 0 goes out
  // on the next frame and 775 with the close one frame later.
  hold(kSelect);  // the skip's button
  frame();
  EXPECT_TRUE(main._ready);
  hold(kSelect, false);
  frame();
  EXPECT_EQ(takeCodes(), std::vector<int32_t>{0});
  frame();
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{775, eMenu::kCloseCode}));
}

TEST_F(MainMenuTest, FormattingTakesFourFramesThenReports) {
  choose();
  // Answering kFormat starts at step 2; each frame then moves one step until step 5 wraps to 0.
  main.answer(eBootMenu::kFormat);
  EXPECT_EQ(main._formatStep, 2);
  StreamCapture out(std::cout);
  std::vector<int32_t> steps, codes;
  for (int32_t i = 0; i < 6; ++i) {
    // Drawn before the frame, so each recorded step is the one whose message was drawn.
    menu->innerDraw(*context);
    steps.push_back(main._formatStep);
    frame();
    const std::vector<int32_t> now = takeCodes();
    codes.push_back(now.empty() ? -1 : now[0]);
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{2, 3, 4, 5, 0, 0}));
  EXPECT_EQ(main.messages, (std::vector<std::string>{"FORMATTING", "FORMATTING", "FORMATTING", "FORMATTING", "", ""}))
      << "then the hidden column's empty message";
  // kStorageUsable comes on the fifth frame, when the step reaches 0, and 775 on the sixth.
  EXPECT_EQ(codes, (std::vector<int32_t>{-1, -1, -1, -1, eBootMenu::kStorageUsable, 775}));
  EXPECT_NE(out.text().find("!!!!!! skiping eBootMenu::draw getResult() != 0\n"), std::string::npos);
}

// The page alone, with no menu node: check mode turns off default choice, item changes, back and
// navigation.
TEST(MainMenuPage, CheckModeSwitchesOff) {
  const eMemoryCardTexts texts = bootTestTexts();
  MenuTestListener listener;
  eMainMenu page(texts, listener);
  std::vector<std::string> log;
  MenuTestControl control(log, "c", true);
  eMenuItem a, b;
  b._group = &control;
  b._isDefault = true;
  page.addItem(&a);
  page.addItem(&b);
  EXPECT_TRUE(page.skipsItemDraw());
  EXPECT_EQ(page.getNoRoomText(), texts.noRoom);
  page.setDefaultItem();
  EXPECT_EQ(page._current, 1);
  // Leaving item 1 deselects its interactive control, the only entry logged.
  page.changeItem(1, 0);
  EXPECT_EQ(log, std::vector<std::string>{"c deselect"});
  EXPECT_TRUE(page.allowsBack());
  EXPECT_TRUE(page.isNavigable());

  page._inCheck = true;
  page._current = 0;
  page.setDefaultItem();
  // In check mode the change is ignored: the current item stays 0 and nothing is logged.
  page.changeItem(0, 1);
  EXPECT_EQ(page._current, 0);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_FALSE(page.allowsBack());
  EXPECT_FALSE(page.isNavigable());
  // Skip saving ends the wait only in check mode.
  page.answer(eBootMenu::kSkipSaving);
  EXPECT_TRUE(page._ready);
  EXPECT_EQ(page._answer, eBootMenu::kNoAnswer);
  page._formatStep = 4;
  // Entering check mode resets the format step to 0.
  page.enterCheckMode();
  EXPECT_EQ(page._formatStep, 0);
  page._inCheck = false;
  page._ready = false;
  // Outside check mode the answer is only stored, and _ready stays false.
  page.answer(eBootMenu::kSkipSaving);
  EXPECT_FALSE(page._ready);
  EXPECT_EQ(page._answer, eBootMenu::kSkipSaving);
  EXPECT_EQ(page.getQuestion(), nullptr);
}
