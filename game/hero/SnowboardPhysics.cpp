/*
 * Implements the ground snowboard mode. Each frame, computeMotion reads the stick, advances speed
 * and velocity in speedAndForceStep, and turns the board toward the orientation gadget's target
 * while driving the lean, trail, spray and spline tracking. collisionResponse then walks the
 * motion in hull sub-steps, deflects off the first wall contact and re-seats the board using the
 * orientation gadget's ground probe. Wall flags set there become messages in notifyEvents.
 * Velocity, ground type and position live in the history, and the lean state is one static shared
 * by every instance.
 */
#include "game/hero/SnowboardPhysics.h"

#include <algorithm>
#include <cmath>

#include "app/Application.h"
#include "app/PadGadget.h"
#include "app/Profiler.h"
#include "collision/ALBox.h"
#include "collision/HullShapes.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/hero/History.h"
#include "game/hero/SubSteps.h"
#include "jix/Actor.h"
#include "jix/ScriptError.h"
#include "render/Observer.h"
#include "render/SurfaceInfo.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eSnowboardPhysics, "eSnowboardPhysics", 0x3B950C40, &eBasePhysics::typeInfo, plain,
               eSnowboardPhysics::dispatcher)

eSnowboardPhysics::Lean eSnowboardPhysics::lean;

namespace {

// Bounds the integration step, so a 10-frame hitch is integrated as 3.
constexpr float kMaxStep = 3;  // frames
// The motion's length divided by 10 gives the sub-step count that subStepCount limits to 6.
constexpr float kSnowboardPhysicsSubStepLength = 10;
constexpr int32_t kSnowboardPhysicsMaxSubSteps = 6;
constexpr float kSnowboardPhysicsTurn = 0.1f;  // of the way to the board's orientation a frame
constexpr float kSlack = 0.05f;  // speed ratio below which no drag acts
// Below this absolute cosine between velocity and slope gravity, the board counts as riding across
// the slope.
constexpr float kAcrossSlope = 0.1f;
// Velocity-gravity cosines at or below this mean riding almost straight uphill, where forward
// stick no longer changes the drag.
constexpr float kDownhill = -0.9f;
// A contact normal whose absolute cosine with the velocity exceeds this counts as head-on.
constexpr float kHeadOn = 0.9f;
constexpr float kSnowboardPhysicsProbeAbove = 100;
constexpr float kSnowboardPhysicsProbeBelow = 250;
constexpr float kLeanRate = 4;  // degrees per frame, rising and returning alike
// Stick Y beyond this snaps the lean into the braking pose instead of easing it.
constexpr float kHardBraking = 0.5f;
// The graphs show only on page 2 of the 13 pages cycled with the backslash debug key.
constexpr int32_t kSnowboardPhysicsGraphPages = 13;
constexpr int32_t kSnowboardPhysicsBoardPage = 2;

// Only types whose top four bits are 4 count as snow; collisionResponse snaps the board onto such
// hits.
bool isSnow(int32_t type) { return (uint32_t(type) >> 28) == 0x4; }

eQuat turnAbout(const ePoint3& axis, float degrees) {
  return eAxisAngle{axis, binaryAngleOfDegrees(degrees)}.toQuat();
}

// Eased lean: the share of the range through the ease curve, signed.
float easedLean(float smoothed, float range) {
  const float eased = easeInOut(std::fabs(smoothed) / range, 0, 0.5f) * range;
  return smoothed < 0 ? -eased : eased;
}

}  // namespace

