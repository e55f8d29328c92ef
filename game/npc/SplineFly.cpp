/*
 * Implements the flyer. The dispatcher acts on the four aim messages and forwards every message to
 * the base. applyProperties reads six state floats named after the gadget. Each update advances
 * the parameter by speed x dt with wrap-around, adds the height and side offsets to the curve
 * point, and steers those offsets toward the hero. It then updates the climb and sets the owner's
 * position and a smoothed rotation. enableAim and disableAim set the fading state that update
 * consumes through _aimWeight and _releaseAngle.
 */
#include "game/npc/SplineFly.h"

#include <cmath>

#include "anim/Animate.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "jix/Actor.h"
#include "jix/State.h"

E_DEFINE_CLASS(eSplineFly, "eSplineFly", 0x3B93187B, &eSplineBase::typeInfo, plain, eSplineFly::dispatcher)

namespace {

// The order matches the fields and defaults in applyProperties, which walks all three arrays by
// one index.
constexpr const char* kFlyProperties[] = {"speed", "maxZOffset", "minZOffset",
                                          "minSideOffset", "maxSideOffset", "heightSpeedFactor"};
// Beyond this horizontal distance from the hero the steering slows in proportion.
constexpr float kFullSteering = 12000;
// The most the side offset may change in one tick before it is clamped to its bounds.
constexpr float kSideStepLimit = 20;
// The push back toward the spline's height while the aim fades, until the
// release angle reaches kPushUntil degrees; the fade ends at kReleased.
constexpr float kPushBack = 25;
constexpr float kPushUntil = 140;
constexpr float kReleased = 180;
constexpr float kClimbLimit = 0.5f;
constexpr float kDegreesToRadians = 0.017453292f;

float flyClamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

}  // namespace

int32_t eSplineFly::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* key : kFlyProperties) e->enumStringProperty(key, &eFloat::typeInfo, true);
    e->enumMessage("disableAim", nullptr);
    e->enumMessage("enableAim", nullptr);
    e->enumMessage("disableAimX", nullptr);
    e->enumMessage("disableAimZ", nullptr);
    e->enumStatus("flyingDown", nullptr);
    return eSplineBase::dispatcher(object, message);
  }
  if (eSplineFly* flyer = static_cast<eSplineFly*>(object)) {
    if (message->is("enableAim"))
      flyer->enableAim();
    else if (message->is("disableAim"))
      flyer->disableAim(false, false);
    else if (message->is("disableAimZ"))
      flyer->disableAim(true, false);
    else if (message->is("disableAimX"))
      flyer->disableAim(false, true);
  }
  return eSplineBase::dispatcher(object, message);
}

void eSplineFly::resetFlight() {
  _heightOffset = 0;
  _climb = 0;
  _aiming = true;
  _aimWeight = 1;
  _sideOffset = 0;
  _heightAim = _sideAim = true;
  _heightSpeedFactor = 1;
}

void eSplineFly::begin(Actor* actor, State* state) {
  eSplineBase::begin(actor, state);
  resetFlight();
}

void eSplineFly::restart() {
  eSplineBase::restart();
  resetFlight();
}

bool eSplineFly::status(const eString& name, eObject* argument) {
  if (name.equalsText("flyingDown")) return _spline && _climb < -0.001f;
  return eSplineBase::status(name, argument);
}

void eSplineFly::applyProperties(State* state) {
  if (!state) return;
  float* const fields[] = {&_speed, &_maxZOffset, &_minZOffset, &_minSideOffset, &_maxSideOffset, &_heightSpeedFactor};
  constexpr float defaults[] = {32, 2000, -2000, 0, 0, 1};
  // A gadget named "fly" without "fly.maxZOffset" gets 2000; a null state leaves every field as it
  // was.
  for (int32_t i = 0; i < 6; ++i) {
    const eString key = _name + "." + kFlyProperties[i];
    *fields[i] = state->getFloat(key.c_str(), defaults[i]);
  }
}

void eSplineFly::enableAim() {
  _aiming = true;
  _releaseAngle = 0;
  // An axis that was fading keeps only its faded share: at weight 0.5 a side offset of 100 becomes
  // 50, which then counts in full.
  if (!_sideAim) _sideOffset *= _aimWeight;
  if (!_heightAim) _heightOffset *= _aimWeight;
  _sideAim = _heightAim = true;
  _aimWeight = 1;
}

