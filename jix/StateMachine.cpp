// The state machine that runs a script for one actor: entering and leaving
// states, shifts, the frame update along the active path and message routing.
// The actor's active path holds, at entry d, the active state of depth d.
#include <iostream>

#include "anim/Animate.h"
#include "jix/Actor.h"
#include "jix/State.h"

// Slots whose actor has no gadget instance are skipped silently.
template <class F>
void State::forInheritedGadgets(Actor* actor, F f) {
  forInheritedChain([actor, &f](State* s) {
    for (int32_t i = 0; i < s->_gadgets.count; ++i)
      if (Gadget* g = actor->gadgetAt(s->_gadgets[i].slot)) f(g);
  });
}

// execute yields a shift request or null; only a request leads to a shift.
bool State::runCode(VoidInstruction* code, ExecContext& context) {
  ShiftRequest* request = code->execute(context);
  return request ? shift(request->target, request->scope, context, request) : false;
}

// This returns false without leaving anything when this state is active at its depth and target is
// already active deeper: an asker at depth 1 with its depth-3 target on the path stays put.
// Otherwise it returns true, even when a leave block redirected the shift.
bool State::shift(State* target, State* scope, ExecContext& context, ShiftRequest* request) {
  Actor* actor = context.actor;
  Actor::ActivePath& path = actor->_activePath;
  // A state already active below the asking one stays as it is.
  if (path.states[_depth] == this && path.states[target->_depth] == target && target->_depth > _depth) return false;
  // Shift parameters reach their gadgets before any state is left.
  for (int32_t i = 0; i < request->params.count; ++i) {
    const ShiftParam& param = request->params[i];
    if (Gadget* g = actor->gadgetAt(param.slot)) g->shiftParam(this, target, param.value);
  }
  // A leave block that shifted elsewhere replaces this shift.
  if (!leaveTo(scope, context)) target->enterFrom(scope, context);
  return true;
}

// Deeper active states leave innermost first. Then, with a scope, this state and its owners leave
// up to but not including scope. With path depths 0–3 active, this at depth 1 and the root as
// scope, depth 3, 2, then 1 leave. A null scope keeps this state active.
bool State::leaveTo(State* scope, ExecContext& context) {
  Actor::ActivePath& path = context.actor->_activePath;
  for (int32_t i = path.count - 1; i > _depth; --i)
    if (State* s = path.states[i]; s && s->leave(context)) return true;
  if (!scope) return false;
  for (State* t = this; t && t != scope; t = t->_owner)
    if (t->leave(context)) return true;
  return false;
}

// The slot is cleared and the path cut before the leave code runs, so a shift from that code sees
// this state gone. If it shifts, the gadget notices and the property restore are skipped.
bool State::leave(ExecContext& context) {
  Actor* actor = context.actor;
  Actor::ActivePath& path = actor->_activePath;
  if (path.states[_depth] != this) return false;
  path.states[_depth] = nullptr;
  path.count = _depth;
  if (_leave && runCode(_leave, context)) return true;
  for (State* t = this; t; t = t->_owner) t->forInheritedGadgets(actor, [this](Gadget* g) { g->leaveState(this); });
  restoreProperties(actor);
  return false;
}

// Own properties apply first. Then every gadget in the inherited chains of this state and each
// owner gets applyProperties(this), and the path is rewritten from this state up to the root.
bool State::enter(ExecContext& context) {
  ++StateStats::State_enter_Count;
  Actor* actor = context.actor;
  Actor::ActivePath& path = actor->_activePath;
  applyProperties(actor);
  for (State* t = this; t; t = t->_owner) {
    t->forInheritedGadgets(actor, [this](Gadget* g) { g->applyProperties(this); });
    path.states[t->_depth] = t;
  }
  // The count only grows here; leave is what shortens it.
  if (_depth >= path.count) path.count = _depth + 1;
  return _enter ? runCode(_enter, context) : false;
}

// For scope R and target C under B under A under R, this enters A, B, C, then C's default chain. A
// null scope or one equal to the owner enters no enclosing states.
bool State::enterFrom(State* scope, ExecContext& context) {
  if (scope && scope != _owner) {
    // The enclosing states below the scope, outermost first.
    State* outer[kMaxDepth];
    int32_t n = 0;
    for (State* s = _owner; s && s != scope && n < kMaxDepth; s = s->_owner) outer[n++] = s;
    while (n > 0)
      if (outer[--n]->enter(context)) return true;
  }
  for (State* t = this;;) {
    if (t->enter(context)) return true;
    const int32_t index = t->defaultChildIndex();
    if (index < 0) {
      // A leaf stops silently; a state with children but no default warns and stops.
      if (t->_children.count > 0) std::cout << "WARNING: <" << t->_name << ">: default state not found." << std::endl;
      return false;
    }
    t = t->_children[index];
  }
}

// After the gadgets update, the path from this state's depth up to depth 1 must still hold this
// state and its owners. The walk must end at an ownerless state; otherwise a gadget shifted and
// the update stops.
bool State::update(eAnimate& player, ExecContext& context) {
  Actor* actor = context.actor;
  forInheritedGadgets(actor, [actor](Gadget* g) { g->update(*actor); });
  // A gadget that shifted took this state (or one enclosing it) off the path.
  const Actor::ActivePath& path = actor->_activePath;
  const State* t = this;
  for (int32_t d = _depth; d >= 1 && t && path.states[d] == t; --d) t = t->_owner;
  if (!t || t->_owner) return true;
  if (path.count > _depth + 1)
    if (State* child = path.states[_depth + 1]; child && child->update(player, context)) return true;
  // This returns true whether or not the code shifted, so enclosing states run no update block
  // that frame.
  if (_update) {
    runCode(_update, context);
    return true;
  }
  return false;
}

// The own gadgets come first and then those along _extends, the reverse of forInheritedGadgets.
// The deepest active child is asked before this state's when-clauses, so inner clauses answer
// before outer ones. The first matching clause fires.
int32_t State::route(eMsg* message, ExecContext& context) {
  Actor* actor = context.actor;
  for (State* t = this; t; t = t->_extends) {
    for (int32_t i = 0; i < t->_gadgets.count; ++i) {
      Gadget* g = actor->gadgetAt(t->_gadgets[i].slot);
      if (!g) continue;
      const int32_t answer = g->handleMessage(message);
      if (answer != -1) return answer;
    }
  }
  const Actor::ActivePath& path = actor->_activePath;
  if (path.count > _depth + 1)
    if (State* child = path.states[_depth + 1]) {
      const int32_t answer = child->route(message, context);
      if (answer != -1) return answer;
    }
  for (int32_t i = 0; i < _whens.count; ++i)
    if (_whens[i]->match(message, actor)) return _whens[i]->fire(message, this, context);
  return -1;
}
