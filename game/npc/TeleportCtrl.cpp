/*
 * Puts the owning actor on a navigation point chosen by a selector gadget each time a state is
 * applied. begin looks up the selector in the state, and applyProperties asks it for the target.
 * When teleportTime is zero, the actor snaps to the target at once. Otherwise applyProperties
 * records the start and arms a glide, which update moves forward each tick until arrival. restart
 * ends any glide in progress.
 */
#include "game/npc/TeleportCtrl.h"

#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "game/npc/NaviCtrl.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eTeleportCtrl, "eTeleportCtrl", 0xFAC13022, &Gadget::typeInfo, plain, eTeleportCtrl::dispatcher)

int32_t eTeleportCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("teleport");
    e->enumFloatField("teleportTime", eField<&eTeleportCtrl::_teleportTime>(), 0);
  }
  return noHandler(object, message);
}

eTeleportCtrl::eTeleportCtrl() = default;

eTeleportCtrl::~eTeleportCtrl() = default;

void eTeleportCtrl::serialize(eArchive& ar) {
  // Older files hold the selector alone; the Gadget record is not written.
  ar.serializeRef(_selector);
}

void eTeleportCtrl::setSelector(eNaviCtrl* selector) { _selector = selector; }

void eTeleportCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // This replaces any selector given through setSelector or read by serialize.
  _selector = static_cast<eNaviCtrl*>(findGadgetInState(state, &eNaviCtrl::typeInfo));
}

void eTeleportCtrl::applyProperties(State*) {
  _target = _selector ? _selector->selectNaviPoint() : nullptr;
  if (!_target) error("%s: Cant find navi point for Teleport Ctrl !!!!!", _owner ? _owner->getName().c_str() : "");
  // A nonzero time only arms the glide. The position then changes in update, and the rotation
  // changes only on arrival.
  if (_teleportTime != 0) {
    _moving = true;
    _start = _owner->getWorld().position;
    _elapsed = 0;
    return;
  }
  _owner->_local.position = _target->getLocal().position;
  _owner->markBoundDirty();
  _owner->_local.rotation = _target->getLocal().rotation;
  _owner->markBoundDirty();
}

void eTeleportCtrl::update(eAnimate& animate) {
  if (!_moving || !_owner || !_target) return;
  _elapsed += animate._lastStep;
  // On arrival, the rotation and the exact target position are both applied, and the glide ends.
  if (_elapsed >= _teleportTime) {
    _moving = false;
    _owner->_local.rotation = _target->getLocal().rotation;
    _owner->markBoundDirty();
    _owner->_local.position = _target->getLocal().position;
    _owner->markBoundDirty();
    return;
  }
  // f runs from 1 down to 0. With teleportTime 10 and elapsed 4, f is 0.6, so the actor sits at
  // 0.6 × start + 0.4 × target.
  const float f = (_teleportTime - _elapsed) / _teleportTime;
  _owner->_local.position = _start * f + _target->getLocal().position * (1 - f);
  _owner->markBoundDirty();
}

// Only the glide state is cleared. _target is kept and _start is left unchanged.
void eTeleportCtrl::restart() {
  _elapsed = 0;
  _moving = false;
}
