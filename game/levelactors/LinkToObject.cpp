/*
 * Glues the owner actor to a transform named by message. linkTo snaps the actor to the target once
 * and makes its local transform a world one. While _target is set, update follows the target each
 * tick. begin clears the link, and restart unlinks.
 */
#include "game/levelactors/LinkToObject.h"

#include "anim/Animate.h"
#include "core/lang/EnumMsg.h"
#include "core/math/Helpers.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eLinkToObject, "eLinkToObject", 0x3BA2CFFF, &Gadget::typeInfo, plain, eLinkToObject::dispatcher)

int32_t eLinkToObject::dispatcher(eObject* object, eMsg* message) {
  using T = eLinkToObject;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("posOffset.x", eField<&T::_offsetX>(), 0);
    e->enumFloatField("posOffset.y", eField<&T::_offsetY>(), 0);
    e->enumFloatField("posOffset.z", eField<&T::_offsetZ>(), 0);
    e->enumBoolField("ignoreRotation", eField<&T::_ignoreRotation>(), false);
    e->enumFloatField("rotationMaxInterpTime", eField<&T::_rotationMaxInterpTime>(), -1);
    e->enumMessage("linkTo", &eTransform::typeInfo);
    e->enumMessage("unlink", nullptr);
    return noHandler(object, message);
  }
  eLinkToObject* self = static_cast<eLinkToObject*>(object);
  // linkTo reads the actor's transform, so without an owner both messages go unhandled.
  if (!self || !self->_owner) return noHandler(object, message);
  if (message->is("linkTo")) {
    eTransform* target = eKindCast<eTransform>(refMsgObject(message));
    // An argument that is not a transform leaves any link as it was.
    if (!target) return noHandler(object, message);
    self->linkTo(target);
  } else if (message->is("unlink")) {
    self->unlink();
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eLinkToObject::linkTo(eTransform* target) {
  Actor* actor = _owner;
  _target = target;
  // Read while the parent still applies. It starts the easing and, with ignoreRotation, is the
  // rotation kept throughout.
  _startRotation = actor->getWorld().rotation;
  // From now on the actor's local transform is a world one.
  actor->clearFlag(NF_SRP_INHERITANCE);
  _time = 0;
  const eSRP& to = target->getWorld();
  if (_ignoreRotation) {
    actor->_local.position = to.position;
    return;
  }
  // With easing, the actor keeps its world rotation at the snap. The offset is only added from the
  // first update.
  actor->_local.rotation = _rotationMaxInterpTime > 0 ? _startRotation : to.rotation;
  actor->_local.position = to.position;
  actor->_local.scale = to.scale;
}

void eLinkToObject::unlink() {
  // Inheritance comes back on, and _local keeps the last values written.
  if (_owner) _owner->setFlag(NF_SRP_INHERITANCE);
  _target = nullptr;
}

void eLinkToObject::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _target = nullptr;
}

void eLinkToObject::update(eAnimate& player) {
  Actor* actor = _owner;
  if (!_target || !actor) return;
  // _time counts from the link, so the first update already eases by one step.
  _time += player._lastStep;
  const eSRP& to = _target->getWorld();
  if (_ignoreRotation) {
    // On this path the offset is never added, and the scale is left alone.
    actor->_local.position = to.position;
    actor->_local.rotation = _startRotation;
    return;
  }
  eQuat rotation = to.rotation;
  if (_rotationMaxInterpTime > 0)
    rotation = eQuat::slerp(_startRotation, to.rotation, clamp(_time / _rotationMaxInterpTime, 0, 1));
  // The offset is added in world axes without rotating it.
  actor->_local = {rotation, to.position + ePoint3(_offsetX, _offsetY, _offsetZ), actor->getWorld().scale};
}

void eLinkToObject::restart() {
  unlink();
}