// Enumeration lists the controls, statuses, tunables with their defaults and the events, then
// defers to the base. "go" adds a push of the current speed limit along the board's -Y to the
// history velocity. Both handled messages answer 1 even when nothing changes.
int32_t eSnowboardPhysics::dispatcher(eObject* object, eMsg* message) {
  using S = eSnowboardPhysics;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumMessage("go", nullptr);
    e->enumStatus("turnLeft", nullptr);
    e->enumStatus("turnRight", nullptr);
    e->enumStatus("goStraight", nullptr);
    e->enumStatus("isBreaking", nullptr);
    e->enumStatus("onSpeedGround", nullptr);
    e->enumStatus("isRelativeSteering", nullptr);
    e->enumFloatField("maxVelocity", eField<&S::maxVelocity>(), 120);
    e->enumFloatField("minVelocity", eField<&S::minVelocity>(), 80);
    e->enumFloatField("leftStickMaxTime", eField<&S::leftStickMaxTime>(), 30);
    e->enumFloatField("leftStickIdleMaxTime", eField<&S::leftStickIdleMaxTime>(), 10);
    e->enumFloatField("maxPadForceScale", eField<&S::maxPadForceScale>(), 15);
    e->enumFloatField("maxGroundForceScale", eField<&S::maxGroundForceScale>(), 15);
    e->enumFloatField("minAfterCollisionVelocity", eField<&S::minAfterCollisionVelocity>(), 30);
    e->enumFloatField("maxSpeedTime", eField<&S::maxSpeedTime>(), 40);
    e->enumFloatField("maxOnSpeedVelocity", eField<&S::maxOnSpeedVelocity>(), 200);
    e->enumFloatField("maxSpeedPadForceScale", eField<&S::maxSpeedPadForceScale>(), 16);
    e->enumFloatField("speedLeftStickMaxTime", eField<&S::speedLeftStickMaxTime>(), 15);
    e->enumEvent("wallHitLeft", nullptr);
    e->enumEvent("wallHitRight", nullptr);
    e->enumMessage("setVelocityIfHigher", &eFloat::typeInfo);
    return eBasePhysics::dispatcher(object, message);
  }
  S* board = static_cast<S*>(object);
  if (board && message->is("setVelocityIfHigher")) {
    // Lower values are taken as well.
    if (const eFloat* v = eKindCast<eFloat>(refMsgObject(message))) board->_maxVelocity = v->_value;
    return 1;
  }
  if (board && message->is("go")) {
    if (board->_owner && board->_history) {
      const ePoint3 push = board->_owner->getWorld().rotation.rotate(ePoint3(0, -board->_maxVelocity, 0));
      board->_history->setVelocity(board->_history->getVelocity() + push);
    }
    return 1;
  }
  return eBasePhysics::dispatcher(object, message);
}

void eSnowboardPhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  _orientation = static_cast<eSnowboardOrientation*>(actor->findGadget(&eSnowboardOrientation::typeInfo));
  if (!_orientation)
    scriptFatal("SnowboardPhysics", 60, "eSnowboardOrientation is needed in actor '%s'", actor->getName().c_str());
  // Zeroed stick history and hold time mean the first frame builds no side push.
  _padForceScale = _prevStickX = _holdTime = 0;
  _history->_wallBlocked = false;
  _wallHitLeft = _wallHitRight = false;
  _onSpeedGround = false;
  _speedTime = 0;
  // The board never meets snow through the hull: its ground is the
  // orientation's probe. The query's own probe is not read at all.
  for (uint32_t kind = 0; kind < uint32_t(eMaterialService::kKinds); ++kind) _tia.setFirstPass(kind, false);
  _tia.setFirstPass(kSwampFloor, false);
  _tia.setSecondPass(kSwampFloor, false);
  _tia.setFirstPass(kSwampWall, false);
  _tia.setSecondPass(kSwampWall, false);
  _tia.setSecondPass(kSwampRamp, false);
}

