#pragma once
// A scripted input system for tests. While one lives, directInput8Create
// makes devices that report what the test sets: the keys held, the game
// controllers attached and their states, the window's focus; any call of a
// device kind can be made to fail with a given result. Every call is logged.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"

class eFakeInput {
 public:
  enum Call : int32_t {
    kCreate,
    kSetDataFormat,
    kSetCooperativeLevel,
    kGetCapabilities,
    kEnumObjects,
    kSetRange,
    kSetDeadZone,
    kGetKeyName,
    kAcquire,
    kUnacquire,
    kPoll,
    kGetDeviceState,
    kCallCount
  };
  struct Pad {
    uint32_t instance = 0;
    uint32_t product = 0;  // makeProductId(vendor, product)
    bool opens = true;     // false: creating it fails
    eJoyState2 state = {};
  };
  struct Key {
    uint32_t scanCode;
    const char* name;
  };

  eFakeInput();  // installs itself as the input system's maker
  ~eFakeInput();
  eFakeInput(const eFakeInput&) = delete;
  eFakeInput& operator=(const eFakeInput&) = delete;

  // The keyboard state the keyboard reports (0x80 while held).
  uint8_t keys[kKeyboardStateSize] = {};
  void press(uint32_t scanCode, bool held = true) { keys[scanCode] = held ? 0x80 : 0; }
  // The keys of a US layout as the X keyboard names them, so that a scripted
  // run names every key as a run at the tests' X display does.
  static std::vector<Key> layoutKeys();
  // The keyboard's objects, with their names.
  std::vector<Key> keyObjects = layoutKeys();
  // Attached game controllers in enumeration order; a pad's state is
  // reported by the devices made for its instance.
  std::vector<Pad> pads;
  Pad& attach(uint32_t product = 0);
  // Answered once by controllersChanged; attach sets it.
  bool padsChanged = false;
  // Foreground devices lose their input while false.
  bool focused = true;
  // The result a call gives in place of its own (DI_OK: its own), by device kind.
  HRESULT fails[3][kCallCount] = {};
  void fail(eDeviceKind kind, Call call, HRESULT result) { fails[int(kind)][call] = result; }
  // directInput8Create's result.
  HRESULT createResult = DI_OK;
  // "keyboard acquire", "gameController poll", ...
  std::vector<std::string> log;
  int32_t count(const std::string& entry) const;

 private:
  uint32_t _nextInstance = 1;
};
