#pragma once
// The option pages' tests: the menu node over the scripted input (keys, raw
// pad buttons and axes polled frame by frame) showing a controls page built
// as the application builds it, and the runs of lit pixels along one row of
// the overlay.
#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/KeyBindings.h"
#include "tests/app/input_session.h"
#include "tests/zib2menu/menu_node_fixture.h"
#include "zib2/menu/ConfigMenu.h"

// One run of lit pixels on a row: first and last x, and the first pixel's red.
struct OptionsRun {
  int x0, x1;
  int red;
};

// The runs of lit pixels on overlay row y (y down) of the 640 x 480 window.
inline std::vector<OptionsRun> optionsRuns(int y) {
  std::vector<OptionsRun> runs;
  for (int x = 0; x < 640; ++x) {
    const uint32_t rgb = glwin::pixel(x, 479 - y);
    if (!rgb) continue;
    if (runs.empty() || runs.back().x1 != x - 1) runs.push_back({x, x, int(rgb >> 16)});
    runs.back().x1 = x;
  }
  return runs;
}

class KeyConfigTest : public MenuNodeTest {
 protected:
  static constexpr int32_t kActions[15] = {0, 1, 2, 3, 4, 5, 14, 18, 19, 20, 21, 22, 23, 24, 25};
  enum : uint32_t { kEscape = 0x01, kEnter = 0x1C };

  void SetUp() override {
    MenuNodeTest::SetUp();
    loadMenuLanguage({"press_new_key"});
    for (int32_t i = 0; i < 15; ++i) {
      controls[i]._action = kActions[i];
      controls[i]._name = eWString(keyFunctionNames[kActions[i]]);
      items[i].set(eWString(), 1280 + kActions[i], nullptr);
      items[i]._scale = 0.3f;
      page.addKeyItem(&items[i], &controls[i]);
    }
    copyBindings();
    accept.set(u"ACCEPT", 1534, &options);
    page.addItem(&accept);
    options.addItem(&controlsItem);
    controlsItem.set(u"CONTROLS", 1521, &page);
    makeMenu();
    menu->setContext(1, &options, false, false);
    frame();
    menu->setActive(true);
    menu->setCurrentPage(1, &page);
    takeCodes();
  }
  void TearDown() override {
    releaseAll();
    pollInputDevices();
    MenuNodeTest::TearDown();
  }

  // Every control back to the binding table's values.
  void copyBindings() {
    for (eKeyConfigMenuGroup& c : controls) {
      c._keyCode = keyBindings[c._action].key;
      c._padCode = keyBindings[c._action].pad;
      c._mouseButton = keyBindings[c._action].mouse;
    }
  }
  eJoyState2& padState() { return input.fake.pads[0].state; }
  // One frame as the game runs it: the poll, then the menu; the page's
  // console lines kept in printed.
  void step() {
    testing::internal::CaptureStdout();
    pollInputDevices();
    frame();
    printed += testing::internal::GetCapturedStdout();
  }
  // Enter held on the item for one frame: its capture starts.
  void startCapture(int32_t index) {
    page.setCurrentIndex(index);
    input.fake.press(kEnter);
    step();
    input.fake.press(kEnter, false);
  }
  // Nothing held on the keyboard or the pad.
  void releaseAll() {
    for (uint8_t& k : input.fake.keys) k = 0;
    padState() = eJoyState2();
  }

  InputSession input;
  std::string printed;
  eConfigMenuGroup page;
  eKeyConfigMenuGroup controls[15];
  eMenuItem items[15];
  eMenuItem accept;
  eMenuItemGroup options;
  eMenuItem controlsItem;
};
