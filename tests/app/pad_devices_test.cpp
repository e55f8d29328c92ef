// The virtual pad over the system's devices: the keyboard of the X server
// (keys pressed through XTest into the focused test window) and game pads
// through SDL (virtual pads, no hardware), whose motors the vibration drives.
// GoogleTest before the X headers, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>
// clang-format off
#include <GL/glx.h>
#include <SDL2/SDL.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>
// clang-format on

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "anim/Animate.h"
#include "app/KeyBindings.h"
#include "app/Pad.h"
#include "app/Vibrate.h"
#include "app/WindowServices.h"
#include "platform/inputFake.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/hang_limit.h"

namespace {

class PadDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    display = glXGetCurrentDisplay();
    window = glXGetCurrentDrawable();
    setWindowHandle(eWindowHandle(window));
    setDefaultKeyBindings();
    // Until it is viewable the window cannot take the focus.
    waitUntil([&] { return viewable(); }, std::chrono::milliseconds(2));
    focus(true);
    // SDL's pads as the game sees them; virtual pads live while this holds SDL.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_JOYSTICK)) << SDL_GetError();
  }
  void TearDown() override {
    for (KeySym key : held) press(key, false);
    shutdownInputDevices();
    for (SDL_Joystick* pad : virtualPads) {
      const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
      SDL_JoystickClose(pad);
      for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    // The server's own default: keys go to the window under the pointer.
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    setWindowHandle(eWindowHandle::none);
  }
  bool viewable() {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
  }
  void focus(bool on) {
    XSetInputFocus(display, on ? window : None, RevertToNone, CurrentTime);
    XSync(display, False);
  }
  void press(KeySym key, bool down = true) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), down, CurrentTime);
    XSync(display, False);
    if (down) held.push_back(key);
  }
  const ePadDevice& poll() {
    pollInputDevices();
    return *getPad(0);
  }
  // The motors' strengths as the pad's driver is asked for them, with the
  // gadget update at which each came.
  struct Rumble {
    int strong, weak, update;
    bool operator==(const Rumble&) const = default;
  };
  static int recordRumble(void* userdata, Uint16 strong, Uint16 weak) {
    PadDevicesTest& test = *static_cast<PadDevicesTest*>(userdata);
    test.rumbles.push_back({strong, weak, test.update});
    return 0;
  }
  // A virtual pad with six axes, one hat and sixteen buttons.
  SDL_Joystick* plugPad(uint16_t vendor = 0, uint16_t product = 0) {
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 16;
    desc.nhats = 1;
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = "test pad";
    desc.userdata = this;
    desc.Rumble = recordRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    EXPECT_NE(nullptr, pad) << SDL_GetError();
    virtualPads.push_back(pad);
    return pad;
  }

  Display* display = nullptr;
  Window window = None;
  std::vector<KeySym> held;
  std::vector<SDL_Joystick*> virtualPads;
  std::vector<Rumble> rumbles;
  int update = 0;
};

TEST_F(PadDevicesTest, KeysOfTheFocusedWindowByScanCode) {
  initInputDevices();
  press(XK_w);
  const ePadDevice& pad = poll();
  EXPECT_EQ(0x80, getKeyboardState()[17]);
  EXPECT_FLOAT_EQ(1, pad.leftY);
  press(XK_w, false);
  // Keys whose scan code is not their Linux code.
  const struct Case {
    KeySym key;
    uint8_t scanCode;
  } cases[] = {{XK_space, 57},    {XK_Up, 200},    {XK_Left, 203},      {XK_KP_Enter, 156}, {XK_Control_R, 157},
               {XK_Delete, 211},  {XK_Insert, 210}, {XK_Page_Down, 209}, {XK_Super_L, 219},  {XK_F4, 62}};
  for (const Case& c : cases) {
    press(c.key);
    poll();
    for (int code = 0; code < 256; ++code)
      EXPECT_EQ(code == c.scanCode ? 0x80 : 0, getKeyboardState()[code]) << XKeysymToString(c.key) << " " << code;
    press(c.key, false);
  }
}

TEST_F(PadDevicesTest, WithoutTheFocusKeysAddNothing) {
  initInputDevices();
  press(XK_w);
  EXPECT_FLOAT_EQ(1, poll().leftY);
  focus(false);
  EXPECT_FLOAT_EQ(0, poll().leftY);
  EXPECT_EQ(0, getKeyboardState()[17]);
  EXPECT_FLOAT_EQ(0, poll().leftY);
  // Back in focus, the poll acquires again by itself: the next one reads.
  focus(true);
  poll();
  EXPECT_FLOAT_EQ(1, poll().leftY);
}

TEST_F(PadDevicesTest, KeyboardObjectsCarryTheLayoutsNames) {
  initInputDevices();
  const eKeyboardObjectList& list = getKeyboardObjects();
  ASSERT_GT(list.count, 0);
  const eDeviceObject* space = nullptr;
  for (int32_t i = 0; i < list.count; ++i)
    if (list.records[i].offset == 57) space = &list.records[i];
  ASSERT_NE(nullptr, space);
  EXPECT_STRNE("", space->name);
}

