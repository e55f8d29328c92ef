#pragma once
// The input devices opened over the scripted input system for one test, with
// the default bindings and one pad attached; closed again at the end.
#include <cstdint>
#include <initializer_list>

#include "app/KeyBindings.h"
#include "app/Pad.h"
#include "app/WindowServices.h"
#include "platform/inputFake.h"

class InputSession {
 public:
  InputSession() {
    setDefaultKeyBindings();
    setWindowHandle(eWindowHandle(0x400001));
    fake.attach();
    initInputDevices();
  }
  ~InputSession() {
    shutdownInputDevices();
    setWindowHandle(eWindowHandle::none);
  }
  InputSession(const InputSession&) = delete;
  InputSession& operator=(const InputSession&) = delete;

  // The pad's DirectInput buttons held for the next poll, the rest up.
  void holdPadButtons(std::initializer_list<int> buttons) {
    for (uint8_t& b : fake.pads[0].state.rgbButtons) b = 0;
    for (int b : buttons) fake.pads[0].state.rgbButtons[b] = 0x80;
  }

  eFakeInput fake;
};
