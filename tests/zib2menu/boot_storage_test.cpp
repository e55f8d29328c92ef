// The boot menu's storage check over a storage of the test's: the state
// table, the question pages, the answers, and a question asked and skipped
// through the menu node.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "tests/support/stream_capture.h"
#include "tests/zib2menu/boot_fixture.h"
#include "tests/zib2menu/menu_node_fixture.h"
#include "zib2/menu/BootMenu.h"

namespace {

// Each UTF-16 unit is cast to one char, so only plain ASCII text reads back unchanged; the page
// tables below compare item texts through it.
std::string bootNarrow(const eWString& text) {
  std::string out;
  for (int32_t i = 0; i < text.length(); ++i) out += char(text[i]);
  return out;
}

}  // namespace

// Each case gets a fresh storage and page, so nothing carries over between rows. The rows fix the
// thresholds: with no saves, 138240 free is usable and 138239 is not; with two saves, 4096 free
// gives state 0 and 4095 gives state 1.
TEST(BootStorage, CheckStates) {
  const eMemoryCardTexts texts = bootTestTexts();
  const struct Case {
    const char* what;
    int32_t status, free, saves;
    bool checkSpace;
    // Only the status 1 rows rely on this: they expect the state they started with, 3 stays 3 and
    // 1 stays 1, while every other row overwrites it.
    int32_t before;  // _state before the check
    int32_t state, result;
    bool possible, listed;
  } cases[] = {
      {"usable, room for the save area", 2, 138240, 0, true, 6, 0, 0x1234, true, false},
      {"one byte short, no save", 2, 138239, 0, true, 6, 3, 0, false, true},
      {"no storage", 4, 2147483647, 0, true, 0, 2, 0, false, false},
      {"status 3", 3, 2147483647, 0, true, 0, 4, 0, false, false},
      {"status 5", 5, 2147483647, 0, true, 0, 5, 0, false, false},
      {"status 1 keeps no room", 1, 0, 0, true, 3, 3, 0, false, false},
      {"status 1 keeps short of room", 1, 0, 0, true, 1, 1, 0, true, false},
      {"two saves, 5000 free", 2, 5000, 2, true, 6, 0, 0x1234, true, true},
      {"two saves, 4096 free", 2, 4096, 2, true, 6, 0, 0x1234, true, true},
      {"two saves, 4095 free", 2, 4095, 2, true, 6, 1, 0x1234, true, true},
      {"five saves, none free", 2, 0, 5, true, 6, 1, 0x1234, true, true},
      {"six saves, none free", 2, 0, 6, true, 6, 0, 0x1234, true, true},
      {"space not checked", 2, 0, 0, false, 3, 0, 0x1234, true, false},
      {"space not checked, no storage", 4, 0, 0, false, 0, 2, 0, false, false},
  };
  for (const Case& c : cases) {
    BootTestStorage storage;
    storage.status = c.status;
    storage.free = c.free;
    storage.saves(c.saves);
    eBootMenu page(texts);
    page._storage = &storage;
    page._checkSpace = c.checkSpace;
    page._state = c.before;
    // The result is preset to a value no row expects, so a row expecting 0 or 0x1234 shows that
    // the check wrote it.
    page._result = 0x1235;
    EXPECT_EQ(page.checkStorage(7), c.possible) << c.what;
    EXPECT_EQ(page._state, c.state) << c.what;
    EXPECT_EQ(page.getResult(), c.result) << c.what;
    // getStatus is const, so its log is mutable; each check must ask the status exactly once,
    // passing on the argument it was given.
    EXPECT_EQ(storage.statusArgs, std::vector<int32_t>{7}) << c.what;
    // Rows expect the "ZIB2SG" listing only with status 2, space checked and free space under
    // 138240.
    EXPECT_EQ(storage.listed, c.listed ? std::vector<std::string>{"ZIB2SG"} : std::vector<std::string>{})
        << c.what;
  }
}

// Free space is 0 and the status keeps its default of 2, so only the save count can lift the state
// off kNoRoom.
TEST(BootStorage, OnlyTheSixSaveSlotsCount) {
  BootTestStorage storage;
  storage.free = 0;
  // Wrong digits, missing underscores, a dot and an overlong number each fail to count, so this
  // list still counts as no saves.
  storage.entries = {"ZIB2SG6_", "ZIB2SGX", "ZIB2.SG", "ZIB2SG5", "ZIB2SG10_", "ZIB2SG1234567890_"};
  const eMemoryCardTexts texts = bootTestTexts();
  eBootMenu page(texts);
  page._storage = &storage;
  page.checkStorage(0);
  EXPECT_EQ(page._state, eBootMenu::kNoRoom);
  // One well-formed entry is enough to move the state from kNoRoom to kShortOfRoom.
  storage.entries.push_back("ZIB2SG5_");
  page.checkStorage(0);
  EXPECT_EQ(page._state, eBootMenu::kShortOfRoom);
}

