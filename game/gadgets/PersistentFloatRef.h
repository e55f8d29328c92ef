#pragma once
// A script float (a Float) bound to slot ID of the game's 32 persistent floats:
// it loads its slot of theGame before it answers a message or a status and
// stores the slot back after every message Float handled, so two refs with one
// ID share one value and scripts always see the saved one. A slot outside 0..31
// is fatal at the first use. The class's dispatcher also takes the option
// "-setpf<slot>=<value>" in the class-level option walk (slot decimal, the
// value through the locale-free textToDouble; fatal "unable to parse" and
// out-of-range texts): it sets the slot's default for the next reset (the next
// new game) and prints "setpf #N = V". Fuzz target option_fuzz (arguments, one
// a line, through broadcastToClasses; a "-setpf" argument that returns was
// taken), seeds in fuzz/corpus/option/, replayed by OptionCorpusReplay. The
// library links collision and zib2game (for theGame). Main thread only.
#include <cstdint>

#include "jix/Float.h"

class ePersistentFloatRef : public Float {
  E_DECLARE_CLASS(ePersistentFloatRef);

 public:
  // The property ID and "-setpf", then Float's messages around a load and a
  // store of the slot.
  static int32_t dispatcher(eObject* object, eMsg* message);
  // "-setpf<slot>=<value>": false for another option; fatal for one it
  // cannot read (a value no float holds among them) or a slot outside 0..31.
  static bool parseSetOption(const eString& option);

  bool status(const eString& name, eObject* argument) override;

  // The slot's value into _value, and back; a slot outside 0..31 is fatal.
  void load();
  void store();

  int32_t _id = 0;

 private:
  void checkSlot();
};