// Stick X is compared against the pad's dead zone, or zero without a pad, so for a finite stick
// exactly one of turnLeft, turnRight and goStraight holds. isBreaking holds for any positive stick
// Y, even inside the dead zone.
bool eSnowboardPhysics::status(const eString& name, eObject* argument) {
  const float dz = _padGadget ? _padGadget->getDeadZone() : 0;
  if (name.equalsText("turnLeft")) return _stickX < -dz;
  if (name.equalsText("turnRight")) return _stickX > dz;
  if (name.equalsText("goStraight")) return -dz <= _stickX && _stickX <= dz;
  if (name.equalsText("isBreaking")) return _stickY > 0;
  if (name.equalsText("onSpeedGround")) return _onSpeedGround;
  if (name.equalsText("isRelativeSteering")) return _orientation && _orientation->_relativeSteering;
  return ePhysics::status(name, argument);
}

// Reuses the actor's hull shape if one exists and attaches a new one only when it was created
// here, so repeated calls never add a second hull.
void eSnowboardPhysics::buildHull() {
  eHShape* hull = static_cast<eHShape*>(_owner->findNodeByType(&eHShape::typeInfo));
  const bool made = !hull;
  if (made) hull = new eHShape;
  hull->beginEdit();
  hull->setBottom(15, 0);
  hull->setSection(0, 60, 45);
  hull->setSection(1, 60, 55);
  hull->setSection(2, 0, 1);
  hull->endEdit();
  if (made) _owner->attachChild(hull, -1);
}

// Setting the ground type to floor makes the first frame after a restart count as grounded, so the
// orientation tilts to the reset up normal.
void eSnowboardPhysics::restart() {
  _groundNormal = ePoint3(0, 0, 1);
  _padForceScale = _prevStickX = _holdTime = _stickX = 0;
  _maxVelocity = minVelocity;
  if (_history) _history->setGroundType(int32_t(kSwampFloor));
  _speedTime = 0;
  _onSpeedGround = false;
  _wallHitLeft = _wallHitRight = false;
}

void eSnowboardPhysics::update(eAnimate& player) {
  ePhysics::update(player);
  debugGraphs();
}

ePoint3 eSnowboardPhysics::computeMotion() {
  // The clamped step is written back so that collisionResponse derives velocity from the same
  // step.
  const float dt = clamp(_deltaTime, 0, kMaxStep);
  _deltaTime = dt;
  // A frame without time moves nothing (the response divides by it).
  if (!(dt > 0)) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  eSnowboardOrientation& board = *_orientation;
  const ePoint3 stick = _padGadget->getStick();
  // Relative steering inverts both stick axes before any other use.
  const float sign = board._relativeSteering ? -1.0f : 1.0f;
  _stickX = sign * stick.x;
  _stickY = sign * stick.y;

  const ePoint3 position = speedAndForceStep(dt);
  const ePoint3& v = _history->getVelocity();
  // The target combines this frame's new velocity with the normal from the last collisionResponse.
  // The board then moves a fixed tenth of the way toward it each call, whatever dt is.
  const eQuat target = board.computeOrientation(v, _groundNormal, _history->getGroundType() >= 0);
  eQuat rotation = eQuat::slerp(_oldSRP.rotation, target, kSnowboardPhysicsTurn);
  rotation.normalize();
  _newSRP = eSRP{rotation, position, _oldSRP.scale};

  leanStep(dt);

  const bool braking = _stickY > 0;
  const float speed = v.length();
  board.updateMarks(v.normalized(), braking);
  board.updateSpray(_maxVelocity > 0 ? speed / _maxVelocity : 0, braking);
  board.trackSpline();
  // Gives the displacement; _newSRP already holds the predicted place, which collisionResponse
  // refines.
  return position - _oldSRP.position;
}

