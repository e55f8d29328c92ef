/*
 * Runs the player's input over the platform input layer. One file-wide Input record holds the
 * system, the open controller, keyboard and mouse, their raw states and the last motor values.
 * initInputDevices opens everything once. Each pollInputDevices then clears pad 0, re-opens the
 * controller when the system reports a change, reads the controller into pad 0 and adds the
 * keyboard on top through the key bindings. acquire and unacquire gate polling through
 * input.acquired, and shutdownInputDevices releases the devices and the system.
 */
#include "app/Pad.h"

#include <GL/glx.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/DeveloperMode.h"
#include "app/GameServices.h"
#include "app/KeyBindings.h"
#include "app/Vibrate.h"
#include "app/WindowServices.h"
#include "core/error.h"
#include "render/DebugDraw.h"
#include "scene/DebugKeys.h"

bool useMouse = false;
bool padMissing = false;

namespace {

// Scan codes the poll reads itself.
enum : int32_t {
  kEsc = 0x01,
  kLeftCtrl = 0x1D,
  kLeftShift = 0x2A,
  kLeftAlt = 0x38,
  kF4 = 0x3E,
  kRightCtrl = 0x9D,
  kUpArrow = 0xC8,
  kLeftArrow = 0xCB,
  kRightArrow = 0xCD,
  kDownArrow = 0xD0,
};

// The one pad whose face buttons, shoulder buttons and right stick sit apart from the rest.
constexpr uint32_t kRearrangedPad = makeProductId(0x054C, 0x09CC);

// Polling and setActuator write only pads[0]; initInputDevices zeroes all five.
ePadDevice pads[kPadCount];

// keyboardState is cleared and refilled on each keyboard poll, and the other arrays keep their
// values between polls; the motor values are cleared whenever a controller is re-opened.
struct Input {
  eInputSystem* system = nullptr;
  eInputDevice* controller = nullptr;
  eInputDevice* keyboard = nullptr;
  eInputDevice* mouse = nullptr;
  bool acquired = false;
  bool rearranged = false;
  bool ps2PadMode = false;
  uint32_t cooperativeLevel = 0;
  uint8_t keyboardState[kKeyboardStateSize] = {};
  uint8_t rawPadButtons[kRawPadButtons] = {};
  ePadAxisHistory axisHistory[kPadAxes] = {};
  eKeyboardObjectList keyboardObjects;
  float leftStickCopy[2] = {};
  uint16_t strongMotor = 0, weakMotor = 0;  // as last sent to the controller
} input;

// A failing set-up step is fatal: the source, the line of the call, the
// result, the step and the result's name.
bool stepDone(HRESULT result, int line, const char* step, bool fatal) {
  // Success gives true. A non-fatal failure gives false so the caller can drop the device. A fatal
  // one is reported through errorAt at the caller's line, with errno cleared first.
  if (!failed(result)) return true;
  if (!fatal) return false;
  char text[512];
  formatDxFailure(text, sizeof text, __FILE__, line, result, step);
  errno = 0;
  errorAt(__FILE__, line)("%s", text);
}
// Passes the caller's line, so the message names the failing call and not stepDone.
#define E_INPUT_STEP(call, step) stepDone((call), __LINE__, step, true)

// Acquire, again after unacquiring while the input was lost.
HRESULT reacquire(eInputDevice* device) {
  HRESULT result = device->acquire();
  // Loops only while acquire reports lost input; any other result, success or failure, goes back
  // to the caller.
  while (result == DIERR_INPUTLOST) {
    device->unacquire();
    result = device->acquire();
  }
  return result;
}

bool setAxisRange(const eDeviceObject& axis, void* context) {
  // Scales every axis to -1000..1000, the range that padAxisValue divides by 1000 and that the
  // history's 800 threshold is measured against.
  return !failed(static_cast<eInputDevice*>(context)->setRange(axis.type, -1000, 1000));
}

bool takeFirstController(const eDeviceInstance& device, void*) {
  // Returns true to go on to the next device when creation fails, and false to stop at the first
  // one that opens.
  if (failed(input.system->createDevice(eDeviceKind::gameController, device.instance, &input.controller))) return true;
  input.rearranged = device.product == kRearrangedPad;
  return false;
}

// The first attached game controller that opens, set up for the poll; none
// leaves the slot empty. At start a failing step is fatal; when pads come or
// go later, a pad that fails is left out.
void openController(bool atStart) {
  // The earlier controller is deleted first, so a re-open after a change never holds two.
  delete input.controller;
  input.controller = nullptr;
  input.rearranged = false;
  // A pad opened anew starts still.
  input.strongMotor = input.weakMotor = 0;
  // With atStart false, a failed enumeration just leaves the slot empty.
  if (!stepDone(input.system->enumDevices(takeFirstController, nullptr), __LINE__, "enumarating devices", atStart))
    return;
  eInputDevice* pad = input.controller;
  if (!pad) return;
  eDeviceCaps caps;
  // The steps run in order and stop at the first failure through &&. A later failure deletes the
  // pad so that polling skips it.
  const bool ready =
      stepDone(pad->setDataFormat(eDataFormat::joystick2), __LINE__, "Set Data Format Joystick", atStart) &&
      stepDone(pad->setCooperativeLevel(uintptr_t(getWindowHandle()), input.cooperativeLevel), __LINE__,
               "Set Cooperative Level Joystick", atStart) &&
      stepDone(pad->getCapabilities(&caps), __LINE__, "Get Capabilities", atStart) &&
      stepDone(pad->enumObjects(setAxisRange, pad, DIDFT_AXIS), __LINE__, "Enumarating Axes", atStart) &&
      stepDone(pad->setDeadZone(4000), __LINE__, "SetProperty", atStart);
  if (!ready) {
    delete pad;
    input.controller = nullptr;
    return;
  }
  // The result is ignored: if acquiring fails, pollController's failed poll calls reacquire.
  pad->acquire();
}

bool countObject(const eDeviceObject&, void* context) {
  ++*static_cast<int32_t*>(context);
  return true;
}

bool storeObject(const eDeviceObject& object, void*) {
  eKeyboardObjectList& list = input.keyboardObjects;
  // Stops at the size counted in the first pass, so a keyboard that reports more objects the
  // second time cannot overrun the array.
  if (list.count >= list.capacity) return false;
  eDeviceObject& record = list.records[list.count++];
  record = object;
  // The instance number replaces the offset and serves as the key's scan code.
  record.offset = objectInstance(object.type);
  return true;
}

void freeKeyboardObjects() {
  delete[] input.keyboardObjects.records;
  // Resetting to {} nulls the records and zeroes the counts, so freeing twice deletes null the
  // second time.
  input.keyboardObjects = {};
}

const char* keyNameFailure(HRESULT result) {
  // Only the listed codes are named; any other failure prints "unknown".
  switch (result) {
    case DIERR_INVALIDPARAM:
    case DIERR_NOTEXCLUSIVEACQUIRED:
    case DIERR_NOTINITIALIZED:
    case DIERR_OBJECTNOTFOUND:
    case DIERR_UNSUPPORTED:
      return dxErrorName(result);
  }
  return "unknown";
}

// The keyboard's keys with their display names, reduced to 8-bit characters.
void buildKeyboardObjectList() {
  constexpr uint32_t kAll = DIDFT_AXIS | DIDFT_BUTTON | DIDFT_POV;
  freeKeyboardObjects();
  int32_t capacity = 0;
  // Works in two passes: the first counts objects to size the array, the second stores them. A
  // failed count or zero objects leaves the list empty.
  if (failed(input.keyboard->enumObjects(countObject, &capacity, kAll)) || capacity <= 0) return;
  eKeyboardObjectList& list = input.keyboardObjects;
  list.records = new eDeviceObject[size_t(capacity)];
  list.capacity = capacity;
  if (failed(input.keyboard->enumObjects(storeObject, nullptr, kAll))) {
    freeKeyboardObjects();
    return;
  }
  for (int32_t i = 0; i < list.count; ++i) {
    eDeviceObject& record = list.records[i];
    char16_t name[kInputNameSize] = {};
    const HRESULT result = input.keyboard->getKeyName(record.type, name);
    // A key whose name lookup fails is logged and keeps the name stored by the enumeration.
    if (failed(result)) {
      std::clog << keyNameFailure(result) << '\n';
      continue;
    }
    // Copies the low byte of each UTF-16 unit up to and including the terminator, or
    // kInputNameSize units. 0x00C4 stays 0xC4, while 0x0416 becomes 0x16. The last byte is then
    // forced to 0, so a full buffer still ends.
    int c = 0;
    do record.name[c] = char(name[c] & 0xFF);
    while (name[c++] && c < kInputNameSize);
    record.name[kInputNameSize - 1] = 0;
  }
}

// Reading a of lX, lY, lZ, lRx, lRy, lRz, slider 0, slider 1.
int32_t axisReading(const eJoyState2& s, int32_t a) {
  // a must be 0..7; padAxisValue reduces its index modulo kPadAxes before the call.
  const int32_t readings[kPadAxes] = {s.lX, s.lY, s.lZ, s.lRx, s.lRy, s.lRz, s.rglSlider[0], s.rglSlider[1]};
  return readings[a];
}

bool keyHeld(int32_t scanCode) { return input.keyboardState[scanCode] != 0; }

// Draws the device's own layout, since it runs before rearrangeButtonsAndAxes.
void drawRawPadState(const eJoyState2& s) {
  drawScreenTextf(10, 400, "Lx : %5.2f , Ly : %5.2f , Lz : %5.2f", double(s.lX), double(s.lY), double(s.lZ));
  drawScreenTextf(10, 420, "Rx : %5.2f , Ry : %5.2f , Rz : %5.2f", double(s.lRx), double(s.lRy), double(s.lRz));
  drawScreenTextf(10, 440, "rglSlider[0] :  %5.2f , rglSlider[1] :  %5.2f ", double(s.rglSlider[0]),
                  double(s.rglSlider[1]));
  drawScreenTextf(10, 460, "rgdwPOV[0] : %5.2f , rgdwPOV[1] : %5.2f, rgdwPOV[2] : %5.2f , rgdwPOV[3] : %5.2f",
                  double(s.rgdwPOV[0]), double(s.rgdwPOV[1]), double(s.rgdwPOV[2]), double(s.rgdwPOV[3]));
  for (int line = 0; line < 4; ++line) {
    const int b = line * 4;
    drawScreenTextf(10, 480 + line * 20,
                    "rgbButtons[%i] : %4i , rgbButtons[%i] : %4i, rgbButtons[%i] : %4i , rgbButtons[%i] : %4i", b,
                    s.rgbButtons[b], b + 1, s.rgbButtons[b + 1], b + 2, s.rgbButtons[b + 2], b + 3,
                    s.rgbButtons[b + 3]);
  }
}

void drawVirtualPad(const ePadDevice& pad) {
  drawScreenTextf(10, 350, "Lx : %5.2f , Ly : %5.2f", double(pad.leftX), double(pad.leftY));
  drawScreenTextf(10, 330, "Rx : %5.2f , Ry : %5.2f", double(pad.rightX), double(pad.rightY));
  drawScreenTextf(10, 310, "left : u:%1d , l:%1d , d:%1d , r:%1d ", pad.buttons[10], pad.buttons[11],
                  pad.buttons[12], pad.buttons[13]);
  drawScreenTextf(10, 290, "right: u:%1d , l:%1d , d:%1d , r:%1d ", pad.buttons[3], pad.buttons[1], pad.buttons[0],
                  pad.buttons[2]);
}

// A pad whose buttons and axes are laid out apart from the rest.
void rearrangeButtonsAndAxes(eJoyState2& s) {
  // Rotates the first three buttons (new 0 is old 1, new 1 is old 2, new 2 is old 0) and swaps 6
  // with 8 and 7 with 9. It moves the right stick from lZ/lRz to lRx/lRy and zeroes lZ and lRz.
  uint8_t* b = s.rgbButtons;
  const uint8_t first = b[0];
  b[0] = b[1];
  b[1] = b[2];
  b[2] = first;
  std::swap(b[6], b[8]);
  std::swap(b[7], b[9]);
  s.lRx = s.lZ;
  s.lRy = s.lRz;
  s.lZ = 0;
  s.lRz = 0;
}

void pollController(ePadDevice& pad) {
  eInputDevice* device = input.controller;
  // After a failed poll the controller is re-acquired, and pad 0 keeps this frame's cleared state
  // from pollInputDevices.
  if (failed(device->poll())) {
    reacquire(device);
    return;
  }
  eJoyState2 state;
  if (device->getDeviceState(sizeof state, &state) != DI_OK) return;
  const bool showPad = isDebugKeyOn('O');
  if (showPad) drawRawPadState(state);
  if (input.rearranged) rearrangeButtonsAndAxes(state);

  for (int32_t a = 0; a < kPadAxes; ++a) {
    ePadAxisHistory& h = input.axisHistory[a];
    // wasBeyond is taken from the previous poll's value before the new reading replaces it. A
    // previous -900 gives 1 whatever the new reading is.
    h.wasBeyond = std::abs(h.value) > 800 ? 1 : 0;
    h.value = axisReading(state, a);
  }

  pad.leftX = padAxisValue(keyBindings[KF_LEFT].pad, 1, state);
  // Y is negated, so a reading of -1000 on the bound axis gives leftY 1.
  pad.leftY = padAxisValue(keyBindings[KF_FORWARD].pad, -1, state);
  normaliseStick(pad.leftX, pad.leftY);
  input.leftStickCopy[0] = pad.leftX;
  input.leftStickCopy[1] = pad.leftY;

  // Actions 0..17 take a button only when their pad code is 0..127. Any other code, axis codes
  // included, keeps the 0 from the poll's clear.
  for (int32_t action = 0; action < 18; ++action) {
    const int32_t code = keyBindings[action].pad;
    if (code >= 0 && code < 128) pad.buttons[action] = (state.rgbButtons[code] & 0x80) ? 1 : 0;
  }
  for (int32_t i = 0; i < kRawPadButtons; ++i) input.rawPadButtons[i] = (state.rgbButtons[i] & 0x80) ? 1 : 0;

  const int32_t forward = keyBindings[KF_RFORWARD].pad;
  const int32_t left = keyBindings[KF_RLEFT].pad;
  // Codes from PAD_AXIS_FIRST + 8 up read negated. Because padAxisValue takes the index modulo 8,
  // PAD_AXIS_FIRST + 11 reads lRx with sign -1.
  pad.rightY = padAxisValue(forward, forward >= PAD_AXIS_FIRST + 8 ? -1 : 1, state);
  pad.rightX = padAxisValue(left, left >= PAD_AXIS_FIRST + 8 ? -1 : 1, state);
  normaliseStick(pad.rightX, pad.rightY);
  // A small dead band applied after normalising; the left stick gets none here.
  if (std::fabs(pad.rightX) < 0.05f) pad.rightX = 0;
  if (std::fabs(pad.rightY) < 0.05f) pad.rightY = 0;

  if (showPad) drawVirtualPad(pad);
}

int32_t held(int32_t action) { return isActionKeyDown(action) ? 1 : 0; }

void pollKeyboard(ePadDevice& pad) {
  // Cleared first, so a failed read leaves every key released. pollInputDevices has already
  // sampled Esc and F4 from the previous state.
  std::memset(input.keyboardState, 0, sizeof input.keyboardState);
  if (input.keyboard->getDeviceState(kKeyboardStateSize, input.keyboardState) != DI_OK) {
    reacquire(input.keyboard);
    return;
  }
  const uint8_t* keys = input.keyboardState;
  if (theGameFlowHooks.isMenuActive && theGameFlowHooks.isMenuActive()) {
    // The raw bytes (128 while held) drive the stick to its limit after the clamp.
    pad.leftX += float(keys[kRightArrow]) - float(keys[kLeftArrow]);
    pad.leftY += float(keys[kUpArrow]) - float(keys[kDownArrow]);
  }
  // Each bound key adds ±1. A pad stick at 0.7 plus the key gives 1.7, which the clamp brings to
  // 1.
  pad.leftX += float(held(KF_RIGHT) - held(KF_LEFT));
  pad.leftY += float(held(KF_FORWARD) - held(KF_BACKWARD));
  pad.leftX = std::clamp(pad.leftX, -1.0f, 1.0f);
  pad.leftY = std::clamp(pad.leftY, -1.0f, 1.0f);
  // With a controller, the copy was taken in pollController before the keys were added, so it
  // holds the pad's stick alone.
  if (!input.controller) {
    input.leftStickCopy[0] = pad.leftX;
    input.leftStickCopy[1] = pad.leftY;
  }
  // Not clamped: a pad's stick and a key together may pass 1.
  pad.rightX += float(held(KF_RRIGHT) - held(KF_RLEFT));
  pad.rightY += float(held(KF_RBACKWARD) - held(KF_RFORWARD));

  // The keyboard sets only these action buttons and the two below. ORing keeps a pad press that
  // the key does not repeat.
  for (int32_t action : {0, 1, 3, 4, 5, 7, 14, 16, 17}) pad.buttons[action] |= held(action);
  // Holding left Shift keeps the roll key from pressing roll.
  if (!keyHeld(kLeftShift)) pad.buttons[KF_ROLL] |= held(KF_ROLL);
  // Esc is always the menu button, whatever its binding.
  pad.buttons[KF_MENU] |= keys[kEsc];
}

}  // namespace

