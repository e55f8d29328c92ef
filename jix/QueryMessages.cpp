/*
 * Implements the enumeration messages the parser sends to gadget and node classes. Each class
 * calls back with its names, constants, properties, events, statuses or messages, and each message
 * keeps only what matches its query. Several use two steps: enumName sets the section or name the
 * following callbacks belong to, and those callbacks test it.
 */
#include "jix/QueryMessages.h"

#include <charconv>
#include <cstring>

#include "jix/ScriptError.h"

namespace ejix_parser {

namespace {

// to_chars never uses the locale: a desktop's decimal comma must not reach
// the text the prop entry reads later.
template <class... Format>
eString valueText(Format... format) {
  // One byte is kept for the terminator. FLT_MAX in fixed form with six decimals is 47 characters
  // with its sign, which fits.
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text - 1, format...);
  *r.ptr = 0;
  return eString(text);
}

}  // namespace

eString StatusDesc::paramTypesText() const {
  eString text;
  for (int32_t i = 0; i < matches.count; ++i) {
    if (i > 0) text += "/";
    text += matches[i].argClass ? matches[i].argClass->name : "< no param >";
  }
  return text;
}

bool ConstEnumMsg::matches(const char* name) {
  if (!_text.equalsText(name)) return false;
  // Once a match has set _type, a second enumeration of the same name in the class is fatal.
  if (_type != PT_NONE) scriptFatal("Parser", 0, "const %s already enumerated in %s.", name, _class->name);
  return true;
}

void ConstEnumMsg::enumFloatConst(const char* name, float value) {
  if (!matches(name)) return;
  // For example, 0.5 becomes "0.500000".
  _text = valueText(double(value), std::chars_format::fixed, 6);
  _type = PT_FLOAT;
}

void ConstEnumMsg::enumIntConst(const char* name, int32_t value) {
  if (!matches(name)) return;
  _text = valueText(value);
  _type = PT_INT;
}

void PropEnumMsg::enumName(const char* name) {
  // After a find, later names no longer change _match, so the matched section stays in force.
  if (!_found) _match = std::strcmp(_section, name) == 0;
}

void PropEnumMsg::enumStringProperty(const char* name, const eTypeInfo*, bool perInstance) {
  if (_found) return;
  // A per-instance string property must match the key within the current section; any other must
  // match the full "section.key".
  if (perInstance ? !_match || std::strcmp(_key, name) != 0 : std::strcmp(_fullKey, name) != 0) return;
  _desc.offset = -1;
  _desc.isString = true;
  _found = true;
}

void PropEnumMsg::enumTyped(const TypedDecl& decl) {
  if (_found || !_match || std::strcmp(_key, decl.name) != 0) return;
  _desc.offset = decl.token;
  _desc.type = PropertyTypeEnum(decl.type);
  _desc.refClass = decl.refClass;
  _found = true;
}

void EventEnumMsg::enumName(const char* name) {
  _currentName = eString(name);
  _named = true;
}

void EventEnumMsg::enumEvent(const char* name, const eTypeInfo*) {
  if (!_currentName.equalsText(_gadgetName) || std::strcmp(name, _eventName) != 0) return;
  _resultClass = _currentClass;
  // A match after enumName reports slot -1, which makes the parser build a class clause; otherwise
  // the current slot is reported.
  _resultSlot = _named ? -1 : _currentSlot;
}

void StatusEnumMsg::enumName(const char* name) { _match = std::strcmp(_prefix, name) == 0; }

void StatusEnumMsg::enumStatus(const char* name, const eTypeInfo* argClass) {
  if (_kind == EIT_STATUS) found(name, argClass);
}

void StatusEnumMsg::enumMessage(const char* name, const eTypeInfo* argClass) {
  if (_kind == EIT_MESSAGE) found(name, argClass);
}

void StatusEnumMsg::found(const char* name, const eTypeInfo* argClass) {
  if (!_match || std::strcmp(_name, name) != 0) return;
  // Every match is appended, so a name found in several gadgets yields several entries, which
  // paramTypesText joins with "/".
  _desc.matches.append(StatusMatch{_staticGadget, _slot, argClass, _isStatic});
}

void ShiftEnumMsg::enumShiftParam(const eTypeInfo* paramClass) {
  _desc.matches.append(StatusMatch{_gadget, _slot, paramClass, false});
}

void FindGadgetEnumMsg::test(const char* name) {
  if (_class && _class->isKindOf(_required) && std::strcmp(name, _name) == 0) _result = _slot;
}

void EnumNodeMsg::enumMessage(const char* name, const eTypeInfo* argClass) {
  if (std::strcmp(name, _name) == 0)
    _desc.matches.append(StatusMatch{nullptr, StatusMatch::kNodeClassSlot, argClass, false});
}

}  // namespace ejix_parser