// Every key the actions are bound to from the start has its name on the
// controls page; the scripted keyboard lists the same keys by the same names,
// so a scripted run shows them too.
TEST_F(PadDevicesTest, EveryBoundKeyIsNamedAndTheScriptedKeyboardListsTheSame) {
  initInputDevices();
  setDefaultKeyBindings();
  const char* const names[KF_COUNT] = {"space", "Shift_L", "q",      "e",      "Control_L", "t",      "???",
                                       "Insert", "Escape", "Escape", "???",    "???",       "???",    "???",
                                       "Return", "???",    "m",      "n",      "w",         "s",      "a",
                                       "d",      "Up",     "Down",   "Right",  "Left"};
  for (int32_t i = 0; i < KF_COUNT; ++i)
    EXPECT_STREQ(getKeyName(keyBindings[i].key).c_str(), names[i]) << keyFunctionNames[i];
  const eKeyboardObjectList& list = getKeyboardObjects();
  std::vector<std::pair<uint32_t, std::string>> listed, scripted;
  for (int32_t i = 0; i < list.count; ++i)
    if (list.records[i].offset != 0x55)  // the one key the layout gives no symbol
      listed.emplace_back(list.records[i].offset, list.records[i].name);
  for (const eFakeInput::Key& key : eFakeInput::layoutKeys()) scripted.emplace_back(key.scanCode, key.name);
  EXPECT_EQ(listed, scripted);
  EXPECT_EQ(listed.size(), 104u);
}

// The key-configuration menu's names: the layout's symbol of the key.
TEST_F(PadDevicesTest, KeyNamesFromTheLayout) {
  initInputDevices();
  EXPECT_STREQ(getKeyName(57).c_str(), XKeysymToString(XK_space));
  EXPECT_STREQ(getKeyName(17).c_str(), XKeysymToString(XK_w));
  EXPECT_STREQ(getKeyName(300).c_str(), "???");
}

TEST_F(PadDevicesTest, PadAxesThroughRangeAndDeadZone) {
  SDL_Joystick* joystick = plugPad();
  initInputDevices();
  const struct Case {
    int16_t raw;
    int32_t value;
  } cases[] = {{-32768, -1000}, {32767, 1000}, {10000, 0}, {-13107, 0}, {0, 0}, {22937, 500}};
  for (const Case& c : cases) {
    SDL_JoystickSetVirtualAxis(joystick, 1, c.raw);
    poll();
    EXPECT_NEAR(c.value, getAxisHistory()[1].value, 1) << c.raw;
  }
  SDL_JoystickSetVirtualAxis(joystick, 1, -32768);
  SDL_JoystickSetVirtualButton(joystick, 0, SDL_PRESSED);
  const ePadDevice& pad = poll();
  EXPECT_FLOAT_EQ(1, pad.leftY);
  EXPECT_EQ(1, pad.buttons[KF_JUMP]);
  // Without the focus the pad is quiet too.
  focus(false);
  EXPECT_FLOAT_EQ(0, poll().leftY);
}

TEST_F(PadDevicesTest, TheVibrationGadgetRumblesThePadThatIsRead) {
  plugPad();
  initInputDevices();
  eRef<eVibrate> vibrate = new eVibrate;
  vibrate->leftTime = 3;
  vibrate->rightTime = 5;
  eAnimate player;
  player._lastStep = 1;
  vibrate->beginLeft(178);
  vibrate->beginRight();
  for (update = 1; update <= 6; ++update) vibrate->update(player);
  // 178 of 255 on the strong motor, the weak one full: each for its time.
  EXPECT_EQ(rumbles, (std::vector<Rumble>{{45746, 0, 0}, {45746, 65535, 0}, {0, 65535, 3}, {0, 0, 5}}));

  // The options page's switch: off stops a running motor and keeps both still.
  rumbles.clear();
  update = 0;
  vibrate->beginLeft(255);
  vibrationEnabled = false;
  getPad(0)->setActuator(0, 0, 1, 0);
  vibrate->beginLeft(255);
  getPad(0)->setActuator(0, 0, 0, 1);
  vibrationEnabled = true;
  // Values beyond the motor's range are held to it; only pad 0 is read.
  getPad(0)->setActuator(0, 0, 1, 300);
  getPad(1)->setActuator(0, 0, 1, 100);
  getPad(0)->setActuator(0, 0, 1, -5);
  EXPECT_EQ(rumbles, (std::vector<Rumble>{{65535, 0, 0}, {0, 0, 0}, {65535, 0, 0}, {0, 0, 0}}));
}

TEST_F(PadDevicesTest, PadPluggedInLaterAndTheRearrangedOne) {
  initInputDevices();
  EXPECT_EQ(0, poll().buttons[KF_JUMP]);
  for (uint16_t product : {uint16_t(0x05C4), uint16_t(0x09CC)}) {
    // Its button 1 is the first button only on the rearranged pad.
    SDL_Joystick* joystick = plugPad(0x054C, product);
    SDL_JoystickSetVirtualButton(joystick, 1, SDL_PRESSED);
    const ePadDevice& pad = poll();
    EXPECT_EQ(product == 0x09CC ? 1 : 0, pad.buttons[KF_JUMP]) << product;
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    virtualPads.pop_back();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    EXPECT_EQ(0, poll().buttons[KF_JUMP]) << product;
  }
}

}  // namespace
