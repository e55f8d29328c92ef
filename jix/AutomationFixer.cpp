/*
 * Walks a state and every state it extends, asks each typed gadget declaration's class to list its
 * properties, and has FixProp store each declared token in the matching properties under the
 * visited state.
 */
#include "jix/AutomationFixer.h"

#include "jix/ScriptError.h"
#include "jix/State.h"

namespace ejix_automation_fixer {

void AutomationFixer::visit(State* state) {
  for (State* t = state; t; t = t->_extends) {
    for (const GadgetDecl& decl : t->_gadgets) {
      if (!decl.type) continue;
      PropFixEnumMsg message(decl.slot, state);
      decl.type->dispatcher(nullptr, &message);
    }
  }
}

void PropFixEnumMsg::enumTyped(const TypedDecl& decl) {
  FixProp fixer(decl.name, decl.token, _slot, decl.type);
  _state->accept(&fixer);
}

void FixProp::visit(State* state) {
  for (Property* p : state->_properties) {
    // A property matches on both its gadget slot and its name, so two gadgets declaring the same
    // name keep their own tokens.
    if (p->_slot != _slot || !p->_name.equalsText(_name)) continue;
    if (p->_type != _type) scriptFatal("AutomationFixer", 38, "Type of %s was changed.", p->_name.c_str());
    p->_offset = _token;
  }
}

}  // namespace ejix_automation_fixer
