#pragma once
// The load check of a script's code: every gadget and node slot a loaded
// namespace's instructions and arguments name lies inside the actor's tables
// (or is -1, none). Shared trees are looked at once.
#include <cstdint>
#include <unordered_set>

#include "jix/CodeAction.h"

class BaseInstruction;
class eArchive;
class eRefCounter;

class CodeSlotCheck : public CodeAction {
 public:
  CodeSlotCheck(eArchive& ar, int32_t gadgetSlots, int32_t nodeSlots)
      : _ar(ar), _gadgetSlots(gadgetSlots), _nodeSlots(nodeSlots) {}

  // Fatal, naming the state, at the first slot outside the tables.
  void check(BaseInstruction* code, const char* state);

  int32_t visitVoid(VoidInstruction* statement) override;
  int32_t visitBool(BoolInstruction* condition) override;

 private:
  void gadgetSlot(int32_t slot);
  void nodeSlot(int32_t slot);
  void argument(eRefCounter* argument);

  eArchive& _ar;
  int32_t _gadgetSlots;
  int32_t _nodeSlots;
  const char* _state = "";
  std::unordered_set<const BaseInstruction*> _seen;
};
