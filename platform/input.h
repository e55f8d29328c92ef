#pragma once
// Game pads, the keyboard and the mouse behind calls in the shape of the
// Windows input interface the game was written against: a system that lists
// and creates devices; devices that take a data format, a cooperative level,
// axis ranges and a dead zone, are acquired and unacquired, polled and read
// whole, and list their objects (keys, axes, buttons) with names. Every call
// answers a result code of platform/dxerr.h. Back-ends: the system's (X11
// keyboard, SDL game pads), a scripted one for tests (platform/inputFake.h)
// and one without devices.
//
// eInputSystem: enumDevices, createDevice, controllersChanged; eInputDevice:
// data format, cooperative level, capabilities, objects, axis range, dead zone,
// key names, acquire, unacquire, poll, device state; the extended joystick
// state eJoyState2. Codes: DI_OK, DIERR_INPUTLOST, ..., dxErrorName;
// formatDxFailure is the one fatal text of a failed input or sound call,
// "%s(%i): 0x%X: %s Error: %s". directInput8Create goes through the installed
// maker (setInputSystemMaker), else makeSystemInput (inputSystem.cpp): the
// keyboard of the GL context's X display by XQueryKeymap (X keycode - 8 is the
// scan code for the main block, a table for the extended keys; names from the
// layout's key symbols), game pads through SDL's joystick layer only (HIDAPI
// off; axes 0-5 and 6-7 as lX..lRz and the sliders, scaled into the range with
// the dead zone; hats as hundredths of degrees; hot-plug seen by
// controllersChanged; the two motors by SDL_JoystickRumble without a time
// limit), the mouse idle. Foreground devices are refused while the window lacks
// the focus and report DIERR_INPUTLOST when it goes (inputDevices.h:
// eFocusDevice, eIdleDevice). makeNoInput: no pad, a keyboard and mouse never
// pressed. inputFake.h's eFakeInput scripts keys, pads and their states, focus,
// a failing result per call and device kind, and keeps a call log; its keyboard
// lists the keys of a US layout by the X keyboard's names.
#include <cstdint>

#include "platform/dxerr.h"

enum class eDeviceKind : int32_t { gameController, keyboard, mouse };
enum class eDataFormat : int32_t { joystick2, keyboard, mouse2 };

// Cooperative levels.
enum : uint32_t {
  DISCL_EXCLUSIVE = 0x1,
  DISCL_NONEXCLUSIVE = 0x2,
  DISCL_FOREGROUND = 0x4,  // input only while the window has the focus
  DISCL_BACKGROUND = 0x8,
};

// Object types: the kind in the low byte, the instance number above it.
enum : uint32_t {
  DIDFT_ALL = 0x0,
  DIDFT_ABSAXIS = 0x2,
  DIDFT_AXIS = 0x3,
  DIDFT_PSHBUTTON = 0x4,
  DIDFT_BUTTON = 0xC,
  DIDFT_POV = 0x10,
};
constexpr uint32_t makeObjectType(uint32_t kind, uint32_t instance) { return kind | (instance & 0xFFFF) << 8; }
constexpr uint32_t objectInstance(uint32_t type) { return (type >> 8) & 0xFFFF; }

constexpr int kInputNameSize = 260;  // names: up to 259 characters and the end zero

// One game controller as the system lists it. The product id is the
// controller's vendor id in the low and its product id in the high 16 bits.
struct eDeviceInstance {
  uint32_t instance = 0;
  uint32_t product = 0;
  char name[kInputNameSize] = {};
};
constexpr uint32_t makeProductId(uint16_t vendor, uint16_t product) { return uint32_t(product) << 16 | vendor; }

// One object of a device (a key, an axis, a button, a hat).
struct eDeviceObject {
  uint32_t type = 0;    // kind and instance (makeObjectType); a key's instance is its scan code
  uint32_t offset = 0;  // where the object sits in the device state
  uint32_t flags = 0;
  char name[kInputNameSize] = {};
};

struct eDeviceCaps {
  uint32_t axes = 0, buttons = 0, povs = 0;
};

