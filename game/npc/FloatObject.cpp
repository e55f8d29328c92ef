/*
 * Implements the floating object and the raft. The dispatcher turns the hero's landing and leaving
 * float messages into stepOnto and stepOut, which set _heroOn and send the fallDown, startFloat
 * and fallUp events. While the hero is on or a wave runs, each update builds the world transform
 * from the owner's local transform and its parent frame and removes the wobble. It starts a damped
 * sinking wave on a landing and leans the object toward the hero; once the hero has left it lets
 * the object emerge, then writes the result back relative to the parent. The raft reuses these
 * steps, steers along a spline, bounces off obstacles, spins and walks the spline parameter;
 * commit saves its drifting state and restart puts it back.
 */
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
#include "collision/ALBox.h"
#include "core/error.h"
#include "jix/State.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/TriMesh.h"
#include "scene/Transform.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eFloatObject, "eFloatObject", 0x3A5611B7, &Gadget::typeInfo, plain, eFloatObject::dispatcher)
E_DEFINE_CLASS(eFloatCtrlObject, "eFloatCtrlObject", 0x3A5612B8, &eFloatObject::typeInfo, plain,
               eFloatCtrlObject::dispatcher)

namespace {

// Their order matches the fields and defaults arrays in applyProperties: index 1 is totalTime, 4
// numCycles and 6 objectLength.
constexpr const char* kFloatProperties[] = {"fallDownInertiaTime", "totalTime", "emergeTime",
                                            "deep", "numCycles", "dumpWave",
                                            "objectLength", "downAngleInterpolation", "upAngleInterpolation"};
// The wobble's angular rate per frame.
constexpr float kWobbleRate = 0.20933333333333334f;
// The emerging wave's 1.75 turns of the cosine.
constexpr float kEmergeTurns = 10.995575f;
constexpr float kFloatPi = 3.1415927f;

}  // namespace

int32_t eFloatObject::dispatcher(eObject* object, eMsg* message) {
  // Enumeration lists the nine float properties and three events, then falls through to noHandler.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* key : kFloatProperties) e->enumStringProperty(key, &eFloat::typeInfo, true);
    e->enumEvent("fallDown", nullptr);
    e->enumEvent("fallUp", nullptr);
    e->enumEvent("startFloat", nullptr);
    return noHandler(object, message);
  }
  eFloatObject* self = static_cast<eFloatObject*>(object);
  if (!self) return noHandler(object, message);
  // Only a float message carries the landing value, so a step message of another kind falls
  // through to noHandler; both step messages answer -1.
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

// Example: v = -15 gives a = 15 and factor 0.5 + 15 * 0.5 / 30 = 0.75; any a from 30 to 100 gives
// 1 and a = 120 gives 1.5. The ramp meets 1 at a = 30, so factor is continuous there.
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

// fallDown goes out before the impact factor is updated, startFloat after it.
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

// The wave state is cleared before the base begin; the rest place is read after it, from the
// actor's local transform.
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
    // Each key is the gadget's name, a dot and the property name, for example a name of "raft"
    // gives "raft.deep".
    const eString key = _name + "." + kFloatProperties[i];
    *fields[i] = state->getFloat(key.c_str(), defaults[i]);
  }
  // These divide the waves and the lean: 0 would give no number.
  for (int32_t i : {1, 4, 6}) {
    // NaN also fails the > 0 test and is replaced by the default.
    if (*fields[i] > 0) continue;
    warning("%s must be above 0, not %g: %g used", kFloatProperties[i], double(*fields[i]), double(defaults[i]));
    *fields[i] = defaults[i];
  }
  if (_emergeTime == -1) _emergeTime = _totalTime;
  // This runs after the loop above, so the totalTime used as the fallback is already above 0; NaN
  // is caught here too.
  if (!(_emergeTime > 0)) {
    warning("emergeTime must be above 0 or -1, not %g: %g used", double(_emergeTime), double(_totalTime));
    _emergeTime = _totalTime;
  }
  // The gadget places the actor from now on: no animation may move it.
  if (_owner) _owner->setSRPCtrl(nullptr);
}