TEST(BootStorage, TheSystemsStorageIsAlwaysUsable) {
  const eMemoryCardTexts texts = bootTestTexts();
  eBootMenu page(texts);
  EXPECT_EQ(page._state, eBootMenu::kNotChecked);
  EXPECT_EQ(page._storage, &theMC);
  // The entry count is read before the check so the last line can show that nothing was listed.
  const int32_t listed = theMC.getEntryCount();
  EXPECT_TRUE(page.checkStorage(1));
  EXPECT_EQ(page._state, eBootMenu::kUsable);
  EXPECT_EQ(page.getResult(), eBootMenu::kStorageUsable);
  EXPECT_EQ(theMC.getEntryCount(), listed) << "all the room there is: nothing is listed";
}

TEST(BootStorage, PagesAnswersAndEntering) {
  // Every trace line the page prints is captured and compared in full at the end.
  StreamCapture out(std::cout);
  const eMemoryCardTexts texts = bootTestTexts();
  BootTestStorage storage;
  eBootMenu page(texts);
  page._storage = &storage;
  eMenuItem item;
  item._command = 9;
  page.addItem(&item);
  MenuTestListener listener;
  eMenuItemGroup* next = &page;

  // The check passes: update asks to close; the item sends its command.
  EXPECT_EQ(page.update(1), 1);
  // The check passed, so the item goes through and the listener receives its command 9.
  EXPECT_EQ(page.enterItem(next, &listener), 0);
  EXPECT_EQ(listener.codes, std::vector<int32_t>{9});
  EXPECT_EQ(page.getQuestion(), nullptr);

  // States 2 to 4 with space checked: an item waits for the question.
  for (const int32_t status : {4, 3}) {
    // Status 4 and status 3 both lead to page C, and while a question is up the item stays on the
    // page and sets kEnteredWhileAsking.
    storage.status = status;
    EXPECT_EQ(page.update(1), 0) << status;
    EXPECT_EQ(page.getQuestion(), &page._questions[eBootMenu::kPageC]) << status;
    EXPECT_EQ(page.enterItem(next, &listener), eMenuItemGroup::kStayOnPage) << status;
    EXPECT_EQ(page.getResult(), eBootMenu::kEnteredWhileAsking) << status;
  }
  storage.status = 2;
  // With no saves and nothing free, status 2 gives state 3, whose question is page D.
  storage.free = 0;
  page.update(1);
  EXPECT_EQ(page.getQuestion(), &page._questions[eBootMenu::kPageD]);
  // Turning the space check off while in kNoRoom removes the question without a new check.
  page._checkSpace = false;
  page._state = eBootMenu::kNoRoom;
  EXPECT_EQ(page.getQuestion(), nullptr) << "the load page asks nothing about room";
  EXPECT_EQ(page.enterItem(next, &listener), 0) << "nor does it hold items back";
  storage.status = 5;
  page.update(1);
  EXPECT_EQ(page.getQuestion(), nullptr);
  // The second 9 comes from the enterItem with the space check off; both refused entries sent
  // nothing.
  EXPECT_EQ(listener.codes, (std::vector<int32_t>{9, 9}));

  // Retry checks again; a skip closes; anything else waits.
  page.answer(eBootMenu::kRetry);
  // A retry runs the check again, which is the extra enterCheckMode line in the trace, and it
  // clears the answer without closing.
  EXPECT_EQ(page.preUpdate(1), 0);
  EXPECT_EQ(page._answer, eBootMenu::kNoAnswer);
  // Both skips make preUpdate return 1, which closes the menu, and they clear the answer.
  for (const int32_t skip : {eBootMenu::kSkipLoading, eBootMenu::kSkipSaving}) {
    page.answer(skip);
    EXPECT_EQ(page.preUpdate(1), 1) << skip;
    EXPECT_EQ(page._answer, eBootMenu::kNoAnswer) << skip;
  }
  // Format is neither a retry nor a skip: it stays pending and preUpdate returns 0.
  page.answer(eBootMenu::kFormat);
  EXPECT_EQ(page.preUpdate(1), 0);
  EXPECT_EQ(page._answer, eBootMenu::kFormat);

  page.setCurrentIndex(0);
  page.setDefaultItem();
  page.enter();
  EXPECT_EQ(page.getResult(), 0);
  EXPECT_FALSE(page.allowsBack());
  // Each update prints one enterCheckMode line, and each refused enterItem prints its own line.
  EXPECT_EQ(out.text(),
            "eBootMenu::enterCheckMode()\n"  // 6 -> 0
            "eBootMenu::enterCheckMode()\n"  // -> 2
            "eBootMenu::enterItem()\n"
            "eBootMenu::enterCheckMode()\n"  // -> 4
            "eBootMenu::enterItem()\n"
            "eBootMenu::enterCheckMode()\n"  // -> 3
            "eBootMenu::enterCheckMode()\n"  // -> 5
            "eBootMenu::enterCheckMode()\n"  // the retry
            "eBootMenu::setDefaultItem\n"
            "eBootMenu::enter : _state: 5\n");
}

