#pragma once
// Refills the field tokens of a script's typed properties after the script
// was read from an archive, where tokens are never stored: each declared
// gadget class says again, through its "enum" answer, which member stores
// each property name.
#include <cstdint>

#include "core/lang/EnumMsg.h"
#include "jix/StateAction.h"

namespace ejix_automation_fixer {

// Over the script tree: asks the class of every gadget a state declares, or
// inherits, for its stored properties.
class AutomationFixer : public StateAction {
 public:
  void visit(State* state) override;
};

// The class's answer for one gadget slot: each typed property it declares is
// fixed in the subtree of the state.
class PropFixEnumMsg : public eEnumMsg {
 public:
  PropFixEnumMsg(int32_t slot, State* state) : _slot(slot), _state(state) {}

  void enumBoolField(const char* name, eBoolField field, bool) override { fix(name, field.id, 1); }
  void enumFloatField(const char* name, eFloatField field, float) override { fix(name, field.id, 2); }
  void enumIntField(const char* name, eIntField field, int32_t) override { fix(name, field.id, 3); }
  void enumStringField(const char* name, eStringField field, const char*) override { fix(name, field.id, 4); }
  void enumGadgetField(const char* name, eObjectField field, const eTypeInfo*) override { fix(name, field.id, 5); }
  void enumNodeField(const char* name, eObjectField field, const eTypeInfo*) override { fix(name, field.id, 6); }
  // Without storage: delivered as "propChanged".
  void enumBoolProp(const char* name, bool) override { fix(name, -1, 1); }
  void enumFloatProp(const char* name, float) override { fix(name, -1, 2); }
  void enumIntProp(const char* name, int32_t) override { fix(name, -1, 3); }
  void enumStringProp(const char* name, const char*) override { fix(name, -1, 4); }
  void enumGadgetProp(const char* name, const eTypeInfo*) override { fix(name, -1, 5); }
  void enumNodeProp(const char* name, const eTypeInfo*) override { fix(name, -1, 6); }

  int32_t _slot;
  State* _state;

 private:
  void fix(const char* name, int32_t token, uint8_t type);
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