eTransform* eFloatObject::frameAndHero(const eTransform*& hero) const {
  // Hero is null when the hook is unset or its answer is not an eTransform; either way update
  // makes no motion.
  hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  return _owner ? _owner->getParentTransform() : nullptr;
}

float eFloatObject::wobbleStep(float dt, const ePoint3& heroAt) {
  _wobbleClock += dt;
  // The wobble uses the weight from before this tick's change; with deep 18 its peak is 18 / 4 * 1
  // = 4.5 units.
  const float wobble = _deep / 4 * std::sin(_wobbleClock * kWobbleRate) * _wobbleWeight;
  const ePoint3 last(_lastHeroPosition.x, _lastHeroPosition.y, heroAt.z);
  // Only x and y are compared, because the previous position takes the hero's current z. While
  // settled and moving the weight gains 0.1 per time unit, otherwise it loses 0.01; from the 0.3
  // set at settling it reaches 1 after 7 units of movement.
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

// Once the timer passes fallDownInertiaTime, a sunk object starts emerging. With amplitude z -
// restZ the emerging wave ends at restZ. Example: emergeTime 120 and numCycles 3 give a duration
// of 40. An object that is not sinking only has its flags cleared.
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
    // The sinking wave's clock runs faster every tick: with dumpWave 0.003 the speed-up reaches
    // 1.3 after 100 ticks, so the wave ends before totalTime.
    _sinkSpeedUp += _dumpWave;
    if (_waveTime >= _waveDuration) {
      _waveTime = _waveDuration;
      // Resting sunk: the object emerges at once when the hero leaves.
      _releaseTimer = _fallDownInertiaTime;
      if (!_settled) {
        // A 0.3 starting weight makes the wobble show at once after settling.
        _wobbleWeight = 0.3f;
        _settled = true;
      }
    }
    const float s = _waveTime / _waveDuration;
    // At s = 0 the height is the base and at s = 1 it is base - amplitude. An object landed on at
    // rest with deep 18 and factor 1 therefore ends 18 below rest, after cos has run numCycles *
    // 1.75 turns, decaying as (1 - s)^2.
    return _baseHeight + _amplitude * (std::cos(_numCycles * 3.5f * kFloatPi * s) * (1 - s) * (1 - s) - 1);
  }
  if (_emerging) {
    _waveTime += dt;
    if (_waveTime >= _waveDuration) {
      _waveTime = _waveDuration;
      _emerging = false;
    }
    const float s = _waveTime / _waveDuration;
    // The same curve ends at base - amplitude, which releaseStep made the rest height.
    return _baseHeight + _amplitude * (std::cos(kEmergeTurns * s) * (1 - s) * (1 - s) - 1);
  }
  return z;
}

eQuat eFloatObject::leanTarget(const eQuat& upright, const ePoint3& toHero, float& r, ePoint3& axis) const {
  // The axis is horizontal and perpendicular to the direction to the hero. r = distance /
  // objectLength, and the lean is r * 10 degrees: a hero 75 away on a 150-long object gives 5
  // degrees. An axis of length 0.001 or less leaves the target upright.
  axis = cross(toHero.normalized(), ePoint3(0, 0, 1));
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
  // Rest height adds only the parent's translation to the initial local position, not its rotation
  // or scale.
  const ePoint3 rest = _initialPosition + parent.position;
  const ePoint3 heroAt = hero->getLocal().position;

  const float wobble = wobbleStep(dt, heroAt);
  // The wobble is taken out before a sink can start, so the wave's base excludes it; it is added
  // back at the end.
  world.position.z -= wobble;
  eQuat upright;
  upright.setProduct(parent.rotation, _initialRotation);
  if (_heroOn) {
    // Only a factor above 0.6 (|v| above 6, or any hard landing) sinks. The 0.5 given to a light
    // landing after the hardest one sinks nothing, and only the 1.5 of a landing above 100
    // shortens the wave to 0.9 totalTime.
    if (!_sinking && _impactFactor > 0.6f)
      startSink(world.position.z, world.position.z - rest.z + _deep * _impactFactor,
                _impactFactor > 1.4f ? _totalTime * 0.9f : _totalTime);
    ePoint3 toHero = heroAt - world.position;
    // Only horizontal distance sets the lean.
    toHero.z = 0;
    float r = 0;
    ePoint3 axis;
    // Slerp moves a fixed fraction each tick, not scaled by dt.
    world.rotation = eQuat::slerp(world.rotation, leanTarget(upright, toHero, r, axis), _downAngleInterpolation);
  } else {
    releaseStep(dt, world.position.z, rest.z);
    world.rotation = eQuat::slerp(world.rotation, upright, _upAngleInterpolation);
  }
  const float z = waveStep(dt, world.position.z) + wobble;
  const eSRP placed{world.rotation, ePoint3(world.position.x, world.position.y, z), world.scale};
  // The world result is turned back into a transform relative to the parent frame; the bound is
  // then marked stale.
  _owner->setLocal(eSRP::mulInverse(placed, parent));
  _owner->markBoundDirty();
}

