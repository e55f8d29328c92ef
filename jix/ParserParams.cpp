// The one argument of a message, status or shift: what is written chooses
// the first declaration that takes it and gives the argument's value object.
#include "core/TextNumber.h"
#include "core/Token.h"
#include "core/Tokenizer.h"
#include "core/lang/Values.h"
#include "jix/GadgetInstructions.h"
#include "jix/Parser.h"
#include "jix/State.h"
#include "scene/Node.h"

namespace ejix_parser {

namespace {

// Callers check that the token is a number first; the text goes through double and is then
// narrowed to float.
float numberOf(const Token* t) { return float(textToDouble(t->getText().c_str())); }

}  // namespace

float Parser::readNumber() {
  eRef<Token> t = next();
  if (!t->isNumber()) error("must be number: ", t);
  return numberOf(t);
}

void Parser::parseParams(Gadget*& staticGadget, int32_t& slot, eRef<eRefCounter>& value, const Token* gadget,
                         const eString& name, StatusDesc& desc, State* state, const char* open, const char* close) {
  // The outputs are cleared first, so a match that leaves one unset returns its reset value.
  staticGadget = nullptr;
  slot = -1;
  value = nullptr;
  desc.isStatic = false;
  const StatusMatch* chosen = nullptr;
  eRef<Token> t = next();
  if (!t->is(open)) {
    // Without the opening delimiter the call has no argument: the first declaration taking none is
    // chosen, and the token is given back to the caller.
    for (const StatusMatch& m : desc.matches)
      if (!m.argClass) {
        chosen = &m;
        break;
      }
    if (!chosen)
      error(gadget->getText() + "." + name + " requires " + desc.paramTypesText() + " parameter.", gadget);
    unget(t);
  } else {
    eRef<Token> a = next();
    // Declarations are tried in order and the first that accepts wins. A "continue" moves to the
    // next one with the stream as it was, since any extra token read has been given back.
    for (int32_t i = 0; i < desc.matches.count && !chosen; ++i) {
      const StatusMatch& m = desc.matches[i];
      const eTypeInfo* c = m.argClass;
      if (c == &eFloat::typeInfo && a->isNumber()) {
        value = new eFloat(numberOf(a));
      } else if (c == &eString2::typeInfo && a->isString()) {
        value = new eString2(a->getText());
      } else if (c == &eFloatPair::typeInfo && a->isNumber()) {
        // A pair needs a comma after the first number; otherwise the comma is given back and later
        // declarations are tried.
        eRef<Token> comma = next();
        if (!comma->is(",")) {
          unget(comma);
          continue;
        }
        const float second = readNumber();
        value = new eFloatPair(numberOf(a), second);
      } else if (c == &eFloatTriple::typeInfo && a->isNumber()) {
        eRef<Token> comma = next();
        if (!comma->is(",")) {
          unget(comma);
          continue;
        }
        const float second = readNumber();
        // Two numbers and the end: a pair declared after the triple takes
        // them, since the second comma cannot be given back.
        eRef<Token> end = next();
        unget(end);
        // For example, with matches [triple, pair], "(1, 2)" finds ")" here and takes the pair.
        // "(1, 2, 3)" reads the third number instead.
        if (end->is(close)) {
          int32_t pair = i + 1;
          while (pair < desc.matches.count && desc.matches[pair].argClass != &eFloatPair::typeInfo) ++pair;
          if (pair < desc.matches.count) {
            value = new eFloatPair(numberOf(a), second);
            chosen = &desc.matches[pair];
            break;
          }
        }
        expect(",");
        const float third = readNumber();
        value = new eFloatTriple(numberOf(a), second, third);
      } else if (a->isIdent() && c && c->isKindOf(&Gadget::typeInfo)) {
        // The identifier is looked up among gadgets of class c; when no gadget has that name,
        // later declarations are tried.
        const int32_t found = findGadgetByName(a->getText().c_str(), c, state);
        if (found < 0) continue;
        value = new GadgetRef(found);
      } else if (a->isIdent() && c && c->isKindOf(&eNode::typeInfo)) {
        // Node references declared later in the file exist only in pass 2.
        if (_pass == 2) {
          NodeRef* ref = findNodeRef(a->getText(), state);
          if (!ref) continue;
          if (!ref->_class->isKindOf(c)) error("noderef " + ref->_name + " must be " + c->name, a);
          value = ref;
        }
      } else if (!c && a->is(")")) {
        unget(a);
      } else {
        continue;
      }
      chosen = &m;
    }
    if (!chosen) error("I don't know how to parse " + desc.paramTypesText(), a);
    expect(close);
  }
  // The chosen declaration decides whether the call goes to a fixed gadget or to a slot.
  staticGadget = chosen->staticGadget;
  slot = chosen->slot;
  desc.isStatic = chosen->isStatic;
}

}  // namespace ejix_parser
