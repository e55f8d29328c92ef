#pragma once
// A cylinder placed in the level (an eCylNode below the owner, or one a
// script hands over) tested on a script's "isectAll" against everything that
// overlaps the owner's collision box: what it touches gets its touch state
// reported to the owner's box, and destroyable geometry inside is told to
// "destroy" itself. Each "isectAll" is one query; nothing is kept between.
// Main thread only.
//
// game/gadgets/CylinderIsectGadget, SphereIsectGadget: sensors that run one
// find-all volume query per "isectAll" over their owner's collision box's
// overlap list (eDestroyingQuery in DestroyingQuery.h): the shape (found by
// name prefix below the owner at begin, or "setCylinder"/"setSphere"; weak) is
// sized by the magnitude of its parent transform's scale; only meshes whose
// material is PP_DESTROYABLE are tested, every cylinder node is, and a
// destroyable node hit in its own visit is sent "destroy" by the owner; touch
// reports go through the query's owner as usual. Without a shape "isectAll"
// warns (Gadget::warning); a missing named shape or collision box at begin is
// fatal.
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
