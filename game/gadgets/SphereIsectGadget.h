#pragma once
// The sphere twin of eCylinderIsectGadget: an eSphNode below the owner, or
// one a script hands over, tested on "isectAll" against what overlaps the
// owner's collision box, with the same touch reports and "destroy" rule.
// Main thread only.
#include <cstdint>

#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "jix/Gadget.h"

class eSphNode;

class eSphereIsectGadget : public Gadget {
  E_DECLARE_CLASS(eSphereIsectGadget);

 public:
  // The property sphereName, "isectAll" and "setSphere".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the sphere by its name's beginning (fatal: a name other than
  // "<none>" that finds none, an owner without a collision box).
  void begin(Actor* actor, State* state) override;
  // Warns without a sphere; nothing happens without an owner or its box.
  void isectAll();

  // Held weakly: a sphere that dies leaves the gadget without one.
  eWeakLink<eSphNode> _sphere;
  eString sphereName;
};
