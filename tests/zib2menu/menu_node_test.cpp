// The menu node driven frame by frame over pad 0 with a recording
// listener: the menu key, select and back, back items, final items, context
// switches and the stick.
#include <gtest/gtest.h>

#include "app/GameServices.h"
#include "app/KeyBindings.h"
#include "tests/zib2menu/menu_node_fixture.h"
#include "zib2/menu/LevelPanelItemGroup.h"

namespace {

// The codes the menu sends its listener when it opens and when it closes; the tests compare them,
// in order, with the item commands it also sends.
constexpr int32_t kOpen = eMenu::kOpenCode;
constexpr int32_t kClose = eMenu::kCloseCode;

// A root page with three items, the second leading to a sub-page of two
// (whose second item leads back to the root); commands 11, 12, 13 and 21, 22.
struct MenuNodeTree {
  // Each layout letter makes one item, and each 's' item is selectable, so the root has items 0 to
  // 2 and the sub-page items 0 and 1.
  MenuNodeTree() : root("sss"), sub("ss") {
    for (int32_t i = 0; i < 3; ++i) root.items[i]._command = 11 + i;
    // Root item 1 (command 12) enters the sub-page, and the sub-page's parent is the root, so
    // going back from it lands on the root.
    root.items[1]._group = &sub.page;
    sub.page._parent = &root.page;
    // Sent once when the menu key steps back from the sub-page to its parent.
    sub.page._backCommand = 29;
    sub.items[0]._command = 21;
    sub.items[1]._command = 22;
    // Pointing at the page's own parent makes this the sub-page's back item: selecting it sends 22
    // and returns to the root.
    sub.items[1]._group = &root.page;
  }
  MenuTestPage root, sub;
};

}  // namespace

TEST_F(MenuNodeTest, MenuKeyOpensGoesBackAndCloses) {
  MenuNodeTree tree;
  makeMenu()->setContext(0, &tree.root.page, false, false);
  EXPECT_EQ(theMenu, menu.get());
  frame();
  EXPECT_FALSE(menu->isActive());
  // The first frame with the key down opens the menu: the listener gets kOpen, the appear sound
  // plays and the page is given the menu's emitter.
  hold(kMenuKey);
  frame();
  EXPECT_TRUE(menu->isActive());
  EXPECT_TRUE(theGameFlowHooks.isMenuActive());
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{kOpen}));
  EXPECT_EQ(played(), (std::vector<eSample*>{appearSound()}));
  EXPECT_EQ(tree.root.page._soundEmitter, menu->_emitter.get());
  // The key acts on the press, not while held, so a second held frame sends and plays nothing.
  frame();  // held: nothing more
  hold(kMenuKey, false);
  frame();
  EXPECT_TRUE(menu->isActive());
  EXPECT_TRUE(takeCodes().empty());

  // Into the sub-page, then the other menu key goes back to the item that led there.
  tap(kDown);
  tap(kSelect);
  EXPECT_EQ(menu->currentPage(), &tree.sub.page);
  EXPECT_EQ(tree.sub.page._soundEmitter, menu->_emitter.get());
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{12}));
  hold(kMenuKey2);
  // Two frames held still go back only once, and the root's current item stays the one that led to
  // the sub-page.
  frame();
  frame();
  EXPECT_TRUE(menu->isActive());
  EXPECT_EQ(menu->currentPage(), &tree.root.page);
  EXPECT_EQ(tree.root.page._current, 1);
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{29})) << "the sub-page's back command, once";
  hold(kMenuKey2, false);
  frame();

  // On the root page the key closes; holding it does not open again.
  hold(kMenuKey);
  // Two held frames: the first closes the menu, and the second does not reopen it.
  frame();
  frame();
  EXPECT_FALSE(menu->isActive());
  EXPECT_FALSE(theGameFlowHooks.isMenuActive());
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{kClose}));
}

