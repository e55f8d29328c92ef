// "prop" items: the actor's free "misc" entries, and gadget properties
// checked against what the gadgets declare and typed by the declaration.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "core/TextNumber.h"
#include "core/Token.h"
#include "core/Tokenizer.h"
#include "jix/Anim.h"
#include "jix/Namespace.h"
#include "jix/Parser.h"
#include "jix/ScriptWarnings.h"

namespace ejix_parser {

namespace {

// "file(line): section.key = value" of a script value, as written.
eString sourceOf(const Token* section, const eString& key, const Token* value) {
  // The value token's own file and line are used, so a joined string reports where its first piece
  // stood.
  return value->getFile() + "(" + eString(value->getLine()) + "): " + section->getText() + "." + key + " = " +
         value->getText();
}

// A number beyond its property's type is held to the type's range, said on
// both streams with the place it was written.
void warnClamped(const Token* value, const char* type, const eString& key, const eString& used) {
  // The same text goes to standard output and standard error, each flushed by endl, and every call
  // counts one script warning.
  const eString text = value->getFile() + "(" + eString(value->getLine()) + "): " + type + " property " + key +
                       " = " + value->getText() + " is beyond the " + type + " range; " + used + " is used";
  for (std::ostream* os : {&std::cout, &std::cerr}) *os << "WARNING: " << text << std::endl;
  countScriptWarning();
}

}  // namespace

// Reads "section.key.part = value" after the "prop" keyword. The section must be one identifier,
// and the key is every later identifier joined with dots up to "=". For example, "prop body.a.b =
// 3" gives section "body" and key "a.b". The tokens are consumed in both passes, but misc entries
// take effect only in pass 1 and gadget properties only in pass 2.
void Parser::parseProp(State* state) {
  eRef<Token> section = next();
  if (!section->isIdent()) error("property section must be identifier.", section);
  expect(".");
  eString key;
  for (;;) {
    eRef<Token> part = next();
    if (part->isEof()) error("open prop: ", section);
    if (!part->isIdent()) error("invalid prop: ", section);
    key += part->getText();
    eRef<Token> t = next();
    if (t->is("=")) break;
    if (!t->is(".")) error("invalid property: ", section);
    key += ".";
  }
  eRef<Token> value = next();
  if (value->isString()) {
    // Strings in a row are one value, across lines too.
    eString text = value->getText();
    bool joined = false;
    // Each following string token is appended. The first token that is not a string is pushed back
    // for the body parser, so "prop misc.t = \"ab\" \"cd\"" yields the single value "abcd".
    for (eRef<Token> t = next();; t = next()) {
      if (!t->isString()) {
        unget(t);
        break;
      }
      text += t->getText();
      joined = true;
    }
    // A new token is made only when something was joined, and it keeps the first piece's file and
    // line for messages and _source.
    if (joined) value = new Token(value->getFile(), value->getLine(), TOKEN_STRING, text);
  }
  if (section->getText().equalsText("misc")) {
    // Misc entries are handled in pass 1 alone, so the entry is stored and the xref rule applied
    // once, before any pass-2 lookup of gadgets.
    if (_pass != 1) return;
    setProperty(section, key, value, true, state);
    applyXRefRule(key, value->getText());
  } else if (_pass == 2) {
    setProperty(section, key, value, false, state);
  }
}

// Unless misc, the full name "section.key" must be declared by some gadget. A declared string
// property, like every misc entry, becomes a StringProperty in the state's section named by the
// section token; any other goes through setTypedProperty. The full name is recorded afterwards, so
// a repeated assignment in the same state info is an error.
void Parser::setProperty(const Token* section, const eString& key, const Token* value, bool misc, State* state) {
  const eString full = section->getText() + "." + key;
  PropertyDesc desc;
  if (!misc && !isPropEnumerated(desc, full.c_str(), section->getText().c_str(), key.c_str(), state))
    error(eString("property ") + '"' + key + " = " + value->getText() + '"' + " not exported by any gadget.", section);
  if (misc || desc.isString) {
    StringProperty* item = new StringProperty(key, value->getText());
    item->_source = sourceOf(section, key, value);
    state->setStringProperty(section->getText(), item);
  } else {
    setTypedProperty(desc, key, value, state)->_source = sourceOf(section, key, value);
  }
  StateInfo* info = getStateInfo(state);
  // insert's second is false when the name is already present. Pass 1 records misc names and pass
  // 2 the others, so each pass adds only its own kind.
  if (!info->_propNames.insert(full.c_str()).second) error("propery " + full + " already defined elsewhere: ", section);
}

// Converts the value token to the declared type and stores it with the declaration's slot and
// field token. An identifier is first looked up as a constant of the gadget class, whose kind then
// decides which types accept it.
Property* Parser::setTypedProperty(const PropertyDesc& desc, const eString& key, const Token* value, State* state) {
  eString text = value->getText();
  const PropertyTypeEnum constant = value->isIdent() ? findConst(text, desc.gadgetClass) : PT_NONE;
  eRef<Property> p = new Property(key);
  switch (desc.type) {
    case PT_BOOL:
      if (constant == PT_FLOAT) error("bool prop requires int const.", value);
      // Numbers and int constants must read exactly 1 or 0, so "2" or "1.0" is rejected rather
      // than converted.
      if (constant == PT_INT || value->isNumber()) {
        if (!text.equalsText("1") && !text.equalsText("0")) error("invalid bool property " + text, value);
        p->setBool(text.equalsText("1"));
      } else if (value->isIdent() && (text.equalsText("true") || text.equalsText("on"))) {
        p->setBool(true);
      } else if (value->isIdent() && (text.equalsText("false") || text.equalsText("off"))) {
        p->setBool(false);
      } else {
        error("invalid bool property " + text, value);
      }
      break;
    case PT_FLOAT:
      // An int constant is refused, but a plain integer number is accepted and read as a float.
      if (constant == PT_INT) error("float prop requires float const.", value);
      if (constant == PT_NONE && !value->isNumber()) error("invalid float property " + text, value);
    {
      // The text is read as a double so an overflow can be seen. For 1e39 the float cast is
      // infinite and fabs exceeds FLT_MAX, so FLT_MAX with the input's sign is stored and printed
      // with %g in the warning. The negated comparison also sends a NaN down the clamped path.
      const double exact = textToDouble(text.c_str());
      float f = float(exact);
      if (!(std::fabs(exact) <= FLT_MAX)) {
        f = std::copysign(FLT_MAX, float(exact));
        char used[32];
        std::snprintf(used, sizeof used, "%g", double(f));
        warnClamped(value, "float", key, used);
      }
      p->setFloat(f);
      break;
    }
    case PT_INT:
      if (constant == PT_FLOAT) error("int prop requires int const.", value);
      if (constant == PT_NONE && !value->isNumber()) error("invalid int property " + text, value);
    {
      // The truncated double only decides whether to warn; the stored value always comes from
      // textToInt. For "3000000000" the whole part exceeds INT32_MAX, so the warning names i as
      // the value used.
      const double whole = std::trunc(textToDouble(text.c_str()));
      const int32_t i = textToInt(text.c_str());  // held to the int range
      if (whole > INT32_MAX || whole < INT32_MIN) warnClamped(value, "int", key, eString(i));
      p->setInt(i);
      break;
    }
    case PT_STRING:
      p->setString(text);
      break;
    case PT_GADGET:
      // The value must be a bare identifier that is not a constant. It is resolved to the slot of
      // a gadget of desc.refClass, and that slot is stored.
      if (constant != PT_NONE || !value->isIdent()) error("invalid gadget property " + text, value);
      p->setGadget(findGadgetByName(text.c_str(), desc.refClass, state));
      break;
    // Every other declared type is taken as a node reference. The name must resolve to a noderef
    // whose class derives from desc.refClass, and the noderef's slot is stored.
    default: {
      if (constant != PT_NONE || !value->isIdent()) error("invalid node property " + text, value);
      NodeRef* ref = findNodeRef(text, state);
      if (!ref) error("noderef " + text + " not found.", value);
      if (!ref->_class->isKindOf(desc.refClass)) error(eString("invalid node type. must be ") + desc.refClass->name, value);
      p->setNodeRef(ref->_slot);
      break;
    }
  }
  // apply later finds the gadget instance through the slot and the field through the offset.
  p->_slot = int16_t(desc.slot);
  p->_offset = desc.offset;
  state->addProperty(p);
  return p;
}

// Acts only on misc.xref set to "true" or "1" in a namespace without _super. For defaults anim 0,
// timer 1, collision 2, it leaves collision alone in slot 0, and the next gadget declared gets
// slot 1.
void Parser::applyXRefRule(const eString& key, const eString& value) {
  if (_namespace->_super || !key.equalsText("xref") || !(value.equalsText("true") || value.equalsText("1"))) return;
  // "anim" and "timer" go; the collision gadget alone stays, in slot 0. Once
  // they are gone a second such item changes nothing.
  TArray<GadgetDecl>& defaults = _namespace->_gadgets;
  if (defaults.count < 3 || defaults[0].type != &Anim::typeInfo || defaults[0].slot != 0) return;
  defaults.remove(0);
  defaults.remove(0);
  forgetGadgets(_namespace);
  defaults[0].slot = 0;
  _gadgetCount = 1;
}

}  // namespace ejix_parser
