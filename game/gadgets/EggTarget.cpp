/*
 * Keeps one aim target of the hero's eMultiTargetThrower in step with its script. "setEnabled"
 * adds it to the thrower's list, while "setDisabled", restart and end all go through withdraw,
 * which clears both target flags and removes it. The thrower is looked up again on each use from
 * the weakly held hero, so once the hero is gone, registering and withdrawing do nothing. update
 * ages the current-target flag, and getPoint tells the thrower where to aim.
 */
#include "game/gadgets/EggTarget.h"

#include <iostream>

#include "anim/Animate.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/FlyingObject.h"
#include "game/gadgets/MultiTargetThrower.h"
#include "jix/State.h"
#include "scene/Scene.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eEggTarget, "eEggTarget", 0x3BF45DCD, &Gadget::typeInfo, plain, eEggTarget::dispatcher)
E_DEFINE_CLASS(eWaterTarget, "eWaterTarget", 0x3BFA6DCD, &eEggTarget::typeInfo, plain, eWaterTarget::dispatcher)
E_DEFINE_CLASS(eGloveTarget, "eGloveTarget", 0x3DEABEDF, &eEggTarget::typeInfo, plain, eWaterTarget::dispatcher)

int32_t eEggTarget::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* key : {"maxCurrentTime", "xOffset", "yOffset", "zOffset"})
      e->enumStringProperty(key, &eFloat::typeInfo, true);
    e->enumStringProperty("offsetInLocal", &eString2::typeInfo, true);
    e->enumStringField("boneName", eField<&eEggTarget::_boneName>(), "");
    for (const char* name : {"setEnabled", "setDisabled", "setInvisible"}) e->enumMessage(name, nullptr);
    e->enumStatus("isEggTarget", nullptr);
    return noHandler(object, message);
  }
  eEggTarget* self = static_cast<eEggTarget*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("setEnabled")) {
    if (eMultiTargetThrower* thrower = self->thrower()) thrower->addTarget(self);
  } else if (message->is("setDisabled")) {
    self->withdraw();
  } else if (message->is("setInvisible")) {
    // Without an owner the message counts as unhandled. Hiding sets every no-collide bit (255);
    // restart clears them to 0 and shows the node again.
    if (!self->_owner) return noHandler(object, message);
    self->_owner->_flags &= ~NF_VISIBLE;
    self->_owner->setNoCollideFlags(255);
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eEggTarget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // The hero is searched for only while no link is held, so a later begin keeps the first hero
  // found.
  if (!_throwerActor) {
    eScene* scene = eScene::getCurrent();
    Actor* hero = scene ? eKindCast<Actor>(findNode(scene, eString("$hero"))) : nullptr;
    if (hero)
      _throwerActor = hero;
    else
      std::clog << "eEggTarget::begin troubles : no eagle in scene\n";
  }
  // Cleared first, so a begin with an empty name drops a bone found earlier.
  _bone = nullptr;
  if (!_boneName.isEmpty()) {
    _bone = findNode(actor, _boneName);
    if (!_bone) {
      actor->dump(std::clog, 0);
      error("no bone was found : '%s'. actor was dumped to log.", _boneName.c_str());
    }
  }
  // Without a state, the values from the previous begin, or the field defaults, stay.
  if (!state) return;
  const char* name = _name.c_str();
  _maxCurrentTime = state->findFloat(name, "maxCurrentTime", 5);
  _offset = ePoint3(state->findFloat(name, "xOffset", 0), state->findFloat(name, "yOffset", 0),
                    state->findFloat(name, "zOffset", 0));
  _offsetInLocal = state->findBool(name, "offsetInLocal", false);
}

void eEggTarget::end(Actor* actor, State* state) {
  withdraw();
  Gadget::end(actor, state);
}

bool eEggTarget::status(const eString& name, eObject* argument) {
  if (name.equalsText("isEggTarget")) return _isEggTarget;
  if (name.equalsText("isCurrentTarget")) return _isCurrentTarget;
  return Gadget::status(name, argument);
}

void eEggTarget::update(eAnimate& player) {
  _currentTime += player._lastStep;
  // The clock restarts only when the flag is set through setCurrentTarget. With _maxCurrentTime 5
  // and a step of 1, the flag drops on the fifth update after that.
  if (_isCurrentTarget && _currentTime >= _maxCurrentTime) _isCurrentTarget = false;
}

void eEggTarget::restart() {
  withdraw();
  _isCurrentTarget = _isEggTarget = false;
  if (!_owner) return;
  _owner->_flags |= NF_VISIBLE;
  _owner->setNoCollideFlags(0);
}

void eEggTarget::setCurrentTarget(bool current) {
  _isCurrentTarget = current;
  if (current) _currentTime = 0;
}

ePoint3 eEggTarget::getPoint() {
  if (_bone) return nodeWorld(_bone).position;
  const eSRP& world = _owner->getWorld();
  // With offset (0, 0, 10), offsetInLocal false adds it unchanged; true first turns it by the
  // owner's world rotation, so it follows the actor's facing.
  return world.position + (_offsetInLocal ? world.rotation.rotate(_offset) : _offset);
}

eMultiTargetThrower* eEggTarget::thrower() const {
  Actor* hero = _throwerActor;
  return hero ? static_cast<eMultiTargetThrower*>(hero->findGadget(&eMultiTargetThrower::typeInfo)) : nullptr;
}

void eEggTarget::withdraw() {
  eMultiTargetThrower* from = thrower();
  // Without a thrower, both flags stay as they are.
  if (!from) return;
  setCurrentTarget(false);
  setEggTarget(false);
  from->removeTarget(this);
}

void eGloveTarget::restart() {
  eEggTarget::restart();
  // The projectile link goes too, so no aim outlives a restart.
  _aimedBy = nullptr;
}
