/*
 * Implements a float that either holds a target or blends toward it against an eAnimate clock.
 * value() turns the elapsed clock time into a fraction of the blend, eases it with easeInOut, and
 * ends the blend once the fraction reaches 1. dispatch serves the "N." messages found by
 * suffixAfter, plus "propChanged" for a float property named N.
 */
#include "jix/FloatValue.h"

#include "anim/Animate.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "jix/Property.h"
#include "jix/ScriptError.h"

void FloatValue::setClock(eAnimate* clock) {
  _duration = 0;
  _clock = clock;
}

void FloatValue::set(float x) {
  _target = x;
  _duration = 0;
}

// Reads the clock's _time on every call.
float FloatValue::now() const { return _clock ? _clock->_time : 0; }

float FloatValue::value() {
  // A duration of 0 or less means no blend is running.
  if (_duration <= 0) return _target;
  // A clock that went back (the scene restarted) holds the start value.
  float passed = now() - _startTime;
  // The negated test also turns a NaN into 0.
  if (!(passed > 0)) passed = 0;
  // For a duration of 30 with 15 passed, t is 0.5; from start 0 toward target 10 the value is 0 +
  // 10 × easeInOut(0.5, ...).
  const float t = passed / _duration;
  // Clearing the duration makes later calls return the target without reading the clock.
  if (t >= 1) {
    _duration = 0;
    return _target;
  }
  // The ease settings are scaled by 0.2, so the default 25 passes 5.
  const float from = 0.2f * _easeFrom;
  const float to = 0.2f * _easeTo;
  return _start + (_target - _start) * easeInOut(t, from, to);
}

void FloatValue::blendTo(float x, float time) {
  // Storing the non-positive time as the duration makes value() return the target at once.
  if (time <= 0) {
    _target = x;
    _duration = time;
    return;
  }
  // value() must run before _target changes, so a retarget in mid-blend starts from the value
  // shown now and does not jump.
  _start = value();
  _target = x;
  _startTime = now();
  _duration = time;
}

namespace {

// The message name past "N.", or null when it does not begin so.
const char* suffixAfter(const eString& messageName, const char* name) {
  // Matches name character by character and then requires a dot: with name "fov", "fov.set" gives
  // "set", while "fovX.set" and "fo" give null.
  const char* text = messageName.c_str();
  for (; *name; ++name, ++text)
    if (*text != *name) return nullptr;
  return *text == '.' ? text + 1 : nullptr;
}

eRefCounter* refArgument(eMsg* message) {
  eRefMsg* m = eKindCast<eRefMsg>(message);
  return m ? m->_arg.get() : nullptr;
}

}  // namespace

int32_t FloatValue::dispatch(FloatValue* value, const Fields& fields, const char* name, eMsg* message,
                             float defaultValue) {
  const eString prefix = eString(name) + ".";
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField((prefix + "blendTime").c_str(), fields.blendTime, 0);
    // The declared defaults 0, 25 and 25 match the members' initialisers.
    e->enumFloatField((prefix + "easeFrom").c_str(), fields.easeFrom, 25);
    e->enumFloatField((prefix + "easeTo").c_str(), fields.easeTo, 25);
    e->enumFloatProp(name, defaultValue);
    e->enumMessage((prefix + "blend").c_str(), &eFloatPair::typeInfo);
    e->enumMessage((prefix + "blend").c_str(), &eFloat::typeInfo);
    e->enumMessage((prefix + "set").c_str(), &eFloat::typeInfo);
    e->enumMessage((prefix + "setDefault").c_str(), nullptr);
    e->enumMessage((prefix + "blendDefault").c_str(), &eFloat::typeInfo);
    // Answers -1 so the owner's dispatcher goes on declaring its own items.
    return -1;
  }
  if (!value) return -1;
  // "blend", "set" and "blendDefault" are handled only for an eRefMsg; "setDefault" is handled for
  // any message.
  const bool carries = message->isKindOf(&eRefMsg::typeInfo);
  eRefCounter* argument = refArgument(message);
  if (const char* suffix = suffixAfter(message->_name, name)) {
    const eString rest(suffix);
    // A pair blends to its first value over its second as the time; a single eFloat blends over
    // _blendTime; any other argument is fatal.
    if (rest.equalsText("blend") && carries) {
      if (eFloatPair* pair = eKindCast<eFloatPair>(argument))
        value->blendTo(pair->_first, pair->_second);
      else if (eFloat* x = eKindCast<eFloat>(argument))
        value->blendToDefault(x->_value);
      else
        scriptFatal(__FILE__, __LINE__, "%s::blend(): unknown msg type %s.", name,
                    argument ? argument->getTypeInfo()->name : "null");
      return 1;
    }
    if (rest.equalsText("set") && carries) {
      eFloat* x = eKindCast<eFloat>(argument);
      // A "set" whose argument is not an eFloat is left to the owner.
      if (!x) return -1;
      value->set(x->_value);
      return 1;
    }
    if (rest.equalsText("setDefault")) {
      value->set(defaultValue);
      return 1;
    }
    // Blends to the default value over _blendTime.
    if (rest.equalsText("blendDefault") && carries) {
      value->blendToDefault(defaultValue);
      return 1;
    }
    // Any other suffix after the prefix is left to the owner.
    return -1;
  }
  if (message->is("propChanged")) {
    Property* property = eKindCast<Property>(argument);
    // Only a float property whose name is exactly N is taken; it blends to the property's value
    // over _blendTime.
    if (!property || !property->_name.equalsText(name) || property->_type != Property::T_FLOAT) return -1;
    value->blendToDefault(property->_value.f);
    return 1;
  }
  return -1;
}
