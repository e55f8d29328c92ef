/*
 * Moves a pushable body one step each frame. A "touch" seen by the dispatcher becomes a push at
 * the next update. Velocity and spin are then damped, the gravity from computeForce is added, and
 * the step is capped. followGround places the body on the traced ground and runs the box query,
 * and orient builds the new rotation. _startSRP holds the world frame at the start of the frame
 * and _workSRP gathers the new one, which is finally written into the owner's local transform.
 */
#include "game/gadgets/SimpleCR.h"

#include <cmath>

#include "collision/FreeDirTrace.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eSimpleCR, "eSimpleCR", 0x3C4B9205, &Gadget::typeInfo, plain, eSimpleCR::dispatcher)

namespace {

// A rotation about a unit axis by degrees, through the 16-bit angle.
eQuat rotationOfDegrees(const ePoint3& axis, float degrees) {
  return eAxisAngle{axis, binaryAngleOfDegrees(degrees)}.toQuat();
}

eQuat rotationOfRadians(const ePoint3& axis, float radians) {
  return eAxisAngle{axis, binaryAngleOfRadians(radians)}.toQuat();
}

eQuat product(const eQuat& a, const eQuat& b) { return eQuat().setProduct(a, b); }

}  // namespace

int32_t eSimpleCR::dispatcher(eObject* object, eMsg* message) {
  using T = eSimpleCR;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("mass", eField<&T::_mass>(), 1);
    e->enumFloatField("tension", eField<&T::_tension>(), 1);
    e->enumFloatField("maxVelocity", eField<&T::_maxVelocity>(), 120);
    e->enumFloatField("maxAngularVelocity", eField<&T::_maxAngularVelocity>(), 5);
    e->enumFloatField("velocityDump", eField<&T::_velocityDump>(), 0.2f);
    e->enumFloatField("rotationDump", eField<&T::_rotationDump>(), 0.2f);
    e->enumFloatField("scattering", eField<&T::_scattering>(), 0);
    return noHandler(object, message);
  }
  T* self = static_cast<T*>(object);
  if (self && message->is("touch"))
    if (Actor* toucher = eKindCast<Actor>(refMsgObject(message))) self->_toucher = toucher;
  // Only the last touch before an update counts; a later touch in the same frame overwrites an
  // earlier one.
  return noHandler(object, message);
}

void eSimpleCR::refuseBadProperties() {
  // The negated comparisons also refuse NaN.
  if (!(_mass > 0) || !(_tension > 0) || !(_maxVelocity > 0))
    error("mass %g, tension %g and maxVelocity %g must be above 0", double(_mass), double(_tension),
          double(_maxVelocity));
}

void eSimpleCR::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _boxQuery._findAll = 0;
  _boxQuery.setOwner(actor);
  refuseBadProperties();
}

void eSimpleCR::applyProperties(State*) {
  if (_owner) refuseBadProperties();
}

void eSimpleCR::restart() {
  _toucher = nullptr;
  _velocity = _angularVelocity = ePoint3();
  _spin = _tumble = 0;
  _groundType = _prevGroundType = -1;
}

void eSimpleCR::update(eAnimate& player) {
  if (!_owner) return;
  // The previous dt is kept because push measures the toucher's last step, which was taken over
  // that frame.
  _prevDt = _dt;
  _dt = player._lastStep;
  if (Actor* toucher = _toucher.get()) push(toucher);
  // Cleared so that one touch pushes only once.
  _toucher = nullptr;
  _startSRP = _workSRP = _owner->getWorld();
  computeForce();

  _velocity *= 1 - _velocityDump * _dt;
  _angularVelocity *= 1 - _rotationDump * _dt;
  // Gravity is added only while moving faster than kRestSpeed, so a resting body never starts
  // sliding on its own.
  if (_velocity.length() > kRestSpeed) _velocity += _force * _dt;
  ePoint3 step = _velocity * _dt;
  _spin += _angularVelocity.z * _dt;
  _tumble += _angularVelocity.y * _dt;
  const float length = step.length();
  // Example: with maxVelocity 120 and dt 1, a step of length 240 is scaled by 0.5 down to 120.
  if (length > _dt * _maxVelocity) step *= _dt * _maxVelocity / length;
  // Only on the ground: a light body's fall settles under the floor, and
  // would hang in the air.
  if (_groundType != -1 && step.length() < _maxVelocity / 10) step = ePoint3();
  // Steps of 0.1 or less skip the trace, so the ground data from before and the start position
  // both stay.
  if (step.length() > 0.1f) followGround(step);

  if (_prevGroundType != -1 && _groundType == -1) {
    // Example: velocity (10, 0, 0) gives the axis (0, -10, 0), normalized to (0, -1, 0), which is
    // horizontal and across the motion.
    _tumbleAxis = ePoint3(_velocity.y, -_velocity.x, 0);
    _tumbleAxis.normalize();
    _angularVelocity.y = _maxAngularVelocity * 0.5f;
  }
  orient();
  _prevGroundType = _groundType;

  eTransform* parent = _owner->getParentTransform();
  // The new world frame is expressed in the parent's frame; without a parent, local equals world.
  _owner->_local = eSRP::mulInverse(_workSRP, parent ? parent->getWorld() : eSRP::identity());
  _owner->markBoundDirty();
}

