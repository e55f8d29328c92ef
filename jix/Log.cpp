/*
 * Implements the script log gadget. At compile time the dispatcher declares print for four
 * argument classes. From the command-line options it turns on the two global switches. It routes
 * print messages to a local printer that writes one prefixed line to standard output. Both
 * switches are plain globals, read at every print. resetBuiltinGadgetState puts them, and Rnd's
 * chosen number, back to their starting values.
 */
#include "jix/Log.h"

#include <iostream>

#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/Float.h"
#include "jix/Namespace.h"
#include "jix/Rnd.h"
#include "jix/StaticPool.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(Log, "Log", 0x00020005, &Gadget::typeInfo, plain, Log::dispatcher)

bool scriptLogOn = false;
bool scriptLogActorContext = false;

void resetBuiltinGadgetState() {
  scriptLogOn = false;
  scriptLogActorContext = false;
  staticInstance<Rnd>()->_chosenNumber = 0;
}

Log::Log() { _name = eString("log"); }

namespace {

// "** ", or the script's name and "::" for an actor while actor context is on.
eString prefixFor(eObject* sender) {
  // The script prefix applies only while actor context is on and the sender is an Actor with a
  // script. Every other case falls back to "** ".
  Actor* actor = scriptLogActorContext ? eKindCast<Actor>(sender) : nullptr;
  if (!actor || !actor->_script) return eString("** ");
  return actor->_script->_name + "::";
}

int32_t print(eMsg* message) {
  eRefMsg* carrier = eKindCast<eRefMsg>(message);
  // Nothing is printed, and -1 is returned, while logging is off or when the message carries no
  // reference argument.
  if (!scriptLogOn || !carrier) return -1;
  eRefCounter* argument = carrier->_arg;
  const eString prefix = prefixFor(message->_sender);
  if (eString2* text = eKindCast<eString2>(argument)) {
    std::cout << prefix << text->_value << std::endl;
  } else if (Float* variable = eKindCast<Float>(argument)) {
    std::cout << prefix << variable->_value << std::endl;
  } else if (eFloat* number = eKindCast<eFloat>(argument)) {
    std::cout << prefix << number->_value << std::endl;
  } else {
    // An argument of any other class, or a null argument, gets an unprefixed diagnostic line and
    // counts as unhandled.
    std::cout << "log.print: unknown type: " << (argument ? argument->getTypeInfo()->name : "null") << std::endl;
    return -1;
  }
  return 1;
}

}  // namespace

int32_t Log::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("print", &eFloat::typeInfo);
    e->enumMessage("print", &eIntMsg::typeInfo);
    e->enumMessage("print", &eString2::typeInfo);
    e->enumMessage("print", &Gadget::typeInfo);
    return 1;
  }
  if (message->is("parseOption")) {
    const eString* option = refMsgString(message);
    // "-loglogac" turns on both switches, so it implies "-loglog". Any other option falls through
    // to noHandler.
    if (option && option->equalsText("-loglog")) {
      scriptLogOn = true;
      return 1;
    }
    if (option && option->equalsText("-loglogac")) {
      scriptLogOn = true;
      scriptLogActorContext = true;
      return 1;
    }
    return noHandler(object, message);
  }
  if (message->is("print")) return print(message);
  return noHandler(object, message);
}
