#include "game/npc/FloatObject.h"

#include <algorithm>
#include <cmath>

#include "anim/BinaryAngle.h"
#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/SRP.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eFloatObject, "eFloatObject", 0x3A5611B7, &Gadget::typeInfo, plain, eFloatObject::dispatcher)

namespace {

constexpr const char* kFloatProperties[] = {"fallDownInertiaTime", "totalTime", "emergeTime",
                                            "deep", "numCycles", "dumpWave",
                                            "objectLength", "downAngleInterpolation", "upAngleInterpolation"};
// The wobble's angular rate per frame.
constexpr float kWobbleRate = 0.20933333333333334f;
// The emerging wave's 1.75 turns of the cosine.
constexpr float kEmergeTurns = 10.995575f;
constexpr float kPi = 3.1415927f;

}  // namespace

int32_t eFloatObject::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* key : kFloatProperties) e->enumStringProperty(key, &eFloat::typeInfo, true);
    e->enumEvent("fallDown", nullptr);
    e->enumEvent("fallUp", nullptr);
    e->enumEvent("startFloat", nullptr);
    return noHandler(object, message);
  }
  eFloatObject* self = static_cast<eFloatObject*>(object);
  if (!self) return noHandler(object, message);
  if (eFloatMsg* landing = eKindCast<eFloatMsg>(message)) {
    if (message->is("tovik_stepped_onto")) {
      self->stepOnto(landing->_arg);
      return -1;
    }
    if (message->is("tovik_stepped_out")) {
      self->stepOut();
      return -1;
    }
  }
  if (message->is("play")) return 1;
  return noHandler(object, message);
}

void eFloatObject::setImpact(float v) {
  const float a = std::fabs(v);
  float factor = 1;
  if (a < 30)
    factor = 0.5f + a * 0.5f / 30;
  else if (a > 100)
    factor = 1.5f;
  // After the hardest landing a light one sinks nothing: the object is
  // still swinging from the first.
  _impactFactor = _impactFactor == 1.5f && factor < 0.9f ? 0.5f : factor;
}

void eFloatObject::stepOnto(float v) {
  _heroOn = true;
  eRef<eMsg> fall = new eMsg(eString("fallDown"));
  send(_owner, fall);
  setImpact(v);
  eRef<eMsg> start = new eMsg(eString("startFloat"));
  send(_owner, start);
}

void eFloatObject::stepOut() {
  _heroOn = false;
  eRef<eMsg> up = new eMsg(eString("fallUp"));
  send(_owner, up);
}

void eFloatObject::begin(Actor* actor, State* state) {
  _waveTime = _wobbleClock = 0;
  _sinking = _emerging = _heroOn = _settled = false;
  _amplitude = _baseHeight = _waveDuration = _releaseTimer = 0;
  _sinkSpeedUp = 1;
  _wobbleWeight = 0;
  _impactFactor = 1;
  _lastHeroPosition = ePoint3();
  Gadget::begin(actor, state);
  _initialPosition = actor->getLocal().position;
  _initialRotation = actor->getLocal().rotation;
}

void eFloatObject::applyProperties(State* state) {
  if (!state) return;
  float* const fields[] = {&_fallDownInertiaTime, &_totalTime, &_emergeTime,
                           &_deep, &_numCycles, &_dumpWave,
                           &_objectLength, &_downAngleInterpolation, &_upAngleInterpolation};
  constexpr float defaults[] = {10, 120, -1, 18, 3, 0.003f, 150, 0.05f, 0.05f};
  for (int32_t i = 0; i < 9; ++i) {
    const eString key = _name + "." + kFloatProperties[i];
    *fields[i] = state->getFloat(key.c_str(), defaults[i]);
  }
  // These divide the waves and the lean: 0 would give no number.
  for (int32_t i : {1, 4, 6}) {
    if (*fields[i] > 0) continue;
    warning("%s must be above 0, not %g: %g used", kFloatProperties[i], double(*fields[i]), double(defaults[i]));
    *fields[i] = defaults[i];
  }
  if (_emergeTime == -1) _emergeTime = _totalTime;
  if (!(_emergeTime > 0)) {
    warning("emergeTime must be above 0 or -1, not %g: %g used", double(_emergeTime), double(_totalTime));
    _emergeTime = _totalTime;
  }
  // The gadget places the actor from now on: no animation may move it.
  if (_owner) _owner->setSRPCtrl(nullptr);
}

eTransform* eFloatObject::frameAndHero(const eTransform*& hero) const {
  hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  return _owner ? _owner->getParentTransform() : nullptr;
}

