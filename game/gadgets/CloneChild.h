#pragma once
// Multiplies the child actors of its actor once per gadget, at its first begin:
// each child actor gets "<gadget>.numClones" deep copies named "%s_clone_%i"
// ("<child>_clone_<j>"), appended to the actor after the walk, once every copy
// is made. More than 256 copies is the gadget error before any copy. The copies
// stay when the state is left; later begins and restarts make none. Main thread
// only.
#include <cstdint>

#include "jix/Gadget.h"

class eCloneChild : public Gadget {
  E_DECLARE_CLASS(eCloneChild);

 public:
  // Copies of one child a level may ask for; more is a typing slip that
  // would fill the memory during the level's start.
  static constexpr int32_t kMaxClones = 256;

  static int32_t dispatcher(eObject* object, eMsg* message);

  // The copies, once (fatal: more than kMaxClones asked for).
  void begin(Actor* actor, State* state) override;

  bool _cloned = false;
};
