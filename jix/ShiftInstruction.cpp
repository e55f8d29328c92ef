/*
 * Implements "shift" and "after". ShiftInstruction's execute hands back its stored request; its
 * copy constructor clones that request piece by piece, and serialize writes it as target, scope
 * and, from version 112 on, a counted list of slot and value pairs. AfterInstruction schedules
 * itself in the current scene's event system, which later calls its receiver overload. That
 * overload runs the statement and treats any shift request as fatal. Its destructor withdraws
 * whatever remains queued.
 */
#include "jix/ShiftInstruction.h"

#include "core/lang/Cloner.h"
#include "jix/Actor.h"
#include "jix/CodeAction.h"
#include "jix/CodeRecord.h"
#include "jix/EventSys.h"
#include "jix/GadgetInstructions.h"
#include "jix/ScriptError.h"
#include "jix/State.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(ShiftInstruction, "ShiftInstruction", 0x00022003, &VoidInstruction::typeInfo, plain, noHandler)
E_DEFINE_CLASS(AfterInstruction, "AfterInstruction", 0x00020019, &VoidInstruction::typeInfo, plain, noHandler)

// Shift

ShiftInstruction::ShiftInstruction(const ShiftInstruction& source, eCloner& cloner) : VoidInstruction(source, cloner) {
  _request.target = cloner.cloneAs(source._request.target);
  _request.scope = cloner.cloneAs(source._request.scope);
  // Reserves room for every parameter, then builds each one in place in the slot addSlot returns.
  _request.params.setCapacity(source._request.params.count);
  for (const ShiftParam& param : source._request.params) {
    ShiftParam& copy = *new (_request.params.addSlot()) ShiftParam;
    copy.slot = param.slot;
    // A gadget reference has no copy: its holders share it.
    const bool shared = param.value && param.value->isKindOf(&GadgetRef::typeInfo);
    copy.value = shared ? param.value.get() : cloner.cloneAs(param.value.get());
  }
}

// Each parameter adds "[gadget name / value class name]". Either part stays empty when the actor,
// the gadget at the slot or the value is missing.
eString ShiftInstruction::print(Actor* actor) {
  eString text = "shift " + (_request.target ? _request.target->_name : eString("< EMPTY_STATE >"));
  for (const ShiftParam& param : _request.params) {
    Gadget* gadget = actor ? actor->gadgetAt(param.slot) : nullptr;
    text += " [";
    if (gadget) text += gadget->_name;
    text += " / ";
    if (param.value) text += param.value->getTypeInfo()->name;
    text += "]";
  }
  return text;
}

eObject* ShiftInstruction::clone(eCloner& cloner) { return new ShiftInstruction(*this, cloner); }

void ShiftInstruction::serialize(eArchive& ar) {
  CodeRecord record(ar, this);
  ar.serializePointer(_request.target);
  // The state machine shifts to the target: a stored shift always has one.
  if (ar.isLoading() && !_request.target) E_ARCHIVE_FATAL("archive %s: ShiftInstruction without a target.", ar.displayName());
  ar.serializePointer(_request.scope);
  TArray<ShiftParam>& params = _request.params;
  // Older archives carry no parameters: loading clears the list, and nothing more is read or
  // written.
  if (ar.version() < 112) {
    if (ar.isLoading()) params.clear();
    return;
  }
  // A slot and a reference take at least 8 bytes.
  const int32_t n = ar.serializeCount(params, 8);
  // Each parameter is its slot, then its value.
  for (int32_t i = 0; i < n; ++i) {
    record.slot(params[i].slot);
    record.part(params[i].value);
  }
}

// After

AfterInstruction::AfterInstruction(const AfterInstruction& source, eCloner& cloner)
    : VoidInstruction(source, cloner), _delay(source._delay), _statement(cloner.cloneAs(source._statement.get())) {}

AfterInstruction::~AfterInstruction() { eEventSys::cancelExecutable(this); }

ShiftRequest* AfterInstruction::execute(ExecContext& context) {
  eScene::getCurrent()->getEventSys().schedule(this, context.actor, _delay);
  return nullptr;
}

// A null statement does nothing. A receiver that is no Actor runs the statement with a null actor.
void AfterInstruction::execute(eObject* receiver) {
  if (!_statement) return;
  ExecContext context{eKindCast<Actor>(receiver)};
  if (_statement->execute(context)) {
    const eNode* node = eKindCast<eNode>(receiver);
    scriptFatal("code", 1035, "%s: 'shift' with 'after' is not supported.", node ? node->getName().c_str() : "");
  }
}

// A delay of 1.5 prints as "after  1.50 ", with the number padded to six characters.
eString AfterInstruction::print(Actor* actor) {
  return eString::format("after%6.2f ", double(_delay)) + (_statement ? _statement->print(actor) : eString("<null>"));
}

// An answer of 0 from the visitor descends into the statement, and 2 stops and is passed up. Any
// other answer skips the statement and returns 0. Only a 2 from the statement is passed up.
int32_t AfterInstruction::accept(CodeAction* visitor) {
  const int32_t answer = visitor->visitVoid(this);
  if (answer != 0) return answer == 2 ? 2 : 0;
  return _statement && _statement->accept(visitor) == 2 ? 2 : 0;
}

eObject* AfterInstruction::clone(eCloner& cloner) { return new AfterInstruction(*this, cloner); }

void AfterInstruction::serialize(eArchive& ar) {
  CodeRecord record(ar, this);
  ar.serialize(_delay);
  record.part(_statement);
}