// With all three flags cleared, update returns early until the next landing.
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

// ---- the raft

namespace {

// The raft's obstacle query reaches this far around it.
constexpr float kObstacleRadius = 180;
constexpr float kMaxSpeed = 20;
// Past this parameter the walk along the spline has reached its end.
constexpr float kSplineEnd = 0.9999999f;

void sendEvent(Gadget* gadget, const char* name) {
  eRef<eMsg> event = new eMsg(eString(name));
  gadget->send(gadget->_owner, event);
}

}  // namespace

// "explode" is handled but not enumerated. Messages not handled here, including the step messages,
// go on to the floating object's dispatcher.
int32_t eFloatCtrlObject::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStatus("isAtNavi", &eString2::typeInfo);
    e->enumStatus("floatIsEnable", nullptr);
    e->enumStatus("isOnRaft", nullptr);
    for (const char* name : {"startAlign", "endAlign", "slow", "stop", "start"}) e->enumMessage(name, nullptr);
    e->enumEvent("collision", nullptr);
    e->enumEvent("endOfSpline", nullptr);
    for (const char* name : {"enableFloat", "disableFloat", "forceFloat"}) e->enumMessage(name, nullptr);
    return eFloatObject::dispatcher(object, message);
  }
  eFloatCtrlObject* raft = static_cast<eFloatCtrlObject*>(object);
  if (!raft) return eFloatObject::dispatcher(object, message);
  if (message->is("forceFloat")) {
    raft->_forced = true;
  } else if (message->is("enableFloat")) {
    raft->enableFloat(message);
  } else if (message->is("disableFloat")) {
    raft->_floatEnabled = false;
  } else if (message->is("slow")) {
    raft->_slow = true;
  } else if (message->is("stop")) {
    raft->stop();
  } else if (message->is("start")) {
    raft->start();
  } else if (message->is("startAlign")) {
    raft->_aligning = true;
  } else if (message->is("endAlign")) {
    raft->_aligning = false;
  } else if (message->is("explode")) {
    // Explode starts a spin of -15 degrees a tick, damped by 0.98 each tick.
    raft->_spinSpeed = -15;
    raft->_spinDamping = 0.98f;
  } else {
    return eFloatObject::dispatcher(object, message);
  }
  return 1;
}

// With the hero aboard, the landing events are sent again, as stepOnto would send them.
void eFloatCtrlObject::enableFloat(eMsg* message) {
  _floatEnabled = true;
  if (!_heroOn) return;
  sendEvent(this, "fallDown");
  // Without a value the factor stays: it matters only with floating off.
  if (eFloatMsg* value = eKindCast<eFloatMsg>(message)) setImpact(value->_arg);
  sendEvent(this, "startFloat");
}

// Clearing _forced lets update stop once the hero is off and no wave runs; _speed is kept.
void eFloatCtrlObject::stop() {
  _slow = true;
  _moving = _forced = false;
  _drift = _velocity = ePoint3();
}

