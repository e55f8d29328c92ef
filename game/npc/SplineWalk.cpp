#include "game/npc/SplineWalk.h"

#include <cmath>

#include "anim/Animate.h"
#include "collision/GroundTest.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Field.h"
#include "core/lang/Msg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "jix/Actor.h"
#include "scene/Scene.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eSplineWalk, "eSplineWalk", 0x3B93177B, &eSplineBase::typeInfo, plain, eSplineWalk::dispatcher)

namespace {

constexpr ePoint3 kUp(0, 0, 1);
// The walker's probe, whatever size it was made with.
constexpr float kProbeRadius = 64;
constexpr float kProbeHeight = 100;
// Below these the root motion and the tangent's horizontal part count as none.
constexpr float kNoStride = 0.0001f;
constexpr float kNoSideways = 0.1f;

float clampTo(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

void sendEvent(Gadget* gadget, const char* name) {
  eRef<eMsg> event = new eMsg(eString(name));
  gadget->send(gadget->_owner, event);
}

}  // namespace

int32_t eSplineWalk::dispatcher(eObject* object, eMsg* message) {
  using W = eSplineWalk;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("useDummy", eField<&W::_useDummy>(), true);
    e->enumBoolField("useDummyZ", eField<&W::_useDummyZ>(), false);
    e->enumBoolField("follow", eField<&W::_follow>(), false);
    e->enumBoolField("useGravity", eField<&W::_useGravity>(), true);
    e->enumFloatField("zOffset", eField<&W::_zOffset>(), 0);
    e->enumFloatField("gravityFactor", eField<&W::_gravityFactor>(), 100);
    e->enumFloatField("targetingRange", eField<&W::_targetingRange>(), 0);
    e->enumFloatField("targetingSpeed", eField<&W::_targetingSpeed>(), 0);
    e->enumFloatField("turningInterpolation", eField<&W::_turningInterpolation>(), 0.2f);
    e->enumFloatField("splineIntegrationFactor", eField<&W::_splineIntegrationFactor>(), 0.1f);
    e->enumBoolField("isLooped", eField<&W::_isLooped>(), true);
    e->enumBoolField("strafeMode", eField<&W::_strafeMode>(), false);
    e->enumBoolField("useWorldSpace", eField<&W::_useWorldSpace>(), false);
    e->enumBoolField("ignoreAnimRate", eField<&W::_ignoreAnimRate>(), false);
    e->enumStatus("isOnTheFloor", nullptr);
    e->enumEvent("reachedBegin", nullptr);
    e->enumEvent("reachedEnd", nullptr);
    e->enumMessage("setAtBegin", nullptr);
    FloatValue::dispatch<&W::_speed>(object, "speed", message, 32);
    return eSplineBase::dispatcher(object, message);
  }
  eSplineWalk* walker = static_cast<eSplineWalk*>(object);
  if (walker && message->is("setAtBegin")) {
    walker->setAtBegin();
    return 1;
  }
  const int32_t handled = FloatValue::dispatch<&W::_speed>(object, "speed", message, 32);
  if (handled != -1) return handled;
  return eSplineBase::dispatcher(object, message);
}

eSplineWalk::eSplineWalk() { _speed.set(32); }

eSplineWalk::~eSplineWalk() = default;

void eSplineWalk::begin(Actor* actor, State* state) {
  eSplineBase::begin(actor, state);
  _parameter = 0;
  eGroundTest* found = eKindCast<eGroundTest>(findNode(actor, &eGroundTest::typeInfo));
  _groundTest = found ? found : new eGroundTest(eString("npc ground test"), 10, 10);
  _groundTest->createALBox();
  _groundTest->setSize(kProbeRadius, kProbeHeight);
  if (!found) actor->attachChild(_groundTest.get(), -1);
  _speedFactor = 1;
}

bool eSplineWalk::status(const eString& name, eObject* argument) {
  if (name.equalsText("isOnTheFloor")) return _onFloor;
  return eSplineBase::status(name, argument);
}

void eSplineWalk::restart() {
  eSplineBase::restart();
  _speedFactor = 1;
  _fallSpeed = 0;
  _sidewaysOffset = 0;
  _speed.setClock(eScene::getCurrent());
  _loopCount = 0;
}

void eSplineWalk::setAtBegin() {
  _parameter = _previousParameter = 0;
  if (!_owner || !_spline) return;
  _owner->_local.position = _spline->getPoint(0);
  // The world place goes along at once: what measures the actor in this
  // tick (a race's lap count) must not see where it stood before.
  _owner->computeWorld();
  _owner->markBoundDirty();
}

