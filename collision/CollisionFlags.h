#pragma once
// One-shot gadgets that set the no-collide flags of their actor's nodes when
// the actor begins.
#include <cstdint>

#include "jix/Gadget.h"

// Nothing below the actor collides any more (trigger zones keep theirs);
// the actor itself is left as it is.
class eTurnCollisionOff : public Gadget {
  E_DECLARE_CLASS(eTurnCollisionOff);

 public:
  void begin(Actor* actor, State* state) override;
};

// The actor's no-collide flags become "flags" (the constants name the bits
// the queries skip by).
class eSetCollisionFlags : public Gadget {
  E_DECLARE_CLASS(eSetCollisionFlags);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;

  int32_t _flags = 0;  // stored property
};
