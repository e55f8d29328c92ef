/*
 * Moves an egg projectile through states set by its messages. IDLE applies while it is carried,
 * and its velocity is measured from frame to frame. RELEASED drops it away along its orientation
 * while its vertical speed blends from the start value to the end value. FLYING or HOMING
 * accelerates it along its heading or bends it toward an eEggTarget. While flying it faces its
 * velocity and tests a sphere at its next position against the world; a hit flags
 * anyWorldCollision and removes the target's homing mark, which turns a homing egg back to plain
 * flight on the next update.
 */
#include "game/gadgets/FlyingEgg.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/gadgets/EggTarget.h"
#include "game/gadgets/FlyingObject.h"
#include "jix/State.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eFlyingEgg, "eFlyingEgg", 0x3BF45DDF, &Gadget::typeInfo, plain, eFlyingEgg::dispatcher)

namespace {

// The egg's heading and climb use these rounded half and quarter turns.
constexpr float kHalfTurn = 3.14f, kQuarterTurn = 1.57f;
// A velocity shorter than this counts as none: no heading or pitch is taken from it.
constexpr float kStill = 0.001f;
// Of each homing frame's direction: the old one and the one to the target.
constexpr float kKeep = 0.75f, kTurn = 0.25f;

eQuat rotationAbout(const ePoint3& axis, float radians) {
  return eAxisAngle{axis, binaryAngleOfRadians(radians)}.toQuat();
}

}  // namespace

SphereIA::SphereIA(float radius, const ePoint3& centre, Actor* sender)
    : eSphereIsectAction(radius, centre.x, centre.y, centre.z), _sender(sender) {
  setSkipFlags(NO_OTHERS);
}

int32_t SphereIA::visitActor(ePivot* actor) {
  // The hit flag is reset to learn whether this actor alone was hit, then merged back so an
  // earlier hit still counts for the query.
  const bool before = _hitNow;
  _hitNow = false;
  const int32_t answer = eSphereIsectAction::visitActor(actor);
  const bool hit = _hitNow;
  _hitNow = before || hit;
  if (hit && _sender) {
    // The touched actor's handler may let it go.
    const eRef<ePivot> keep = actor;
    const eRef<eMsg> touch = new eMsg(eString("touch"));
    _sender->send(actor, touch);
  }
  return answer;
}

int32_t eFlyingEgg::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* key : {"maxVelocity", "acceleration", "endZVelocity", "startZVelocity", "extraVelocity",
                            "maxDistance", "releaseTime"})
      e->enumStringProperty(key, &eFloat::typeInfo, true);
    e->enumStringProperty("autoTargeting", &eString2::typeInfo, true);
    for (const char* name : {"release", "stop", "setVisible", "setInvisible"}) e->enumMessage(name, nullptr);
    e->enumMessage("fly", &eFloat::typeInfo);
    e->enumEvent("released", nullptr);
    e->enumStatus("anyWorldCollision", nullptr);
    return noHandler(object, message);
  }
  eFlyingEgg* self = static_cast<eFlyingEgg*>(object);
  if (!self || !self->_owner) return noHandler(object, message);
  Actor* actor = self->_owner;
  if (message->is("release")) {
    self->_releaseTimer = 0;
    self->_zVelocity = self->_startZVelocity;
    self->_state = RELEASED;
  } else if (message->is("fly")) {
    const eFloatMsg* value = eKindCast<eFloatMsg>(message);
    // HOMING needs a nonzero argument and a target; otherwise the egg flies straight.
    self->_state = value && value->_arg != 0 && self->_target ? HOMING : FLYING;
  } else if (message->is("stop")) {
    self->ride();
  } else if (message->is("setVisible")) {
    actor->setNoCollideFlags(0);
    actor->_flags |= NF_VISIBLE;
    self->ride();
  } else if (message->is("setInvisible")) {
    actor->_flags &= ~NF_VISIBLE;
  } else if (message->is("aim_to")) {
    self->setTarget(eKindCast<eEggTarget>(refMsgObject(message)));
  } else if (message->is("orientation")) {
    eNode* node = eKindCast<eNode>(refMsgObject(message));
    if (!node) return noHandler(object, message);
    self->_orientation = nodeWorld(node).rotation;
  } else if (message->is("eagle")) {
    // The thrower: restart places the egg at its position, worldTest ignores it, and
    // anyWorldCollision measures distance from it.
    self->_eagle = eKindCast<Actor>(refMsgObject(message));
  } else if (message->is("albox")) {
    self->_box = eKindCast<eALBox>(refMsgObject(message));
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eFlyingEgg::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _box = actor->getALBox();
  ride();
}

void eFlyingEgg::ride() {
  _state = IDLE;
  _velocity = ePoint3();
  _previousKnown = false;
}

bool eFlyingEgg::status(const eString& name, eObject* argument) {
  if (name.equalsText("anyWorldCollision")) {
    if (_worldCollision) return true;
    // Without its thrower the egg has no place to be far from.
    Actor* eagle = _eagle;
    return eagle && _owner &&
           (_owner->getWorld().position - eagle->getWorld().position).length() > _maxDistance;
  }
  return Gadget::status(name, argument);
}

