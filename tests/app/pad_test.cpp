// The virtual pad over the scripted input system: keys and a pad through the
// bindings, the pad's own quirks, focus and hot-plug, set-up failures.
#include "app/Pad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "app/KeyBindings.h"
#include "app/WindowServices.h"
#include "core/lang/Msg.h"
#include "platform/inputFake.h"
#include "core/lang/Ref.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/stream_capture.h"

namespace {

enum : uint32_t {
  kEsc = 0x01,
  kQ = 0x10,
  kW = 0x11,
  kLeftCtrl = 0x1D,
  kA = 0x1E,
  kS = 0x1F,
  kD = 0x20,
  kJ = 0x24,
  kLeftShift = 0x2A,
  kM = 0x32,
  kLeftAlt = 0x38,
  kF4 = 0x3E,
  kUp = 0xC8,
  kLeft = 0xCB,
  kRight = 0xCD,
  kDown = 0xD0,
};
constexpr uint32_t kRearrangedPad = makeProductId(0x054C, 0x09CC);

class PadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultKeyBindings();
    setWindowHandle(eWindowHandle(0x400001));
  }
  void TearDown() override {
    shutdownInputDevices();
    setWindowHandle(eWindowHandle::none);
    setDefaultKeyBindings();
    theGameFlowHooks.isMenuActive = nullptr;
  }
  const ePadDevice& poll() {
    pollInputDevices();
    return *getPad(0);
  }
  // Keys pressed for one poll, then released.
  const ePadDevice& pollWith(const std::vector<uint32_t>& keys) {
    for (uint32_t key : keys) fake.press(key);
    pollInputDevices();
    for (uint32_t key : keys) fake.press(key, false);
    return *getPad(0);
  }
  eFakeInput fake;
};

struct Sticks {
  float leftX, leftY, rightX, rightY;
};

void expectSticks(const Sticks& want, const ePadDevice& pad, const std::string& what) {
  EXPECT_FLOAT_EQ(want.leftX, pad.leftX) << what;
  EXPECT_FLOAT_EQ(want.leftY, pad.leftY) << what;
  EXPECT_FLOAT_EQ(want.rightX, pad.rightX) << what;
  EXPECT_FLOAT_EQ(want.rightY, pad.rightY) << what;
}

TEST_F(PadTest, KeysPushTheSticksThroughTheBindings) {
  initInputDevices();
  bool menu = false;
  static bool* menuActive = &menu;
  theGameFlowHooks.isMenuActive = [] { return *menuActive; };
  const struct Case {
    const char* what;
    std::vector<uint32_t> keys;
    bool menu;
    Sticks sticks;
  } cases[] = {
      // The keyboard does not normalise: the diagonal stays at the corner.
      {"W+A", {kW, kA}, false, {-1, 1, 0, 0}},
      {"W+S cancel", {kW, kS}, false, {0, 0, 0, 0}},
      {"D", {kD}, false, {1, 0, 0, 0}},
      // The right-stick keys: up and down arrows, the arrows crossed on X.
      {"up arrow", {kUp}, false, {0, 0, 0, -1}},
      {"down arrow", {kDown}, false, {0, 0, 0, 1}},
      {"right arrow", {kRight}, false, {0, 0, -1, 0}},
      {"left arrow", {kLeft}, false, {0, 0, 1, 0}},
      // In a menu the arrows steer the left stick too, clamped to its limit.
      {"menu right arrow", {kRight}, true, {1, 0, -1, 0}},
      {"menu up arrow + S", {kUp, kS}, true, {0, 1, 0, -1}},
  };
  for (const Case& c : cases) {
    menu = c.menu;
    expectSticks(c.sticks, pollWith(c.keys), c.what);
    EXPECT_FLOAT_EQ(c.sticks.leftX, getLeftStickCopyX()) << c.what;
    EXPECT_FLOAT_EQ(c.sticks.leftY, getLeftStickCopyY()) << c.what;
  }
}