void initInputDevices() {
  void* const display = glXGetCurrentDisplay();
  // The system must exist before openController, which enumerates through it.
  E_INPUT_STEP(directInput8Create(display, &input.system), "DirectInput8Create");
  // Developer mode shares the devices with other windows; otherwise they are exclusive.
  input.cooperativeLevel = DISCL_FOREGROUND | (developerMode ? DISCL_NONEXCLUSIVE : DISCL_EXCLUSIVE);
  const uintptr_t window = uintptr_t(getWindowHandle());
  // At start, any failing set-up step of the first controller is fatal.
  openController(true);

  E_INPUT_STEP(input.system->createDevice(eDeviceKind::keyboard, 0, &input.keyboard), "CreateDevice Keyboard");
  E_INPUT_STEP(input.keyboard->setDataFormat(eDataFormat::keyboard), "Set Data Format for Keyboard");
  E_INPUT_STEP(input.keyboard->setCooperativeLevel(window, input.cooperativeLevel), "Set Cooperative Level Keyboard");

  useMouse = true;
  E_INPUT_STEP(input.system->createDevice(eDeviceKind::mouse, 0, &input.mouse), "CreateDevice Mouse");
  E_INPUT_STEP(input.mouse->setDataFormat(eDataFormat::mouse2), "Set Data Format for Mouse");
  E_INPUT_STEP(input.mouse->setCooperativeLevel(window, input.cooperativeLevel), "Set Cooperative Level Mouse");
  // Acquire results are ignored here: a failed keyboard read calls reacquire in pollKeyboard.
  input.mouse->acquire();
  input.keyboard->acquire();
  // Polling does nothing until this is set.
  input.acquired = true;

  for (ePadDevice& pad : pads) {
    pad.leftX = pad.leftY = pad.rightX = pad.rightY = 0;
    std::memset(pad.buttons, 0, sizeof pad.buttons);
  }
  // Needs the keyboard created above.
  buildKeyboardObjectList();
}

