#pragma once
// A visitor over compiled code trees. A statement's accept calls
// visitStatement with itself and a condition's calls visitCondition; the
// answer 0 goes on into the instruction's parts, 1 skips them, 2 ends the
// whole visit. The base answers 0 to both.
#include <cstdint>

class VoidInstruction;
class BoolInstruction;

class CodeAction {
 public:
  virtual int32_t visitStatement(VoidInstruction*) { return 0; }
  virtual int32_t visitCondition(BoolInstruction*) { return 0; }

 protected:
  ~CodeAction() = default;
};
