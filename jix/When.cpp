#include "jix/When.h"

#include <iostream>

#include "core/lang/Cloner.h"
#include "core/lang/Msg.h"
#include "jix/State.h"

E_DEFINE_CLASS(When, "When", 0x0002200D, &eRefCounter::typeInfo, abstract, noHandler)
E_DEFINE_CLASS(GadgetClassWhen, "GadgetClassWhen", 0x0002201D, &When::typeInfo, zeroFilled, noHandler)

When::When(const When& source, eCloner& cloner)
    : eRefCounter(source, cloner), _message(source._message), _code(cloner.cloneAs(source._code.get())) {}

void When::dump(Actor* actor, std::ostream& os, int32_t indent) {
  const eString blanks(' ', indent);
  os << blanks << "when " << printFilter(actor) << "." << _message << std::endl;
  os << blanks << "{" << std::endl;
  if (_code) _code->dump(actor, os, indent);
  os << blanks << "}" << std::endl;
}

bool When::match(eMsg* message, Actor*) { return message->_name == _message; }

int32_t When::fire(eMsg*, State* state, ExecContext& context) {
  if (_code) {
    state->runCode(_code, context);
  } else {
    std::cout << "when without code" << std::endl;
  }
  return 1;
}

eObject* GadgetClassWhen::clone(eCloner& cloner) { return new GadgetClassWhen(*this, cloner); }

bool GadgetClassWhen::match(eMsg* message, Actor* actor) {
  return When::match(message, actor) && message->_sender && message->_sender->isKindOf(_gadgetClass);
}

eString GadgetClassWhen::printFilter(Actor*) { return eString(_gadgetClass ? _gadgetClass->name : "<null>"); }