float eFloatObject::wobbleStep(float dt, const ePoint3& heroAt) {
  _wobbleClock += dt;
  const float wobble = _deep / 4 * std::sin(_wobbleClock * kWobbleRate) * _wobbleWeight;
  const ePoint3 last(_lastHeroPosition.x, _lastHeroPosition.y, heroAt.z);
  _wobbleWeight += _settled && !last.nearlyEquals(heroAt, 1) ? 0.1f * dt : -0.01f * dt;
  _wobbleWeight = std::clamp(_wobbleWeight, 0.0f, 1.0f);
  _lastHeroPosition = heroAt;
  return wobble;
}

void eFloatObject::startSink(float z, float amplitude, float duration) {
  _sinking = true;
  _emerging = false;
  _amplitude = amplitude;
  _waveTime = 0;
  _baseHeight = z;
  _waveDuration = duration;
  _releaseTimer = 0;
  _sinkSpeedUp = 1;
}

void eFloatObject::releaseStep(float dt, float z, float restZ) {
  _releaseTimer += dt;
  if (_releaseTimer < _fallDownInertiaTime) return;
  if (_sinking) {
    _emerging = true;
    _amplitude = z - restZ;
    _waveTime = 0;
    _baseHeight = z;
    _waveDuration = _emergeTime / _numCycles;
    _wobbleWeight = 0;
  }
  _sinking = _settled = false;
}

float eFloatObject::waveStep(float dt, float z) {
  if (_sinking) {
    _waveTime += dt * _sinkSpeedUp;
    _sinkSpeedUp += _dumpWave;
    if (_waveTime >= _waveDuration) {
      _waveTime = _waveDuration;
      // Resting sunk: the object emerges at once when the hero leaves.
      _releaseTimer = _fallDownInertiaTime;
      if (!_settled) {
        _wobbleWeight = 0.3f;
        _settled = true;
      }
    }
    const float s = _waveTime / _waveDuration;
    return _baseHeight + _amplitude * (std::cos(_numCycles * 3.5f * kPi * s) * (1 - s) * (1 - s) - 1);
  }
  if (_emerging) {
    _waveTime += dt;
    if (_waveTime >= _waveDuration) {
      _waveTime = _waveDuration;
      _emerging = false;
    }
    const float s = _waveTime / _waveDuration;
    return _baseHeight + _amplitude * (std::cos(kEmergeTurns * s) * (1 - s) * (1 - s) - 1);
  }
  return z;
}

eQuat eFloatObject::leanTarget(const eQuat& upright, const ePoint3& toHero, float& r) const {
  ePoint3 axis = cross(toHero.normalized(), ePoint3(0, 0, 1));
  r = toHero.length() / _objectLength;
  eQuat target = upright;
  if (axis.length() > 0.001f) {
    const eQuat lean = eAxisAngle{axis.normalize(), truncateAngle(double(r) * 10 * kDegreesToBinary)}.toQuat();
    target.setProduct(upright, lean);
  }
  return target;
}

void eFloatObject::update(eAnimate& player) {
  if (!_heroOn && !_emerging && !_sinking) return;
  // Without a frame to float in or a hero to react to there is no motion.
  const eTransform* hero = nullptr;
  eTransform* frame = frameAndHero(hero);
  if (!frame || !hero) return;
  const float dt = player._lastStep;
  const eSRP& parent = frame->getWorld();
  eSRP world = _owner->getLocal() * parent;
  const ePoint3 rest = _initialPosition + parent.position;
  const ePoint3 heroAt = hero->getLocal().position;

  const float wobble = wobbleStep(dt, heroAt);
  world.position.z -= wobble;
  eQuat upright;
  upright.setProduct(parent.rotation, _initialRotation);
  if (_heroOn) {
    if (!_sinking && _impactFactor > 0.6f)
      startSink(world.position.z, world.position.z - rest.z + _deep * _impactFactor,
                _impactFactor > 1.4f ? _totalTime * 0.9f : _totalTime);
    ePoint3 toHero = heroAt - world.position;
    toHero.z = 0;
    float r = 0;
    world.rotation = eQuat::slerp(world.rotation, leanTarget(upright, toHero, r), _downAngleInterpolation);
  } else {
    releaseStep(dt, world.position.z, rest.z);
    world.rotation = eQuat::slerp(world.rotation, upright, _upAngleInterpolation);
  }
  const float z = waveStep(dt, world.position.z) + wobble;
  const eSRP placed{world.rotation, ePoint3(world.position.x, world.position.y, z), world.scale};
  _owner->setLocal(eSRP::mulInverse(placed, parent));
  _owner->markBoundDirty();
}

void eFloatObject::restart() {
  if (_owner) {
    eSRP local = _owner->getLocal();
    local.position = _initialPosition;
    _owner->setLocal(local);
    _owner->markBoundDirty();
  }
  _sinking = _emerging = _heroOn = false;
  _wobbleWeight = _waveTime = _wobbleClock = 0;
  _impactFactor = 1;
}
