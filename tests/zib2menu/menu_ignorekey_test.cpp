// The seam through which the demo movie keeps the menu key that skipped it
// from opening the menu: it reaches the open menu node, and nothing without one.
#include <gtest/gtest.h>

#include "app/GameServices.h"
#include "tests/zib2menu/menu_node_fixture.h"

TEST_F(MenuNodeTest, TheIgnoreMenuKeyHookReachesTheMenuNode) {
  MenuTestPage page("s");
  makeMenu()->setContext(0, &page.page, false, false);
  ASSERT_NE(theGameFlowHooks.ignoreMenuKey, nullptr);
  theGameFlowHooks.ignoreMenuKey();
  EXPECT_TRUE(menu->_ignoreMenuKey);
  hold(kMenuKey2);
  frame();
  EXPECT_FALSE(menu->isActive()) << "the held start button does not open the menu";
  hold(kMenuKey2, false);
  frame();
  hold(kMenuKey2);
  frame();
  EXPECT_TRUE(menu->isActive());
  menu->setActive(false);
  takeCodes();
  menu = nullptr;
  theGameFlowHooks.ignoreMenuKey();
}
