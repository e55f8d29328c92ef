// Questions: the items built from answer masks, the pool's limit, and the
// node showing, answering and dismissing them over pad 0.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "core/Lang.h"
#include "tests/support/death_output.h"
#include "tests/support/stream_capture.h"
#include "tests/zib2menu/menu_node_fixture.h"
#include "zib2/menu/Question.h"

namespace {

// Every answer key, translated to itself in upper case.
void loadQuestionLanguage() {
  loadMenuLanguage({"menu_yes", "menu_no", "format", "skip_loading", "skip_saving", "retry", "manage_card", "delete"});
}

// Each code unit is cut to a char, which is enough for the ASCII texts compared here.
std::string narrow(const eWString& text) {
  std::string out;
  for (int32_t i = 0; i < text.length(); ++i) out += char(text[i]);
  return out;
}

}  // namespace

// A page that asks its question while `asking` is set (entering its item
// sets it) and logs the answers.
class QuestionAskingPage : public eMenuItemGroup {
 public:
  // Entering the item starts the question. kStayOnPage keeps the menu on this page so the question
  // can attach to it.
  int32_t enterItem(eMenuItemGroup*&, eMenuListener*) override {
    ++entered;
    asking = true;
    return kStayOnPage;
  }
  // The node polls this method every frame; returning null dismisses a shown question.
  eMenuItemGroup* getQuestion() override { return asking ? &question : nullptr; }
  // An answer is logged, and it also stops the asking, so the question does not come up again.
  void answer(int32_t flags) override {
    answers.push_back(flags);
    asking = false;
  }
  bool asking = false;
  int32_t entered = 0;
  eMenuItemGroup question;
  std::vector<int32_t> answers;
};


// theLang is saved and restored so the translated keys do not reach other tests.
class QuestionBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLang = theLang;
    loadQuestionLanguage();
  }
  void TearDown() override { theLang = savedLang; }
  eLang savedLang;
};

// Item 0 is always the question text, and the rest are answers, those from mask1 before those from
// mask2. Each answer's command is the whole mask it came from, and one mask can give two answers,
// such as 0x8800. Only yes and no come out shown. The text's _xGiven is 1 in exactly the rows
// whose mask1 gives a single yes or a single no.
TEST_F(QuestionBuildTest, ItemsFromMasks) {
  const struct Case {
    int32_t mask1, mask2;
    int32_t textX;
    const char* answers;  // text, command, shown, one per answer
  } cases[] = {
      {0x2000, 0xfffff, 0, "SKIP_SAVING 0x2000 hidden;"},
      {0x100, 0xfffff, 1, "MENU_YES 0x100 shown;"},
      {0x101, 0xfffff, 1, "MENU_YES 0x101 shown;"},
      {0x2ff, 0xfffff, 1, "MENU_NO 0x2ff shown;"},
      {0x300, 0xfffff, 0, "MENU_YES 0x300 shown;MENU_NO 0x300 shown;"},
      {0x1ff, 0x4000, 1, "MENU_YES 0x1ff shown;RETRY 0x4000 hidden;"},
      {0x10400, 0xfffff, 0, "RETRY 0x10400 hidden;DELETE 0x10400 hidden;"},
      {0x8800, 0x1000, 0, "FORMAT 0x8800 hidden;MANAGE_CARD 0x8800 hidden;SKIP_LOADING 0x1000 hidden;"},
  };
  for (const Case& c : cases) {
    eMenuItemGroup asking, q;
    buildQuestion(&q, &asking, u"Really?", 0x200ff, c.mask1, c.mask2, 0xfffff);
    ASSERT_GE(q._items.count, 1);
    const eMenuItem& text = *q._items[0];
    EXPECT_EQ(narrow(text._text), "Really?");
    EXPECT_EQ(text._command, 0x200ff);
    EXPECT_EQ(text._xGiven, c.textX) << std::hex << c.mask1;
    EXPECT_FALSE(text._enabled);
    EXPECT_TRUE(text._wordWrap);
    EXPECT_FLOAT_EQ(text._gap, -32);
    EXPECT_FLOAT_EQ(text._scale, 0.8f);
    std::string answers;
    for (int32_t i = 1; i < q._items.count; ++i) {
      const eMenuItem& a = *q._items[i];
      char line[64];
      std::snprintf(line, sizeof line, "%s 0x%x %s;", narrow(a._text).c_str(), a._command,
                    a._visible && a._enabled ? "shown" : a._visible || a._enabled ? "half" : "hidden");
      answers += line;
      EXPECT_FLOAT_EQ(a._scale, 0.7f);
    }
    EXPECT_EQ(answers, c.answers) << std::hex << c.mask1;
    EXPECT_EQ(q._parent, &asking);
    EXPECT_EQ(q._backCommand, 1689);
  }
}

