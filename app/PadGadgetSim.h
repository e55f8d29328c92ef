#pragma once
// A pad gadget whose pad is a script (ePadGadgetSim): a looping text sequence
// of timed button elements (attract and test scenes: duration digits, then ' ',
// 'x', 'o', 'q' or 't'; an element of n frames holds n + 1 updates; another
// character where a symbol belongs is fatal; a gadget run before its first
// restart starts at the first element) or, with "stickOnly", a stick that
// swings forward and back by itself over "maxTime" frames. Statuses, the
// operations for movement code and the steering messages are the pad gadget's;
// its events go out whatever the scripts listen to, and nothing blocks them. It
// tracks no heading.
#include <cstdint>

#include "app/PadGadget.h"
#include "core/lang/String.h"

class ePadGadgetSim : public ePadGadget {
  E_DECLARE_CLASS(ePadGadgetSim);

 public:
  // Declares its properties, then hands everything to the pad gadget's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  void update(eAnimate& player) override;
  void restart() override;

  // Elements of a decimal duration in frames (no digits: 0) and one symbol:
  // ' ' nothing, 'x' cross, 'o' circle, 'q' quad, 't' tri.
  eString sequence{"60 1x60 1x60 1o"};
  // The last character read; a gadget that runs before its first restart
  // starts with the first element as well.
  int32_t _pos = -1;
  float _timeLeft = 0;  // frames left in the element; the stick's ramp
  uint32_t _simButtons = 0;
  bool stickOnly = false;
  float maxTime = 180;  // frames from rest to a full push
  bool _rampDown = false;

 private:
  // The next element, from the start again after the last; a character
  // other than the symbols where one belongs is fatal.
  void readNextElement();
};