// The extended joystick state (272 bytes). Axes and sliders in the range set
// for them; hats in hundredths of degrees clockwise from up, 0xFFFFFFFF
// centred; buttons 0x80 while held.
struct eJoyState2 {
  int32_t lX, lY, lZ, lRx, lRy, lRz;
  int32_t rglSlider[2];
  uint32_t rgdwPOV[4];
  uint8_t rgbButtons[128];
  int32_t lVX, lVY, lVZ, lVRx, lVRy, lVRz;
  int32_t rglVSlider[2];
  int32_t lAX, lAY, lAZ, lARx, lARy, lARz;
  int32_t rglASlider[2];
  int32_t lFX, lFY, lFZ, lFRx, lFRy, lFRz;
  int32_t rglFSlider[2];
};
static_assert(sizeof(eJoyState2) == 272);

// The keyboard state: 256 bytes by scan code, 0x80 while the key is held.
constexpr uint32_t kKeyboardStateSize = 256;

struct eMouseState2 {
  int32_t lX, lY, lZ;
  uint8_t rgbButtons[8];
};

class eInputDevice {
 public:
  virtual ~eInputDevice() = default;
  virtual HRESULT setDataFormat(eDataFormat format) = 0;
  // The game window (its X window id); DISCL_ flags.
  virtual HRESULT setCooperativeLevel(uintptr_t window, uint32_t flags) = 0;
  virtual HRESULT getCapabilities(eDeviceCaps* caps) = 0;
  // Calls back for each object of the DIDFT_ kinds in mask (DIDFT_ALL: every
  // one) while the callback answers true.
  using ObjectCallback = bool (*)(const eDeviceObject& object, void* context);
  virtual HRESULT enumObjects(ObjectCallback callback, void* context, uint32_t mask) = 0;
  // The range of the axis of that object type.
  virtual HRESULT setRange(uint32_t objectType, int32_t minimum, int32_t maximum) = 0;
  // The dead zone of every axis, in ten-thousandths of the half range.
  virtual HRESULT setDeadZone(uint32_t deadZone) = 0;
  // The display name of the key of that object type, 16-bit characters.
  virtual HRESULT getKeyName(uint32_t objectType, char16_t name[kInputNameSize]) = 0;
  virtual HRESULT acquire() = 0;
  virtual HRESULT unacquire() = 0;
  virtual HRESULT poll() = 0;
  // The whole state in the data format's layout; size must be that layout's.
  virtual HRESULT getDeviceState(uint32_t size, void* state) = 0;
  // A game controller's two motors, strong (low frequency) and weak (high
  // frequency), each 0 (off) to 65535, running until the next call; a device
  // without motors answers DIERR_UNSUPPORTED.
  virtual HRESULT rumble(uint16_t, uint16_t) { return DIERR_UNSUPPORTED; }
};

class eInputSystem {
 public:
  virtual ~eInputSystem() = default;
  // Calls back for each attached game controller while the callback answers true.
  using DeviceCallback = bool (*)(const eDeviceInstance& device, void* context);
  virtual HRESULT enumDevices(DeviceCallback callback, void* context) = 0;
  // A game controller of enumDevices by its instance, or the system keyboard
  // or mouse (the instance unused).
  virtual HRESULT createDevice(eDeviceKind kind, uint32_t instance, eInputDevice** device) = 0;
  // Whether game controllers came or went since the last enumeration or call.
  virtual bool controllersChanged() = 0;
};

// Makes an input system; instance is the display connection of the game
// window (an X Display*), or null.
using eInputSystemMaker = HRESULT (*)(void* instance, eInputSystem** system);
// Through the installed maker, else the system's back-end.
HRESULT directInput8Create(void* instance, eInputSystem** system);
// Installs a maker (tests: the scripted one; a headless run: makeNoInput);
// null goes back to the system's back-end.
void setInputSystemMaker(eInputSystemMaker maker);

// The system's back-end: the keyboard of the X display given, game pads
// through SDL's joystick layer. Without a display it refuses.
HRESULT makeSystemInput(void* instance, eInputSystem** system);
// No game controller; a keyboard and a mouse that are never pressed.
HRESULT makeNoInput(void* instance, eInputSystem** system);
