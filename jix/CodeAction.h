#pragma once
// A visitor over compiled code trees. A statement's accept calls visitVoid
// with itself and a condition's calls visitBool; the answer 0 goes on into
// the instruction's parts, 1 skips them, 2 ends the whole visit. The base
// answers 0 to both.
//
// VoidInstruction::accept and BoolInstruction::accept call it; mbr::Enumerator,
// verifier::Enumerator and CodeSlotCheck are visitors.
#include <cstdint>

class VoidInstruction;
class BoolInstruction;

class CodeAction {
 public:
  virtual int32_t visitVoid(VoidInstruction*) { return 0; }
  virtual int32_t visitBool(BoolInstruction*) { return 0; }

 protected:
  ~CodeAction() = default;
};
