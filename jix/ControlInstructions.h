#pragma once
// The instructions that shape code: blocks (BlockInstruction), if and if-else
// (IfInstruction, IfElseInstruction), "&" (AndInstruction: a chain of "&" as
// one list of terms, which every walk loops over; printed, visited and archived
// as the left-nested pairs of the text) and "!" (NotInstruction), super
// (SuperInstruction) and owner (OwnerInstruction, a C++ child of super,
// registered under VoidInstruction; OwnerUpdateInstruction). Nesting deeper
// than a script tree is fatal: a loaded one naming a state its code is not in.
#include "jix/Instruction.h"

// Two or more statements in order; the first shift request ends the block.
class BlockInstruction : public VoidInstruction {
  E_DECLARE_CLASS(BlockInstruction);

 public:
  BlockInstruction() = default;
  BlockInstruction(const BlockInstruction& source, eCloner& cloner);

  void append(VoidInstruction* statement) { _statements.append(statement); }

  ShiftRequest* execute(ExecContext& context) override;
  // The statements' texts, one per line.
  eString print(Actor* actor) override;
  // No line of its own: the statements at indent + 4.
  void dump(Actor* actor, std::ostream& os, int32_t indent) override;
  int32_t accept(CodeAction* visitor) override;
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  TArray<eRef<VoidInstruction>> _statements;
};

class IfInstruction : public VoidInstruction {
  E_DECLARE_CLASS(IfInstruction);

 public:
  IfInstruction() = default;
  IfInstruction(BoolInstruction* condition, VoidInstruction* body) : _condition(condition), _body(body) {}
  IfInstruction(const IfInstruction& source, eCloner& cloner);

  ShiftRequest* execute(ExecContext& context) override;
  eString print(Actor* actor) override;
  int32_t accept(CodeAction* visitor) override;
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  eRef<BoolInstruction> _condition;
  eRef<VoidInstruction> _body;

 protected:
  // The condition, then the body unless the condition answered 1: 0 or 2.
  int32_t acceptBranch(CodeAction* visitor);
};

class IfElseInstruction : public IfInstruction {
  E_DECLARE_CLASS(IfElseInstruction);

 public:
  IfElseInstruction() = default;
  IfElseInstruction(BoolInstruction* condition, VoidInstruction* body, VoidInstruction* elseBody)
      : IfInstruction(condition, body), _else(elseBody) {}
  IfElseInstruction(const IfElseInstruction& source, eCloner& cloner);

  ShiftRequest* execute(ExecContext& context) override;
  eString print(Actor* actor) override;
  int32_t accept(CodeAction* visitor) override;
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  eRef<VoidInstruction> _else;
};

// A chain of "&": each term, left to right, only while every term before it
// held. The text a & b & c means the left-nested pairs (a & b) & c; the chain
// keeps its terms in one list, so that no walk recurses once per "&" however
// long the condition (the grammar allows any number of terms). Printing,
// visiting and archive records are those of the pairs.
class AndInstruction : public BoolInstruction {
  E_DECLARE_CLASS(AndInstruction);

 public:
  AndInstruction() = default;
  AndInstruction(BoolInstruction* left, BoolInstruction* right);
  AndInstruction(const AndInstruction& source, eCloner& cloner);

  // One more term on the right: the chain so far becomes the left of a pair.
  void append(BoolInstruction* term) { _terms.append(term); }

  bool evaluate(ExecContext& context) override;
  // The terms joined by " & ".
  eString print(Actor* actor) override;
  // As the pairs: the visitor is asked about the chain once per "&", each
  // time before the term on that "&"'s right, right to left; the first term last.
  int32_t accept(CodeAction* visitor) override;
  eObject* clone(eCloner& cloner) override;
  // The records of the pairs: n - 2 pair records opened one inside the
  // other, then the terms in order, each closing the innermost open pair.
  void serialize(eArchive& ar) override;

  TArray<eRef<BoolInstruction>> _terms;  // two or more
};

class NotInstruction : public BoolInstruction {
  E_DECLARE_CLASS(NotInstruction);

 public:
  NotInstruction() = default;
  explicit NotInstruction(BoolInstruction* operand) : _operand(operand) {}
  NotInstruction(const NotInstruction& source, eCloner& cloner);

  bool evaluate(ExecContext& context) override;
  eString print(Actor* actor) override;
  int32_t accept(CodeAction* visitor) override;
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  eRef<BoolInstruction> _operand;
};

// The same block of the same state in the inherited script; its code is
// neither printed in full nor visited.
class SuperInstruction : public VoidInstruction {
  E_DECLARE_CLASS(SuperInstruction);

 public:
  SuperInstruction() = default;
  explicit SuperInstruction(VoidInstruction* code) : _code(code) {}
  SuperInstruction(const SuperInstruction& source, eCloner& cloner);

  ShiftRequest* execute(ExecContext& context) override;
  eString print(Actor* actor) override;
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  eRef<VoidInstruction> _code;
};

// Runs like super; it comes only from archives and copies. Its class record
// is a plain statement's child, not super's.
class OwnerInstruction : public SuperInstruction {
  E_DECLARE_CLASS(OwnerInstruction);

 public:
  OwnerInstruction() = default;
  OwnerInstruction(const OwnerInstruction& source, eCloner& cloner) : SuperInstruction(source, cloner) {}

  eString print(Actor* actor) override;
  eObject* clone(eCloner& cloner) override;
};

// "owner" in an update block: the update code of the nearest enclosing state
// of its state that has one.
class OwnerUpdateInstruction : public VoidInstruction {
  E_DECLARE_CLASS(OwnerUpdateInstruction);

 public:
  OwnerUpdateInstruction() = default;
  explicit OwnerUpdateInstruction(State* state) : _state(state) {}
  OwnerUpdateInstruction(const OwnerUpdateInstruction& source, eCloner& cloner);

  ShiftRequest* execute(ExecContext& context) override;
  eString print(Actor*) override;
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  State* _state = nullptr;  // the state whose update code holds it; not counted
};
