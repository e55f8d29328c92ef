#include "game/hero/Swamp.h"

#include <algorithm>
#include <cmath>

#include "app/PadGadget.h"
#include "collision/ALBox.h"
#include "collision/HullShapes.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/hero/History.h"
#include "game/hero/SubSteps.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "render/DebugDraw.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eSwampRidePhysics, "eSwampRidePhysics", 0x0002DF11, &ePhysics::typeInfo, plain,
               eSwampRidePhysics::dispatcher)

namespace {

constexpr const char* kValues[] = {"ctrl.turningInertia", "ctrl.forwardInertia", "ctrl.floorInertia",
                                   "ctrl.wallInertia",    "ctrl.maximumV",       "ctrl.minimumV",
                                   "ctrl.noSteeringTime"};
constexpr float kSwampMaxStep = 3;  // frames
// Ground at least this upright counts as flat: the slope normal snaps up.
constexpr float kFlatNormalZ = 0.9f;
constexpr float kSlopeKeep = 0.95f;
// The motion against the ground's horizontal normal below which the hero climbs.
constexpr float kClimbing = -0.08f;
constexpr float kLevelGain = 2;
constexpr float kClimbLoss = 1;
constexpr float kClimbBend = 0.01f;  // a frame of climbing
constexpr float kSwampTurn = 0.1f;        // of the way to the target rotation a frame
constexpr float kSwampSubStepLength = 5;
constexpr int32_t kSwampMaxSubSteps = 6;
enum { kNoBranch, kIncrease, kDecrease };

// v without its part along the unit (or zero) direction a.
ePoint3 without(const ePoint3& v, const ePoint3& a) { return v - a * dot(v, a); }

}  // namespace

int32_t eSwampRidePhysics::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* key : kValues) e->enumStringProperty(key, &eFloat::typeInfo, false);
    e->enumName("ctrl");
    e->enumStatus("steeringOK", nullptr);
    e->enumEvent("steeringOK", nullptr);
  }
  return eBasePhysics::dispatcher(object, message);
}

void eSwampRidePhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  _slopeNormal = ePoint3(0, 0, 1);
  _speed = 80;
  _history->setPosition(actor->getWorld().position);
}

bool eSwampRidePhysics::status(const eString& name, eObject* argument) {
  if (name.equalsText("steeringOK")) return _steeringOn;
  return ePhysics::status(name, argument);
}

void eSwampRidePhysics::applyProperties(State* state) {
  ePhysics::applyProperties(state);
  if (!state) return;
  float* const fields[] = {&_turningInertia, &_forwardInertia, &_floorInertia, &_wallInertia,
                           &_maximumSpeed,   &_minimumSpeed,   &_steeringDelay};
  constexpr float defaults[] = {2.8f, 1, 2, 3, 100, 30, 0};
  for (int32_t i = 0; i < 7; ++i) *fields[i] = state->getFloat(kValues[i], defaults[i]);
  if (_steeringDelay > 0) _steeringOn = false;
}

void eSwampRidePhysics::restart() {
  _slopeNormal = ePoint3(0, 0, 1);
  _speed = 80;
}

void eSwampRidePhysics::buildHull() {
  if (_owner->findNodeByType(&eHShape::typeInfo)) return;
  eHShape* hull = new eHShape;
  hull->beginEdit();
  hull->setBottom(30, 0);
  hull->setSection(0, 50, 70);
  hull->setSection(1, 50, 15);
  hull->setSection(2, 0, 20);
  hull->endEdit();
  _owner->attachChild(hull, -1);
}

void eSwampRidePhysics::notifyEvents() {
  ePhysics::notifyEvents();
  if (_steeringDelay < 0 && !_steeringOn) {
    _steeringOn = true;
    const eRef<eMsg> m = new eMsg(eString("steeringOK"));
    if (_owner) send(_owner, m);
  }
}

