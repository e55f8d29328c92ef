// The system's input back-end: the keyboard of the game window's X display,
// read whole with XQueryKeymap, and game pads through SDL's joystick layer
// (no SDL window; SDL's HIDAPI drivers off, so button numbers are the
// device's own). Foreground devices report lost input while the game window
// lacks the focus, as the game expects of them.
#include <SDL2/SDL.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/inputDevices.h"
#include "platform/window.h"

namespace {

// The scan code of a Linux input code (X keycode - 8): the same number for
// the main block, a table for the extended keys; -1 for keys without one.
int32_t scanCodeOfLinuxKey(int32_t code) {
  // The main block passes through unchanged, e.g. X keycode 38 gives Linux code 30, which is scan
  // code 0x1E.
  if (code >= 1 && code <= 88) return code;
  static const struct {
    int16_t linuxCode, scanCode;
  } kExtended[] = {
      {96, 0x9C},   // keypad Enter
      {97, 0x9D},   // right Ctrl
      {98, 0xB5},   // keypad slash
      {100, 0xB8},  // right Alt
      {102, 0xC7},  // Home
      {103, 0xC8},  // up arrow
      {104, 0xC9},  // Page Up
      {105, 0xCB},  // left arrow
      {106, 0xCD},  // right arrow
      {107, 0xCF},  // End
      {108, 0xD0},  // down arrow
      {109, 0xD1},  // Page Down
      {110, 0xD2},  // Insert
      {111, 0xD3},  // Delete
      {125, 0xDB},  // left Windows key
      {126, 0xDC},  // right Windows key
      {127, 0xDD},  // menu key
  };
  // Codes in neither range give -1, which every caller skips.
  for (const auto& e : kExtended)
    if (e.linuxCode == code) return e.scanCode;
  return -1;
}

// A device of the game window's display: it may read while keys typed reach the window.
class eWindowDevice : public eFocusDevice {
 public:
  explicit eWindowDevice(Display* display) : _display(display) {}

 protected:
  bool windowFocused(uintptr_t window) override { return windowHasFocus(_display, window); }
  Display* _display;
};

class eX11Keyboard : public eWindowDevice {
 public:
  // Builds the scan code to keycode map once; keycodes above 255 do not fit the uint8_t table and
  // are skipped, and keycodes below 8 give a negative Linux code, which maps to -1.
  explicit eX11Keyboard(Display* display) : eWindowDevice(display) {
    int first = 0, last = 0;
    XDisplayKeycodes(display, &first, &last);
    for (int keycode = first; keycode <= last && keycode < 256; ++keycode) {
      const int32_t scanCode = scanCodeOfLinuxKey(keycode - 8);
      // The first keycode found for a scan code keeps it; later keycodes giving the same scan code
      // do not overwrite it.
      if (scanCode >= 0 && !_keycodeOf[scanCode]) _keycodeOf[scanCode] = uint8_t(keycode);
    }
  }
  HRESULT setDataFormat(eDataFormat format) override {
    return format == eDataFormat::keyboard ? DI_OK : DIERR_INVALIDPARAM;
  }
  HRESULT getCapabilities(eDeviceCaps* caps) override {
    *caps = {};
    // One button per scan code that has a keycode.
    for (uint8_t keycode : _keycodeOf) caps->buttons += keycode != 0;
    return DI_OK;
  }
  HRESULT enumObjects(ObjectCallback callback, void* context, uint32_t mask) override {
    // When the mask excludes buttons, nothing is listed, and the call still succeeds.
    if (mask != DIDFT_ALL && !(mask & DIDFT_PSHBUTTON)) return DI_OK;
    // Keys are listed in ascending scan code order, and each key's offset equals its scan code.
    for (uint32_t scanCode = 0; scanCode < 256; ++scanCode) {
      if (!_keycodeOf[scanCode]) continue;
      eDeviceObject object;
      object.type = makeObjectType(DIDFT_PSHBUTTON, scanCode);
      object.offset = scanCode;
      // The layout's symbol name where there is one, else "Key N" with the scan code.
      if (const char* name = keyName(scanCode))
        std::snprintf(object.name, sizeof object.name, "%s", name);
      else
        std::snprintf(object.name, sizeof object.name, "Key %u", scanCode);
      if (!callback(object, context)) break;
    }
    return DI_OK;
  }
  HRESULT setRange(uint32_t, int32_t, int32_t) override { return DIERR_UNSUPPORTED; }
  HRESULT setDeadZone(uint32_t) override { return DIERR_UNSUPPORTED; }
  HRESULT getKeyName(uint32_t objectType, char16_t name[kInputNameSize]) override {
    // Instances of 256 or more are rejected before they could index _keycodeOf.
    const char* text = objectInstance(objectType) < 256 ? keyName(objectInstance(objectType)) : nullptr;
    if (!text) return DIERR_OBJECTNOTFOUND;
    int i = 0;
    for (; text[i] && i < kInputNameSize - 1; ++i) name[i] = char16_t(uint8_t(text[i]));
    name[i] = 0;
    return DI_OK;
  }
  HRESULT poll() override {
    const HRESULT result = readable();
    // A readable keyboard answers DI_NOEFFECT, as there is nothing to poll.
    return result == DI_OK ? DI_NOEFFECT : result;
  }
  HRESULT getDeviceState(uint32_t size, void* state) override {
    if (size != kKeyboardStateSize) return DIERR_INVALIDPARAM;
    if (const HRESULT result = readable(); result != DI_OK) return result;
    char keys[32] = {};
    // XQueryKeymap fills 32 bytes, one bit per keycode: keycode k is bit k % 8 of byte k / 8, e.g.
    // keycode 38 is bit 6 of byte 4.
    XQueryKeymap(_display, keys);
    uint8_t* out = static_cast<uint8_t*>(state);
    std::memset(out, 0, size);
    // Starts at 8, since lower keycodes give no Linux code.
    for (int keycode = 8; keycode < 256; ++keycode) {
      if (!(uint8_t(keys[keycode / 8]) & 1 << (keycode % 8))) continue;
      const int32_t scanCode = scanCodeOfLinuxKey(keycode - 8);
      // Several keycodes with the same scan code all set the same byte.
      if (scanCode >= 0) out[scanCode] = 0x80;
    }
    return DI_OK;
  }

