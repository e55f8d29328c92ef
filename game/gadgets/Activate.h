#pragma once
// Passes messages on to related actors. Every message is answered -1, also
// after acting on it, so the actor's other gadgets and when-clauses hear it
// too. "activate" goes, as the same message with its sender, to the actors of
// the current scene's actor list that the ".target" naming convention of
// ".type" picks out (0 those named "<parent>.target" after the owner's parent,
// 1 those named "<actor>.target" after the owner), all collected before any is
// told. "sendToParent", "sendToChildren" and "traverseToChildren" send a plain
// named message from the gadget to the nearest ancestor actor, to the child
// actors or to every actor below the children, holding the gadget and the
// receivers. Main thread only.
#include <cstdint>

#include "core/lang/String.h"
#include "jix/Gadget.h"

class eNode;

class eActivate : public Gadget {
  E_DECLARE_CLASS(eActivate);

 public:
  // Kinds of "type": whose name carries the ".target".
  enum Convention : int32_t { PARENT_TARGET = 0, OWN_TARGET = 1 };

  // "activate", "sendToParent", "sendToChildren", "traverseToChildren" (an
  // eString2, the message's name) and the declarations.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Reads "<gadget>.type" (0 when missing).
  void begin(Actor* actor, State* state) override;

  // The same message to every matching actor, in the scene's list order;
  // without a match the console line with the expected target name.
  void activate(eMsg* message);
  // Whether node matches the convention.
  bool isTarget(eNode* node) const;
  // The name a target is expected to carry ("" for an unknown type).
  eString expectedTarget() const;
  void sendToParent(const eString& name);
  void sendToChildren(const eString& name);
  void traverseToChildren(const eString& name);

  int32_t _type = PARENT_TARGET;
};