void eSplineWalk::update(eAnimate& player) {
  eSplineBase::update(player);
  if (!_spline) error("Spline not set !!! ");
  const float dt = player._lastStep;
  const float v = _speed.value();
  auto tangentAt = [this](float t) { return _useWorldSpace ? _spline->getWorldTangent(t) : _spline->getTangent(t); };

  // Advance: by the root motion as it comes, or by the speed over the tick.
  ePoint3 p;
  bool advances = false;
  float distance = 0;
  if (_useDummy) {
    ePoint3 stride = getOwnerCtrlSRP().position;
    stride.z = 0;
    distance = stride.length();
    // Strafing, the actor may step against the way of the spline.
    if (_strafeMode && dot(_owner->getWorld().rotation.rotate(stride), tangentAt(_parameter)) < 0) distance = -distance;
    advances = std::fabs(distance) > kNoStride;
  } else if (v != 0) {
    distance = v * dt * _speedFactor;
    // A stride that is no number would send the walk along the spline for ever.
    if (!std::isfinite(distance))
      error("speed %g at factor %g gives no finite stride", double(v), double(_speedFactor));
    advances = true;
    if (_ignoreAnimRate && player.newestState()) {
      const float rate = player.getRate();
      advances = rate > 0;
      distance /= advances ? rate : 1;
    }
  }
  if (advances)
    _parameter = _spline->advanceByDistance(_parameter, distance, p, _splineIntegrationFactor);
  else
    p = _spline->getPoint(_parameter);
  if (_useWorldSpace) p = _spline->getWorldPoint(_parameter);
  if (!_isLooped && _parameter > 1) _parameter = 1;

  ePoint3 along = tangentAt(_parameter);
  if (v < 0) along = -along;
  if (std::fabs(_sidewaysOffset) > kNoSideways) p += sidewaysOf(along) * _sidewaysOffset;

  // Drift toward the hero's side of the way; the offset shows from the next tick.
  if (_targetingRange > 1) {
    ePoint3 h;
    if (!heroPosition(h)) h = _spline->getPoint(_parameter);
    const float e = dot(h - p, cross(along.normalized(), kUp).normalized());
    const float delta = clampTo(dt * 0.001f * _targetingSpeed * e, -2 * _targetingSpeed, 2 * _targetingSpeed);
    _sidewaysOffset = clampTo(_sidewaysOffset + delta, -_targetingRange, _targetingRange);
  }

  if (_isLooped) {
    if (_parameter >= 1) ++_loopCount;
    _parameter = std::fmod(_parameter, 1.0f);
    if (_parameter < 0) _parameter += 1;
    // Walking backwards every tick lands below the last parameter.
    if (_parameter < _previousParameter) sendEvent(this, "reachedEnd");
  } else {
    _parameter = clampTo(_parameter, 0, 1);
    if (_parameter == 1)
      sendEvent(this, "reachedEnd");
    else if (_parameter == 0)
      sendEvent(this, "reachedBegin");
  }
  if (!_owner) return;  // an event may have ended the actor

  if (_useGravity) {
    placeOnGround(p.x, p.y, _owner->getWorld().position.z, dt);
  } else {
    _owner->_local.position = ePoint3(p.x, p.y, p.z + _zOffset);
    _owner->markBoundDirty();
  }

  // Face along the way, or across it while strafing (a quarter turn of
  // 1.5707964 back from straight ahead in place of the half turn forward).
  const int32_t yaw =
      _strafeMode ? binaryAngleOfRadians(std::atan2(along.x, along.y) - 1.5707964f) : headingAlong(along);
  eQuat target = eAxisAngle{kUp, yaw}.toQuat();
  const float flat = std::sqrt(along.x * along.x + along.y * along.y);
  if (_follow && flat > kNoStride) target = pitched(target, std::atan2(-flat, along.z) + 1.570795f);
  _owner->_local.rotation = eQuat::slerp(_owner->getWorld().rotation, target, _turningInterpolation);
  _owner->markBoundDirty();
}

void eSplineWalk::placeOnGround(float x, float y, float z, float dt) {
  _groundTest->setPosition(x, y, z + 32);
  float ground = 0;
  if (_groundTest->traceGround(ground)) {
    const float floor = ground + _zOffset;
    if (z > floor) z -= _fallSpeed * dt;
    _fallSpeed += _gravityFactor * dt;
    if (z <= floor) {
      z = floor;
      _fallSpeed = 0;
      _onFloor = true;
    } else {
      _onFloor = false;
    }
  }
  if (_useDummyZ) z += _owner->getWorld().scale * getOwnerCtrlSRP().position.z;
  _owner->_local.position = ePoint3(x, y, z);
  _owner->markBoundDirty();
}
