/*
 * Gives each state the default values of its gadgets' typed properties. visit walks the state's
 * own gadget declarations, then those of each state it extends. For each declared class, it
 * dispatches a PropCompleteEnumMsg with no object, and the class enumerates its typed properties.
 * Each enumerated property the state does not yet hold for that slot is appended with the declared
 * default, slot and field token.
 */
#include "jix/PropertyCompleter.h"

#include "jix/State.h"

namespace ejix_parser {

E_DEFINE_CLASS(PropertyCompleter, "PropertyCompleter", 0x07EA0201, &eObject::typeInfo, zeroFilled, noHandler)

void PropertyCompleter::visit(State* state) {
  for (State* t = state; t; t = t->_extends)
    for (const GadgetDecl& decl : t->_gadgets)
      if (decl.type) completePropertiesForGadget(decl.type, decl.slot, state);
  state->trimLists();
}

void PropertyCompleter::completePropertiesForGadget(const eTypeInfo* gadgetClass, int32_t slot, State* state) {
  PropCompleteEnumMsg query(slot, state);
  gadgetClass->dispatcher(nullptr, &query);
}

void PropCompleteEnumMsg::enumTyped(const TypedDecl& decl) {
  const eString name(decl.name);
  if (_state->findProperty(_slot, name)) return;
  eRef<Property> p = new Property(name);
  switch (decl.type) {
    case Property::T_BOOL:
      p->setBool(decl.b);
      break;
    case Property::T_FLOAT:
      p->setFloat(decl.f);
      break;
    case Property::T_INT:
      p->setInt(decl.i);
      break;
    case Property::T_STRING:
      p->setString(eString(decl.text ? decl.text : ""));
      break;
    case Property::T_GADGET:
      p->setGadget(-1);
      break;
    // Any other type is a node reference, starting at -1 (none).
    default:
      p->setNodeRef(-1);
      break;
  }
  p->_slot = int16_t(_slot);
  p->_offset = decl.token;
  _state->_properties.append(p);
}

}  // namespace ejix_parser