// Speed restarts at 0 and climbs back to the cap in update.
void eFloatCtrlObject::start() {
  _slow = false;
  _moving = true;
  _velocity = ePoint3();
  _speed = 0;
}

void eFloatCtrlObject::begin(Actor* actor, State* state) {
  _velocity = _drift = _flow = _lean = ePoint3();
  _parameter = _previousParameter = 0;
  _aligning = _moving = _slow = false;
  _spinAngle = _spinSpeed = _spinDamping = 0;
  _speed = 0;
  eFloatObject::begin(actor, state);
  _rotation = actor->getLocal().rotation;
  // The spline node is searched under the parent first, then under the grandparent.
  eNode* found = actor->getParent() ? findNode(actor->getParent(), &eBezierSplineNode::typeInfo) : nullptr;
  eGroup* grandparent = actor->getParent() ? actor->getParent()->getParent() : nullptr;
  if (!found && grandparent) found = findNode(grandparent, &eBezierSplineNode::typeInfo);
  if (!found) E_FATAL("Cannot find spline attached to actor %s", actor->getName().c_str());
  _spline = static_cast<eBezierSplineNode*>(found);
  // The restart copies describe a raft moving from parameter 0 at the actor's initial transform,
  // so a restart before any commit starts the ride over.
  _savedParameter = _savedPreviousParameter = 0;
  _savedVelocity = _savedDrift = _savedFlow = ePoint3();
  _savedAligning = _savedSlow = false;
  _savedMoving = true;
  _savedSpinAngle = _savedSpinSpeed = 0;
  _savedSpinDamping = 0.995f;
  _savedTransform = actor->getInitialSRP();
  _savedFloatEnabled = true;
  _savedForced = false;
  _savedLean = actor->getWorld().rotation.rotate(ePoint3(0, -1, 0));
  _forced = false;
  _floatEnabled = true;
  // The camera passes through the raft.
  actor->setNoCollideFlags(uint16_t(actor->_noCollide | eIsectAction::NO_CAMERA));
  if (eScene* scene = eScene::getCurrent()) scene->addCommitable(this);
}

void eFloatCtrlObject::end(Actor* actor, State* state) {
  if (eScene* scene = eScene::getCurrent()) scene->removeCommitable(this);
  eFloatObject::end(actor, state);
}

bool eFloatCtrlObject::status(const eString& name, eObject* argument) {
  if (name.equalsText("isAtNavi")) {
    if (!_spline) return false;
    const eString2* text = eKindCast<eString2>(argument);
    // The knot tag between the previous and the current parameter is compared with the argument's
    // text, or with eString() when the argument is no eString2.
    return _spline->getKnotTag(_previousParameter, _parameter) == (text ? text->_value : eString());
  }
  if (name.equalsText("floatIsEnable")) return _floatEnabled;
  if (name.equalsText("isOnRaft")) return _heroOn;
  return eFloatObject::status(name, argument);
}

void eFloatCtrlObject::commit() {
  _savedParameter = _parameter;
  _savedPreviousParameter = _previousParameter;
  _savedVelocity = _velocity;
  _savedDrift = _drift;
  _savedFlow = _flow;
  _savedLean = _lean;
  _savedAligning = _aligning;
  _savedMoving = _moving;
  _savedSlow = _slow;
  _savedSpinAngle = _spinAngle;
  _savedSpinSpeed = _spinSpeed;
  _savedSpinDamping = _spinDamping;
  _savedFloatEnabled = _floatEnabled;
  _savedForced = _forced;
  // The transform is saved only with an owner; _rotation and _speed are never saved.
  if (_owner) _savedTransform = _owner->getLocal();
}

void eFloatCtrlObject::restart() {
  // The base restart moves the owner to its initial position; the saved transform set below then
  // overrides it.
  eFloatObject::restart();
  _parameter = _savedParameter;
  _previousParameter = _savedPreviousParameter;
  _velocity = _savedVelocity;
  _drift = _savedDrift;
  _flow = _savedFlow;
  _lean = _savedLean;
  _aligning = _savedAligning;
  _moving = _savedMoving;
  _slow = _savedSlow;
  _spinAngle = _savedSpinAngle;
  _spinSpeed = _savedSpinSpeed;
  _spinDamping = _savedSpinDamping;
  _floatEnabled = _savedFloatEnabled;
  _forced = _savedForced;
  if (_owner) {
    _owner->setLocal(_savedTransform);
    _owner->markBoundDirty();
  }
}