// "disableAimZ" passes keepSide true: the side offset still counts unweighted while the height one
// fades.
void eSplineFly::disableAim(bool keepSide, bool keepHeight) {
  _aiming = false;
  _sideAim = keepSide;
  _heightAim = keepHeight;
  _releaseAngle = 0;
  _aimWeight = 1;
}

void eSplineFly::update(eAnimate& player) {
  eSplineBase::update(player);
  if (!_spline || !_owner) return;
  const float dt = player._lastStep;
  ePoint3 h;
  // Without a hero, the unadvanced curve point is the target, so the offsets are steered back
  // toward the curve.
  if (!heroPosition(h)) h = _spline->getPoint(_parameter);

  ePoint3 p;
  // fmod wraps 1.02 to 0.02, and 1.0 to 0, so the flyer loops and its parameter never stays at 1.
  _parameter = std::fmod(_spline->advanceByDistance(_parameter, _speed * dt, p, 1), 1.0f);
  const ePoint3 d = _spline->getTangent(_parameter).normalized();
  // An axis with its aim off counts only by _aimWeight, so its offset fades out of the position
  // without changing.
  p.z += _heightOffset * (_heightAim ? 1 : _aimWeight);
  p += sidewaysOf(d) * (_sideOffset * (_sideAim ? 1 : _aimWeight));

  // Far from the hero the flyer steers more slowly.
  const float dx = h.x - p.x, dy = h.y - p.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  // At 24000 away f is 0.5, halving both steering steps.
  const float f = distance < kFullSteering ? 1 : kFullSteering / distance;
  if (_aiming && _minSideOffset != 0 && _maxSideOffset != 0) {
    // A positive e means the hero lies to the right of the path, so the side offset grows.
    const float e = dot(h - p, sidewaysOf(d).normalized());
    _sideOffset += flyClamp(dt * 0.01f * f * e, -kSideStepLimit, kSideStepLimit);
  }
  // With both bounds left at 0, this pins the side offset to 0.
  _sideOffset = flyClamp(_sideOffset, _minSideOffset, _maxSideOffset);

  const float reach = 60 * _heightSpeedFactor;
  // The step is capped at 60 times the speed factor. Factor 1, dt 1, f 1 and a hero 500 above give
  // 5.
  float c = flyClamp(_heightSpeedFactor * 0.01f * dt * f * (h.z - p.z), -reach, reach);
  if (_heightAim || _aiming) _heightOffset += c;
  if (!_aiming) {
    // The offsets that do not follow fade along half a cosine wave.
    _aimWeight = (std::cos(_releaseAngle * kDegreesToRadians) + 1) / 2;
    // While fading, the climb input is a fixed push of 25 toward zero height offset. It stops at
    // 140 degrees.
    c = _releaseAngle >= kPushUntil ? 0 : _heightOffset > 0 ? -kPushBack : _heightOffset < 0 ? kPushBack : 0;
    // At 4 degrees per unit of dt, the fade lasts 45 units of time.
    _releaseAngle += 4 * dt;
    if (_releaseAngle >= kReleased) _aimWeight = 0;
  }
  _heightOffset = flyClamp(_heightOffset, _minZOffset, _maxZOffset);
  // Against a height bound while aiming, the climb decays by 0.6 a tick. Otherwise it is a slow
  // average of c with gain 0.002: c = 5 from rest gives 0.01.
  if (_aiming && (_heightOffset <= _minZOffset || _heightOffset >= _maxZOffset))
    _climb *= 0.6f;
  else
    _climb = _climb * 0.95f + c * 0.04f * 0.05f;
  _climb = flyClamp(_climb, -kClimbLimit, kClimbLimit);

  _owner->_local.position = p;
  _owner->markBoundDirty();
  // The climb tilts the nose: 1.570795 is the quarter turn it is measured from.
  const eQuat facing = eAxisAngle{ePoint3(0, 0, 1), headingAlong(d)}.toQuat();
  // Climb 0 gives atan2(-1.5, 0), the negative quarter turn, which the addition cancels to level;
  // climb 0.5 gives about 0.32 radians nose up.
  const eQuat target = pitched(facing, std::atan2(-1.5f, _climb) + 1.570795f);
  // Each tick moves a share dt x 0.2 of the way toward the target: a fifth with dt 1.
  _owner->_local.rotation = eQuat::slerp(_owner->getWorld().rotation, target, dt * 0.2f);
  _owner->markBoundDirty();
}
