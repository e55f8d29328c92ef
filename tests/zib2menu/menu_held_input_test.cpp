// Input held from play when the menu opens: select, back or a stick held as
// the menu key opens it, as a pausing context becomes current or as the game
// opens it is no press until it has been let go.
#include <gtest/gtest.h>

#include "tests/zib2menu/menu_node_fixture.h"

namespace {

// A root page whose context can come and go.
class HeldInputPage : public eMenuItemGroup {
 public:
  bool isAvailable() override { return available; }
  bool available = true;
};

}  // namespace

TEST_F(MenuNodeTest, InputHeldAsTheMenuOpensIsNoPressUntilLetGo) {
  enum Opening { MENU_KEY, PAUSING_CONTEXT, SET_ACTIVE };
  enum Held { SELECT, BACK, STICK_UP, STICK_DOWN };
  for (const Opening opening : {MENU_KEY, PAUSING_CONTEXT, SET_ACTIVE}) {
    for (const Held held : {SELECT, BACK, STICK_UP, STICK_DOWN}) {
      SCOPED_TRACE(testing::Message() << "opening " << int(opening) << ", held " << int(held));
      HeldInputPage root;
      eMenuItem items[3];
      for (int32_t i = 0; i < 3; ++i) {
        items[i]._command = 11 + i;
        root.addItem(&items[i]);
      }
      MenuTestPage other("s");
      makeMenu()->setContext(0, &root, opening == PAUSING_CONTEXT, false);
      menu->setContext(1, &other.page, false, false);
      root.available = opening != PAUSING_CONTEXT;
      frame();
      ASSERT_FALSE(menu->isActive());

      auto press = [&](bool down) {
        if (held == SELECT) hold(kSelect, down);
        if (held == BACK) hold(kBack, down);
        if (held == STICK_UP || held == STICK_DOWN) stick(down ? (held == STICK_UP ? 1.0f : -1.0f) : 0.0f);
      };
      press(true);
      frame();  // held during play
      if (opening == MENU_KEY) {
        hold(kMenuKey);
        frame();
        hold(kMenuKey, false);
      } else if (opening == PAUSING_CONTEXT) {
        root.available = true;
        frame();
      } else {
        menu->setActive(true);
      }
      ASSERT_TRUE(menu->isActive());
      ASSERT_EQ(menu->currentPage(), &root);
      const int32_t current = root._current;
      frame();
      frame();
      EXPECT_TRUE(menu->isActive()) << "the held back closed nothing";
      EXPECT_EQ(root._current, current) << "the held stick moved nothing";
      EXPECT_EQ(takeCodes(), (std::vector<int32_t>{eMenu::kOpenCode})) << "the held select chose nothing";

      // Let go and pressed again, it is a press.
      press(false);
      frame();
      press(true);
      frame();
      if (held == SELECT) {
        EXPECT_EQ(takeCodes(), (std::vector<int32_t>{11 + current, eMenu::kCloseCode}));
      } else if (held == BACK) {
        EXPECT_FALSE(menu->isActive());
        EXPECT_EQ(takeCodes(), (std::vector<int32_t>{eMenu::kCloseCode})) << "back on the root page closes";
      } else {
        EXPECT_EQ(root._current, (current + (held == STICK_UP ? 2 : 1)) % 3);
      }
      press(false);
      menu = nullptr;
    }
  }
}
