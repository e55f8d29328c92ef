#include "game/gadgets/MoveTo.h"

#include <algorithm>
#include <cmath>

#include "anim/BinaryAngle.h"
#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/math/AxisAngle.h"
#include "core/math/SRP.h"
#include "jix/Actor.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eMoveTo, "eMoveTo", 0x4DE45EDF, &Gadget::typeInfo, plain, eMoveTo::dispatcher)
E_DEFINE_CLASS(eGoUpAndDown, "eGoUpAndDown", 0x4DE45EE0, &Gadget::typeInfo, plain, eGoUpAndDown::dispatcher)

namespace {

// A horizontal part of the step this short gives no facing.
constexpr float kNoDirection = 0.001f;
// The share of the way to the facing covered each frame.
constexpr float kMoveToTurnShare = 0.1f;
// The facing is defined with these rounded half and quarter turns, not pi.
constexpr float kHalfTurn = 3.14f;
constexpr float kQuarterTurn = 1.57f;

// The turn by radians about axis.
eQuat turnAbout(const ePoint3& axis, float radians) {
  return eAxisAngle{axis, truncateAngle(double(radians) * kRadiansToBinary)}.toQuat();
}

}  // namespace

int32_t eMoveTo::dispatcher(eObject* object, eMsg* message) {
  using T = eMoveTo;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("start", nullptr);
    e->enumMessage("restart", nullptr);
    e->enumEvent("targetReached", nullptr);
    e->enumEvent("timeOut", nullptr);
    e->enumFloatField("initialVelocity", eField<&T::_initialVelocity>(), 100);
    e->enumFloatField("endVelocity", eField<&T::_endVelocity>(), 0);
    e->enumFloatField("maxTime", eField<&T::_maxTime>(), 50);
    e->enumFloatField("notifyDistance", eField<&T::_notifyDistance>(), 20);
    e->enumBoolField("allowOscilation", eField<&T::_allowOscilation>(), true);
    e->enumBoolField("useDistanceScale", eField<&T::_useDistanceScale>(), false);
    e->enumFloatField("moveToZOffset", eField<&T::_moveToZOffset>(), 50);
    e->enumFloatField("minDistScale", eField<&T::_minDistScale>(), -1);
    return noHandler(object, message);
  }
  T* self = static_cast<T*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("start")) {
    self->start();
    return 1;
  }
  if (message->is("restart")) {
    // The pivot's reset alone: the actor's would restart its script, and
    // with it this flight.
    if (self->_owner) self->_owner->ePivot::reset(self->_owner->player());
    return 1;
  }
  return noHandler(object, message);
}

void eMoveTo::start() {
  _time = 0;
  _active = true;
  eNode* hero = theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr;
  const eTransform* target = eKindCast<eTransform>(hero);
  _startDistance = _owner && target ? (target->getWorld().position - _owner->getWorld().position).length() : 0;
}

void eMoveTo::restart() {
  _active = false;
  _time = 0;
}

void eMoveTo::finish() {
  _active = false;
  eRef<eMsg> reached = new eMsg(eString("targetReached"));
  send(_owner, reached);
}

float eMoveTo::progress() const { return _time < _maxTime ? _time / _maxTime : 1; }

float eMoveTo::shrinkWeight(float dist) const {
  if (!_useDistanceScale || !(_startDistance > 1e-6f)) return progress();
  float range;
  if (_minDistScale < 0)
    range = _startDistance;
  else if (_minDistScale > 0 && dist < _minDistScale)
    range = _minDistScale;
  else
    return 0;
  if (dist >= range) return 0;
  const float near = 1 - std::clamp(dist / range, 0.0f, 1.0f);
  return near * near;
}

void eMoveTo::update(eAnimate& player) {
  if (!_active || !_owner) return;
  const float dt = player._lastStep;
  _time += dt;
  if (_time > _maxTime) {
    finish();
    return;
  }
  const eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (!hero) return;
  const float v = _initialVelocity + (_endVelocity - _initialVelocity) * progress();
  const eSRP& heroWorld = hero->getWorld();
  const ePoint3 target = heroWorld.position + heroWorld.rotation.rotate(ePoint3(0, 0, _moveToZOffset));
  const eSRP& world = _owner->getWorld();
  ePoint3 d = target - world.position;
  const float dist = d.normalizeLen();
  if (dist < _notifyDistance) {
    finish();
    return;
  }
  const ePoint3 s = d * (v * dt);
  // No overshoot: a step past the target ends the flight where it is.
  if (dist < s.length()) {
    finish();
    return;
  }
  const float w = shrinkWeight(dist);

  // Straight up or down there is no heading: the facing stays as it is,
  // climb included. Otherwise the climb first, then the heading.
  eQuat facing = world.rotation;
  const float h = std::sqrt(s.x * s.x + s.y * s.y);
  if (h > kNoDirection) {
    facing.setProduct(turnAbout(ePoint3(1, 0, 0), std::atan2(-h, s.z) + kQuarterTurn),
                      turnAbout(ePoint3(0, 0, 1), std::atan2(s.x, s.y) + kHalfTurn));
  }
  // The scale is the current one each frame, so the shrinking compounds.
  eSRP next{eQuat::slerp(world.rotation, facing, kMoveToTurnShare), world.position + s, (1 - w) * world.scale};
  if (_owner->_flags & NF_SRP_INHERITANCE)
    if (const eTransform* frame = _owner->getParentTransform()) next = eSRP::mulInverse(next, frame->getWorld());
  _owner->setLocal(next);
  _owner->markBoundDirty();
}

int32_t eGoUpAndDown::dispatcher(eObject* object, eMsg* message) {
  using T = eGoUpAndDown;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("startActivity", nullptr);
    e->enumEvent("stopped", nullptr);
    e->enumFloatField("startVelocity", eField<&T::_startVelocity>(), 30);
    e->enumFloatField("gravity", eField<&T::_gravity>(), -1);
    e->enumFloatField("maxTime", eField<&T::_maxTime>(), 40);
    return noHandler(object, message);
  }
  T* self = static_cast<T*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("startActivity")) {
    self->startActivity();
    return 1;
  }
  return noHandler(object, message);
}

void eGoUpAndDown::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _time = 0;
  _active = false;
}

void eGoUpAndDown::startActivity() {
  _time = 0;
  _active = true;
  if (_owner) _start = _owner->getWorld().position;
}

void eGoUpAndDown::restart() {
  _time = 0;
  _active = false;
  if (_owner) _start = _owner->getWorld().position;
}

void eGoUpAndDown::update(eAnimate& player) {
  if (!_active || !_owner) return;
  const float t = _time + player._lastStep;
  _time = t;
  if (t > _maxTime) {
    _active = false;
    eRef<eMsg> stopped = new eMsg(eString("stopped"));
    send(_owner, stopped);
    return;
  }
  // The start place is a world one; for an actor at the scene's root local
  // and world coincide.
  const float z = _gravity * 0.5f * t * t + _startVelocity * t;
  _owner->_local.position = ePoint3(_start.x, _start.y, _start.z + z);
  _owner->markBoundDirty();
}
