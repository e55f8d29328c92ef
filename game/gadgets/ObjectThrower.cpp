/*
 * Lets the hero pick up, aim and throw an object that offers itself. The dispatcher turns script
 * commands into flags (_carrying, _aiming, _throwRequested) and collects targets and the offered
 * object. update counts the aim time, fills the power bar and forgets an offered object that is
 * out of reach. postUpdate, run after each scene update, keeps a carried object at the hand; when
 * a throw is due, it sends the throw messages and lets go of the object. pickTarget and
 * isInAimCone choose the target for that throw.
 */
#include "game/gadgets/ObjectThrower.h"

#include <cmath>

#include "anim/Animate.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/FlyingObject.h"
#include "game/gadgets/FlyingTarget.h"
#include "hud/PowerBar.h"
#include "jix/Actor.h"
#include "jix/ScriptError.h"
#include "jix/State.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eObjectThrower, "eObjectThrower", 0x0002F0F0, &Gadget::typeInfo, plain, eObjectThrower::dispatcher)

namespace {

// An offered object farther from the hero than this is forgotten.
constexpr float kReach = 150;
// Half the aim cone, degrees.
constexpr float kAimCone = 15;
constexpr float kObjectThrowerRadiansToDegrees = 57.2957763671875f;
// Farther targets than this are never picked.
constexpr float kFarthestTarget = 1000000;

}  // namespace

int32_t eObjectThrower::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("thrower");
    e->enumIntConst("NONE", NONE);
    e->enumIntConst("GLOVE", GLOVE);
    e->enumIntConst("BOOMERANG", BOOMERANG);
    e->enumIntConst("OTHER", OTHER);
    e->enumFloatField("setMaxTime", eField<&eObjectThrower::_maxTime>(), 2);
    e->enumFloatField("startFrame", eField<&eObjectThrower::_startFrame>(), 0);
    e->enumStringProperty("thrower.handName", &eString2::typeInfo, false);
    e->enumEvent("timeOut", nullptr);
    e->enumStatus("isCarryingThrowable", nullptr);
    e->enumStatus("objectInRange", nullptr);
    for (const char* name : {"takeObjectNow", "startAim", "throw", "detachObject"}) e->enumMessage(name, nullptr);
    e->enumMessage("setPowerBar", &ePowerBar::typeInfo);
    return noHandler(object, message);
  }
  eObjectThrower* self = static_cast<eObjectThrower*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("detachObject")) {
    // The held object hears "crash" before it is forgotten; release also drops any aim or
    // requested throw.
    if (Actor* carried = self->_carried) sendHeld(self, carried, new eMsg(eString("crash")));
    self->release();
  } else if (message->is("setPowerBar")) {
    self->_powerBar.set(eKindCast<ePowerBar>(refMsgObject(message)));
  } else if (message->is("takeObjectNow")) {
    // Scripts ask "objectInRange" first; with nothing offered there is
    // nothing to take.
    Actor* carried = self->_carried;
    if (!carried) return 1;
    sendHeld(self, carried, new eRefMsg(eString("start_carrying"), self->_hand));
    self->_carrying = true;
    self->_throwRequested = false;
  } else if (message->is("startAim")) {
    Actor* carried = self->_carried;
    if (!carried) return 1;
    sendHeld(self, carried, new eRefMsg(eString("start_aiming"), self));
    self->_aiming = true;
    self->_throwRequested = false;
  } else if (message->is("throw")) {
    // Aiming stops here. The throw itself waits for postUpdate, which also needs the aim time to
    // have reached startFrame.
    self->_aiming = false;
    self->_throwRequested = true;
  } else if (message->is("aim_to_me") || message->is("disable_target")) {
    eFlyingTarget* target = eKindCast<eFlyingTarget>(refMsgObject(message));
    if (!target) return noHandler(object, message);
    const int32_t at = self->_targets.indexOf(target);
    if (message->is("aim_to_me") && at < 0) self->_targets.append(target);
    // removeSwap moves the last target into the gap, so the order that decides ties in pickTarget
    // changes.
    if (message->is("disable_target") && at >= 0) self->_targets.removeSwap(at);
  } else if (message->is("catch_me")) {
    Actor* offered = eKindCast<Actor>(refMsgObject(message));
    if (!offered) return noHandler(object, message);
    // The first offer wins: later ones are ignored until this one is forgotten, thrown or
    // released.
    if (!self->_carried) self->_carried = offered;
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eObjectThrower::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (eScene* scene = eScene::getCurrent()) scene->addPostUpdateCallback(this);
  _handName = eString(state ? state->getString("thrower.handName", "reka") : "reka");
  _hand = actor->findNodeByName(_handName);
  if (!_hand)
    scriptFatal("FlyingObject", 623, "%s: no hand node named: '%s'", actor->getName().c_str(), _handName.c_str());
  _carrying = _throwRequested = _aiming = false;
}

