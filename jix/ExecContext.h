#pragma once
// What the state machine hands through state code, when-clauses and
// instructions: the actor that runs them.
class Actor;

struct ExecContext {
  Actor* actor = nullptr;
};
