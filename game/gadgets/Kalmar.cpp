#include "game/gadgets/Kalmar.h"

#include <cmath>

#include "anim/Animate.h"
#include "anim/BinaryAngle.h"
#include "app/GameServices.h"
#include "app/Profiler.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eKalmar, "eKalmar", 0x01234321, &Gadget::typeInfo, plain, eKalmar::dispatcher)

int32_t eKalmar::instanceCount = 0;

namespace {

// Root motion of a unit or less a frame leaves the parameter where it is.
constexpr float kStill = 1;
// How near the advance along the spline must come to its distance.
constexpr float kAdvanceTolerance = 1;
// The share of the way to the facing covered each frame.
constexpr float kTurnShare = 0.1f;
// "findBestPoint": how near the plane through the curve point must pass.
constexpr float kBestPointTolerance = 1;
// The debug graph: its page ('\' presses modulo 13) and this gadget's channels.
constexpr int32_t kKalmarGraphPages = 13;
constexpr int32_t kGraphPage = 2;
constexpr int32_t kParameterChannel = 0;
constexpr int32_t kHeightChannel = 1;

}  // namespace

int32_t eKalmar::dispatcher(eObject* object, eMsg* message) {
  using T = eKalmar;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // "setSpline" is the spline follower's declaration.
    e->enumMessage("findBestPoint", nullptr);
    e->enumMessage("setEnabled", nullptr);
    e->enumMessage("setDisabled", nullptr);
    e->enumFloatField("zMaxOffset", eField<&T::_zMaxOffset>(), 100);
    e->enumFloatField("zMinOffset", eField<&T::_zMinOffset>(), -100);
    e->enumFloatField("zMaxVelocity", eField<&T::_zMaxVelocity>(), 30);
    e->enumFloatField("frequencyBegin", eField<&T::_frequencyBegin>(), 0.01f);
    e->enumFloatField("frequencyOffset", eField<&T::_frequencyOffset>(), 0);
    e->enumFloatField("easeFrom", eField<&T::_easeFrom>(), 1);
    e->enumFloatField("easeTo", eField<&T::_easeTo>(), 1);
    e->enumFloatField("speed", eField<&T::_speed>(), 25);
    e->enumBoolField("useDummy", eField<&T::_useDummy>(), true);
    return eSplineBase::dispatcher(object, message);
  }
  T* self = static_cast<T*>(object);
  if (!self) return eSplineBase::dispatcher(object, message);
  if (message->is("setSpline")) {
    self->_spline = eKindCast<eBezierSplineNode>(refMsgObject(message));
  } else if (message->is("findBestPoint")) {
    self->findBestPoint();
  } else if (message->is("setEnabled") || message->is("setDisabled")) {
    self->_enabled = message->is("setEnabled");
  } else {
    return eSplineBase::dispatcher(object, message);
  }
  return 1;
}

void eKalmar::begin(Actor* actor, State* state) {
  eSplineBase::begin(actor, state);
  _instance = ++instanceCount;
  const float r = nextRandom();
  _frequency = _frequencyBegin + _frequencyOffset * (0.5f - r) * 2;
}

void eKalmar::restart() {
  _enabled = false;
  _bobTime = 0;
  _lastZOffset = 0;
}

void eKalmar::findBestPoint() {
  if (_spline && _owner) _parameter = _spline->findParamAtPlane(_owner->getWorld().position, kBestPointTolerance, false);
}

void eKalmar::update(eAnimate& player) {
  if (!_enabled || !_owner) return;
  const float dt = player._lastStep;
  _lastDelta = dt;
  _bobTime += dt;
  const eSRP was = _owner->getWorld();
  if (!theGameFlowHooks.getHero || !theGameFlowHooks.getHero()) return;
  eSplineBase::update(player);
  if (!_spline) return;

  // A triangle wave 0 -> 1 -> 0 over two periods, eased, squared.
  const float p = 1 / _frequency;
  const float m = std::fmod(_bobTime, 2 * p);
  const float u = p > m ? m / p : (2 * p - m) / p;
  float e = easeInOut(u, _easeFrom, _easeTo);
  if (_instance & 1) e = 1 - e;
  _zOffset = _zMinOffset + (_zMaxOffset - _zMinOffset) * e * e;

  const float distance = _useDummy ? getOwnerCtrlSRP().position.length() : _speed * dt;
  if (distance > kStill) {
    ePoint3 local;
    _parameter = _spline->advanceByDistance(_parameter, distance, local, kAdvanceTolerance);
  }
  const ePoint3 point = _spline->getWorldPoint(_parameter);
  _parameter = std::fmod(_parameter, 1.0f);  // the path loops
  const ePoint3 next = point + ePoint3(0, 0, _zOffset);

  // Facing the way it moves: the heading about -z from half a turn, then the
  // climb (taken against twice the horizontal way, so half as steep).
  const ePoint3 d = next - was.position;
  const int32_t yaw = truncateAngle(double(std::atan2(d.x, d.y)) * kRadiansToBinary);
  const int32_t pitch =
      truncateAngle(double(std::atan2(d.z, 2 * std::sqrt(d.x * d.x + d.y * d.y))) * kRadiansToBinary);
  eQuat facing;
  facing.setProduct(eAxisAngle{ePoint3(1, 0, 0), pitch}.toQuat(), eAxisAngle{ePoint3(0, 0, -1), 32768 - yaw}.toQuat());

  _owner->_local.position = next;
  _owner->markBoundDirty();
  _owner->_local.rotation = eQuat::slerp(was.rotation, facing, kTurnShare);
  _owner->markBoundDirty();
  _lastZOffset = _zOffset;

  if (getDebugKeyCount('\\') % kKalmarGraphPages == kGraphPage) {
    profilerProbes[kParameterChannel] = _parameter * 100;
    profilerSeries[kParameterChannel].name = "currTime*100";
    profilerProbes[kHeightChannel] = 100 * (_zOffset - _zMinOffset) / (_zMaxOffset - _zMinOffset);
    profilerSeries[kHeightChannel].name = "100*(_zOffset - _zMinOffset ) / (_zMaxOffset - _zMinOffset)";
  }
}
