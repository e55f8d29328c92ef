#pragma once
// The flying helmet's airborne mode (eFlyingHelmetPhysics): the jump, with a
// ceiling the script watches to keep the hero under it. "acquireZ" takes the
// hero's height; the status "canFlyUp" holds while the hero is at most
// maxHeight above it (the acquired height + maxHeight at least the hero's new
// z). Main thread only.
#include "game/hero/Jump.h"

class eFlyingHelmetPhysics : public eJumpPhysics {
  E_DECLARE_CLASS(eFlyingHelmetPhysics);

 public:
  // maxHeight, "canFlyUp" and "acquireZ"; the rest is the jump's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  bool status(const eString& name, eObject* argument) override;

  float maxHeight = 300;
  float _acquiredZ = 0;
};
