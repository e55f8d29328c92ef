// The controls page over the scripted input, frame by frame: a capture
// waits for its select press to go, takes the next press and ends when that
// is released; what it takes is taken from every other action; the key
// controls' rows read back from the test window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/String.h"
#include "render/DrawContext.h"
#include "tests/zib2menu/options_fixture.h"

namespace {

TEST_F(KeyConfigTest, ACaptureTakesTheNextPressOrNothing) {
  enum : int32_t { kJump = 0, kForward = 7, kLeft = 9 };
  // Pad buttons in the case names are numbered two above the raw index, so raw 6 is pad 8 and raw
  // 7 is pad 9.
  const struct Case {
    const char* what;
    int32_t index;
    std::vector<uint32_t> keys;
    std::vector<int> buttons;  // raw pad buttons
    // The index picks from the axes array built in the loop: 0 is lX, 5 is lRz, 6 and 7 are the
    // two sliders.
    int axis;                  // -1 none
    int32_t reading;
    // A false value means the capture is still open after the release and must be ended with
    // Escape.
    bool ends;  // else nothing was taken: Escape ends it afterwards
    int32_t key, pad;
  } cases[] = {
      {"Escape cancels", kJump, {kEscape}, {}, -1, 0, true, 0x39, 0},
      {"the menu key (pad 8) cancels", kJump, {}, {6}, -1, 0, true, 0x39, 0},
      {"pad 9 cancels", kJump, {}, {7}, -1, 0, true, 0x39, 0},
      {"the higher of two keys", kJump, {0x10, 0x2C}, {}, -1, 0, true, 0x2C, 0},
      {"a key, with Escape held: cancel", kJump, {0x2C, kEscape}, {}, -1, 0, true, 0x39, 0},
      {"the higher of two buttons", kJump, {}, {3, 5}, -1, 0, true, 0x39, 5},
      {"a key and a button", kJump, {0x2C}, {4}, -1, 0, true, 0x2C, 4},
      {"no stick below action 18", kJump, {}, {}, 0, 1000, false, 0x39, 0},
      {"no button from action 18", kForward, {}, {3}, -1, 0, false, 0x11, 0x5081},
      {"a push up to 800 is none", kLeft, {}, {}, 0, 800, false, 0x1E, 0x5088},
      {"X beyond 800", kLeft, {}, {}, 0, 801, true, 0x1E, 0x5080},
      {"X beyond -800", kLeft, {}, {}, 0, -801, true, 0x1E, 0x5088},
      {"slider 1 up", kLeft, {}, {}, 6, 1000, true, 0x1E, 0x5086},
      {"slider 2 down", kLeft, {}, {}, 7, -1000, true, 0x1E, 0x508F},
      {"RZ down", kLeft, {}, {}, 5, -1000, true, 0x1E, 0x508D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    copyBindings();
    // startCapture opens the capture and runs the select press, which explains the command code
    // and the enter trace checked just below.
    startCapture(c.index);
    eKeyConfigMenuGroup& control = controls[c.index];
    ASSERT_EQ(page._captureControl, &control);
    EXPECT_TRUE(control._capturing);
    // The captured row's item grows from 0.3 to 0.4 and returns to 0.3 when the capture ends.
    EXPECT_EQ(items[c.index]._scale, 0.4f);
    EXPECT_EQ(takeCodes(), std::vector<int32_t>{1280 + kActions[c.index]});
    EXPECT_EQ(printed, "selectionChanged00()\neConfigMenuGroup::enter\n") << "entered again";
    printed.clear();
    // The first step after the start releases the select press; the capture ignores everything
    // until then.
    step();  // the select press released
    for (uint32_t k : c.keys) input.fake.press(k);
    for (int b : c.buttons) padState().rgbButtons[b] = 0x80;
    int32_t* axes[] = {&padState().lX,  &padState().lY,  &padState().lZ,           &padState().lRx,
                       &padState().lRy, &padState().lRz, &padState().rglSlider[0], &padState().rglSlider[1]};
    // Stick codes are 0x5080 plus the axis index, plus 8 for a negative reading: slider 2 down is
    // 0x5080 + 7 + 8 = 0x508F. A reading of 800 still counts as no push; 801 or more does.
    if (c.axis >= 0) *axes[c.axis] = c.reading;
    step();
    releaseAll();
    step();
    // The capture ends only on the step after the press is let go, not on the press itself.
    EXPECT_EQ(page._captureControl == nullptr, c.ends);
    if (!c.ends) {
      input.fake.press(kEscape);
      step();
      releaseAll();
      step();
    }
    // Whichever way it ended, the capture leaves only a selectionChanged line in the trace.
    EXPECT_EQ(page._captureControl, nullptr);
    EXPECT_EQ(printed, "selectionChanged00()\n");
    printed.clear();
    EXPECT_FALSE(control._capturing);
    EXPECT_EQ(items[c.index]._scale, 0.3f);
    EXPECT_EQ(control._keyCode, c.key);
    EXPECT_EQ(control._padCode, c.pad);
    EXPECT_EQ(menu->currentPage(), &page) << "the page stays, whatever the menu key did";
    EXPECT_TRUE(menu->isActive());
  }
}

TEST_F(KeyConfigTest, PadButtonZeroHeldAtTheStartIsIgnoredUntilReleased) {
  // Pad button 0 starts the capture and stays held while 3 is pressed.
  padState().rgbButtons[0] = 0x80;
  // Holding pad button 0 starts the capture on control 0, and that button is still held.
  step();
  ASSERT_EQ(page._captureControl, &controls[0]);
  padState().rgbButtons[3] = 0x80;
  step();
  step();
  // Button 3 arrived while button 0 was still held, so it was not taken.
  EXPECT_EQ(controls[0]._padCode, 0);
  EXPECT_TRUE(controls[0]._held);
  releaseAll();
  step();
  // Letting every button go clears the held flag; only then can a new press be taken.
  EXPECT_FALSE(controls[0]._held);
  padState().rgbButtons[5] = 0x80;
  step();
  // The press is marked as captured at once, but the capture still waits for its release.
  EXPECT_TRUE(controls[0]._captured);
  EXPECT_EQ(page._captureControl, &controls[0]) << "until the press is released";
  releaseAll();
  step();
  EXPECT_EQ(page._captureControl, nullptr);
  // Only the pad field changes; the key keeps 0x39.
  EXPECT_EQ(controls[0]._padCode, 5);
  EXPECT_EQ(controls[0]._keyCode, 0x39);
}

TEST_F(KeyConfigTest, WhatIsTakenLeavesEveryOtherAction) {
  enum : int32_t {
    kJump = 0,
    kPunch = 1,
    kForward = 7,
    kBackward = 8,
    kLeft = 9,
    kRight = 10,
    kRLeft = 13,
    kRRight = 14,
  };
  // Jump's key to punch: jump has none left.
  startCapture(kPunch);
  // Space (0x39) belongs to jump in the starting bindings.
  step();
  input.fake.press(0x39);
  step();
  releaseAll();
  step();
  // The code moves from jump to punch, and jump's key becomes -1.
  EXPECT_EQ(controls[kPunch]._keyCode, 0x39);
  EXPECT_EQ(controls[kJump]._keyCode, -1);
  // Only the field of the taken code is cleared; punch's pad 2 and jump's pad 0 stay.
  EXPECT_EQ(controls[kJump]._padCode, 0) << "only the field taken";
  EXPECT_EQ(controls[kPunch]._padCode, 2);

  // X pushed right for left: right gets the push left, and the right
  // stick's actions that held either direction lose it.
  controls[kRLeft]._padCode = 0x5080;
  controls[kRRight]._padCode = 0x5088;
  // The right stick's two actions are given the codes of X pushed right and pushed left, so the
  // capture has to take both from them.
  startCapture(kLeft);
  step();
  padState().lX = 1000;
  step();
  releaseAll();
  step();
  ASSERT_EQ(page._captureControl, nullptr);
  // Left takes X right, right gets the opposite push X left, and both right-stick actions are set
  // to -1.
  EXPECT_EQ(controls[kLeft]._padCode, 0x5080);
  EXPECT_EQ(controls[kRight]._padCode, 0x5088);
  EXPECT_EQ(controls[kRLeft]._padCode, -1);
  EXPECT_EQ(controls[kRRight]._padCode, -1);
  EXPECT_EQ(controls[kForward]._padCode, 0x5081);
  EXPECT_EQ(controls[kBackward]._padCode, 0x5089);
  EXPECT_EQ(controls[kLeft]._keyCode, 0x1E);

  // Y pushed for forward, held on after the capture: the push does not move
  // the selection.
  startCapture(kForward);
  // Forward starts on 0x5081 and backward on 0x5089, and the capture swaps them.
  step();
  padState().lY = -1000;
  step();
  // The menu records the held push as its stick state, which keeps it from counting as new again.
  EXPECT_EQ(menu->_stickState, 1);
  EXPECT_EQ(controls[kForward]._padCode, 0x5089);
  EXPECT_EQ(controls[kBackward]._padCode, 0x5081);
  step();
  step();
  // Two more steps with the stick held end the capture without moving the selection off row 7.
  EXPECT_EQ(page._captureControl, nullptr) << "the held push counts as new only once";
  EXPECT_EQ(page._current, kForward);
  releaseAll();
  step();
  EXPECT_EQ(page._current, kForward);
}

TEST_F(KeyConfigTest, ThePageRefusesBackAndLeavesThroughItsItems) {
  // Raw button 2 is back; the page stays on screen and the menu stays open.
  padState().rgbButtons[2] = 0x80;  // back
  step();
  releaseAll();
  step();
  EXPECT_EQ(menu->currentPage(), &page);
  EXPECT_TRUE(menu->isActive());
  // Item 15 with Enter leads back to the options page and sends code 1534.
  page.setCurrentIndex(15);
  input.fake.press(kEnter);
  printed.clear();
  step();
  EXPECT_EQ(menu->currentPage(), &options);
  EXPECT_EQ(takeCodes(), std::vector<int32_t>{1534});
  EXPECT_EQ(printed, "selectionChanged00()\n");
  EXPECT_EQ(accept._scale, 1.0f) << "an item that is no key keeps its size";
}

// Each row has three runs at x 50, 310 and 490, on overlay row 112, for the row drawn at y 100.
TEST_F(KeyConfigTest, RowsShowNameKeyAndPad) {
  context->beginOrtho2D(0, 640, 480, 0);
  eFont* font = menu->_font;
  context->setMaterial(font, 0);
  eKeyConfigMenuGroup& control = controls[9];
  control._name = u"LEFT";
  const struct Case {
    int32_t key, pad;
    const char16_t* keyName;
    const char16_t* padName;
  } cases[] = {
      {57, 0x5088, u"space", u"-axisX"},
      {-1, 0x5081, u"???", u"-axisY"},
      {1, 0x507F, u"Escape", u"pad20608"},
      {17, -1, u"w", u"???"},
      {17, 0x5090, u"w", u"???"},
  };
  // An item x of 40 puts the name's run at x 50.
  eMenuItem& item = items[9];
  item._x = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    control._keyCode = c.key;
    control._padCode = c.pad;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Outside a capture, drawItem leaves y at 100.
    float y = 100;
    control.drawItem(y, 0.5f, font, &item, 0.7f, 0.7f, 0.7f);
    EXPECT_EQ(y, 100);
    const auto width = [&](const char16_t* text) { return int(font->getTextWidth(text, 0.5f)); };
    const std::vector<OptionsRun> runs = optionsRuns(112);
    ASSERT_EQ(runs.size(), 3u);
    const int starts[] = {50, 310, 490};
    const char16_t* texts[] = {u"LEFT", c.keyName, c.padName};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(runs[i].x0, starts[i]) << i;
      EXPECT_EQ(runs[i].x1 - runs[i].x0 + 1, width(texts[i])) << i;
      // 0.7 × 255 is 178.5, and it reads back as 178.
      EXPECT_EQ(runs[i].red, 178) << "grey 0.7";
    }
  }
  // While capturing: the request above the name, both red.
  control.enter();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  float y = 100;
  control.drawItem(y, 0.5f, font, &item, 0.7f, 0.7f, 0.7f);
  EXPECT_EQ(y, 130);
  for (const auto& [row, text] : {std::pair{112, u"PRESS_NEW_KEY"}, std::pair{142, u"LEFT"}}) {
    const std::vector<OptionsRun> runs = optionsRuns(row);
    ASSERT_EQ(runs.size(), 1u) << row;
    EXPECT_EQ(runs[0].x0, 50);
    EXPECT_EQ(runs[0].x1 - runs[0].x0 + 1, int(font->getTextWidth(text, 0.5f)));
    EXPECT_EQ(runs[0].red, 255);
    // Masking off red leaves green and blue, which must both be 0 for pure red.
    EXPECT_EQ(glwin::pixel(runs[0].x0, 479 - row) & 0xFFFF, 0u) << "pure red";
  }
  control.leave();
  context->endOrtho2D();
}

}  // namespace
