#pragma once
// The message-target verifier (verifyScripts), the level loader's check after
// the gadgets of every script began: it looks at every send through a node
// reference in the code of every actor's script (verifier::Enumerator: enter,
// update, leave and when code, each script until it reported once), and reports
// each one whose target does not accept the message with the argument's class:
// verifier::CheckEnumMsg and verifier::accepts look at the target class's
// declarations, then its script's gadget instances and, without argument, its
// when-clauses, then a proxy's children. NodeRefSendInstruction::resolve is
// what both checks take of a send. The report block goes to std::cout and
// std::cerr, the target's script to std::cerr. Any report ends the program:
// fatal "verifier: there are %i warning(s).". Then checkUpdateOrder.
#include <cstdint>
#include <iosfwd>

#include "core/lang/EnumMsg.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "jix/CodeAction.h"
#include "jix/StateAction.h"
#include "scene/TraverseAction.h"

class Actor;
class eNode;
class State;
class When;
struct eTypeInfo;

namespace verifier {

class Enumerator : public eTraverseAction, public StateAction, public CodeAction {
 public:
  Enumerator() = default;
  Enumerator(const Enumerator&) = delete;
  Enumerator& operator=(const Enumerator&) = delete;

  // Checks the script of every actor until that script has produced a
  // report once; answers 0 everywhere, so the whole scene is visited.
  int32_t action(eNode* node) override;
  // The state's enter, update and leave code, then its when-clauses' code.
  void visit(State* state) override;
  // Sends through node references are tested; every statement answers 0.
  int32_t visitVoid(VoidInstruction* statement) override;

  // The report block of one refused send.
  void report(std::ostream& os, const eString& referenceName, const eString& message,
              const eTypeInfo* argumentClass);
  // Ends the program when the check found anything.
  void notify();

  Actor* _actor = nullptr;  // not owned
  State* _state = nullptr;  // not owned
  int32_t _warnings = 0;
  TArray<eString> _reportedScripts;
};

// One acceptance test: asked of the target's class, of the gadgets in the
// target's script, and, for a call without argument, of its when-clauses.
class CheckEnumMsg : public eEnumMsg, public StateAction {
 public:
  CheckEnumMsg(const eString& message, const eTypeInfo* argumentClass, Actor* sender, eNode* target)
      : _message(&message), _argumentClass(argumentClass), _sender(sender), _target(target) {}

  // Found when the name matches and the declared class is the argument's,
  // or both are set and the argument's class derives from the declared one.
  void enumMessage(const char* name, const eTypeInfo* argumentClass) override;
  // The target's gadgets of the state and of the states it extends, then
  // (without argument) the state's when-clauses.
  void visit(State* state) override;

  const eString* _message;  // not owned
  const eTypeInfo* _argumentClass;
  bool _found = false;
  Actor* _sender;  // not owned
  eNode* _target;  // not owned

 private:
  bool whenTakes(When* when) const;
};

// Whether target accepts the message with an argument of the class (null:
// none) sent by sender.
bool accepts(Actor* sender, eNode* target, const eString& message, const eTypeInfo* argumentClass);

}  // namespace verifier

// The verifier, then the update-order check, over every actor of the scene;
// returns only when both are clean.
void verifyScripts(eNode* root);