TEST_F(QuestionBuildTest, PoolServes127ItemsAndDiesOnTheNext) {
  // The marker line must come before the error, so the death happens at the 128th request and not
  // earlier.
  EXPECT_DEATH(
      {
        prepareToDie();
        while (question::tempItemsUsed() < 127) question::newTempItem();
        std::fprintf(stderr, "127 in use\n");
        question::newTempItem();
      },
      "127 in use\n(.|\n)*Error\\[question\\(41\\)\\]: Too many temp items\\. Increase MAX_TEMP_ITEMS \\(128\\)\\.");
}

class QuestionNodeTest : public MenuNodeTest {
 protected:
  // The page with one item becomes context 0. The menu key opens it, and the open code is
  // discarded.
  void SetUp() override {
    MenuNodeTest::SetUp();
    loadQuestionLanguage();
    page.addItem(&item);
    makeMenu()->setContext(0, &page, false, false);
    tap(kMenuKey);
    takeCodes();
  }
  // Yes and no without buttons, the text flags 0x400, and skip saving on the button.
  void build(int32_t skipButton) {
    // The third mask's low bits carry the skip answer's button: 3 in most tests, kSelect in the
    // held-button test.
    buildQuestion(&page.question, &page, u"Save?", 0x4ff, 0x1ff, 0x2ff, 0x2000 | skipButton);
  }
  // Asks, and the frame shows the question.
  void ask() {
    page.asking = true;
    // attachLog keeps only what the showing frame printed.
    StreamCapture console(std::cout);
    frame();
    attachLog = console.text();
  }

  QuestionAskingPage page;
  eMenuItem item;
  std::string attachLog;
};

TEST_F(QuestionNodeTest, SelectAnswersWithTheCurrentAnswer) {
  build(3);
  for (const bool moveToNo : {false, true}) {
    ask();
    EXPECT_EQ(attachLog, "ATTACHING question\n");
    ASSERT_EQ(menu->currentPage(), &page.question);
    // With the text at index 0, the cursor starts on yes; one kDown moves it to no.
    EXPECT_EQ(page.question._current, 1) << "the text is never current";
    if (moveToNo) tap(kDown);
    played().clear();
    StreamCapture console(std::cout);
    tap(kSelect);
    // The answer carries only the chosen bit, 0x100 for yes or 0x200 for no, not the whole mask
    // the item was built from.
    EXPECT_EQ(page.answers, (std::vector<int32_t>{moveToNo ? 0x200 : 0x100}));
    EXPECT_EQ(console.text(), "eMenuContext::discardQuestion()\n");
    EXPECT_EQ(menu->currentPage(), &page);
    EXPECT_EQ(played(), (std::vector<eSample*>{enterSound()}));
    EXPECT_TRUE(takeCodes().empty());
    page.answers.clear();
  }
}

TEST_F(QuestionNodeTest, BackSendsTheBackCommandThenAnswersWithTheTextFlags) {
  build(3);
  ask();
  tap(kBack);
  // Back sends the question's back command 1689 as a code first, then answers the page, and the
  // menu stays active.
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{1689}));
  EXPECT_EQ(page.answers, (std::vector<int32_t>{0x400}));
  EXPECT_EQ(menu->currentPage(), &page);
  EXPECT_TRUE(menu->isActive());
}

TEST_F(QuestionNodeTest, HeldButtonAnswersOnlyAfterANewPressWhichIsNotSelect) {
  // Building with kSelect puts the skip answer on the same button that enters items.
  build(kSelect);
  // The item asks; the question comes up while the press is still held.
  hold(kSelect);
  // Frame one enters the item, and frame two attaches the question while select is still held.
  frame();
  EXPECT_EQ(page.entered, 1);
  frame();
  ASSERT_EQ(menu->currentPage(), &page.question);
  frame();
  EXPECT_TRUE(page.answers.empty()) << "held when shown";
  hold(kSelect, false);
  frame();
  EXPECT_TRUE(page.answers.empty());
  // Select is released for a frame, then pressed again. This new press gives the skip answer
  // 0x2000.
  hold(kSelect);
  frame();
  EXPECT_EQ(page.answers, (std::vector<int32_t>{0x2000}));
  EXPECT_EQ(menu->currentPage(), &page);
  EXPECT_EQ(page.entered, 1) << "the answering press is not select as well";
  frame();
  EXPECT_EQ(page.entered, 1) << "nor in the next frame, while held";
}

TEST_F(QuestionNodeTest, PageThatStopsAskingDismissesTheQuestion) {
  build(3);
  ask();
  // The page stops asking with no answer given. The next frame takes the question down and calls
  // answer with nothing.
  page.asking = false;
  frame();
  EXPECT_EQ(menu->currentPage(), &page);
  EXPECT_TRUE(page.answers.empty());
}
