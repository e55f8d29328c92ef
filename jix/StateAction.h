#pragma once
// A visitor over a script state tree. The walk (State::accept) calls, for each
// state, preVisit, visit, then walks the child states in order, then
// postVisit. visitWhen is for visitors that look at when-clauses: they call it
// themselves on a state's clauses in declaration order. The base's
// operations do nothing.
//
// eTraverseAction2, Actor::findGadget's finder, verifier::Enumerator and
// verifier::CheckEnumMsg are visitors.
class State;
class When;

class StateAction {
 public:
  virtual void preVisit(State*) {}
  virtual void visit(State*) {}
  virtual void postVisit(State*) {}
  virtual void visitWhen(When*) {}

 protected:
  ~StateAction() = default;
};
