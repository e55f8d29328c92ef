#pragma once
// A traversal action that also reaches the nodes that script gadgets hold
// outside the tree: at every actor with a script, each gadget of each state
// receives the message "traverse" carrying the action, and gadgets that keep
// nodes run the same action over them.
#include "core/lang/Msg.h"
#include "jix/StateAction.h"
#include "scene/TraverseAction.h"

class eTraverseMsg : public eMsg {
  E_DECLARE_CLASS(eTraverseMsg);

 public:
  eTraverseMsg() : eMsg(eString("traverse")) {}
  explicit eTraverseMsg(eTraverseAction* action) : eMsg(eString("traverse")), action(action) {}

  eTraverseAction* action = nullptr;  // not owned
};

class eTraverseAction2 : public eTraverseAction, public StateAction {
 public:
  eTraverseAction2() : msg(this) {}
  eTraverseAction2(const eTraverseAction2&) = delete;
  eTraverseAction2& operator=(const eTraverseAction2&) = delete;

  // The base step that descendants call first: walks the actor's script.
  int32_t action(eNode* node) override;
  // Sends "traverse" to the gadgets of the state and of the states it inherits.
  void visit(State* state) override;

  eNode* currentActor = nullptr;  // the actor whose script is being visited
  eTraverseMsg msg;

 protected:
  ~eTraverseAction2() = default;
};
