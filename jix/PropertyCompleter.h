#pragma once
// Gives every state the default values of the typed properties of the
// gadgets it declares or inherits: what a state does not set itself is added
// with the value the gadget class declares. The compiler runs it after
// parsing; a script read from an archive gets it at its first begin.
#include <cstdint>

#include "core/lang/Object.h"
#include "jix/StateAction.h"
#include "jix/TypedEnumMsg.h"

class State;

namespace ejix_parser {

class PropertyCompleter : public eObject, public StateAction {
  E_DECLARE_CLASS(PropertyCompleter);

 public:
  // The gadgets of the state's own declarations, then of its inherited chain.
  void visit(State* state) override;
  // Adds to state each typed property of the class that state does not hold
  // for that gadget slot.
  static void completePropertiesForGadget(const eTypeInfo* gadgetClass, int32_t slot, State* state);
};

// The class's answer for one gadget slot of one state.
class PropCompleteEnumMsg : public TypedEnumMsg {
 public:
  PropCompleteEnumMsg(int32_t slot, State* state) : _slot(slot), _state(state) {}

  void enumTyped(const TypedDecl& decl) override;

  int32_t _slot;
  State* _state;
};

}  // namespace ejix_parser
