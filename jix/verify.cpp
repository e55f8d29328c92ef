/*
 * Enumerator traverses the scene and, for each actor, walks the actor's script as a state action
 * and its code as a code action. Each send through a node reference is resolved and then tested
 * with accepts. accepts builds a CheckEnumMsg and asks three places in turn: the target class's
 * dispatcher, then the target's script, then a proxy's children. _actor and _state are set during
 * the walk and read by report, so report has valid context only while a visit is running.
 */
#include "jix/verify.h"

#include <iostream>

#include "core/error.h"
#include "core/lang/TypeInfo.h"
#include "jix/Actor.h"
#include "jix/NodeRef.h"
#include "jix/SendInstructions.h"
#include "jix/State.h"
#include "jix/When.h"
#include "jix/mbr.h"
#include "scene/Proxy.h"

namespace verifier {

int32_t Enumerator::action(eNode* node) {
  Actor* actor = eKindCast<Actor>(node);
  if (!actor) return TR_CONTINUE;
  _actor = actor;
  // _actor is set before this skip, and a script whose name is already listed is not walked again.
  if (_reportedScripts.indexOf(actor->_scriptName) >= 0) return TR_CONTINUE;
  const int32_t before = _warnings;
  if (actor->_script) actor->_script->accept(this);
  // A name is recorded only when this actor added warnings, so a clean script is checked again for
  // every actor that runs it, each with its own targets.
  if (_warnings != before) _reportedScripts.append(actor->_scriptName);
  return TR_CONTINUE;
}

void Enumerator::visit(State* state) {
  // This is the state that report names in its finding.
  _state = state;
  for (VoidInstruction* code : {state->_enter.get(), state->_update.get(), state->_leave.get()})
    if (code) code->accept(this);
  for (When* when : state->_whens)
    if (when->_code) when->_code->accept(this);
}

int32_t Enumerator::visitVoid(VoidInstruction* statement) {
  NodeRefSendInstruction* send = eKindCast<NodeRefSendInstruction>(statement);
  if (!send) return 0;
  eNode* target = nullptr;
  const eTypeInfo* argumentClass = nullptr;
  // A send that cannot be resolved is passed over without a report.
  if (!send->resolve(_actor, target, argumentClass)) return 0;
  if (accepts(_actor, target, send->_message, argumentClass)) return 0;
  report(std::cout, send->_reference->_name, send->_message, argumentClass);
  report(std::cerr, send->_reference->_name, send->_message, argumentClass);
  Actor* receiver = eKindCast<Actor>(target);
  // Only an Actor target with a script gets its script dumped after the report.
  if (receiver && receiver->_script) receiver->_script->dump(receiver, std::cerr, 0);
  ++_warnings;
  return 0;
}

void Enumerator::report(std::ostream& os, const eString& referenceName, const eString& message,
                        const eTypeInfo* argumentClass) {
  const eString headline =
      "WARNING: target not found for message " + mbr::describeSend(referenceName, message, argumentClass);
  mbr::writeFinding(os, headline, _state->getFullName(), _actor, _actor->_scriptName);
}

void Enumerator::notify() {
  if (_warnings <= 0) return;
  std::cout << "verifier::Enumerator.notify(): " << _warnings << " warning(s)." << std::endl;
  errorAt("verify", 167)("verifier: there are %i warning(s).", _warnings);
}

void CheckEnumMsg::enumMessage(const char* name, const eTypeInfo* argumentClass) {
  if (_found || !_message->equalsText(name)) return;
  // For example, with both classes null the message is found. A declared eString2 with an eString2
  // argument is also found. If either side is null while the other is set, it is not found.
  _found = argumentClass == _argumentClass ||
           (argumentClass && _argumentClass && _argumentClass->isKindOf(argumentClass));
}

void CheckEnumMsg::visit(State* state) {
  Actor* target = eKindCast<Actor>(_target);
  if (_found || !target) return;
  // The loop follows the _extends chain and stops as soon as a gadget has found the message.
  for (State* s = state; s && !_found; s = s->_extends)
    for (const GadgetDecl& decl : s->_gadgets)
      if (Gadget* gadget = target->gadgetAt(decl.slot)) gadget->handleMessage(this);
  // When-clauses are consulted only for sends without an argument.
  if (_found || _argumentClass) return;
  for (When* when : state->_whens)
    if (whenTakes(when)) {
      _found = true;
      return;
    }
}

bool CheckEnumMsg::whenTakes(When* when) const {
  if (when->_message != *_message) return false;
  if (eKindCast<WorldWhen>(when)) return true;
  if (eKindCast<MeWhen>(when)) return _sender == _target;
  if (ActorClassWhen* byScript = eKindCast<ActorClassWhen>(when))
    return _sender && _sender->isScript(byScript->_script.c_str());
  if (ActorInstanceWhen* byName = eKindCast<ActorInstanceWhen>(when)) return _sender && _sender->_name == byName->_actor;
  return false;
}

bool accepts(Actor* sender, eNode* target, const eString& message, const eTypeInfo* argumentClass) {
  CheckEnumMsg check(message, argumentClass, sender, target);
  // The dispatcher is called with no object; the gadget dispatchers answer enumeration messages
  // before they use the object.
  if (const eDispatchFn dispatcher = target->getTypeInfo()->dispatcher) dispatcher(nullptr, &check);
  if (check._found) return true;
  // For an actor that has a script, the script's answer is final, and the proxy step is never
  // reached.
  if (Actor* actor = eKindCast<Actor>(target); actor && actor->_script) {
    actor->_script->accept(&check);
    return check._found;
  }
  if (eProxy* proxy = eKindCast<eProxy>(target)) {
    // The check recurses into each child, and one accepting child is enough.
    for (int32_t i = 0; i < proxy->childCount(); ++i)
      if (accepts(sender, proxy->childAt(i), message, argumentClass)) return true;
  }
  return false;
}

}  // namespace verifier

void verifyScripts(eNode* root) {
  verifier::Enumerator check;
  root->traverse(&check);
  check.notify();
  // This step is reached only when notify returned.
  checkUpdateOrder(root);
}