ePoint3 eSnowboardPhysics::speedAndForceStep(float dt) {
  eSnowboardOrientation& board = *_orientation;
  eHistory& h = *_history;
  ePoint3 v = h.getVelocity();
  const ePoint3 p0 = _oldSRP.position;

  // The speed limit: boosted on a strip, then falling back over the boost's
  // duration, else pulled toward the stick's share of the range.
  _onSpeedGround = h.getGroundType() == int32_t(kSwampWall);
  if (_onSpeedGround) {
    _speedTime = maxSpeedTime;
    _maxVelocity = std::fmin(_maxVelocity + kBoostGrowth * dt, maxOnSpeedVelocity);
  } else if (_speedTime > 0) {
    _speedTime -= dt;
    // Falls back over maxSpeedTime frames. With the defaults 200, 120 and 40, the limit drops by 2
    // a frame, from 200 to 120.
    _maxVelocity -= dt * (maxOnSpeedVelocity - maxVelocity) / maxSpeedTime;
  } else {
    const float k = std::fmax(0, -_stickY);
    // Forward stick is negative Y. Full forward wants 120; the limit moves toward it by at most 1
    // a frame, so from 80 it takes 40 frames.
    const float wanted = minVelocity + (maxVelocity - minVelocity) * k;
    _maxVelocity += clamp(wanted - _maxVelocity, -1, 1) * dt;
    _maxVelocity = clamp(_maxVelocity, minVelocity, maxVelocity);
  }

  // Gravity along the slope, or the strip's own push along its node.
  ePoint3 g;
  if (h.getGroundType() >= 0) {
    if (_onSpeedGround) {
      eNode* ground = h.getGeoParent();
      eTransform* t = ground ? ground->getParentTransform() : nullptr;
      g = t ? t->getWorld().rotation.rotate(ePoint3(0, -100, 0)) : ePoint3(0, -100, 0);
    } else {
      const ePoint3& n = _groundNormal;
      const ePoint3 down(0, 0, -1);
      // Projects straight down onto the slope plane and scales it by maxGroundForceScale. On flat
      // ground the projection is zero and no gravity acts.
      const ePoint3 d = down - n * dot(down, n);
      if (d.length() > 0.001f) g = d * maxGroundForceScale;
      // Riding across the slope, gravity pulls less.
      if (std::fabs(dot(v.normalized(), g.normalized())) < kAcrossSlope) g = g * 0.25f;
    }
  }

  // The side push, built up while the stick stays on one side.
  const bool boosted = _speedTime > 0;
  _padScaleLimit = boosted ? maxSpeedPadForceScale : maxPadForceScale;
  const float hold = boosted ? speedLeftStickMaxTime : leftStickMaxTime;
  // Hold time grows only while stick X keeps its sign from the last frame; a sign change or a
  // centred stick resets it.
  if (_prevStickX * _stickX > 0)
    _holdTime = std::fmin(_holdTime + dt, hold);
  else
    _holdTime = 0;
  if (board._relativeSteering) _holdTime = hold;
  const float xySpeed = std::sqrt(v.x * v.x + v.y * v.y);
  // At full speed and full hold, with limit 15 and stick 0.5, this gives 7.5. Off relative
  // steering, a ground normal with z 0.9 scales it by 0.81 to 6.075.
  _padForceScale = (xySpeed / _maxVelocity) * (_holdTime / hold) * _padScaleLimit * _stickX;
  if (!board._relativeSteering) _padForceScale *= _groundNormal.z * _groundNormal.z;
  _prevStickX = _stickX;
  // The board's right side is its -X axis.
  const float c = board._crouching ? 0.5f : 1;
  ePoint3 f = board._orientation.rotate(ePoint3(-c * _padForceScale, 0, 0));

  // Drag: quadratic in the speed ratio, more when braking; carving costs
  // speed on either side of the stick.
  ePoint3 b;
  if (!_onSpeedGround) {
    float r = xySpeed / _maxVelocity;
    if (r < kSlack) r = 0;
    float k;
    // Full braking gives k 9. Unless riding almost straight uphill, forward stick lowers k, and at
    // full forward it reaches -3, which turns the quadratic term into a push.
    if (_stickY > 0)
      k = 1 + 8 * _stickY;
    else
      k = dot(v.normalized(), g.normalized()) > kDownhill ? 1 + 4 * _stickY : 1;
    // Any side push costs up to 2 units of drag, whichever side it acts on.
    const float steering = 2 * std::fabs(_padForceScale) / _padScaleLimit;
    b = v.normalized() * -(r * r * k + steering);
  }

  // Camera-relative steering: drawn toward the observer, pushed across only.
  if (board._relativeSteering) {
    eObserver* observer = theApplication ? theApplication->getObserver() : nullptr;
    const ePoint3 u = observer ? (observer->getWorld().position - p0).normalized() : ePoint3();
    b += u * 2;
    f = (f - u * dot(f, u)) * 0.4f;
  }

  // The velocity is clamped to the current limit before the position is advanced with it.
  v += (f + g + b) * dt;
  if (v.length() > _maxVelocity) v = v.normalized() * _maxVelocity;
  h.setVelocity(v);
  return p0 + v * dt;
}