// While _ignoreMenuKey is set, presses of either menu key neither open the menu nor send codes;
// the flag clears only in a frame where buttons 8 and 9 are both up, and the next press then
// opens.
TEST_F(MenuNodeTest, IgnoredMenuKeyWaitsForBothButtonsUp) {
  MenuNodeTree tree;
  makeMenu()->setContext(0, &tree.root.page, false, false);
  menu->_ignoreMenuKey = true;
  hold(kMenuKey);
  hold(kMenuKey2);
  frame();
  hold(kMenuKey, false);
  frame();
  EXPECT_TRUE(menu->_ignoreMenuKey) << "button 9 still held";
  hold(kMenuKey2, false);
  frame();
  EXPECT_FALSE(menu->_ignoreMenuKey);
  EXPECT_FALSE(menu->isActive());
  EXPECT_TRUE(takeCodes().empty());
  hold(kMenuKey2);
  frame();
  EXPECT_TRUE(menu->isActive());
}

TEST_F(MenuNodeTest, PageWithoutBackIgnoresBackAndMenuKey) {
  MenuNodeTree tree;
  eLevelPanelItemGroup panel;
  eMenuItem only;
  panel.addItem(&only);
  // A level panel that refuses back ignores the back button and both menu keys: the menu stays
  // open on the panel and sends no code.
  panel._allowsBack = false;
  panel._parent = &tree.root.page;
  tree.root.items[2]._group = &panel;
  makeMenu()->setContext(0, &tree.root.page, false, false);
  tap(kMenuKey);
  // From item 0, up wraps to item 2, whose group is the panel.
  tap(kUp);  // wraps to the last item
  tap(kSelect);
  ASSERT_EQ(menu->currentPage(), &panel);
  takeCodes();
  for (int32_t button : {kBack, kMenuKey, kMenuKey2}) {
    tap(button);
    EXPECT_TRUE(menu->isActive()) << button;
    EXPECT_EQ(menu->currentPage(), &panel) << button;
  }
  EXPECT_TRUE(takeCodes().empty());
}

// Item 0 has a command and no group, so it is final: one press sends 11 and then kClose, and the
// later frame sends nothing.
TEST_F(MenuNodeTest, FinalItemSendsItsCommandThenCloses) {
  MenuNodeTree tree;
  makeMenu()->setContext(0, &tree.root.page, false, false);
  tap(kMenuKey);
  takeCodes();
  hold(kSelect);
  frame();
  EXPECT_FALSE(menu->isActive());
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{11, kClose})) << "both in the frame of the press";
  frame();
  EXPECT_TRUE(takeCodes().empty());
}

TEST_F(MenuNodeTest, BackItemSendsItsCommandAndReturnsToTheParent) {
  MenuNodeTree tree;
  tree.root.add()._command = 14;
  makeMenu()->setContext(0, &tree.root.page, false, false);
  tap(kMenuKey);
  tap(kDown);
  tap(kSelect);
  // The sub-page opens on item 0; down reaches item 1, its back item.
  tap(kDown);
  ASSERT_EQ(menu->currentPage(), &tree.sub.page);
  takeCodes();
  played().clear();
  hold(kSelect);
  frame();
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{22}));
  EXPECT_EQ(menu->currentPage(), &tree.root.page);
  // The return lands on root item 1, the item that led to the sub-page.
  EXPECT_EQ(tree.root.page._current, 1);
  EXPECT_EQ(played(), (std::vector<eSample*>{enterSound()}));
  frame();  // still held: latched, the root's item is not entered
  EXPECT_EQ(menu->currentPage(), &tree.root.page);
  EXPECT_TRUE(takeCodes().empty());
}

// With no parent page, back closes the menu and sends only kClose.
TEST_F(MenuNodeTest, BackOnTheRootPageCloses) {
  MenuNodeTree tree;
  makeMenu()->setContext(0, &tree.root.page, false, false);
  tap(kMenuKey);
  takeCodes();
  tap(kBack);
  EXPECT_FALSE(menu->isActive());
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{kClose}));
}

