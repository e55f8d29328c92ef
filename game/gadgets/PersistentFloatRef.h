#pragma once
// A script float bound to one of the game's 32 persistent floats: it reads
// its slot of theGame before it answers a message or a status and writes the
// slot back after every message Float handled, so two refs with one ID share
// one value and scripts always see the saved one. The class also takes the
// option "-setpf<slot>=<value>", the default a slot gets at the next new
// game. Main thread only.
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