void shutdownInputDevices() {
  // Clears acquired, so a poll after shutdown returns at once instead of touching deleted devices.
  unacquireInputDevices();
  freeKeyboardObjects();
  for (eInputDevice** device : {&input.controller, &input.keyboard, &input.mouse}) {
    delete *device;
    *device = nullptr;
  }
  delete input.system;
  input.system = nullptr;
}

void acquireInputDevices() {
  // acquired becomes true if any device acquires. If none does, it stays as it was.
  for (eInputDevice* device : {input.controller, input.keyboard, input.mouse})
    if (device && reacquire(device) == DI_OK) input.acquired = true;
}

void unacquireInputDevices() {
  for (eInputDevice* device : {input.controller, input.keyboard, input.mouse})
    if (device) device->unacquire();
  input.acquired = false;
}

void pollInputDevices() {
  if (!input.acquired) return;
  ePadDevice& pad = pads[0];
  // Only buttons 0..17 are cleared; nothing here writes 18..31.
  std::memset(pad.buttons, 0, 18 * sizeof pad.buttons[0]);
  pad.leftX = pad.leftY = pad.rightX = pad.rightY = 0;
  // A change in attached controllers re-chooses pad 0's device, with failures non-fatal.
  if (input.system->controllersChanged()) openController(false);
  if (input.controller) pollController(pad);
  if (!input.keyboard) return;
  // Esc and F4 are sampled before pollKeyboard overwrites the state, so the checks below fire only
  // on the frame the key goes down.
  const bool escWas = keyHeld(kEsc);
  const bool f4Was = keyHeld(kF4);
  pollKeyboard(pad);
  if ((keyHeld(kLeftCtrl) || keyHeld(kRightCtrl)) && !escWas && keyHeld(kEsc))
    std::clog << "Ctrl+Esc: no task list on this system\n";
  if (keyHeld(kLeftAlt) && !f4Was && keyHeld(kF4)) sendAltF4();
}

