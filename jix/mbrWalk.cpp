// The hazard check's walk of an actor's start-up code: the enter code of the
// initial states, and for each shift met there the leave code of the states
// it leaves and the enter code of those it enters.
#include "jix/mbrWalk.h"

#include <iostream>

#include "jix/Actor.h"
#include "jix/NodeRef.h"
#include "jix/SendInstructions.h"
#include "jix/ShiftInstruction.h"
#include "jix/State.h"
#include "jix/mbr.h"

namespace mbr {

namespace {

constexpr int32_t kMaxWalkDepth = 100;

void processStateTopDown(Enumerator* e, State* s, State* target);
void processStateBottomUp(Enumerator* e, State* s, State* stop);

// Each code tree once per actor; an absent one is recorded as null.
void visitCode(Enumerator* e, VoidInstruction* code) {
  if (e->_visitedCode.indexOf(code) >= 0) return;
  e->_visitedCode.append(code);
  if (code) code->accept(e);
}

// The shifts the step's code asked for: out of s up to the scope, then down
// from the scope to the target.
void followShifts(Enumerator* e, State* s, TArray<ShiftRequest*>& pending) {
  for (int32_t i = 0; i < pending.count; ++i) {
    ShiftRequest* request = pending[i];
    processStateBottomUp(e, s, request->scope);
    processStateTopDown(e, request->scope, request->target);
  }
}

// Raises the depth; past the limit the walk of this actor is broken off
// (the depth stays raised, so every further step stops at once).
bool enterStep(Enumerator* e, const char* step) {
  if (++e->_depth <= kMaxWalkDepth) return true;
  std::cout << step << ": recursion too deep. soft broken." << std::endl;
  return false;
}

void processStateTopDown(Enumerator* e, State* s, State* target) {
  if (!s || !enterStep(e, "processStateTopDown")) return;
  TArray<ShiftRequest*> pending;
  e->_pendingShifts = &pending;
  e->_state = s;
  visitCode(e, s->_enter);
  if (!target) {
    const int32_t index = s->defaultChildIndex();
    if (index >= 0) processStateTopDown(e, s->_children[index], nullptr);
  } else if (target != s) {
    // The child of s on the way down to the target.
    State* child = target;
    while (child && child->_owner != s) child = child->_owner;
    if (child) processStateTopDown(e, child, target);
  }
  followShifts(e, s, pending);
  --e->_depth;
  e->_pendingShifts = nullptr;
}

void processStateBottomUp(Enumerator* e, State* s, State* stop) {
  if (s == stop || !s) return;
  if (!enterStep(e, "processStateBottomUp")) return;
  TArray<ShiftRequest*> pending;
  e->_pendingShifts = &pending;
  e->_state = s;
  visitCode(e, s->_leave);
  processStateBottomUp(e, s->_owner, stop);
  followShifts(e, s, pending);
  --e->_depth;
  e->_pendingShifts = nullptr;
}

}  // namespace

void walkActor(Enumerator* e, eNode* node) {
  Actor* actor = eKindCast<Actor>(node);
  if (!actor || !actor->_script) return;
  e->_depth = 0;
  e->_visitedCode.clear();
  processStateTopDown(e, actor->_script, nullptr);
}

int32_t visitStatement(Enumerator* e, VoidInstruction* statement) {
  if (NodeRefSendInstruction* send = eKindCast<NodeRefSendInstruction>(statement)) {
    Actor* actor = eKindCast<Actor>(e->_actor);
    eNode* target = nullptr;
    const eTypeInfo* argumentClass = nullptr;
    if (!send->resolve(actor, target, argumentClass)) return 0;
    const int32_t kind = Enumerator::classify(actor, target, send->_message, argumentClass);
    if (kind != MBR_NONE) e->addWarning(send->_reference->_name, send->_message, argumentClass, kind);
    return 0;
  }
  if (ShiftInstruction* shift = eKindCast<ShiftInstruction>(statement)) {
    if (e->_pendingShifts) e->_pendingShifts->append(&shift->_request);
    return 0;
  }
  // Delayed code runs later, in an order the check cannot see.
  if (statement->isKindOf(&AfterInstruction::typeInfo)) return 1;
  return 0;
}

}  // namespace mbr