void eFlyingEgg::applyProperties(State* state) {
  if (!state) return;
  const char* name = _name.c_str();
  _maxVelocity = state->findFloat(name, "maxVelocity", 400);
  _acceleration = state->findFloat(name, "acceleration", 10);
  _endZVelocity = state->findFloat(name, "endZVelocity", 400);
  _startZVelocity = state->findFloat(name, "startZVelocity", 400);
  _extraVelocity = state->findFloat(name, "extraVelocity", 400);
  _maxDistance = state->findFloat(name, "maxDistance", 10000);
  _releaseTime = state->findFloat(name, "releaseTime", 100);
  _autoTargeting = state->findBool(name, "autoTargeting", false);
}

void eFlyingEgg::restart() {
  ride();
  _speed = 0;
  _target = nullptr;
  _releaseTimer = 0;
  if (!_owner) return;
  _box = _owner->getALBox();
  if (Actor* eagle = _eagle) {
    _owner->_local.position = eagle->getWorld().position;
    _owner->markBoundDirty();
  }
}

void eFlyingEgg::setTarget(eEggTarget* target) {
  _target = target;
  if (target) target->setEggTarget(true);
}

void eFlyingEgg::update(eAnimate& player) {
  const float dt = _dt = player._lastStep;
  Actor* actor = _owner;
  if (!actor) return;
  // Touched actors and the "released" handler may let the egg go.
  const eRef<Actor> hold = actor;
  if (_target && !_target->_isEggTarget && _state == HOMING) _state = FLYING;
  // Cleared before the zero-step return, so a still frame reports no hit.
  _worldCollision = false;
  // Every move below is a speed times the step: a step of none moves nothing.
  if (dt <= 0) return;
  const ePoint3 p = actor->getWorld().position;
  ePoint3 next = p;
  if (_state == IDLE) {
    // Its first carried frame has nothing to measure from: where it burst
    // or was last carried is no way it moved.
    _velocity = _previousKnown ? (p - _previousPosition) / dt : ePoint3();
    _speed = _velocity.length();
    _previousPosition = p;
    _previousKnown = true;
    return;
  }
  if (_state == RELEASED) {
    _releaseTimer += dt;
    const float low = std::min(_startZVelocity, _endZVelocity), high = std::max(_startZVelocity, _endZVelocity);
    const float blend = _releaseTime > 0 ? _releaseTimer / _releaseTime : 1;
    // With start 200, end 400 and releaseTime 100, a timer of 50 gives 300. The clamp holds the
    // value at 400 once the timer passes 100, and a releaseTime of 0 gives the end value at once.
    _zVelocity = std::clamp(_startZVelocity + blend * (_endZVelocity - _startZVelocity), low, high);
    const ePoint3 v = _velocity + _orientation.rotate(ePoint3(0, -_extraVelocity, -_zVelocity));
    next = p + v * dt;
    actor->_local.rotation = _orientation;
    _speed = length2D(v);
    // From here on, the release motion becomes the stored velocity and the owner hears "released".
    if (_releaseTimer >= _releaseTime) {
      _velocity = v;
      sendHeld(this, actor, new eMsg(eString("released")));
    }
  } else {
    // With acceleration 10 and a step of 1, speed grows by 10 a frame, up to maxVelocity.
    _speed = std::clamp(_speed + dt * _acceleration, 0.0f, _maxVelocity);
    ePoint3 dir = _velocity.normalized();
    if (_target && _autoTargeting && _target->_isEggTarget && _target->_owner) {
      const ePoint3 toTarget = (_target->getPoint() - p).normalized();
      // Each frame keeps three quarters of the old heading and adds a quarter toward the target,
      // so the egg turns in gradually.
      dir = (dir * kKeep + toTarget * kTurn).normalized();
      // Here _velocity holds this frame's displacement rather than a rate, so next adds it without
      // dt.
      _velocity = dir * (_speed * dt);
      next = p + _velocity;
    } else {
      // Without homing, the egg moves along its orientation's negative Y axis.
      next = p + _orientation.rotate(ePoint3(0, -_speed, 0)) * dt;
    }
    orientAlongVelocity();
    actor->_local.rotation = _orientation;
    if (_box) worldTest(next);
  }
  // A message sent during this frame may have taken the owner away; in that case the new position
  // is not written.
  if (!_owner) return;
  actor->_local.position = next;
  actor->markBoundDirty();
}

void eFlyingEgg::orientAlongVelocity() {
  const float h = length2D(_velocity);
  const eQuat yaw =
      h > kStill ? rotationAbout(ePoint3(0, 0, 1), std::atan2(_velocity.x, _velocity.y) + kHalfTurn) : _orientation;
  if (_velocity.length() > kStill) {
    // For the same velocity, atan2(-1, 0) is minus a quarter turn, which kQuarterTurn cancels, so
    // the egg stays level.
    const eQuat pitch = rotationAbout(ePoint3(1, 0, 0), std::atan2(-h, _velocity.z) + kQuarterTurn);
    _orientation.setProduct(pitch, yaw);
  } else {
    // With a velocity this short, h is short too, so the yaw is the old orientation and nothing
    // changes.
    _orientation = yaw;
  }
}

void eFlyingEgg::worldTest(const ePoint3& at) {
  SphereIA query(kWorldRadius, at, _owner);
  query._ignored = _eagle;
  if (!query.iterateColliders(_box)) return;
  _worldCollision = true;
  if (_target && _target->_isEggTarget) _target->setEggTarget(false);
}
