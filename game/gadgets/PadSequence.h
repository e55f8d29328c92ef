#pragma once
// A sequence of pad buttons written as a string, one character a step
// (ePadSeqeunce): the script asks with "eq" (an eFloat button 1..5, truncated)
// whether the button just pressed is the string's character at the current step
// (other numbers go to the gadget default: fatal), moves on with "getNext" (the
// owner hears "sequenceComplete" at the last step) and starts over with
// "tryAgain". Main thread only.
#include <cstdint>

#include "core/lang/String.h"
#include "jix/Gadget.h"

// The class name is spelled so in scripts and archives.
class ePadSeqeunce : public Gadget {
  E_DECLARE_CLASS(ePadSeqeunce);

 public:
  // The property string, the button constants, "getNext" and "tryAgain".
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;
  // "eq" with an eFloat button number (truncated): 1 cross, 2 quad, 3 circle,
  // 4 tri, 5 the end mark. Other numbers and other names are fatal.
  bool status(const eString& name, eObject* argument) override;
  void restart() override { _position = 0; }

  void getNext();
  // The button's character, 0 for a number without one.
  static char buttonChar(int32_t button);

  eString _sequence;
  int32_t _position = 0;
};
