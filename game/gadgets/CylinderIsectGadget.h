#pragma once
// A cylinder placed in the level tested on a script's "isectAll" against
// everything that overlaps the owner's collision box; the sphere sensor
// (SphereIsectGadget) works alike. Each sensor runs one find-all volume query
// per "isectAll" over that overlap list (eDestroyingQuery in
// DestroyingQuery.h); nothing is kept between. The shape is found by name
// prefix below the owner at begin (an eCylNode here) or handed over by a script
// with "setCylinder"/"setSphere" (weak), and is sized by the magnitude of its
// parent transform's scale. Only meshes whose material is PP_DESTROYABLE are
// tested, every cylinder node is; what it touches gets its touch state reported
// to the owner's box, through the query's owner as usual, and a destroyable
// node hit in its own visit is told to "destroy" itself by the owner. Without a
// shape "isectAll" warns (Gadget::warning); a missing named shape or collision
// box at begin is fatal. Main thread only.
#include <cstdint>

#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "jix/Gadget.h"

class eCylNode;

class eCylinderIsectGadget : public Gadget {
  E_DECLARE_CLASS(eCylinderIsectGadget);

 public:
  // The property cylinderName, "isectAll" and "setCylinder".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the cylinder by its name's beginning (fatal: a name other than
  // "<none>" that finds none, an owner without a collision box).
  void begin(Actor* actor, State* state) override;
  // Warns without a cylinder; nothing happens without an owner or its box.
  void isectAll();

  // Held weakly: a cylinder that dies leaves the gadget without one.
  eWeakLink<eCylNode> _cylinder;
  eString cylinderName;
};