void eSimpleCR::push(Actor* toucher) {
  // The previous frame's step divides: before one update has run there is
  // none to measure the toucher's speed by.
  if (!(_prevDt > 0)) return;
  const ePoint3 at = toucher->getWorld().position;
  // Example: a toucher that moved 10 units with mass 2 and a previous dt of 1 gives a push speed
  // of 5.
  const ePoint3 v = (at - toucher->getPrevWorld().position) / _mass / _prevDt;
  const float s = v.length();
  if (!(s > 0)) return;
  const ePoint3 n = (_owner->getWorld().position - at).normalized();
  const ePoint3 d = v / s;
  // Pushed straight along the line between the two: no side, no spin.
  const float cross = n.y * d.x - d.y * n.x;
  // The z of the cross product of n and d tells which side of centre the push passes; it picks the
  // spin direction.
  const float sign = cross > 0 ? -1.0f : cross < 0 ? 1.0f : 0.0f;
  // Example: dot 0.5, maxAngularVelocity 5, scattering 0, s 12 and maxVelocity 120 give k = 2.5 *
  // 1 * 12 / 120 = 0.25.
  const float k = std::fabs(dot(n, d) * _maxAngularVelocity) * (std::fabs(_scattering) + 1) * s / _maxVelocity;
  // Assigned rather than added: a new push replaces the spin rate left by the previous one.
  _angularVelocity.z = k * sign / _tension;
  // (v.y, -v.x, 0) is v turned a quarter turn in the horizontal plane, so scattering sends the
  // body sideways.
  _velocity += v + ePoint3(v.y, -v.x, 0) * (sign * _scattering);
}

void eSimpleCR::computeForce() {
  if (_groundType == -1) {
    // Example: mass 2 gives a force of (0, 0, -10).
    _force = ePoint3(0, 0, -kFallForce * _mass);
    return;
  }
  const ePoint3 down(0, 0, -1);
  // Down minus its part along the normal is the slope direction; on flat ground with normal (0, 0,
  // 1) it is zero.
  _force = down - _groundNormal * dot(down, _groundNormal);
  _force = _force.length() > 0.001f ? _force * _mass : ePoint3();
}

void eSimpleCR::followGround(const ePoint3& step) {
  const ePoint3 p = _startSRP.position + step;
  eALBox* box = _owner->getALBox();
  eVerticalTrace trace;
  trace._from = p + ePoint3(0, 0, kTraceReach);
  trace._to = p - ePoint3(0, 0, kTraceReach);
  trace._groundLimit = trace._ceilingLimit = p.z + kClimb;
  trace._skipWater = trace._skipHurt = true;
  if (box) trace.iterateColliders(box);
  _groundType = trace._groundType;
  _groundNormal = trace._groundNormal;
  _groundPoint = trace._groundPoint;
  // A normal pointing down is flipped, so the next test measures only steepness.
  if (_groundNormal.z < 0) _groundNormal = -_groundNormal;
  // A normal z of 0.5 is a slope of 60 degrees.
  if (_groundNormal.z < kMinGroundNormalZ) _groundType = -1;

  if (_groundType == -1) {
    _workSRP.position = p;
    return;
  }
  _workSRP.position = _groundPoint;
  // On ground the vertical speed is dropped, so a fall ends at the ground point.
  _velocity.z = 0;
  const eQuat& rotation = _startSRP.rotation;
  // The box is placed in the start rotation, lifted kBoxLift along the body's own up.
  _boxQuery.place(rotation, _groundPoint + rotation.rotate(ePoint3(0, 0, kBoxLift)));
  _boxQuery.clearHits();
  // Any hit stops all motion, but the move to the ground point this frame is kept.
  if (box && _boxQuery.iterateColliders(box)) _velocity = _angularVelocity = ePoint3();
}

void eSimpleCR::orient() {
  const eQuat turn = product(_tumbleRotation, _spinRotation);
  eQuat tilt = eQuat::identity();
  if (_groundType != -1) {
    // Removes last frame's spin and tumble, which are baked into _startSRP.rotation; that is why
    // _spinRotation and _tumbleRotation are read here before they are renewed below.
    tilt = product(turn.conjugate(), _startSRP.rotation);
    tilt.normalize();
    const ePoint3 x = tilt.rotate(ePoint3(1, 0, 0));
    const ePoint3 y = tilt.rotate(ePoint3(0, 1, 0));
    const ePoint3 z = tilt.rotate(ePoint3(0, 0, 1));
    const ePoint3& n = _groundNormal;
    // Angles about the body's y and x that bring the ground normal onto its z axis.
    const float aboutY = -std::atan2(dot(n, x), dot(n, z));
    const float aboutX = std::atan2(dot(n, y), std::fabs(dot(n, z)));
    tilt = product(rotationOfRadians(ePoint3(0, 1, 0), aboutY), tilt);
    tilt = product(rotationOfRadians(ePoint3(1, 0, 0), aboutX), tilt);
  }
  _spinRotation = rotationOfDegrees(ePoint3(0, 0, 1), _spin);
  // No axis before the first fall: nothing to tumble about.
  _tumbleRotation = _tumbleAxis.length() > 0 ? rotationOfDegrees(_tumbleAxis, _tumble) : eQuat::identity();
  // Order: tumble, then spin, then the tilt onto the ground.
  _workSRP.rotation = product(product(_tumbleRotation, _spinRotation), tilt);
}