class BootQuestionTest : public MenuNodeTest {
 protected:
  void SetUp() override {
    MenuNodeTest::SetUp();
    // The answer words become their own upper-case forms, so item texts below read as plain words.
    bootLoadAnswerLanguage();
  }
};

// Each page's items as "command text" pairs.
std::string bootPageItems(const eMenuItemGroup& page) {
  std::string out;
  for (const eMenuItem* item : page._items) {
    char command[16];
    // Commands are printed in hex, so the tables' 2000, 802 and 4003 are hex values.
    std::snprintf(command, sizeof command, "%x", item->_command);
    out += std::string(command) + " " + bootNarrow(item->_text) + ";";
  }
  return out;
}

TEST_F(BootQuestionTest, PagesAndASkippedQuestion) {
  const eMemoryCardTexts texts = bootTestTexts();
  BootTestStorage storage;
  storage.status = 4;
  eBootMenu page(texts, &listener);
  page._storage = &storage;
  eMenuItem item;
  page.addItem(&item);
  // false builds the pages for saving; all seven pages get the page as parent so that leaving a
  // question returns to it.
  page.buildQuestions(false);
  const char* const saving[] = {
      "2000 ;2001 SKIP_SAVING;4000 RETRY;",
      "2000 ;2001 SKIP_SAVING;4000 RETRY;",
      "2000 ;2000 SKIP_SAVING;",
      "2000 ;2000 SKIP_SAVING;",
      "2000 ;4000 RETRY;802 FORMAT;2001 SKIP_SAVING;",
      "2000 ;4003 RETRY;2000 SKIP_SAVING;",
      "2000 ;4003 RETRY;2000 SKIP_SAVING;",
  };
  // Pages are named A to G after their index in these messages.
  for (int32_t i = 0; i < eBootMenu::kQuestionPages; ++i) {
    EXPECT_EQ(bootPageItems(page._questions[i]), saving[i]) << "page " << char('A' + i);
    EXPECT_EQ(page._questions[i]._parent, &page);
  }

  // Status 4: page C is asked; its skip (button 0) closes the menu.
  StreamCapture out(std::cout);
  // The first frame runs the check with status 4, reaching kNoStorage, then shows page C and sends
  // the open code.
  makeMenu();
  menu->setContext(1, &page, false, false);
  menu->setActive(true);
  frame();
  EXPECT_EQ(page._state, eBootMenu::kNoStorage);
  EXPECT_EQ(menu->currentPage(), &page._questions[eBootMenu::kPageC]);
  EXPECT_EQ(takeCodes(), std::vector<int32_t>{eMenu::kOpenCode});
  // Select on page C records kSkipSaving, but the menu stays active during this frame.
  hold(kSelect);
  frame();
  EXPECT_EQ(page._answer, eBootMenu::kSkipSaving);
  EXPECT_TRUE(menu->isActive());
  // The following frame's preUpdate acts on the skip, closes the menu and clears the answer.
  frame();
  EXPECT_FALSE(menu->isActive());
  EXPECT_EQ(takeCodes(), std::vector<int32_t>{eMenu::kCloseCode});
  EXPECT_EQ(page._answer, eBootMenu::kNoAnswer);
}

TEST_F(BootQuestionTest, LoadingPagesSkipLoading) {
  const eMemoryCardTexts texts = bootTestTexts();
  eBootMenu page(texts);
  // With true, pages A, B, C and E carry the loading commands and SKIP_LOADING, while D, F and G
  // keep the saving ones.
  page.buildQuestions(true);
  const char* const loading[] = {
      "1000 ;1001 SKIP_LOADING;4000 RETRY;",
      "1000 ;1001 SKIP_LOADING;4000 RETRY;",
      "1000 ;1000 SKIP_LOADING;",
      "2000 ;2000 SKIP_SAVING;",
      "1000 ;4000 RETRY;802 FORMAT;1001 SKIP_LOADING;",
      "2000 ;4003 RETRY;2000 SKIP_SAVING;",
      "2000 ;4003 RETRY;2000 SKIP_SAVING;",
  };
  for (int32_t i = 0; i < eBootMenu::kQuestionPages; ++i)
    EXPECT_EQ(bootPageItems(page._questions[i]), loading[i]) << "page " << char('A' + i);
}
