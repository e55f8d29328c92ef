#pragma once
// A visitor over a script state tree: for each state, before, visit, then
// the child states, then after. The base's operations do nothing.
class State;

class StateAction {
 public:
  virtual void before(State*) {}
  virtual void visit(State*) {}
  virtual void after(State*) {}

 protected:
  ~StateAction() = default;
};
