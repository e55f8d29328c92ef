#pragma once
// The base of compiled statements. A statement runs for the actor of an
// execution context and either finishes (null) or asks the state that ran it
// for a shift; the request lives inside the statement that made it. One
// tree serves every actor of the script: nothing per actor is kept here.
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

class VoidInstruction : public eRefCounter {
  E_DECLARE_CLASS(VoidInstruction);

 public:
  // Live statements (the instance-count report prints it).
  static int32_t IC;

  VoidInstruction() { ++IC; }
  VoidInstruction(const VoidInstruction& source, eCloner& cloner) : eRefCounter(source, cloner) { ++IC; }
  VoidInstruction(const VoidInstruction&) = delete;
  VoidInstruction& operator=(const VoidInstruction&) = delete;
  ~VoidInstruction() override { --IC; }

  // One line: indent blanks, print's text; a block writes its statements
  // at indent + 4 instead.
  virtual void dump(Actor* actor, std::ostream& os, int32_t indent);
  // Runs the statement; a shift request asks the running state to shift.
  virtual ShiftRequest* execute(ExecContext& context) = 0;
  // The statement as script-like text; the actor names its gadgets.
  virtual eString print(Actor* actor) = 0;
  // The code visitor's answer for this statement (0, 1 or 2).
  virtual int32_t accept(CodeAction* visitor);
};
