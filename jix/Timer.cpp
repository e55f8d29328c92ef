/*
 * Counts elapsed time while running: update adds the player's last step, applyProperties resets
 * the count to 0, and the "elapsed" status compares against it. The dispatcher lists the timer's
 * messages when asked to enumerate and otherwise handles enable, disable, print and set. begin
 * starts the timer, and serialize writes running and then elapsed after Gadget's record.
 */
#include "jix/Timer.h"

#include <iostream>

#include "anim/Animate.h"
#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Float.h"
#include "jix/Log.h"

E_DEFINE_CLASS(Timer, "Timer", 0x00020006, &Gadget::typeInfo, plain, Timer::dispatcher)

Timer::Timer() { _name = eString("timer"); }

int32_t Timer::dispatcher(eObject* object, eMsg* message) {
  // An enumeration is answered by listing, then still passed on to noHandler; "elapsed" is listed
  // once for each of its two argument classes.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("timer");
    e->enumMessage("disableTimer", nullptr);
    e->enumMessage("enableTimer", nullptr);
    e->enumMessage("print", nullptr);
    e->enumMessage("set", &eFloat::typeInfo);
    e->enumStatus("elapsed", &eFloat::typeInfo);
    e->enumStatus("elapsed", &Float::typeInfo);
    return noHandler(object, message);
  }
  Timer* t = static_cast<Timer*>(object);
  if (!t) return noHandler(object, message);
  if (message->is("disableTimer") || message->is("enableTimer")) {
    // One branch serves both messages: only "enableTimer" leaves the timer running.
    t->_running = message->is("enableTimer");
    return 1;
  }
  if (message->is("print")) {
    // Nothing is printed unless scriptLogOn is set, yet the message still counts as handled.
    if (scriptLogOn) std::cout << "Timer::value : " << t->_elapsed << std::endl;
    return 1;
  }
  if (message->is("set")) {
    eRefMsg* carrier = eKindCast<eRefMsg>(message);
    eFloat* x = carrier ? eKindCast<eFloat>(carrier->_arg) : nullptr;
    // A "set" that does not arrive as an eRefMsg carrying an eFloat is left to noHandler.
    if (!x) return noHandler(object, message);
    t->_elapsed = x->_value;
    t->_running = true;
    return 1;
  }
  return noHandler(object, message);
}

void Timer::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _running = true;
}

bool Timer::status(const eString& name, eObject* argument) {
  float x = 0;
  // The test is true once elapsed reaches x: with elapsed 45, x = 30 gives true and x = 60 false.
  // An argument that fails to convert gives false.
  return name.equalsText("elapsed") && Float::argumentValue(argument, x) && x <= _elapsed;
}

void Timer::update(eAnimate& player) {
  // A stopped timer keeps its value until "set" or applyProperties changes it.
  if (_running) _elapsed += player._lastStep;
}

void Timer::serialize(eArchive& ar) {
  Gadget::serialize(ar);
  ar.serialize(_running);
  ar.serialize(_elapsed);
}
