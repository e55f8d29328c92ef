// Choosing the current item of a page, telling its controls, and entering it.
#include <gtest/gtest.h>

#include "tests/zib2menu/menu_fixture.h"
#include "zib2/menu/LevelPanelItemGroup.h"

namespace {

TEST(MenuSelection, DefaultItem) {
  const struct Case {
    const char* layout;
    int32_t current;
  } cases[] = {
      {"ddd", 0},    // nothing selectable
      {"", 0},       // no items
      {"dsDs", 2},   // the default wins over an earlier selectable
      {"DsD", 0},    // the first default
      {"dss", 1},    // no default: the first selectable
      {"ess", 1},    // a disabled default is passed over
      {"Hss", 1},    // so is a hidden one
      {"ddsdD", 4},  // a default anywhere
  };
  for (const Case& c : cases) {
    MenuTestPage p(c.layout);
    p.page._current = 7;
    p.page.setDefaultItem();
    EXPECT_EQ(p.page._current, c.current) << c.layout;
  }
}

TEST(MenuSelection, NextAndPreviousWrapRoundSelectableItems) {
  const struct Case {
    const char* layout;
    int32_t from;
    int32_t next, previous;  // -1: false, current unchanged
  } cases[] = {
      {"ddd", 0, -1, -1},  // nothing selectable
      {"s", 0, -1, -1},    // nothing else
      {"dsd", 1, -1, -1},  // a single selectable item never moves
      {"sss", 1, 2, 0},    // neighbours
      {"sss", 2, 0, 1},    // the last wraps to the first
      {"sss", 0, 1, 2},    // the first wraps to the last
      {"dsdsd", 3, 1, 1},  // wraps to the first selectable before the current one
      {"shdhs", 0, 4, 4},  // hidden and disabled items are passed over
      {"dsd", 0, 1, 1},    // from an item that is not selectable
      {"ssss", 3, 0, 2},   // the last of four
  };
  for (const Case& c : cases) {
    for (bool forward : {true, false}) {
      MenuTestPage p(c.layout);
      p.page._current = c.from;
      const int32_t want = forward ? c.next : c.previous;
      const bool moved = forward ? p.page.selectNext() : p.page.selectPrevious();
      EXPECT_EQ(moved, want >= 0) << c.layout << " from " << c.from << (forward ? " next" : " previous");
      EXPECT_EQ(p.page._current, want >= 0 ? want : c.from)
          << c.layout << " from " << c.from << (forward ? " next" : " previous");
    }
  }
}

TEST(MenuSelection, OnlyInteractiveControlsHearOfTheCurrentItem) {
  std::vector<std::string> log;
  MenuTestControl a(log, "a", true), subPage(log, "sub", false), c(log, "c", true);
  MenuTestPage p("ssss");
  p.items[0]._group = &a;
  p.items[1]._group = &subPage;
  p.items[3]._group = &c;

  p.page.changeItem(-1, 0);  // the page is shown
  EXPECT_TRUE(p.page.selectNext());
  EXPECT_TRUE(p.page.selectNext());
  EXPECT_TRUE(p.page.selectNext());
  EXPECT_TRUE(p.page.selectNext());  // wraps from c to a
  p.page.changeItem(0, -1);          // the page is left
  EXPECT_EQ(log,
            (std::vector<std::string>{"a select", "a deselect", "c select", "c deselect", "a select", "a deselect"}));

  // setDefaultItem and setCurrentIndex tell nobody; an empty page ignores changeItem.
  log.clear();
  p.page.setDefaultItem();
  p.page.setCurrentIndex(3);
  MenuTestPage empty;
  empty.page.changeItem(0, 1);
  EXPECT_TRUE(log.empty());
}

TEST(MenuSelection, UpdateRunsTheCurrentItemsInteractiveControl) {
  std::vector<std::string> log;
  MenuTestControl control(log, "control", true), subPage(log, "sub", false);
  MenuTestPage p("sss");
  p.items[0]._group = &control;
  p.items[1]._group = &subPage;
  for (int32_t current : {0, 1, 2}) {
    p.page._current = current;
    EXPECT_EQ(p.page.update(1), 0);
  }
  EXPECT_EQ(log, std::vector<std::string>{"control update"});
  MenuTestPage empty;
  EXPECT_EQ(empty.page.update(1), 0);
}

TEST(MenuSelection, EnteringSendsTheCommandThenGoesToTheSubPage) {
  std::vector<std::string> log;
  MenuTestControl subPage(log, "sub", false);
  eMenuItemGroup* const none = nullptr;
  const struct Case {
    int32_t command;
    eMenuItemGroup* group;
    bool listening;
    std::vector<int32_t> sent;
    int32_t result;
  } cases[] = {
      {775, &subPage, true, {775}, eMenuItemGroup::kGoToPage},  // both in one item
      {0, &subPage, true, {}, eMenuItemGroup::kGoToPage},
      {1440, none, true, {1440}, 0},  // final: the menu closes
      {0, none, true, {}, 0},
      {784, &subPage, false, {}, eMenuItemGroup::kGoToPage},  // no listener to tell
  };
  for (const Case& c : cases) {
    MenuTestPage p("ss");
    p.page._current = 1;
    p.items[1].set(u"item", c.command, c.group);
    MenuTestListener listener;
    eMenuItemGroup* page = &p.page;
    EXPECT_EQ(p.page.enterItem(page, c.listening ? &listener : nullptr), c.result) << c.command;
    EXPECT_EQ(listener.codes, c.sent) << c.command;
    EXPECT_EQ(page, c.group ? c.group : &p.page) << c.command;
  }
  EXPECT_EQ(eMenuItemGroup::kGoToPage, -0xd0000);
  EXPECT_EQ(eMenuItemGroup::kStayOnPage, -0xc0000);
}

TEST(MenuSelection, BackItemLeadsToTheParent) {
  std::vector<std::string> log;
  MenuTestControl parent(log, "parent", false), other(log, "other", false);
  MenuTestPage p("sss");
  p.items[0]._group = &parent;
  p.items[1]._group = &other;
  EXPECT_FALSE(p.page.isBackItem(&p.items[0])) << "a root page has no back item";
  EXPECT_FALSE(p.page.isBackItem(&p.items[2])) << "no group is not a missing parent";
  p.page._parent = &parent;
  EXPECT_TRUE(p.page.isBackItem(&p.items[0]));
  EXPECT_FALSE(p.page.isBackItem(&p.items[1]));
  EXPECT_FALSE(p.page.isBackItem(&p.items[2]));
}

TEST(MenuSelection, LevelPanelPagesMayRefuseBack) {
  eLevelPanelItemGroup panel;
  eMenuItemGroup* page = &panel;
  EXPECT_TRUE(page->allowsBack());
  panel._allowsBack = false;
  EXPECT_FALSE(page->allowsBack());
}

TEST(MenuSelection, NewItemsAndPagesHoldTheirDefaults) {
  const eMenuItem item;
  EXPECT_TRUE(item._text == eWString(u"Default menu"));
  EXPECT_EQ(item._scale, 1.0f);
  EXPECT_EQ(item._xGiven, 1);
  EXPECT_EQ(item._command, 0);
  EXPECT_EQ(item._group, nullptr);
  EXPECT_TRUE(item.isSelectable());
  EXPECT_EQ(item._color[0], 0.89f);
  EXPECT_EQ(item._color[1], 0.89f);
  EXPECT_EQ(item._color[2], 0.89f);
  EXPECT_EQ(item._gap, 0.0f);
  EXPECT_FALSE(item._wordWrap);
  EXPECT_EQ(item._x, 650.0f);
  EXPECT_FALSE(item._isDefault);

  MenuTestPage p("ss");
  EXPECT_EQ(p.page._scale, 0.5f);
  EXPECT_EQ(p.page._current, 0);
  EXPECT_EQ(p.page._parent, nullptr);
  EXPECT_EQ(p.page._yOffset, 0.0f);
  EXPECT_EQ(p.page.getCurrentItem(), &p.items[0]);
  p.items[1]._x = 40;
  p.page.resetSlide();
  EXPECT_EQ(p.items[1]._x, 650.0f);
}

TEST(MenuSelectionDeathTest, PageWithoutItemsHasNoCurrentItem) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are compiled out";
#else
  MenuTestPage empty;
  EXPECT_DEATH(empty.page.getCurrentItem(), "a page without items is never current");
#endif
}

}  // namespace