void eFloatCtrlObject::update(eAnimate& player) {
  // A forced raft keeps updating with the hero off; with floating disabled it moves exactly as a
  // floating object.
  if (!_forced && !_heroOn && !_emerging && !_sinking) return;
  if (!_floatEnabled) {
    eFloatObject::update(player);
    return;
  }
  const eTransform* hero = nullptr;
  eTransform* frame = frameAndHero(hero);
  eBezierSplineNode* spline = _spline;
  if (!frame || !hero || !spline) return;
  const float dt = player._lastStep;
  const eSRP& parent = frame->getWorld();
  eSRP world = _owner->getLocal() * parent;
  const ePoint3 rest = _initialPosition + parent.position;
  const ePoint3 heroAt = hero->getLocal().position;

  // The wobble is not added back: the raft's height keeps it.
  world.position.z -= wobbleStep(dt, heroAt);
  eQuat upright;
  upright.setProduct(parent.rotation, _initialRotation);
  if (_heroOn) {
    // Every landing sinks the raft by deep, however hard it was.
    if (!_sinking) startSink(world.position.z, world.position.z - rest.z + _deep, _totalTime);
    float r = 0;
    ePoint3 axis;
    // Unlike the floating object, toHero keeps its height difference here, so r also counts
    // vertical distance; the axis stays horizontal.
    const eQuat target = leanTarget(upright, heroAt - world.position, r, axis);
    const float k = 0.05f * dt;
    // Exponential smoothing with k = 0.05 * dt: at dt 1 the lean moves 5% a tick toward 2 * r *
    // axis.
    _lean = k * (2 * r * axis) + (1 - k) * _lean;
    _rotation = eQuat::slerp(_rotation, target, _downAngleInterpolation);
  } else {
    releaseStep(dt, world.position.z, rest.z);
    _rotation = eQuat::slerp(_rotation, upright, _upAngleInterpolation);
  }
  world.position.z = waveStep(dt, world.position.z);

  // Steering: along the spline, pushed aside by the lean or pulled onto the
  // spline's line while aligning.
  _flow = spline->getTangent(_parameter).normalized();
  // Side is the lean turned a quarter turn about z; removing its part along the flow leaves only
  // the push across the spline.
  ePoint3 side(-_lean.y, _lean.x, _lean.z);
  side -= dot(side, _flow) * _flow;
  side.z = 0;
  if (!_aligning) {
    // Blends toward 80% of the side push, then toward the flow, so a raft with no lean settles on
    // the spline's direction.
    _drift = 0.29f * (0.8f * side) + 0.71f * _drift;
    _drift = 0.2f * _flow + 0.8f * _drift;
  } else {
    // While aligning, the drift is drawn toward the spline point at the current parameter in place
    // of the side push.
    const ePoint3 pull = (spline->getPoint(_parameter) - _owner->getWorld().position) * (0.02f * dt);
    _drift = 0.2f * _flow + 0.8f * _drift;
    _drift = 0.2f * pull + 0.8f * _drift;
  }
  _drift.z = 0;
  if (_slow) {
    _velocity = 0.02f * _drift + 0.98f * _velocity;
    // In slow mode the velocity only follows the drift by 2% a tick, and above length 0.2 it loses
    // 4.5% per time unit.
    if (_velocity.length() > 0.2f) _velocity *= 1 - 0.045f * dt;
  } else {
    _velocity = (0.1f * _drift + 0.9f * _velocity).normalized();
  }
  // Speed rises 0.3 per time unit to the cap: from 0 it takes about 67 units to reach 20.
  _speed = std::min(_speed + 0.3f * dt, kMaxSpeed);

  if (!_aligning) {
    // One query a tick, on the stack.
    eFloatIASph obstacles(kObstacleRadius, world.position);
    obstacles._findAll = 1;
    // The query runs only when the owner has an axis-aligned box to iterate from.
    if (eALBox* box = _owner->getALBox()) obstacles.iterateColliders(box);
    if (obstacles.hasHit()) {
      // On a hit the raft heads for the spline point. The lean takes n's components swapped times
      // 2 * dt, and the spin's sign comes from dot(n, position) - 1 (dot(n, n) is 1 for a unit n).
      // The collision event goes out on every tick with a hit.
      const ePoint3 n = (spline->getPoint(_parameter) - world.position).normalized();
      _lean.x = 2 * dt * n.y;
      _lean.y = 2 * dt * n.x;
      _velocity = n;
      _spinSpeed = dot(n, _owner->getWorld().position) - dot(n, n) >= 0 ? 4 : -4;
      _spinDamping = 0.995f;
      sendEvent(this, "collision");
    }
  }
  // Moves velocity * speed * dt, for example a unit velocity at speed 20 covers 20 units in a dt
  // of 1.
  if (_moving) world.position += _velocity * (_speed * dt);

  const ePoint3 up = _rotation.rotate(ePoint3(0, 0, 1)).normalized();
  // Spin is applied about the up axis of the unspun rotation, so the lean and the spin stay
  // separate.
  world.rotation.setProduct(_rotation, eAxisAngle{up, truncateAngle(double(_spinAngle) * kDegreesToBinary)}.toQuat());
  _spinAngle += _spinSpeed * dt;
  // A slow spin outside slow mode keeps turning at its speed.
  if (std::fabs(_spinSpeed) > 0.5f || _slow) _spinSpeed *= _spinDamping;
  _owner->setLocal(eSRP::mulInverse(world, parent));
  _owner->markBoundDirty();
  // The spline is walked after the new transform is written, from the moved world position.
  if (_moving) walkSpline(world.position, dt);
}