TEST_F(PadTest, NormaliseStickMapsTheDiamondOntoTheCircle) {
  const struct Case {
    float x, y, wantX, wantY;
  } cases[] = {
      {0.5f, 0, 0.5f, 0},
      {1, 1, 0.70710677f, 0.70710677f},
      {-1, -1, -0.70710677f, -0.70710677f},
      {0.3f, 0.3f, 0.42426407f, 0.42426407f},
      {0.5f, -0.5f, 0.70710677f, -0.70710677f},  // on the diamond: length 1
      {0.03f, -0.04f, 0.03f, -0.04f},            // length 0.05: unchanged
      {0, -0.02f, 0, -0.02f},
      {2, 0, 1, 0},  // limited to length 1
  };
  for (const Case& c : cases) {
    float x = c.x, y = c.y;
    normaliseStick(x, y);
    EXPECT_NEAR(c.wantX, x, 1e-6) << c.x << ", " << c.y;
    EXPECT_NEAR(c.wantY, y, 1e-6) << c.x << ", " << c.y;
  }
}

TEST_F(PadTest, PadSticksWithTheDefaultBindings) {
  eJoyState2& state = fake.attach().state;
  initInputDevices();
  const struct Case {
    const char* what;
    int32_t lX, lY, lRx, lRy;
    std::vector<uint32_t> keys;
    Sticks sticks;
  } cases[] = {
      // Pad Y grows downwards; the left stick's Y is up.
      {"left stick up", 0, -1000, 0, 0, {}, {0, 1, 0, 0}},
      {"left stick right", 1000, 0, 0, 0, {}, {1, 0, 0, 0}},
      {"left stick diagonal", 1000, 1000, 0, 0, {}, {0.70710677f, -0.70710677f, 0, 0}},
      {"left stick small", 40, 0, 0, 0, {}, {0.04f, 0, 0, 0}},
      // With the default bindings right Y is negative pushed up, right X positive pushed left.
      {"right stick up", 0, 0, 0, -1000, {}, {0, 0, 0, -1}},
      {"right stick left", 0, 0, -1000, 0, {}, {0, 0, 1, 0}},
      // The right stick drops readings below 0.05.
      {"right stick small", 0, 0, -40, 30, {}, {0, 0, 0, 0}},
      // Keys add to the pad: the left stick is clamped, the right one is not.
      {"left up and W", 0, -1000, 0, 0, {kW}, {0, 1, 0, 0}},
      {"right left and left arrow", 0, 0, -1000, 0, {kLeft}, {0, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    state.lX = c.lX;
    state.lY = c.lY;
    state.lRx = c.lRx;
    state.lRy = c.lRy;
    expectSticks(c.sticks, pollWith(c.keys), c.what);
  }
  // The copy keeps the pad's stick, before the keys.
  state = {};
  state.lY = -500;
  pollWith({kS});
  EXPECT_FLOAT_EQ(0.5f, getLeftStickCopyY());
  EXPECT_FLOAT_EQ(-0.5f, getPad(0)->leftY);
}

TEST_F(PadTest, ButtonsFromKeysAndPad) {
  eJoyState2& state = fake.attach().state;
  initInputDevices();
  // Shift holds back the roll key, not the pad's roll button (which also is bonus 1).
  const ePadDevice* pad = &pollWith({kQ});
  EXPECT_EQ(1, pad->buttons[KF_ROLL]);
  pad = &pollWith({kQ, kLeftShift});
  EXPECT_EQ(0, pad->buttons[KF_ROLL]);
  EXPECT_EQ(1, pad->buttons[KF_PUNCH]);  // left Shift is the punch key
  state.rgbButtons[1] = 0x80;
  pad = &pollWith({kLeftShift});
  EXPECT_EQ(1, pad->buttons[KF_ROLL]);
  EXPECT_EQ(1, pad->buttons[KF_BONUS_1]);
  state.rgbButtons[1] = 0;

  // Esc is the menu button as its raw byte; the start key is not read.
  pad = &pollWith({kEsc});
  EXPECT_EQ(0x80, pad->buttons[KF_MENU]);
  EXPECT_EQ(0, pad->buttons[KF_START]);
  // Keys of the digital pad are not read either.
  keyBindings[KF_DIG_UP].key = kJ;
  EXPECT_EQ(0, pollWith({kJ}).buttons[KF_DIG_UP]);

  // A pad code beyond the buttons never presses, whatever is held.
  keyBindings[KF_JUMP].pad = 200;
  for (uint8_t& b : state.rgbButtons) b = 0x80;
  pad = &poll();
  EXPECT_EQ(0, pad->buttons[KF_JUMP]);
  EXPECT_EQ(1, pad->buttons[KF_PUNCH]);
  for (int32_t n = 18; n < 32; ++n) EXPECT_EQ(0, pad->buttons[n]) << n;
  for (int32_t i = 0; i < kRawPadButtons; ++i) EXPECT_EQ(1, getRawPadButtons()[i]) << i;
  EXPECT_TRUE(isPadButtonDown(KF_PUNCH));
  EXPECT_FALSE(isPadButtonUp(KF_PUNCH));
}

TEST_F(PadTest, ReleasingAKeyClearsItsButtonAtTheNextPoll) {
  for (bool withPad : {false, true}) {
    if (withPad) fake.attach();
    initInputDevices();
    fake.press(kM);
    EXPECT_EQ(1, poll().buttons[KF_BONUS_1]) << withPad;
    fake.press(kM, false);
    EXPECT_EQ(0, poll().buttons[KF_BONUS_1]) << withPad;
    shutdownInputDevices();
  }
}

// Records what reaches it.
class Receiver : public eObject {
 public:
  int32_t handleMessage(eMsg* message) override {
    names.push_back(message->getName().c_str());
    return 1;
  }
  std::vector<std::string> names;
};

TEST_F(PadTest, SystemKeysActOnTheEdgeOfTheirKey) {
  initInputDevices();
  Receiver application;
  setApplication(&application);
  StreamCapture log(std::clog);
  const char* const kTaskList = "Ctrl+Esc: no task list on this system\n";
  // Esc held first, then Ctrl: nothing.
  fake.press(kEsc);
  poll();
  fake.press(kLeftCtrl);
  poll();
  EXPECT_EQ("", log.text());
  fake.press(kEsc, false);
  poll();
  // Esc going down while Ctrl is held: once, however long it stays down.
  fake.press(kEsc);
  poll();
  poll();
  EXPECT_EQ(kTaskList, log.text());
  fake.press(kEsc, false);
  fake.press(kLeftCtrl, false);

  // Alt+F4 the same way, to the application.
  fake.press(kF4);
  poll();
  fake.press(kLeftAlt);
  poll();
  EXPECT_TRUE(application.names.empty());
  fake.press(kF4, false);
  poll();
  fake.press(kF4);
  poll();
  poll();
  setApplication(nullptr);
  EXPECT_EQ(std::vector<std::string>{"altF4"}, application.names);
}

TEST_F(PadTest, RearrangedPad) {
  for (uint32_t product : {kRearrangedPad, makeProductId(0x054C, 0x05C4)}) {
    fake.pads.clear();
    eJoyState2& state = fake.attach(product).state;
    initInputDevices();
    const bool rearranged = product == kRearrangedPad;
    // Its button 1 is the first button, 2 the second, 0 the third.
    state.rgbButtons[1] = 0x80;
    const ePadDevice& pad = poll();
    EXPECT_EQ(rearranged ? 1 : 0, pad.buttons[KF_JUMP]);
    EXPECT_EQ(rearranged ? 0 : 1, pad.buttons[KF_ROLL]);
    EXPECT_EQ(rearranged ? 1 : 0, getRawPadButtons()[0]);
    state.rgbButtons[1] = 0;
    state.rgbButtons[0] = 0x80;
    poll();
    EXPECT_EQ(rearranged ? 1 : 0, getRawPadButtons()[2]);
    EXPECT_EQ(rearranged ? 0 : 1, pad.buttons[KF_JUMP]);
    state.rgbButtons[0] = 0;
    // Buttons 6 and 8, 7 and 9 trade places.
    state.rgbButtons[8] = 0x80;
    poll();
    EXPECT_EQ(rearranged ? 1 : 0, pad.buttons[KF_L1]);
    state.rgbButtons[8] = 0;
    // Its right stick is lZ and lRz.
    state.lZ = 1000;
    state.lRz = -1000;
    poll();
    EXPECT_FLOAT_EQ(rearranged ? -0.70710677f : 0, pad.rightX);
    EXPECT_FLOAT_EQ(rearranged ? -0.70710677f : 0, pad.rightY);
    EXPECT_EQ(rearranged ? 0 : 1000, getAxisHistory()[2].value);
    EXPECT_EQ(rearranged ? 1000 : 0, getAxisHistory()[3].value);
    shutdownInputDevices();
  }
}

TEST_F(PadTest, AxisHistoryRemembersTheReadingBeforeTheLast) {
  eJoyState2& state = fake.attach().state;
  initInputDevices();
  const struct Step {
    int32_t lX, value, wasBeyond;
  } steps[] = {{900, 900, 0}, {-801, -801, 1}, {800, 800, 1}, {0, 0, 0}, {0, 0, 0}};
  for (const Step& s : steps) {
    state.lX = s.lX;
    poll();
    EXPECT_EQ(s.value, getAxisHistory()[0].value) << s.lX;
    EXPECT_EQ(s.wasBeyond, getAxisHistory()[0].wasBeyond) << s.lX;
  }
  state.rglSlider[1] = -1000;
  poll();
  EXPECT_EQ(-1000, getAxisHistory()[7].value);
}

TEST_F(PadTest, LostFocusStopsTheKeysUntilReacquired) {
  initInputDevices();
  EXPECT_TRUE(useMouse);
  fake.press(kW);
  EXPECT_FLOAT_EQ(1, poll().leftY);
  fake.focused = false;
  fake.log.clear();
  EXPECT_FLOAT_EQ(0, poll().leftY);
  EXPECT_EQ(0, getKeyboardState()[kW]);
  // The poll tried to acquire the keyboard again, refused without the focus.
  EXPECT_EQ(1, fake.count("keyboard acquire"));
  fake.focused = true;
  EXPECT_FLOAT_EQ(0, poll().leftY);  // acquired again, read from the next poll on
  EXPECT_FLOAT_EQ(1, poll().leftY);

  // Unacquired, the poll leaves pad 0 as it was; activation acquires again.
  unacquireInputDevices();
  fake.press(kW, false);
  EXPECT_FLOAT_EQ(1, poll().leftY);
  acquireInputDevices();
  EXPECT_FLOAT_EQ(0, poll().leftY);
}

TEST_F(PadTest, PadsPluggedInAndOut) {
  fake.attach().opens = false;
  initInputDevices();
  EXPECT_FLOAT_EQ(0, poll().leftY);
  // The first pad that opens is taken, at the next poll.
  fake.attach().state.lY = -1000;
  EXPECT_FLOAT_EQ(1, poll().leftY);
  fake.pads.erase(fake.pads.begin());
  // A second pad does not take over; the first one leaving hands over to it.
  fake.attach(kRearrangedPad).state.rgbButtons[1] = 0x80;
  EXPECT_EQ(0, poll().buttons[KF_JUMP]);
  fake.pads.erase(fake.pads.begin());
  fake.padsChanged = true;
  const ePadDevice& pad = poll();
  EXPECT_FLOAT_EQ(0, pad.leftY);
  EXPECT_EQ(1, pad.buttons[KF_JUMP]);
  // A pad that fails its set-up later on is left out, not fatal.
  fake.pads.clear();
  fake.fail(eDeviceKind::gameController, eFakeInput::kSetDataFormat, DIERR_INVALIDPARAM);
  fake.attach().state.lY = -1000;
  fake.log.clear();
  EXPECT_FLOAT_EQ(0, poll().leftY);
  EXPECT_EQ(0, fake.count("gameController poll"));
  // A pad unplugged before the change is seen: its poll fails, nothing breaks.
  fake.fails[0][eFakeInput::kSetDataFormat] = DI_OK;
  fake.padsChanged = true;
  EXPECT_FLOAT_EQ(1, poll().leftY);
  fake.pads.clear();
  EXPECT_FLOAT_EQ(0, poll().leftY);
}

TEST_F(PadTest, KeyboardObjectListNamesEveryKey) {
  fake.keyObjects = {{1, "Esc"}, {57, "Space"}, {200, "Up"}};
  initInputDevices();
  const eKeyboardObjectList& list = getKeyboardObjects();
  ASSERT_EQ(3, list.count);
  EXPECT_EQ(3, list.capacity);
  EXPECT_EQ(57u, list.records[1].offset);
  EXPECT_STREQ("Space", list.records[1].name);
  EXPECT_EQ(200u, list.records[2].offset);
  EXPECT_STREQ("Up", list.records[2].name);
  shutdownInputDevices();

  // A name the keyboard cannot give is logged; the record keeps the listed one.
  for (const auto& [result, line] : {std::pair{DIERR_UNSUPPORTED, "DIERR_UNSUPPORTED\n"},
                                     std::pair{DIERR_GENERIC, "unknown\n"}}) {
    fake.fail(eDeviceKind::keyboard, eFakeInput::kGetKeyName, result);
    StreamCapture log(std::clog);
    initInputDevices();
    std::string want;
    for (int i = 0; i < 3; ++i) want += line;
    EXPECT_EQ(want, log.text());
    EXPECT_STREQ("Key 57", getKeyboardObjects().records[1].name);
    shutdownInputDevices();
  }
  // A failed enumeration leaves the list empty.
  fake.fail(eDeviceKind::keyboard, eFakeInput::kEnumObjects, DIERR_GENERIC);
  initInputDevices();
  EXPECT_EQ(0, getKeyboardObjects().capacity);
  EXPECT_EQ(nullptr, getKeyboardObjects().records);
}

TEST_F(PadTest, DebugKeyShowsThePad) {
  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  eRef<eDrawContext> context = new eDrawContext;
  fake.attach().state.lX = 1000;
  initInputDevices();
  poll();
  EXPECT_EQ(0, glwin::litPixels());
  const uint8_t saved = getDebugKeyCount('O');
  setDebugKeyCount('O', 1);
  poll();
  setDebugKeyCount('O', saved);
  // The raw state from y 400 up, the virtual pad from 290 to 350.
  const glwin::Bounds lit = glwin::litBounds();
  EXPECT_GE(lit.x0, 10);
  EXPECT_LE(lit.x0, 12);
  EXPECT_LE(lit.y0, 290);
  EXPECT_GE(lit.y1, 460);
}

TEST_F(PadTest, WithoutInputNothingIsPressed) {
  setInputSystemMaker(makeNoInput);
  initInputDevices();
  const ePadDevice& pad = poll();
  setInputSystemMaker(nullptr);
  expectSticks({0, 0, 0, 0}, pad, "no input");
  for (int32_t n = 0; n < 32; ++n) EXPECT_TRUE(pad.isButtonUp(n)) << n;
  EXPECT_EQ(0, getKeyboardObjects().count);
}

using PadDeathTest = PadTest;

TEST_F(PadDeathTest, FailingSetUpStepsAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct Case {
    eDeviceKind kind;
    eFakeInput::Call call;
    HRESULT result;
    const char* message;
  } cases[] = {
      {eDeviceKind::gameController, eFakeInput::kSetDataFormat, DIERR_INVALIDPARAM,
       "0x80070057: Set Data Format Joystick  Error: DIERR_INVALIDPARAM"},
      {eDeviceKind::gameController, eFakeInput::kEnumObjects, DIERR_NOTINITIALIZED,
       "0x80070015: Enumarating Axes  Error: DIERR_NOTINITIALIZED"},
      {eDeviceKind::keyboard, eFakeInput::kCreate, DIERR_DEVICENOTREG,
       "0x80040154: CreateDevice Keyboard  Error: DIERR_DEVICENOTREG"},
      {eDeviceKind::mouse, eFakeInput::kSetCooperativeLevel, HRESULT(0x80001234u),
       "0x80001234: Set Cooperative Level Mouse  Error: Unknown"},
  };
  fake.attach();
  for (const Case& c : cases) {
    EXPECT_DEATH(
        {
          fake.fail(c.kind, c.call, c.result);
          initInputDevices();
        },
        std::string("app/Pad\\.cpp\\([0-9]+\\): ") + c.message)
        << c.message;
  }
  // Acquiring at start may fail; the poll acquires again later.
  fake.fail(eDeviceKind::keyboard, eFakeInput::kAcquire, DIERR_OTHERAPPHASPRIO);
  fake.fail(eDeviceKind::gameController, eFakeInput::kAcquire, DIERR_OTHERAPPHASPRIO);
  initInputDevices();
  fake.createResult = DIERR_OUTOFMEMORY;
  EXPECT_DEATH(initInputDevices(), "0x8007000E: DirectInput8Create  Error: DIERR_OUTOFMEMORY");
}

}  // namespace
