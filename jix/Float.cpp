/*
 * Implements the float variables' message handling, comparisons and record. The shared dispatcher
 * declares its interface on "enum", handles the argument-free "inc", "dec", "incT", "decT" and
 * "print", and otherwise reads a numeric argument through argumentValue for the arithmetic
 * messages. status uses the same argument reading for the six comparisons. begin and serialize
 * each extend Gadget's version.
 */
#include "jix/Float.h"

#include <iostream>

#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/Log.h"
#include "jix/ScriptError.h"
#include "scene/Scene.h"

// Both classes register Float::dispatcher, so a SessionFloat answers the same messages.
E_DEFINE_CLASS(Float, "Float", 0x0002000D, &Gadget::typeInfo, plain, Float::dispatcher)
E_DEFINE_CLASS(SessionFloat, "SessionFloat", 0x0002000E, &Float::typeInfo, plain, Float::dispatcher)

namespace {

const char* const kArithmetic[] = {"set", "add", "sub", "mul", "div"};
const char* const kComparisons[] = {"eq", "ne", "lt", "gt", "le", "ge"};

}  // namespace

bool Float::argumentValue(eObject* argument, float& value) {
  // An eFloat is tried before a Float; any other class yields false and leaves value unchanged.
  if (eFloat* box = eKindCast<eFloat>(argument)) {
    value = box->_value;
    return true;
  }
  if (Float* variable = eKindCast<Float>(argument)) {
    value = variable->_value;
    return true;
  }
  return false;
}

int32_t Float::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // These five are declared with no argument type.
    for (const char* name : {"inc", "dec", "incT", "decT", "print"}) e->enumMessage(name, nullptr);
    for (const char* name : kArithmetic) {
      e->enumMessage(name, &eFloat::typeInfo);
      e->enumMessage(name, &Float::typeInfo);
    }
    for (const char* name : kComparisons) {
      e->enumStatus(name, &eFloat::typeInfo);
      e->enumStatus(name, &Float::typeInfo);
    }
    // Declaring is passed on so the parent classes add their items too.
    return noHandler(object, message);
  }
  Float* f = static_cast<Float*>(object);
  // A null object (a class-level question) is passed on unhandled.
  if (!f) return noHandler(object, message);
  if (message->is("inc")) {
    f->_value += 1;
    return 1;
  }
  if (message->is("dec")) {
    f->_value -= 1;
    return 1;
  }
  if (message->is("incT")) {
    // Steps by eScene::currentStep() instead of by 1.
    f->_value += eScene::currentStep();
    return 1;
  }
  if (message->is("decT")) {
    f->_value -= eScene::currentStep();
    return 1;
  }
  if (message->is("print")) {
    if (scriptLogOn) std::cout << "Float::print: " << f->_name << ": " << f->_value << std::endl;
    return 1;
  }
  eRefMsg* carrier = eKindCast<eRefMsg>(message);
  float h = 0;
  // An arithmetic message without an eRefMsg carrying an eFloat or a Float is passed on, not
  // handled.
  if (!carrier || !argumentValue(carrier->_arg, h)) return noHandler(object, message);
  if (message->is("set")) {
    f->_value = h;
  } else if (message->is("add")) {
    f->_value = h + f->_value;
  } else if (message->is("sub")) {
    f->_value = f->_value - h;
  } else if (message->is("mul")) {
    f->_value = h * f->_value;
  } else if (message->is("div")) {
    // Only an exact zero divisor is reported.
    if (h == 0) {
      const eString path = f->_owner ? f->_owner->getPath() : eString("<no actor>");
      scriptFatal(__FILE__, __LINE__, "Division by zero: %s / Float: %s", path.c_str(), f->_name.c_str());
    }
    f->_value = f->_value / h;
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void Float::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _value = 0;
}

bool Float::status(const eString& name, eObject* argument) {
  float x = 0;
  // An unknown name, or an argument with no value, falls through to Gadget::status, which is fatal
  // for a name no class knows.
  if (argumentValue(argument, x)) {
    if (name.equalsText("eq")) return _value == x;
    if (name.equalsText("ne")) return _value != x;
    if (name.equalsText("lt")) return _value < x;
    if (name.equalsText("gt")) return _value > x;
    if (name.equalsText("le")) return _value <= x;
    if (name.equalsText("ge")) return _value >= x;
  }
  return Gadget::status(name, argument);
}

// Loading reads the same order: Gadget's record, then the value.
void Float::serialize(eArchive& ar) {
  Gadget::serialize(ar);
  ar.serialize(_value);
}