// A root whose context can come and go.
class MenuNodeSwitchPage : public eMenuItemGroup {
 public:
  // Context 0 counts as present only while the test sets available.
  bool isAvailable() override { return available; }
  bool available = false;
};

// Context 0 holds the pause page (third argument true) and context 1 the root. The menu follows
// the available context with the lower index: when the pause page appears, the menu opens on it
// without the appear sound and without resetting its current item or sliding its items in. When
// the page goes, the menu returns to context 1 in the open state it had before, and sends kOpen
// and kClose only if it opened for the pause page itself.
TEST_F(MenuNodeTest, PausingContextOpensWithoutResetAndRestoresTheOpenState) {
  MenuNodeTree tree;
  MenuNodeSwitchPage pause;
  eMenuItem a, b;
  pause.addItem(&a);
  pause.addItem(&b);
  pause._current = 1;
  makeMenu()->setContext(0, &pause, true, false);
  menu->setContext(1, &tree.root.page, false, false);
  frame();
  EXPECT_EQ(menu->currentContext(), &menu->context(1));

  for (const bool openBefore : {false, true}) {
    SCOPED_TRACE(openBefore);
    if (openBefore) tap(kMenuKey);
    takeCodes();
    played().clear();
    // An x of 100 on both items shows whether a slide reset ran, since a reset puts items back at
    // 650.
    a._x = b._x = 100;
    pause.available = true;
    frame();
    EXPECT_EQ(menu->currentContext(), &menu->context(0));
    EXPECT_TRUE(menu->isActive());
    EXPECT_EQ(takeCodes(), openBefore ? std::vector<int32_t>{} : std::vector<int32_t>{kOpen});
    EXPECT_TRUE(played().empty()) << "no appear sound";
    EXPECT_EQ(pause._current, 1) << "the page is not reset";
    EXPECT_EQ(a._x, 100);
    pause.available = false;
    frame();
    EXPECT_EQ(menu->currentContext(), &menu->context(1));
    EXPECT_EQ(menu->isActive(), openBefore);
    EXPECT_EQ(takeCodes(), openBefore ? std::vector<int32_t>{} : std::vector<int32_t>{kClose});
  }
}

TEST_F(MenuNodeTest, StickMovesOncePerPushBeyondTheThreshold) {
  MenuTestPage page("sssss");
  makeMenu()->setContext(0, &page.page, false, false);
  tap(kMenuKey);
  // The stick moves up only above +0.7 but moves down already at -0.7; buttons 10 and 13 move the
  // same way. Each move plays one sound, and two held frames give at most one move.
  const struct Case {
    const char* what;
    float y;
    int32_t button;  // -1: none
    int32_t current; // after two frames held, from item 2
  } cases[] = {
      {"+0.7 does nothing", 0.7f, -1, 2},
      {"+0.71 moves up", 0.71f, -1, 1},
      {"-0.7 moves down", -0.7f, -1, 3},
      {"-0.69 does nothing", -0.69f, -1, 2},
      {"button 10 is up", 0, kUp, 1},
      {"button 13 is down", 0, kDown, 3},
      {"both cancel out", 0, -2, 2},
  };
  for (const Case& c : cases) {
    page.page._current = 2;
    played().clear();
    stick(c.y);
    if (c.button >= 0) hold(c.button);
    // -2 holds up and down together, and they cancel out.
    if (c.button == -2) {
      hold(kUp);
      hold(kDown);
    }
    frame();
    frame();
    EXPECT_EQ(page.page._current, c.current) << c.what;
    EXPECT_EQ(played().size(), c.current == 2 ? 0u : 1u) << c.what;
    stick(0);
    hold(kUp, false);
    hold(kDown, false);
    // A frame at rest, so that the next case's push counts as a new one.
    frame();
  }
}

