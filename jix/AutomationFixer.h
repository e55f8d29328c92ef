#pragma once
// Refills the field tokens of a script's typed properties after the script
// was read from an archive, where tokens are never stored: each declared
// gadget class says again, through its "enum" answer, which member stores
// each property name.
//
// ejix_automation_fixer::AutomationFixer, PropFixEnumMsg and FixProp; a
// property whose type changed is fatal "Type of %s was changed.".
#include <cstdint>

#include "jix/StateAction.h"
#include "jix/TypedEnumMsg.h"

namespace ejix_automation_fixer {

// Over the script tree: asks the class of every gadget a state declares, or
// inherits, for its stored properties.
class AutomationFixer : public StateAction {
 public:
  void visit(State* state) override;
};

// The class's answer for one gadget slot: each typed property it declares is
// fixed in the subtree of the state.
class PropFixEnumMsg : public TypedEnumMsg {
 public:
  PropFixEnumMsg(int32_t slot, State* state) : _slot(slot), _state(state) {}

  void enumTyped(const TypedDecl& decl) override;

  int32_t _slot;
  State* _state;
};

// Sets the token of the properties of one gadget slot and name, state by
// state; a property stored with another type than the class declares is fatal.
class FixProp : public StateAction {
 public:
  FixProp(const char* name, int32_t token, int32_t slot, uint8_t type)
      : _name(name), _token(token), _slot(slot), _type(type) {}
  void visit(State* state) override;

  const char* _name;
  int32_t _token;
  int32_t _slot;
  uint8_t _type;
};

}  // namespace ejix_automation_fixer