void eFloatCtrlObject::walkSpline(const ePoint3& p, float dt) {
  eBezierSplineNode* spline = _spline;
  _previousParameter = _parameter;
  ePoint3 q = spline->getPoint(_parameter);
  for (;;) {
    const ePoint3 along = spline->getTangent(_parameter).normalized();
    // Not ahead (a value that is no number included): the walk ends.
    if (!(dot(p - q, along) > 0)) return;
    const float before = _parameter;
    // Each step advances by 3 * dt in distance; the loop repeats until the raft is no longer
    // ahead.
    _parameter = spline->advanceByDistance(_parameter, 3 * dt, q, 0.1f);
    if (_parameter > kSplineEnd) {
      sendEvent(this, "endOfSpline");
      return;
    }
    // A step of no number moves nothing: the walk would never end.
    if (!(_parameter > before)) return;
  }
}

eFloatIASph::eFloatIASph(float radius, const ePoint3& centre)
    : eSphereIsectAction(radius, centre.x, centre.y, centre.z) {}

int32_t eFloatIASph::visitCollisionCylinder(eQueryGadget* gadget) {
  // A primitive that does not answer the hero goes through the normal sphere test.
  if (!gadget->getHeroResponse()) return eSphereIsectAction::visitCollisionCylinder(gadget);
  ePoint3 at;
  gadget->getPosition(at);
  // The hit is recorded at the primitive's position with no shape test.
  return onHit(at);
}

int32_t eFloatIASph::visitCollisionSphere(eQueryGadget* gadget) {
  if (!gadget->getHeroResponse()) return eSphereIsectAction::visitCollisionSphere(gadget);
  ePoint3 at;
  gadget->getPosition(at);
  return onHit(at);
}

int32_t eFloatIASph::skipMesh(eTriMesh* mesh) {
  const eMaterial* material = mesh->getMaterial();
  // A mesh whose material surface carries PP_WATER is skipped; any other mesh follows the normal
  // node rule.
  if (material && (material->_surface.pp & PP_WATER)) return 1;
  return skipNode(mesh);
}
