#pragma once
// The gadget of an actor that wants to be looked at (eLookAtMeZib): on a script
// message it offers one of its bones, with an offset (getLookPoint), to the
// hero's head, sent on to the hero (theGameFlowHooks.getHero) with the offering
// gadget as its object.
#include <cstdint>

#include "core/math/Point.h"
#include "jix/Gadget.h"

class eNode;

class eLookAtMeZib : public Gadget {
  E_DECLARE_CLASS(eLookAtMeZib);

 public:
  // "lookAtMePlease", "lookAtMe" and "stopLooking" go on to the hero, this
  // gadget as their object; each is answered 1, hero or not.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The bone named boneName in the actor's subtree, or the actor itself
  // when the name is empty; a missing bone is a gadget error.
  void begin(Actor* actor, State* state) override;
  // Forgets the node: a look that still holds this gadget finds no node.
  void end(Actor* actor, State* state) override;

  // The node's world position plus the offset turned by its world rotation
  // (a node that is no transform sits in its nearest transform's frame).
  ePoint3 getLookPoint() const;
  eNode* getNode() const { return _node; }

  // Stored script properties, at their declared defaults.
  float x = 0;
  float y = 0;
  float z = 0;
  eString boneName;

 private:
  eNode* _node = nullptr;  // not counted: the actor holds its nodes
};
