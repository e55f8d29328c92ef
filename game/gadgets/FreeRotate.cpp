#include "game/gadgets/FreeRotate.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "anim/BinaryAngle.h"
#include "app/Profiler.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eFreeRotate, "eFreeRotate", 0x01234322, &Gadget::typeInfo, plain, eFreeRotate::dispatcher)

namespace {

// The stop slows down over the last this many degrees before the full turn,
// never below the crawl.
constexpr float kSlowingArc = 40;
constexpr float kCrawl = 0.3f;
// Below this the rotation axis is too far from vertical for a pure yaw.
constexpr float kUpright = 0.98f;
constexpr float kBinaryToDegrees = 0.0054931640625f;
// The debug graph: its page ('\' presses modulo 13) and this gadget's channel.
constexpr int32_t kGraphPages = 13;
constexpr int32_t kYawPage = 2;
constexpr int32_t kYawChannel = 0;

}  // namespace

int32_t eFreeRotate::dispatcher(eObject* object, eMsg* message) {
  using T = eFreeRotate;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("stopAtZero", nullptr);
    e->enumMessage("start", nullptr);
    e->enumEvent("reachedZero", nullptr);
    e->enumFloatField("maxYawStep", eField<&T::_maxYawStep>(), 1);
    e->enumFloatField("toMaxSpeedTime", eField<&T::_toMaxSpeedTime>(), 60);
    return noHandler(object, message);
  }
  T* self = static_cast<T*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("stopAtZero")) {
    self->_time = 0;
    self->_stopping = true;
    return 1;
  }
  if (message->is("start")) {
    self->_time = 0;
    self->_stopping = self->_reachedZero = false;
    return 1;
  }
  return noHandler(object, message);
}

void eFreeRotate::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  takeOwnerYaw();
}

void eFreeRotate::restart() {
  takeOwnerYaw();
  _time = 0;
  _reachedZero = _stopping = false;
}

void eFreeRotate::takeOwnerYaw() {
  if (!_owner) return;
  eAxisAngle turn;
  turn.fromQuat(_owner->getWorld().rotation);
  if (std::fabs(turn.axis.z) < kUpright) warning("not only yaw on actor.");
  _yaw = float(turn.angle) * kBinaryToDegrees;
  if (!(turn.axis.z > 0)) _yaw = -_yaw;
}

void eFreeRotate::update(eAnimate& player) {
  if (!_owner) return;
  const float dt = player._lastStep;
  _time += dt;
  if (_reachedZero) return;
  // A step that is no number would make the yaw NaN for good.
  if (!std::isfinite(_maxYawStep)) error("maxYawStep %g is no finite yaw step", double(_maxYawStep));
  if (!_stopping) {
    // Full speed once the ramp's time is over: a ramp of 0 frames is at full
    // speed at once, where 0 / 0 in a zero-length frame would make the yaw
    // NaN for good.
    _speed = _maxYawStep * (_time < _toMaxSpeedTime ? std::max(0.0f, _time / _toMaxSpeedTime) : 1.0f);
    _yaw = std::fmod(_yaw + _speed * dt, 360.0f);
  } else {
    if (_yaw > 360 - kSlowingArc) {
      float s = _speed * (360 - _yaw) / kSlowingArc;
      if (s < kCrawl)
        s = kCrawl;
      else if (s > _speed)
        s = _speed;
      _yaw += s * dt;
    } else {
      _yaw += _speed * dt;
    }
    if (_yaw > 360) {
      _yaw = 360;
      _reachedZero = true;
      eRef<eMsg> reached = new eMsg(eString("reachedZero"));
      send(_owner, reached);
      if (!_owner) return;
    }
  }
  eSRP local = _owner->getLocal();
  local.rotation = eAxisAngle{ePoint3(0, 0, 1), truncateAngle(double(_yaw) * kDegreesToBinary)}.toQuat();
  _owner->setLocal(local);
  _owner->markBoundDirty();
  if (getDebugKeyCount('\\') % kGraphPages == kYawPage) {
    profilerProbes[kYawChannel] = _yaw / 3.6f;
    profilerSeries[kYawChannel].name = "_yaw/3.6f";
  }
}
