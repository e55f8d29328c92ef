#pragma once
// "shift" (ShiftInstruction): asks the state that runs the code to shift, with
// the request it holds; "after" (AfterInstruction): runs a statement later,
// queued in the current scene's event system.
#include "jix/Action.h"
#include "jix/Instruction.h"

class ShiftInstruction : public VoidInstruction {
  E_DECLARE_CLASS(ShiftInstruction);

 public:
  ShiftInstruction() = default;
  // No parameters yet: the compiler appends them to _request.
  ShiftInstruction(State* target, State* scope) {
    _request.target = target;
    _request.scope = scope;
  }
  // Target and scope are the cloner's copies, each value cloned.
  ShiftInstruction(const ShiftInstruction& source, eCloner& cloner);

  // The address of the request: asking for a shift allocates nothing.
  ShiftRequest* execute(ExecContext&) override { return &_request; }
  eString print(Actor* actor) override;
  eObject* clone(eCloner& cloner) override;
  // Target and scope; parameters from version 112 on.
  void serialize(eArchive& ar) override;

  ShiftRequest _request;
};

class AfterInstruction : public VoidInstruction, public eExecable {
  E_DECLARE_CLASS(AfterInstruction);

 public:
  AfterInstruction() = default;
  AfterInstruction(float delay, VoidInstruction* statement) : _delay(delay), _statement(statement) {}
  AfterInstruction(const AfterInstruction& source, eCloner& cloner);
  // What the event system still holds of it will not run.
  ~AfterInstruction() override;

  // Queues itself in the current scene's event system with the actor as the
  // receiver (a delay of 0 or less runs it at once); never shifts.
  ShiftRequest* execute(ExecContext& context) override;
  // The event system's call: the statement for the receiver. Delayed code
  // that asks for a shift is fatal.
  void execute(eObject* receiver) override;
  eString print(Actor* actor) override;
  // Itself, then the statement.
  int32_t accept(CodeAction* visitor) override;
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  float _delay = 0;  // in the scene's time unit
  eRef<VoidInstruction> _statement;  // may be null
};