void ePadDevice::setActuator(int32_t, int32_t, int32_t motor, int32_t value) {
  // Anything other than pad 0, motor 0 or motor 1 is ignored.
  if (this != &pads[0] || (motor != 0 && motor != 1)) return;
  if (motor == 1)
    input.strongMotor = uint16_t(std::clamp(value, 0, 255) * 257);
  else
    input.weakMotor = value ? 0xFFFF : 0;
  // While vibration is off, both stored values are zeroed, so switching it back on leaves the
  // motors still until the next call.
  if (!vibrationEnabled) input.strongMotor = input.weakMotor = 0;
  // Values are kept without a controller, but openController clears them when a pad opens.
  if (input.controller) input.controller->rumble(input.strongMotor, input.weakMotor);
}

ePadDevice* getPad(int32_t n) { return &pads[n]; }
bool isPadButtonDown(int32_t n) { return pads[0].isButtonDown(n); }
bool isPadButtonUp(int32_t n) { return pads[0].isButtonUp(n); }
float getPadLeftX() { return pads[0].getLeftX(); }
float getPadLeftY() { return pads[0].getLeftY(); }
float getPadRightX() { return pads[0].getRightX(); }
float getPadRightY() { return pads[0].getRightY(); }

void InputManger::setActivePort(int32_t) {}
void setPs2PadMode(bool on) { input.ps2PadMode = on; }
bool getPs2PadMode() { return input.ps2PadMode; }

