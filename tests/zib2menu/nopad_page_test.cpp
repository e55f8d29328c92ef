// The no-pad page through the menu node: its context taken while a pad is
// reported missing and given up once the page has seen the pad back; it
// draws nothing, keeps the menu open and runs the boot menu's check.
#include <gtest/gtest.h>

#include <iostream>

#include "tests/support/stream_capture.h"
#include "tests/zib2menu/boot_fixture.h"
#include "tests/zib2menu/menu_node_fixture.h"
#include "zib2/menu/BootMenu.h"
#include "zib2/menu/NoPadMenu.h"

class NoPadTest : public MenuNodeTest {
 protected:
  void TearDown() override {
    padMissing = false;
    MenuNodeTest::TearDown();
  }
};

TEST_F(NoPadTest, TakesTheMenuWhileAPadIsMissing) {
  const eMemoryCardTexts texts = bootTestTexts();
  BootTestStorage storage;
  storage.status = 4;
  eBootMenu boot(texts);
  boot._storage = &storage;
  eNoPadMenu noPad;
  noPad._bootMenu = &boot;
  eMenuItem item;  // an item, to show that none is drawn or entered
  item._text = u"AAAA";
  item._command = 7;
  noPad.addItem(&item);
  MenuTestPage game("s");
  makeMenu();
  darkenBackground();
  menu->setContext(0, &noPad, true, false);
  menu->setContext(1, &game.page, false, false);

  frame();
  EXPECT_EQ(menu->currentContext(), &menu->context(1));
  EXPECT_TRUE(noPad._padSeen);
  EXPECT_EQ(boot._state, eBootMenu::kNotChecked) << "the page did not run";

  padMissing = true;
  frame();
  EXPECT_EQ(menu->currentContext(), &menu->context(0));
  EXPECT_EQ(takeCodes(), std::vector<int32_t>{eMenu::kOpenCode}) << "the game pauses";
  StreamCapture out(std::cout);
  for (const int32_t button : {kSelect, kBack, kMenuKey}) {
    hold(button);
    frame();
    hold(button, false);
    frame();
  }
  EXPECT_TRUE(menu->isActive()) << "nothing leaves the page";
  EXPECT_TRUE(takeCodes().empty()) << "nor sends the item's command";
  EXPECT_EQ(boot._state, eBootMenu::kNoStorage);
  EXPECT_EQ(out.text(), "eBootMenu::enterCheckMode()\n") << "logged once, when the state changed";

  context->beginOrtho2D(0, 640, 480, 0);
  menu->innerDraw(*context);
  context->endOrtho2D();
  EXPECT_EQ(glwin::litPixels(), 0);

  // The pad back: the page holds for the frame in which its update sees it.
  padMissing = false;
  frame();
  EXPECT_EQ(menu->currentContext(), &menu->context(0));
  EXPECT_FALSE(noPad._padShown);
  frame();
  EXPECT_EQ(menu->currentContext(), &menu->context(1));
  EXPECT_EQ(takeCodes(), std::vector<int32_t>{eMenu::kCloseCode});
}