void eObjectThrower::end(Actor* actor, State* state) {
  // Removed from the scene it registered in, which may no longer be the current one.
  if (eScene* scene = registeredIn()) scene->removePostUpdateCallback(this);
  Gadget::end(actor, state);
}

void eObjectThrower::restart() {
  release();
  _powerBar.clear();
}

void eObjectThrower::release() {
  _carried = nullptr;
  _carrying = _throwRequested = _aiming = false;
}

bool eObjectThrower::status(const eString& name, eObject* argument) {
  if (name.equalsText("isCarryingThrowable")) return _carried && _carrying;
  if (name.equalsText("objectInRange")) return objectInRange();
  return Gadget::status(name, argument);
}

bool eObjectThrower::objectInRange() const {
  if (!_carried || _carrying || !_owner) return false;
  return (_carried->getWorld().position - _owner->getWorld().position).length() < kReach;
}

float eObjectThrower::power() const {
  // No time to aim at all counts as a full aim.
  return _maxTime > 0 ? _throwTime / _maxTime + 0.5f : 1.5f;
}

void eObjectThrower::update(eAnimate& player) {
  _aimTime += player._lastStep;
  if (_aiming)
    if (ePowerBar* bar = _powerBar.getAs<ePowerBar>())
      bar->_fill->_target = _maxTime > 0 ? _aimTime / _maxTime * 100 : 100;
  // An offered object that is not in the hand is dropped once it leaves reach; a carried one is
  // kept at any distance.
  if (_carried && !_carrying && !objectInRange()) _carried = nullptr;
  if (_carried && _aiming) {
    _throwTime = _aimTime;
    if (_aimTime >= _maxTime && _owner) sendHeld(this, _owner, new eMsg(eString("timeOut")));
  }
}

void eObjectThrower::postUpdate() {
  Actor* owner = _owner;
  // Counted while the messages go out, since their handlers may let go of the object.
  const eRef<Actor> carried = _carried;
  if (!owner || !carried || !_carrying) return;
  const eSRP hand = nodeWorld(_hand);
  carried->_local.rotation = hand.rotation;
  carried->_local.position = hand.position;
  carried->markBoundDirty();
  // The object follows the hand every frame; the throw needs both the request and an aim time at
  // or past startFrame.
  if (_aimTime < _startFrame || !_throwRequested) return;
  sendHeld(this, carried, new eRefMsg(eString("hero_pos_rot"), owner));
  sendHeld(this, carried, new eFloatMsg(eString("power"), power()));
  if (eFlyingTarget* target = pickTarget()) sendHeld(this, carried, new ePoint3Msg(eString("target_pos"), target->getPoint()));
  sendHeld(this, carried, new eMsg(eString("start_fly")));
  // Forgotten after "start_fly", so the thrower is empty-handed again; "throw" has already cleared
  // _aiming.
  _carried = nullptr;
  _carrying = _throwRequested = false;
}

eFlyingTarget* eObjectThrower::pickTarget() {
  if (!_owner) return nullptr;
  const ePoint3 hero = _owner->getWorld().position;
  float best = kFarthestTarget;
  eFlyingTarget* chosen = nullptr;
  for (const eRef<eFlyingTarget>& target : _targets) {
    if (!target || !target->_owner) continue;
    // Every live target loses its mark first, so at most the chosen one is current after the pick.
    target->_isCurrentTarget = false;
    const ePoint3 direction = target->getPoint() - hero;
    const float distance = direction.length();
    // Only a strictly nearer target replaces the choice, so the first of equally near targets
    // stays chosen; none beyond kFarthestTarget can win.
    if (isInAimCone(direction) && distance < best) {
      best = distance;
      chosen = target;
    }
  }
  if (chosen) chosen->_isCurrentTarget = true;
  return chosen;
}

bool eObjectThrower::isInAimCone(const ePoint3& direction) const {
  // The hero faces along its local -y.
  const ePoint3 forward = _owner->getWorld().rotation.rotate(ePoint3(0, -1, 0));
  const float toTarget = std::atan2(direction.y, direction.x) * kObjectThrowerRadiansToDegrees;
  const float heading = std::atan2(forward.y, forward.x) * kObjectThrowerRadiansToDegrees;
  const float off = std::fabs(toTarget - heading);
  // Both angles lie in -180..180, so the difference spans 0..360, and a difference near 360 is the
  // wrap-around. Example: heading 175 and target -178 differ by 353, which is above 345, so the
  // target is in the cone. Heading -90 and target -100 differ by 10, also in the cone.
  return off < kAimCone || off > 360 - kAimCone;
}
