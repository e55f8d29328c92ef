/*
 * Integrates the vertical fall for airborne modes. The dispatcher exposes the properties and the
 * restarts, and applyProperties decides on each state entry whether the arc starts over. step
 * advances the arc's time and takes the height change as the difference of two displacementAt
 * values. status compares that last change with a float.
 */
#include "game/gadgets/Gravity.h"

#include "app/Profiler.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "game/hero/History.h"
#include "jix/Float.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eGravity, "eGravity", 0xAAAABBBD, &Gadget::typeInfo, plain, eGravity::dispatcher)

namespace {

// The debug graph's page of the gravity ('\' count modulo 13) and its channel.
constexpr int32_t kGravityGraphPages = 13;
constexpr int32_t kGravityPage = 2;
constexpr int32_t kGravityChannel = 0;

}  // namespace

int32_t eGravity::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("gravity", eField<&eGravity::gravity>(), 0);
    e->enumFloatField("initialVelocity", eField<&eGravity::initialVelocity>(), 0);
    e->enumBoolField("continueZMovement", eField<&eGravity::continueZMovement>(), false);
    e->enumStatus("velocityLT", &eFloat::typeInfo);
    e->enumStatus("velocityGT", &eFloat::typeInfo);
    e->enumMessage("discard", nullptr);
    return noHandler(object, message);
  }
  eGravity* g = static_cast<eGravity*>(object);
  // Both restarts keep gravity, initialVelocity and the paused flag; only the arc's time and last
  // delta return to 0.
  if (g && (message->is("discard") || message->is("reset_gravity"))) {
    g->reset(true);
    return 1;
  }
  return noHandler(object, message);
}

void eGravity::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _history = static_cast<eHistory*>(findGadgetInState(state, &eHistory::typeInfo));
  // Zeroing _appliedGravity makes the first entry with a non-zero gravity always start a fresh
  // arc.
  _limit = 100;
  _appliedGravity = 0;
}

bool eGravity::status(const eString& name, eObject* argument) {
  const bool less = name.equalsText("velocityLT");
  if (!less && !name.equalsText("velocityGT")) return Gadget::status(name, argument);
  float value = 0;
  Float::argumentValue(argument, value);
  // The comparison is with the last step's height change (positive up), so "velocityLT" 0 holds
  // while falling.
  return less ? _actDelta < value : _actDelta > value;
}

void eGravity::applyProperties(State*) {
  // initialVelocity persists between entries. Any non-zero value therefore restarts the arc on
  // every entry, while gravity 1 entered twice with v0 0 restarts only the first time.
  if (gravity != 0 && (_appliedGravity == 0 || continueZMovement || initialVelocity != 0)) {
    // The history's velocity is per frame with z up; the arc's is downward.
    if (continueZMovement) initialVelocity = _history ? -_history->getVelocity().z : 0;
    reset(true);
  }
  _appliedGravity = gravity;
}

void eGravity::start(float v0, float g, float limit) {
  initialVelocity = v0;
  gravity = g;
  _limit = limit;
  _time = 0;
  _paused = false;
}

void eGravity::step(float dt) {
  if (_paused) return;
  const float before = displacementAt(_time);
  _time += dt;
  // With v0 -10 (upward) and g 1: displacementAt(1) is 9 and displacementAt(2) is 16, so the
  // second step rises 7.
  _actDelta = displacementAt(_time) - before;
  // The dt > 0 test keeps the probe from dividing by zero.
  if (dt > 0 && getDebugKeyCount('\\') % kGravityGraphPages == kGravityPage) {
    profilerProbes[kGravityChannel] = _actDelta / dt;
    profilerSeries[kGravityChannel].name = "_actDelta/deltaTime";
  }
}

void eGravity::reset(bool keepInitialVelocity) {
  _time = 0;
  _actDelta = 0;
  if (!keepInitialVelocity) initialVelocity = 0;
}

float eGravity::displacementAt(float t) const {
  if (t == 0) return 0;
  // With limit 100, v0 -150 and g 1, (100 - 150) / t stays at or below -1 until t 50, so the rise
  // is 100 t. At t 50 both branches give 5000, and the parabola takes over after that.
  if (-gravity < (_limit + initialVelocity) / t) return -(initialVelocity + gravity * t) * t;
  return _limit * t;
}