TEST_F(MenuNodeTest, LifeWithTheCheatDetectorAndTheHook) {
  MenuNodeTree tree;
  makeMenu();
  // Making a menu registers it as the cheat detector's sound server; its only child is the
  // emitter, and it draws in pass 2.
  EXPECT_EQ(theGame._cheats.soundServer, menu.get());
  ASSERT_EQ(menu->childCount(), 1);
  EXPECT_EQ(menu->childAt(0), menu->_emitter.get());
  EXPECT_TRUE(menu->hasFlag(NF_PASS2));
  menu->playCheatSound();
  EXPECT_EQ(played(), (std::vector<eSample*>{menu->_cheatSound}));
  // A null sample plays nothing.
  menu->playSound(nullptr);
  EXPECT_EQ(played().size(), 1u);
  EXPECT_EQ(menu->frustumTest(*context), VF_INSIDE);

  menu->setContext(0, &tree.root.page, false, false);
  menu->setActive(true);
  // A second setActive(true) on an open menu sends no second kOpen.
  menu->setActive(true);
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{kOpen}));
  tree.root.page._current = 2;
  // setCurrentPage writes the given context's current page directly.
  menu->setCurrentPage(0, &tree.sub.page);
  EXPECT_EQ(menu->context(0)._currentPage, &tree.sub.page);
  menu->setActive(false);
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{kClose}));

  // Dropping the last reference clears theMenu and the sound server, and the hook then reports the
  // menu inactive.
  menu = nullptr;
  EXPECT_EQ(theMenu, nullptr);
  EXPECT_EQ(theGame._cheats.soundServer, nullptr);
  EXPECT_FALSE(theGameFlowHooks.isMenuActive());
}

// On a page without items, select, up, down and the stick leave its current item alone (asking for
// it there fails an assertion), while back still closes the menu.
TEST_F(MenuNodeTest, PageWithoutItemsIsNeverUsedThroughItsCurrentItem) {
  MenuTestPage empty;
  makeMenu()->setContext(0, &empty.page, false, false);
  tap(kMenuKey);
  ASSERT_TRUE(menu->isActive());
  for (int32_t button : {kSelect, kUp, kDown}) tap(button);
  stick(1);
  frame();
  EXPECT_TRUE(menu->isActive());
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{kOpen}));
  tap(kBack);
  EXPECT_FALSE(menu->isActive());
}

// A page whose own update asks the menu to close.
class MenuNodeBreakingPage : public eMenuItemGroup {
 public:
  // An update result of 1 asks the menu to close.
  int32_t update(float) override { return breaks ? 1 : 0; }
  bool breaks = false;
};

TEST_F(MenuNodeTest, PageUpdateOfOneForcesTheClose) {
  MenuNodeBreakingPage page;
  eMenuItem item;
  page.addItem(&item);
  makeMenu()->setContext(0, &page, false, false);
  tap(kMenuKey);
  takeCodes();
  page.breaks = true;
  // The forced close prints "forceBreak" on standard output.
  StreamCapture console(std::cout);
  frame();
  EXPECT_EQ(console.text(), "forceBreak\n");
  EXPECT_FALSE(menu->isActive());
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{kClose}));
}

TEST_F(MenuNodeTest, CheatEntryButtonHeldSuspendsSelectAndBack) {
  MenuNodeTree tree;
  makeMenu()->setContext(0, &tree.root.page, false, false);
  tap(kMenuKey);
  takeCodes();
  // While button KF_R1 is held, select and back do nothing; once it is released, select acts
  // again.
  hold(KF_R1);
  tap(kSelect);
  tap(kBack);
  EXPECT_TRUE(menu->isActive());
  EXPECT_EQ(menu->currentPage(), &tree.root.page);
  EXPECT_TRUE(takeCodes().empty());
  hold(KF_R1, false);
  tap(kSelect);
  EXPECT_EQ(takeCodes(), (std::vector<int32_t>{11, kClose}));
}