void eSnowboardPhysics::leanStep(float dt) {
  // The braking pose is set only from a lean within 45 of either side; a lean already beyond stays
  // as it is, and the smoothed values are not touched.
  if (_stickY > kHardBraking) {
    if (lean.yaw >= 0 && lean.yaw < 45) {
      lean.yaw = 60;
      lean.pitch = 50;
    } else if (lean.yaw > -45 && lean.yaw < 0) {
      lean.yaw = -60;
      lean.pitch = -50;
    }
  } else {
    const bool boosted = _speedTime > 0;
    const float yawRange = boosted ? 65 : 45, pitchRange = boosted ? 45 : 25;
    const float step = kLeanRate * dt;
    // The smoothed yaw and pitch chase the stick's share of their ranges by at most 4 degrees a
    // frame. With full stick, no boost and dt 1, both reach 4 after one frame.
    lean.smoothedYaw += clamp(yawRange * _stickX - lean.smoothedYaw, -step, step);
    lean.smoothedYaw = clamp(lean.smoothedYaw, -yawRange, yawRange);
    lean.smoothedPitch += clamp(pitchRange * _stickX - lean.smoothedPitch, -step, step);
    lean.smoothedPitch = clamp(lean.smoothedPitch, -pitchRange, pitchRange);
    lean.yaw = easedLean(lean.smoothedYaw, yawRange);
    lean.pitch = easedLean(lean.smoothedPitch, pitchRange);
  }
  // Crouching shows only 30 percent of the lean.
  const float c = _orientation->_crouching ? 0.3f : 1;
  _orientation->setBodyLean(turnAbout(ePoint3(0, 1, 0), c * lean.pitch), turnAbout(ePoint3(0, 0, 1), c * lean.yaw));
}

