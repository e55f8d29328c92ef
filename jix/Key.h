#pragma once
// The debug keyboard as the scripts see it: one status per character from
// space (32) to 127, true once each time the key's toggle was switched on.
// One instance serves the whole program (staticInstance<Key>()); every
// actor shares it.
#include "jix/Gadget.h"

class Key : public Gadget {
  E_DECLARE_CLASS(Key);

 public:
  Key();

  // Declares the 96 statuses under the name "key"; handles no message.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // A one-character name: true when that debug key's toggle is on, which
  // the answer clears. Other names are fatal.
  bool status(const eString& name, eObject* argument) override;
  eObject* clone(eCloner&) override { return this; }
};
