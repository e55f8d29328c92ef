#pragma once
// The player's input: the first game pad that opens and the keyboard, polled
// once a frame into pad 0, the virtual pad the game reads: two sticks and one
// button per game action (actions 0 to 17). Keys reach it through the key
// bindings. The first pad that opens is re-chosen when pads come or go (a pad
// failing its set-up then is left out). Main thread only.
//
// The input devices: initInputDevices (fatal "%s(%i): 0x%X: %s  Error: %s" on a
// failing step), pollInputDevices, acquireInputDevices (the window shell calls
// it on activation), unacquireInputDevices, shutdownInputDevices (also releases
// the devices). The virtual pads: ePadDevice and pads 0 to 4 (getPad,
// isPadButtonDown, getPadLeftX, ...), normaliseStick, padAxisValue,
// isActionKeyDown; padMissing (no pad; never set by the input layer, read by
// the no-pad page). Beside them the raw state, which a key-configuration menu
// reads: the raw keyboard state (getKeyboardState), the raw pad buttons
// (getRawPadButtons), the axis history (getAxisHistory), the keyboard's keys
// with their names (getKeyboardObjects) and the left-stick copy.
#include <cstdint>

#include "platform/input.h"

// The state of one pad. Sticks nominally -1..1, left X positive to the right
// and left Y positive up; button n is action n (0 to 17), 0 released.
class ePadDevice {
 public:
  virtual ~ePadDevice() = default;
  virtual bool isButtonDown(int32_t n) const { return buttons[n] != 0; }
  virtual bool isButtonUp(int32_t n) const { return buttons[n] == 0; }
  virtual float getLeftX() const { return leftX; }
  virtual float getLeftY() const { return leftY; }
  virtual float getRightX() const { return rightX; }
  virtual float getRightY() const { return rightY; }
  // Pad 0's motors, those of the game pad it reads: motor 1, the left
  // (strong) one, at value 0 to 255 (held to that range); motor 0, the right
  // (weak) one, on when value is not 0. Both stay off while vibration is
  // switched off (vibrationEnabled). Each runs until changed; the other
  // pads and a pad without motors feel nothing.
  virtual void setActuator(int32_t port, int32_t slot, int32_t motor, int32_t value);

  float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
  int32_t buttons[32] = {};
};

constexpr int32_t kPadCount = 5;  // only pad 0 is ever written

// Opens the input system, the first game pad that opens, the keyboard and
// the mouse; a failing set-up step is fatal. Needs the game window's handle
// and, for the system's input, its GL context current (its X display).
void initInputDevices();
// Unacquires and releases every device and the input system.
void shutdownInputDevices();
// Rebuilds pad 0 from the pad and the keyboard; nothing before the first acquire.
void pollInputDevices();
// (Re)acquires every open device: on the window's activation.
void acquireInputDevices();
void unacquireInputDevices();

ePadDevice* getPad(int32_t n);
bool isPadButtonDown(int32_t n);
bool isPadButtonUp(int32_t n);
float getPadLeftX();
float getPadLeftY();
float getPadRightX();
float getPadRightY();

namespace InputManger {
// Pad 0 is always the first pad that opens: the port is ignored.
void setActivePort(int32_t port);
}  // namespace InputManger
// Stored only.
void setPs2PadMode(bool on);
bool getPs2PadMode();

// No pad connected: the menus' no-pad page takes the menu over while it is
// set. The input layer never sets it (pad 0 is whatever opens, or the
// keyboard alone), so it stays false unless a test sets it.
extern bool padMissing;

// Whether the mouse is used (stored in the key bindings file, never read).
extern bool useMouse;

// Read by the key-configuration menu and the statistics graph.
struct ePadAxisHistory {
  int32_t value;      // reading of the last poll, -1000..1000
  int32_t wasBeyond;  // 1 when the reading before it was beyond +-800
};
constexpr int32_t kPadAxes = 8;  // lX, lY, lZ, lRx, lRy, lRz, slider 0, slider 1
constexpr int32_t kRawPadButtons = 16;
struct eKeyboardObjectList {
  int32_t capacity = 0;
  eDeviceObject* records = nullptr;  // offset: the key's scan code; name: its display name
  int32_t count = 0;
};
const uint8_t* getKeyboardState();  // 256 bytes by scan code, 0x80 held
const uint8_t* getRawPadButtons();  // kRawPadButtons bytes, 1 held
const ePadAxisHistory* getAxisHistory();  // kPadAxes entries
const eKeyboardObjectList& getKeyboardObjects();
// The left stick as the last poll left it (statistics graph).
float getLeftStickCopyX();
float getLeftStickCopyY();

// sign * (reading of the axis of a stick code / 1000); 0 for any other code.
float padAxisValue(int32_t code, float sign, const eJoyState2& state);
// Maps the diamond |x| + |y| = 1 onto the unit circle and limits the length
// to 1; lengths of 0.05 or less pass unchanged.
void normaliseStick(float& x, float& y);
// Whether the key bound to the action is held in the keyboard state.
bool isActionKeyDown(int32_t action);
