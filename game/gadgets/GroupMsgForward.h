#pragma once
// Passes one named message on to every actor of one script below its owner: at
// begin it collects, held weakly, the actors of the owner's subtree (the owner
// first, in tree order) whose script is actorType or extends it, and "forward"
// (an eString2) sends each live one, in tree order, a plain message of the
// given name through the sender of "forward" (the gadget itself when there is
// none), holding the gadget and the sender, so receivers may end the owner.
// Actors made later join only when the gadget begins again; end empties the
// list. Main thread only.
#include <cstdint>
#include <vector>

#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "jix/Gadget.h"

class eObject;

class eGroupMsgForward : public Gadget {
  E_DECLARE_CLASS(eGroupMsgForward);

 public:
  // The property actorType and "forward" (an eString2, the message's name).
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Collects the actors afresh.
  void begin(Actor* actor, State* state) override;
  // Forgets them.
  void end(Actor* actor, State* state) override;
  // A plain message named name to every collected actor still alive, sent by
  // sender, so each actor sees who asked for the forwarding; without a
  // sender the gadget sends it itself.
  void forward(const eString& name, eObject* sender);

  // Held weakly: an actor that dies is passed over.
  std::vector<eWeakLink<Actor>> _actors;
  eString actorType;
};
