/*
 * Turns one bone of the owner toward an angle in degrees. The dispatcher passes each "setRotation"
 * value to setTarget. update then interpolates linearly from _startAngle over _maxTime, as the
 * player's steps add to _time. apply turns the degrees into the binary angle that axisTurn and the
 * controller take. begin and restart set all angles to 0 and _time to kResting, so the first
 * update finds the turn already over.
 */
#include "game/gadgets/SetRotation.h"

#include <cmath>

#include "anim/Animate.h"
#include "anim/BinaryAngle.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "scene/MsgArgs.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eSetRotation, "eSetRotation", 0x3C1A9145, &eLookAtCtrl::typeInfo, plain, eSetRotation::dispatcher)

namespace {

// A change of angle smaller than this is a request for one full turn.
constexpr float kSameAngle = 0.1f;

}  // namespace

int32_t eSetRotation::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("setRotation", &eFloat::typeInfo);
    e->enumFloatField("maxTime", eField<&eSetRotation::_maxTime>(), 10);
    return eLookAtCtrl::dispatcher(object, message);
  }
  eSetRotation* self = static_cast<eSetRotation*>(object);
  if (self && message->is("setRotation")) {
    if (const float* degrees = refMsgFloat(message)) {
      self->setTarget(*degrees);
      return 1;
    }
  }
  return eLookAtCtrl::dispatcher(object, message);
}

void eSetRotation::begin(Actor* actor, State* state) {
  eLookAtCtrl::begin(actor, state);
  // Refused here rather than at the first turn, which may come much later.
  axisTurn("axis", _axis, 0);
  _startAngle = _targetAngle = _currentAngle = 0;
  _time = kResting;
}

void eSetRotation::restart() {
  eLookAtCtrl::restart();
  _startAngle = _targetAngle = _currentAngle = 0;
  _time = kResting;
  apply();
}

void eSetRotation::setTarget(float degrees) {
  _targetAngle = degrees;
  _startAngle = _currentAngle;
  // Starting from _currentAngle lets a request that arrives mid-turn carry on from where the bone
  // is, instead of jumping.
  _time = 0;
}

void eSetRotation::update(eAnimate& player) {
  if (!_enabled) return;
  _time += player._lastStep;
  float delta = _targetAngle - _startAngle;
  // Example: a target of 90 while already at 90 gives a delta of 0, which becomes 360, so the bone
  // runs from 90 to 450.
  if (std::fabs(delta) < kSameAngle) delta = 360;
  const float u = _time / _maxTime;
  _currentAngle = u <= 1 ? _startAngle + delta * u : _startAngle + delta;
  apply();
}

void eSetRotation::apply() {
  if (_ctrl) _ctrl->setRotation(axisTurn("axis", _axis, truncateAngle(double(_currentAngle) * kDegreesToBinary)));
}