void eSnowboardPhysics::collisionResponse() {
  eHistory& h = *_history;
  eALBox* box = _owner->getALBox();
  // The motion is made finite first, so the sub-step count and positions never see a non-finite
  // value.
  _motion = finiteMotion(_motion);
  const int32_t n = subStepCount(_motion.length() / kSnowboardPhysicsSubStepLength, kSnowboardPhysicsMaxSubSteps);
  _wallHitLeft = _wallHitRight = false;
  const ePoint3 step = _motion / float(n);
  ePoint3 pos = _oldSRP.position;
  bool wall = false;
  // The loop ends at the first contact: its step is taken back and the solver's correction is
  // applied in its place.
  for (int32_t i = 0; i < n && !wall; ++i) {
    pos += step;
    _tia.queryAt(pos, box);
    if (_tia.isHurtTouched()) h.setFlags(HF_HURT_TOUCHED);
    _tia.solve(pos, 0, 0, 0);
    const ePoint3 c = _tia.getCorrection();
    if (c == ePoint3()) continue;
    wall = true;
    pos = pos - step + c;
    ePoint3 normal;
    _tia.averageContactNormal(normal);
    normal.normalize();
    // Takes the board's +X against the contact normal: a negative product flags the right side and
    // a positive one the left. A product of zero flags neither.
    const float side = dot(_owner->getWorld().rotation.rotate(ePoint3(1, 0, 0)), normal);
    if (side < 0) _wallHitRight = true;
    if (side > 0) _wallHitLeft = true;
    // With the default 30, the limit drops to 5, and boost and hold time are lost.
    _maxVelocity = minAfterCollisionVelocity / 6;
    _holdTime = _speedTime = 0;
    // A standing board has no direction to deflect.
    const ePoint3 v = h.getVelocity();
    const float s = v.length();
    if (!(s > 0)) continue;
    const ePoint3 vu = v / s;
    const float d = dot(vu, normal);
    const ePoint3 reflected = (vu - normal * (2 * d)).normalized();
    ePoint3 w = reflected;
    if (std::fabs(d) > kHeadOn) {
      // Head-on: along the wall, the way the reflection leans.
      w = ePoint3(normal.y, -normal.x, 0).normalized();
      if (dot(w, reflected) < 0) w = -w;
    }
    // The speed is never lowered below its value before the hit, only raised to the limit.
    h.setVelocity(w * std::fmax(s, _maxVelocity));
  }

  _orientation->traceGround(pos, _newSRP.rotation, kSnowboardPhysicsProbeAbove, kSnowboardPhysicsProbeBelow);
  const eSnowboardOrientation& board = *_orientation;
  const int32_t type = board._groundType;
  // A ramp hit is accepted at any height; other ground only when the board is within kSnowBelow
  // above it. Only snow moves the board onto the hit and takes its normal and node.
  if (type >= 0 && (type == int32_t(kSwampRamp) || pos.z - board._groundPoint.z <= kSnowBelow)) {
    h.setGroundType(type);
    if (isSnow(type)) {
      pos = board._groundPoint;
      _groundNormal = board._groundNormal;
      h.setGeoParent(board._groundNode);
    }
  } else {
    h.setGroundType(-1);
  }

  _newSRP.position = pos;
  h.setPosition(pos);
  // After a wall, the deflected velocity stands and the lean smoothing restarts. Otherwise the
  // velocity is re-derived from the actual displacement, so 12 units in a step of 2 gives speed 6.
  if (wall) {
    lean.smoothedYaw = lean.smoothedPitch = 0;
  } else if (_deltaTime > 0) {
    h.setVelocity((pos - _oldSRP.position) / _deltaTime);
  }
}

void eSnowboardPhysics::notifyEvents() {
  ePhysics::notifyEvents();
  const char* names[] = {"wallHitLeft", "wallHitRight"};
  bool* pending[] = {&_wallHitLeft, &_wallHitRight};
  for (int32_t i = 0; i < 2; ++i) {
    // Each flag is cleared before its message is sent, so each side sends at most once per call,
    // left before right.
    if (!*pending[i]) continue;
    *pending[i] = false;
    const eRef<eMsg> m = new eMsg(eString(names[i]));
    if (_owner) send(_owner, m);
  }
}

void eSnowboardPhysics::debugGraphs() const {
  // Fills five profiler probes: speed and limit as percentages, the side push's share of its cap,
  // and the lean pitch and yaw.
  if (getDebugKeyCount('\\') % kSnowboardPhysicsGraphPages != kSnowboardPhysicsBoardPage) return;
  const ePoint3& v = _history->getVelocity();
  const struct {
    float value;
    const char* name;
  } channels[] = {
      {100 * std::sqrt(v.x * v.x + v.y * v.y) / maxVelocity, "100*xyMotion.length()/_maxSpeed"},
      {100.0f * _maxVelocity / maxOnSpeedVelocity, "100.0f*_maxVelocity/_maxOnSpeedVelocity"},
      {100 * _padForceScale / _padScaleLimit, "100*_padForceScale/currMaxPadForceScale"},
      {lean.pitch, "___pitch"},
      {lean.yaw, "___yaw"},
  };
  for (int32_t i = 0; i < 5; ++i) {
    profilerProbes[i] = channels[i].value;
    profilerSeries[i].name = channels[i].name;
  }
}
