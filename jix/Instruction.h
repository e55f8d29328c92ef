#pragma once
// The compiled form of script code: a tree of small counted objects
// (BaseInstruction, no record of its own: print, accept). Statements
// (VoidInstruction, the statement base the state machine runs;
// VoidInstruction::IC) run for the actor of an execution context
// (VoidInstruction::execute, print, dump, accept): they either finish (null) or
// ask the state that ran them for a shift with a ShiftRequest {target, scope,
// ShiftParams}, which lives inside the statement that made it. Conditions
// (BoolInstruction: BoolInstruction::evaluate, print, accept;
// BoolInstruction::IC) answer true or false. EmptyVoidInstruction,
// EmptyBoolInstruction. One tree serves every actor of the script: nothing per
// actor is kept here. Filled by: the instruction classes
// (jix/ControlInstructions, GadgetInstructions, ShiftInstruction,
// SendInstructions).
#include <cstdint>
#include <iosfwd>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "jix/ExecContext.h"

class Actor;
class CodeAction;
class State;
class eArchive;

// One value a shift hands to the actor's gadget in a slot.
struct ShiftParam {
  int32_t slot = -1;
  eRef<eRefCounter> value;
};

template <>
struct eRelocatable<ShiftParam> : std::true_type {};

// Where a shift goes: the target, the scope below which states are left and
// entered (null, or a state enclosing both ends), and the gadget parameters.
struct ShiftRequest {
  State* target = nullptr;  // not counted
  State* scope = nullptr;   // not counted
  TArray<ShiftParam> params;
};

// What statements and conditions share; it has no class record of its own.
class BaseInstruction : public eRefCounter {
 public:
  BaseInstruction() = default;
  BaseInstruction(const BaseInstruction& source, eCloner& cloner) : eRefCounter(source, cloner) {}
  BaseInstruction(const BaseInstruction&) = delete;
  BaseInstruction& operator=(const BaseInstruction&) = delete;

  // The code visitor's answer for this instruction and its parts: 0 go on,
  // 1 (only from a leaf) the parent skips its remaining parts, 2 stop.
  virtual int32_t accept(CodeAction* visitor) = 0;
  // The instruction as script-like text; the actor names its gadgets.
  virtual eString print(Actor* actor) = 0;
};

class VoidInstruction : public BaseInstruction {
  E_DECLARE_CLASS(VoidInstruction);

 public:
  // Live statements (the instance-count report prints it).
  static int32_t IC;

  VoidInstruction() { ++IC; }
  VoidInstruction(const VoidInstruction& source, eCloner& cloner) : BaseInstruction(source, cloner) { ++IC; }
  ~VoidInstruction() override { --IC; }

  // One line: indent blanks, print's text; a block writes its statements
  // at indent + 4 instead.
  virtual void dump(Actor* actor, std::ostream& os, int32_t indent);
  // Runs the statement; a shift request asks the running state to shift.
  virtual ShiftRequest* execute(ExecContext& context) = 0;
  // The visitor's statement visit, its answer unchanged.
  int32_t accept(CodeAction* visitor) override;
};

class BoolInstruction : public BaseInstruction {
  E_DECLARE_CLASS(BoolInstruction);

 public:
  // Live conditions (the instance-count report prints it).
  static int32_t IC;

  BoolInstruction() { ++IC; }
  BoolInstruction(const BoolInstruction& source, eCloner& cloner) : BaseInstruction(source, cloner) { ++IC; }
  ~BoolInstruction() override { --IC; }

  virtual bool evaluate(ExecContext& context) = 0;
  // The visitor's condition visit, its answer unchanged.
  int32_t accept(CodeAction* visitor) override;
};

// The statement of an empty list: does nothing. Copies share it.
class EmptyVoidInstruction : public VoidInstruction {
  E_DECLARE_CLASS(EmptyVoidInstruction);

 public:
  ShiftRequest* execute(ExecContext&) override { return nullptr; }
  eString print(Actor*) override;
  eObject* clone(eCloner&) override { return this; }
};

// The condition that always holds. Copies share it.
class EmptyBoolInstruction : public BoolInstruction {
  E_DECLARE_CLASS(EmptyBoolInstruction);

 public:
  bool evaluate(ExecContext&) override { return true; }
  eString print(Actor*) override;
  eObject* clone(eCloner&) override { return this; }
};