const uint8_t* getKeyboardState() { return input.keyboardState; }
const uint8_t* getRawPadButtons() { return input.rawPadButtons; }
const ePadAxisHistory* getAxisHistory() { return input.axisHistory; }
const eKeyboardObjectList& getKeyboardObjects() { return input.keyboardObjects; }
float getLeftStickCopyX() { return input.leftStickCopy[0]; }
float getLeftStickCopyY() { return input.leftStickCopy[1]; }

float padAxisValue(int32_t code, float sign, const eJoyState2& state) {
  // Codes below PAD_AXIS_FIRST, or at or past PAD_AXIS_COUNT, give 0. The index wraps modulo 8, so
  // codes a and a+8 read one axis and differ only by the caller's sign.
  const int32_t a = code - PAD_AXIS_FIRST;
  if (a < 0 || a >= PAD_AXIS_COUNT) return 0;
  return sign * (float(axisReading(state, a % kPadAxes)) / 1000.0f);
}

void normaliseStick(float& x, float& y) {
  const float ax = std::fabs(x), ay = std::fabs(y);
  const float length = std::sqrt(ax * ax + ay * ay);
  // Written as !(length > 0.05) so that a NaN length also returns unchanged.
  if (!(length > 0.05f)) return;
  // The result's length becomes |x|+|y|, held to at most 1. (0.3, 0.1): f = 0.75, m ≈ 0.79 >
  // 0.316, which gives ≈ (0.38, 0.127), length 0.4. (1, 1): m ≈ 0.707 < 1.414, so d = 1.414, which
  // gives (0.707, 0.707).
  const float f = ax / (ax + ay);
  const float m = std::sqrt(f * f + (1 - f) * (1 - f));
  const float d = m > length ? m : length;
  x = (x > 0 ? 1.0f : -1.0f) * ax / d;
  y = (y > 0 ? 1.0f : -1.0f) * ay / d;
}

bool isActionKeyDown(int32_t action) {
  const int32_t key = keyBindings[action].key;
  // A negative key means unbound and gives false.
  return key >= 0 && key < int32_t(kKeyboardStateSize) && input.keyboardState[key] != 0;
}
