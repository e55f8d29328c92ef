/*
 * Holds an actor's energy between 0 and 100 and reports "die" when it reaches 0; the bar's picture
 * is hidden, and only its fill target follows the value. Whether "die" goes to the owner or to the
 * last sender is fixed at begin from objectChainBuilding, the same flag that makes clone return
 * this gadget.
 */
#include "game/gadgets/Energy.h"

#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "jix/Actor.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"
#include "scene/TriMesh.h"

E_DEFINE_CLASS(eEnergy, "eEnergy", 0x2DC45EDF, &ePowerBar::typeInfo, plain, eEnergy::dispatcher)

bool objectChainBuilding = false;

int32_t eEnergy::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("decreaseEnergy", &eFloat::typeInfo);
    e->enumMessage("restartEnergy", nullptr);
    e->enumStatus("isDead", nullptr);
    e->enumEvent("die", nullptr);
    return ePowerBar::dispatcher(object, message);
  }
  eEnergy* energy = static_cast<eEnergy*>(object);
  if (!energy) return ePowerBar::dispatcher(object, message);
  if (message->is("decreaseEnergy")) {
    // Debug key 'y' makes everything immortal.
    if (isDebugKeyOn('y')) return 1;
    const float* amount = refMsgFloat(message);
    energy->_lastSender.set(message->_sender);
    // A missing amount subtracts nothing. From 30, an amount of 50 gives -20, which is clamped to
    // 0, and "die" follows.
    energy->setValue(energy->_value - (amount ? *amount : 0));
    return 1;
  }
  if (message->is("restartEnergy")) {
    energy->_lastSender.set(message->_sender);
    energy->setValue(100);
    return 1;
  }
  return ePowerBar::dispatcher(object, message);
}

void eEnergy::begin(Actor* actor, State* state) {
  ePowerBar::begin(actor, state);
  _barMesh->_flags &= ~NF_VISIBLE;
  _lastSender.clear();
  // Read only here; changing the flag later does not affect a bar that has already begun.
  _dieToSender = objectChainBuilding;
}

void eEnergy::restart() {
  ePowerBar::restart();
  _value = 100;
  _lastSender.clear();
  _fill->_target = 100;
}

bool eEnergy::status(const eString& name, eObject* argument) {
  if (name.equalsText("isDead")) return _value <= 0;
  return ePowerBar::status(name, argument);
}

eObject* eEnergy::clone(eCloner& cloner) {
  // One bar for the whole chain.
  if (objectChainBuilding) return this;
  return ePowerBar::clone(cloner);
}

void eEnergy::setValue(float value) {
  _value = clamp(value, 0, 100);
  _fill->_target = _value;
  // Every call that lands at 0 sends "die", even when the value was already 0.
  if (_value != 0) return;
  eObject* target = _dieToSender ? _lastSender.get() : _owner;
  if (!target) return;
  const eRef<eMsg> die = new eMsg(eString("die"));
  send(target, die);
}
