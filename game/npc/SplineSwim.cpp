/*
 * Moves the owner along the bound spline each tick, by _speed times the tick's step or, with
 * _useDummy, by the length of the root-motion step. The parameter wraps when looped and is held at
 * 1 otherwise. The hero's position, taken relative to the parent transform's world position, pulls
 * a smoothed height offset and a rate-limited sideways offset toward it, both bounded by
 * _maxRadius. The actor then turns a tenth of the way toward the direction it moved since the
 * previous tick, which begin seeds.
 */
#include "game/npc/SplineSwim.h"

#include <cmath>

#include "anim/Animate.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Field.h"
#include "core/lang/Msg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eSplineSwim, "eSplineSwim", 0x3B93287C, &eSplineBase::typeInfo, plain, eSplineSwim::dispatcher)

namespace {

constexpr float kSwimSideStepLimit = 12;

float swimClamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

}  // namespace

int32_t eSplineSwim::dispatcher(eObject* object, eMsg* message) {
  using S = eSplineSwim;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("speed", eField<&S::_speed>(), 0);
    e->enumFloatField("maxRadius", eField<&S::_maxRadius>(), 128);
    e->enumBoolField("useDummy", eField<&S::_useDummy>(), false);
    e->enumBoolField("isLooped", eField<&S::_isLooped>(), true);
    e->enumStatus("flyingDown", nullptr);
  }
  return eSplineBase::dispatcher(object, message);
}

void eSplineSwim::begin(Actor* actor, State* state) {
  eSplineBase::begin(actor, state);
  if (_spline) _spline->advanceByDistance(0, 1, _previousPosition, 1);
  _climb = 0;
}

bool eSplineSwim::status(const eString& name, eObject* argument) {
  if (name.equalsText("flyingDown")) return _climb < -0.001f;
  return eSplineBase::status(name, argument);
}

void eSplineSwim::restart() {
  eSplineBase::restart();
  _climb = _heightOffset = _sideOffset = 0;
}

void eSplineSwim::update(eAnimate& player) {
  eSplineBase::update(player);
  if (!_spline || !_owner) return;
  // The hero is followed in the coordinates of the swimmer's water.
  eTransform* water = _owner->getParentTransform();
  if (!water) {
    if (!_warnedNoParent) warning("eSplineSwim needs a parent transform: the actor stays where it is");
    _warnedNoParent = true;
    return;
  }
  ePoint3 h;
  // Without a hero, h is the spline point at the parameter before this tick's advance, so both
  // offsets settle back toward the spline.
  if (heroPosition(h))
    h -= water->getWorld().position;
  else
    h = _spline->getPoint(_parameter);

  ePoint3 p;
  const float distance = _useDummy ? getOwnerCtrlSRP().position.length() : _speed * player._lastStep;
  _parameter = _spline->advanceByDistance(_parameter, distance, p, 1);
  if (_isLooped)
    _parameter = std::fmod(_parameter, 1.0f);
  else if (_parameter > 1)
    _parameter = 1;
  const ePoint3 d = _spline->getTangent(_parameter).normalized();

  // Each tick moves a tenth of the way toward the clamped height gap: with _maxRadius 128 and the
  // hero 300 above, the target is 128 and the offset goes 0, 12.8, 24.32.
  _heightOffset = 0.9f * _heightOffset + 0.1f * swimClamp(h.z - p.z, -_maxRadius, _maxRadius);
  const ePoint3 side = sidewaysOf(d) * _sideOffset;
  const float e = dot(h - p, sidewaysOf(d).normalized());
  // The sideways offset closes a tenth of its gap to the hero's signed distance across the way per
  // tick, but at most 12: a gap of 200 steps 12, a gap of 50 steps 5.
  const float step = swimClamp(0.1f * (e - _sideOffset), -kSwimSideStepLimit, kSwimSideStepLimit);
  _sideOffset = swimClamp(_sideOffset + step, -_maxRadius, _maxRadius);

  const ePoint3 at = p + ePoint3(side.x, side.y, _heightOffset);
  _owner->_local.position = at;
  _owner->markBoundDirty();
  // Facing the way it moved; standing still it turns to the heading of no
  // movement at all.
  const ePoint3 moved = (at - _previousPosition).normalized();
  _previousPosition = at;
  eQuat target = eAxisAngle{ePoint3(0, 0, 1), headingAlong(moved)}.toQuat();
  const float flat = std::sqrt(moved.x * moved.x + moved.y * moved.y);
  // Level motion gives atan2(-flat, 0) + π/2 = 0, so no pitch; a move 45° upward gives π/4.
  if (flat > 0.0001f) target = pitched(target, std::atan2(-flat, moved.z) + 1.570795f);
  _owner->_local.rotation = eQuat::slerp(_owner->getWorld().rotation, target, 0.1f);
  _owner->markBoundDirty();
}
