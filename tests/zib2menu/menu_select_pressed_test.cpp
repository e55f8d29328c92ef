// The select test of a page over the scripted input: pad button 0 or Enter,
// unless an interactive control owns button 0.
#include <gtest/gtest.h>

#include "app/KeyBindings.h"
#include "app/Pad.h"
#include "app/WindowServices.h"
#include "platform/inputFake.h"
#include "tests/zib2menu/menu_fixture.h"

namespace {

// The scan codes the fake keyboard is pressed with in the cases.
enum : uint32_t { kMenuEnterKey = 0x1C, kMenuSpaceKey = 0x39, kMenuEscKey = 0x01 };

class MenuSelectPressedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default bindings make space the key of pad button 0. The window handle is set before the
    // devices start, and pad is the fake joystick's state that every poll reads.
    setDefaultKeyBindings();
    setWindowHandle(eWindowHandle(0x400001));
    pad = &fake.attach().state;
    initInputDevices();
  }
  void TearDown() override {
    // Pad 0 and the keyboard state are left as nothing held.
    pad->rgbButtons[0] = 0;
    pollInputDevices();
    shutdownInputDevices();
    setWindowHandle(eWindowHandle::none);
  }
  eFakeInput fake;
  eJoyState2* pad = nullptr;
};

TEST_F(MenuSelectPressedTest, PadButtonZeroOrEnter) {
  std::vector<std::string> log;
  MenuTestControl control(log, "control", true), subPage(log, "sub", false);
  MenuTestPage p("sss");
  p.items[1]._group = &control;
  p.items[2]._group = &subPage;
  MenuTestPage empty;
  const struct Case {
    const char* what;
    bool button0;
    uint32_t key;  // 0: none
    eMenuItemGroup* page;
    int32_t current;
    bool pressed;
  } cases[] = {
      {"nothing held", false, 0, &p.page, 0, false},
      {"pad button 0", true, 0, &p.page, 0, true},
      {"Enter", false, kMenuEnterKey, &p.page, 0, true},
      {"space, the key of pad button 0", false, kMenuSpaceKey, &p.page, 0, true},
      {"another key", false, kMenuEscKey, &p.page, 0, false},
      {"pad button 0 on a control", true, 0, &p.page, 1, false},
      {"Enter on a control", false, kMenuEnterKey, &p.page, 1, false},
      {"pad button 0 on a sub-page's item", true, 0, &p.page, 2, true},
      {"Enter on a page without items", false, kMenuEnterKey, &empty.page, 0, true},
  };
  for (const Case& c : cases) {
    // The high bit of rgbButtons marks the button as held.
    pad->rgbButtons[0] = c.button0 ? 0x80 : 0;
    if (c.key) fake.press(c.key);
    // The poll records the key while it is down; releasing it afterwards leaves nothing held for
    // the next case.
    pollInputDevices();
    if (c.key) fake.press(c.key, false);
    // Item 1 holds an interactive control, which takes button 0 and Enter for itself; item 2's
    // group is not interactive, so select counts there, and on an empty page too.
    c.page->_current = c.current;
    EXPECT_EQ(c.page->isSelectPressed(), c.pressed) << c.what;
  }
  EXPECT_TRUE(log.empty()) << "asking tells no control";
}

}  // namespace