ePoint3 eSwampRidePhysics::computeMotion() {
  // The delay runs on the frame's own step, before the clamp.
  if (_steeringDelay >= 0 && !_steeringOn) _steeringDelay -= _deltaTime;
  const float dt = clamp(_deltaTime, 0, kSwampMaxStep);
  _deltaTime = dt;
  // A frame without time moves nothing and keeps the velocity it had.
  if (!(dt > 0)) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  const ePoint3 at = _oldSRP.position;
  eQuat heading = _oldSRP.rotation;
  const ePoint3 u = _history->getVelocity().normalized();
  if (_steeringOn && _padGadget->isStickActive()) {
    heading = _padGadget->getStickHeading(_padGadget->getStick());
    heading.normalize();
  }
  // Steering across the motion, and a push along it.
  const ePoint3 s = heading.rotate(ePoint3(0, -_turningInertia, 0));
  ePoint3 force = without(s, u) + u * _forwardInertia;

  _tia.queryAt(at, _owner->getALBox());
  const bool floor = _tia.getGroundType() == kSwampFloor;
  const float k = floor ? _floorInertia : _wallInertia;
  ePoint3 n = _tia.getGroundNormal();
  if (n.z < 0) n = -n;

  if (n.z < kFlatNormalZ) {
    _slopeNormal = _slopeNormal * kSlopeKeep + n * (1 - kSlopeKeep);
    if (_slopeNormal.length() > 1) _slopeNormal.normalize();
  } else {
    _slopeNormal = ePoint3(0, 0, 1);
  }
  // The slope's downhill direction across the channel (zero on the flat).
  const ePoint3 across = ePoint3(_slopeNormal.x, _slopeNormal.y, 0).normalized();
  if (!floor) force = without(force, across);
  force.x += k * _slopeNormal.x;
  force.y += k * _slopeNormal.y;

  // The speed limit: up on level or downhill ground, down while climbing a
  // side. Held to its bounds at once: ground nearly upright would give a
  // change without bound.
  const float c = n.x * u.x + n.y * u.y;
  ePoint3 velocity = _history->getVelocity();
  int32_t branch = kNoBranch;
  if (c >= kClimbing) {
    _speed = clamp(_speed + kLevelGain / n.z, _minimumSpeed, _maximumSpeed);
    _climbTime = 0;
    branch = kIncrease;
  } else if (!floor) {
    // The climb is bent back along the channel, more every frame.
    _climbTime += kClimbBend * dt;
    const float length = velocity.length();
    const ePoint3 w = velocity.normalized();
    velocity = (w * (1 - _climbTime) + without(w, across) * _climbTime).normalized() * length;
    _speed = clamp(_speed - kClimbLoss / n.z, _minimumSpeed, _maximumSpeed);
    branch = kDecrease;
  }
  if (isDebugKeyOn('z')) debugTexts(n.z, branch, velocity.length() / dt, c);

  velocity.x += dt * force.x;
  velocity.y += dt * force.y;
  _history->setVelocity(velocity);
  const ePoint3 d(dt * velocity.x, dt * velocity.y, 0);
  _speed = clamp(_speed, _minimumSpeed, _maximumSpeed);
  const float wanted = std::fmin(d.length() / dt, _speed);
  ePoint3 pos = at + d.normalized() * (dt * wanted);
  pos.z = at.z;

  // Facing the motion, tilted with the ground, turned a tenth of the way.
  const eQuat yaw = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfRadians(std::atan2(-velocity.x, -velocity.y))}.toQuat();
  const float tiltAngle = std::atan2(std::sqrt(n.x * n.x + n.y * n.y), n.z);
  const eQuat tilt = eAxisAngle{ePoint3(n.y, -n.x, 0).normalized(), binaryAngleOfRadians(tiltAngle)}.toQuat();
  eQuat target;
  target.setProduct(yaw, tilt);
  eQuat rotation = eQuat::slerp(_oldSRP.rotation, target, kSwampTurn);
  rotation.normalize();

  const ePoint3 motion = pos - at;
  _history->setVelocity(motion / dt);
  _newSRP = eSRP{rotation, pos, _oldSRP.scale};
  return motion;
}

void eSwampRidePhysics::debugTexts(float groundZ, int32_t branch, float speed, float c) const {
  static const char* const kBranches[] = {"", "increase", "decrease"};
  drawScreenTextf(100, 260, "ground Normal : %5.2f", double(groundZ));
  drawScreenTextf(100, 280, "%s velocity", kBranches[branch]);
  drawScreenTextf(100, 300, "velocity : %5.2f %5.2f", double(speed), double(c));
}

void eSwampRidePhysics::collisionResponse() {
  eHistory& h = *_history;
  eALBox* box = _owner->getALBox();
  _motion = finiteMotion(_motion);
  const int32_t n = subStepCount(_motion.length() / kSwampSubStepLength, kSwampMaxSubSteps);
  const ePoint3 step = _motion / float(n);
  ePoint3 pos = _oldSRP.position;
  for (int32_t i = 0; i < n; ++i) {
    pos += step;
    _tia.queryAt(pos, box);
    // Only ground the probe met below the hull counts: a step's point is
    // not where the hero stands.
    ePoint3 ground;
    if (_tia.getGroundPoint(ground) && _tia._groundKind != eTovikIA::NONE) {
      pos.z = ground.z;
      h.setGroundType(_tia.getGroundType());
    } else {
      h.setGroundType(kNoGround);
    }
    if (_tia.isHurtTouched()) h.setFlags(HF_HURT_TOUCHED);
    _tia.solve(pos, 0, 0, 0);
    pos += _tia.getCorrection();
  }
  _newSRP.position = pos;
  h.setPosition(pos);
}