 private:
  // The name of the key's unshifted symbol in the keyboard layout.
  const char* keyName(uint32_t scanCode) const {
    if (!_keycodeOf[scanCode]) return nullptr;
    // Group 0 and level 0 give the unshifted symbol; the string XKeysymToString returns is kept by
    // Xlib and is not freed here.
    const KeySym symbol = XkbKeycodeToKeysym(_display, KeyCode(_keycodeOf[scanCode]), 0, 0);
    return symbol == NoSymbol ? nullptr : XKeysymToString(symbol);
  }
  uint8_t _keycodeOf[256] = {};  // X keycode by scan code, 0 for none
};

constexpr int kAxes = 8;  // lX, lY, lZ, lRx, lRy, lRz, slider 0, slider 1
constexpr int kHats = 4;
constexpr int kButtons = 128;

// Maps SDL's hat bits to hundredths of a degree clockwise from up; any other value, such as
// centred, gives 0xFFFFFFFF.
uint32_t povOfHat(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
  }
  return 0xFFFFFFFFu;
}

class eSdlPad : public eWindowDevice {
 public:
  eSdlPad(SDL_Joystick* joystick, Display* display) : eWindowDevice(display), _joystick(joystick) {
    // Every axis starts with the range 0..65535 until setRange changes it.
    for (Range& r : _ranges) r = {0, 65535};
  }
  ~eSdlPad() override { SDL_JoystickClose(_joystick); }
  HRESULT setDataFormat(eDataFormat format) override {
    return format == eDataFormat::joystick2 ? DI_OK : DIERR_INVALIDPARAM;
  }
  HRESULT getCapabilities(eDeviceCaps* caps) override {
    // Each count is clamped to what eJoyState2 can hold; an SDL error, which is negative, counts
    // as none.
    caps->axes = uint32_t(count(SDL_JoystickNumAxes(_joystick), kAxes));
    caps->buttons = uint32_t(count(SDL_JoystickNumButtons(_joystick), kButtons));
    caps->povs = uint32_t(count(SDL_JoystickNumHats(_joystick), kHats));
    return DI_OK;
  }
  // Lists axes, then hats, then buttons; axis i is at offset 4i, hat i at rgdwPOV + 4i and button
  // i at rgbButtons + i, and a false callback ends all three groups.
  HRESULT enumObjects(ObjectCallback callback, void* context, uint32_t mask) override {
    eDeviceCaps caps;
    getCapabilities(&caps);
    const struct {
      uint32_t kind, count, offset, step;
      const char* name;
    } groups[] = {
        {DIDFT_ABSAXIS, caps.axes, 0, 4, "Axis %u"},
        {DIDFT_POV, caps.povs, offsetof(eJoyState2, rgdwPOV), 4, "Hat %u"},
        {DIDFT_PSHBUTTON, caps.buttons, offsetof(eJoyState2, rgbButtons), 1, "Button %u"},
    };
    for (const auto& group : groups) {
      if (mask != DIDFT_ALL && !(mask & group.kind)) continue;
      for (uint32_t i = 0; i < group.count; ++i) {
        eDeviceObject object;
        object.type = makeObjectType(group.kind, i);
        object.offset = group.offset + i * group.step;
        std::snprintf(object.name, sizeof object.name, group.name, i);
        if (!callback(object, context)) return DI_OK;
      }
    }
    return DI_OK;
  }
  HRESULT setRange(uint32_t objectType, int32_t minimum, int32_t maximum) override {
    const uint32_t axis = objectInstance(objectType);
    // Only axis types whose instance is below the clamped axis count are accepted.
    if (!(objectType & DIDFT_AXIS) || axis >= uint32_t(count(SDL_JoystickNumAxes(_joystick), kAxes)))
      return DIERR_OBJECTNOTFOUND;
    if (minimum >= maximum) return DIERR_INVALIDPARAM;
    _ranges[axis] = {minimum, maximum};
    return DI_OK;
  }
  HRESULT setDeadZone(uint32_t deadZone) override {
    if (deadZone > 10000) return DIERR_INVALIDPARAM;
    _deadZone = deadZone;
    return DI_OK;
  }
  HRESULT getKeyName(uint32_t, char16_t*) override { return DIERR_UNSUPPORTED; }
  // A pad that is no longer attached cannot be acquired.
  HRESULT acquire() override { return SDL_JoystickGetAttached(_joystick) ? eFocusDevice::acquire() : DIERR_UNPLUGGED; }
  HRESULT poll() override {
    // SDL events are ignored, so the joystick state is refreshed here by hand before it is read.
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(_joystick)) {
      unacquire();
      return DIERR_UNPLUGGED;
    }
    // Unlike the keyboard, a readable pad answers with readable's own result.
    return readable();
  }
  HRESULT getDeviceState(uint32_t size, void* out) override {
    if (size != sizeof(eJoyState2)) return DIERR_INVALIDPARAM;
    if (const HRESULT result = readable(); result != DI_OK) return result;
    eJoyState2 state = {};
    int32_t* axes[kAxes] = {&state.lX,  &state.lY,  &state.lZ,           &state.lRx,
                            &state.lRy, &state.lRz, &state.rglSlider[0], &state.rglSlider[1]};
    // Axes the device lacks stay 0 from the zeroed state.
    const int axisCount = count(SDL_JoystickNumAxes(_joystick), kAxes);
    for (int a = 0; a < axisCount; ++a) *axes[a] = scaleAxis(SDL_JoystickGetAxis(_joystick, a), _ranges[a]);
    const int hatCount = count(SDL_JoystickNumHats(_joystick), kHats);
    // Hats past the device's count report 0xFFFFFFFF, the same value as a centred hat.
    for (int h = 0; h < kHats; ++h) state.rgdwPOV[h] = h < hatCount ? povOfHat(SDL_JoystickGetHat(_joystick, h)) : 0xFFFFFFFFu;
    const int buttonCount = count(SDL_JoystickNumButtons(_joystick), kButtons);
    // Pressed buttons read 0x80; buttons past the device's count stay 0.
    for (int b = 0; b < buttonCount; ++b) state.rgbButtons[b] = SDL_JoystickGetButton(_joystick, b) ? 0x80 : 0;
    std::memcpy(out, &state, sizeof state);
    return DI_OK;
  }
  // No time limit: the game ends each pulse itself.
  HRESULT rumble(uint16_t strong, uint16_t weak) override {
    // A duration of 0 asks SDL for no time limit; any SDL failure is reported as unsupported.
    return SDL_JoystickRumble(_joystick, strong, weak, 0) == 0 ? DI_OK : DIERR_UNSUPPORTED;
  }

 private:
  struct Range {
    int32_t minimum, maximum;
  };
  // Clamps n to 0..limit, e.g. count(-1, 8) is 0 and count(12, 8) is 8.
  static int count(int n, int limit) { return n < 0 ? 0 : n < limit ? n : limit; }
  // SDL's -32768..32767 into the axis range: readings within the dead zone
  // are the centre, the rest is spread over the whole half range.
  int32_t scaleAxis(int16_t raw, Range range) const {
    // Negative and positive readings are divided by their own bounds, so both extremes reach
    // exactly -1 and 1.
    const double r = raw < 0 ? raw / 32768.0 : raw / 32767.0;
    const double zone = _deadZone / 10000.0;
    // Example: dead zone 2000 and raw -16384 give r = -0.5, outside = (0.5 - 0.2) / 0.8 = 0.375, v
    // = -0.375, and with range 0..65535 the result is 0.3125 * 65535, rounded to 20480.
    const double outside = std::fabs(r) <= zone ? 0.0 : (std::fabs(r) - zone) / (1.0 - zone);
    const double v = std::copysign(outside, r);
    // The span is computed in double, so wide int32 ranges cannot overflow; a centred reading
    // lands at the midpoint, 32768 for 0..65535.
    return int32_t(std::lround(range.minimum + (v + 1.0) * 0.5 * (double(range.maximum) - range.minimum)));
  }
  SDL_Joystick* _joystick;
  Range _ranges[kAxes];
  uint32_t _deadZone = 0;
};

