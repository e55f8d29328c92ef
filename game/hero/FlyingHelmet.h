#pragma once
// The flying helmet's airborne mode: the jump, with a ceiling the script
// watches. "acquireZ" takes the hero's height; "canFlyUp" holds while the
// hero is at most maxHeight above it. Main thread only.
//
// eFlyingHelmetPhysics, the jump with the status "canFlyUp" (the acquired
// height + maxHeight at least the hero's new z) and "acquireZ"; the script
// keeps the hero under the ceiling.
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