class eSystemInput : public eInputSystem {
 public:
  explicit eSystemInput(Display* display) : _display(display) {
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    // If the joystick subsystem fails to start, _pads stays false: no pads are listed or opened,
    // and the keyboard and mouse still work.
    _pads = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    // Read by polling; no event queue fills up.
    if (_pads) SDL_JoystickEventState(SDL_IGNORE);
  }
  ~eSystemInput() override {
    // Quits only what the constructor started.
    if (_pads) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  HRESULT enumDevices(DeviceCallback callback, void* context) override {
    // Records the attached set at enumeration, so controllersChanged compares against what the
    // game was last shown.
    _seen = attached();
    for (int i = 0; _pads && i < SDL_NumJoysticks(); ++i) {
      eDeviceInstance device;
      // SDL's instance ID, not the index, names the device, so it stays the same when other pads
      // come or go.
      device.instance = uint32_t(SDL_JoystickGetDeviceInstanceID(i));
      device.product = makeProductId(SDL_JoystickGetDeviceVendor(i), SDL_JoystickGetDeviceProduct(i));
      const char* name = SDL_JoystickNameForIndex(i);
      // A null SDL name becomes an empty name.
      std::snprintf(device.name, sizeof device.name, "%s", name ? name : "");
      if (!callback(device, context)) break;
    }
    return DI_OK;
  }
  HRESULT createDevice(eDeviceKind kind, uint32_t instance, eInputDevice** device) override {
    *device = nullptr;
    switch (kind) {
      case eDeviceKind::keyboard:
        *device = new eX11Keyboard(_display);
        return DI_OK;
      case eDeviceKind::mouse:
        *device = new eIdleDevice(eDataFormat::mouse2);
        return DI_OK;
      case eDeviceKind::gameController:
        // Finds the current index of the instance; if the open fails, the loop breaks and the call
        // reports not registered.
        for (int i = 0; _pads && i < SDL_NumJoysticks(); ++i) {
          if (uint32_t(SDL_JoystickGetDeviceInstanceID(i)) != instance) continue;
          SDL_Joystick* joystick = SDL_JoystickOpen(i);
          if (!joystick) break;
          *device = new eSdlPad(joystick, _display);
          return DI_OK;
        }
        return DIERR_DEVICENOTREG;
    }
    // Kinds outside the switch are invalid.
    return DIERR_INVALIDPARAM;
  }
  bool controllersChanged() override {
    const std::vector<SDL_JoystickID> now = attached();
    // The ID lists are compared in order, so a reordering also counts as a change.
    const bool changed = now != _seen;
    _seen = now;
    return changed;
  }

 private:
  std::vector<SDL_JoystickID> attached() {
    std::vector<SDL_JoystickID> ids;
    if (!_pads) return ids;
    SDL_JoystickUpdate();  // also finds pads plugged in or out
    for (int i = 0; i < SDL_NumJoysticks(); ++i) ids.push_back(SDL_JoystickGetDeviceInstanceID(i));
    return ids;
  }
  Display* _display;
  bool _pads = false;
  std::vector<SDL_JoystickID> _seen;
};

}  // namespace

HRESULT makeSystemInput(void* instance, eInputSystem** system) {
  *system = nullptr;
  if (!instance) return DIERR_NOTINITIALIZED;
  *system = new eSystemInput(static_cast<Display*>(instance));
  return DI_OK;
}
