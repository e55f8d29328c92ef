/*
 * Drives the hero's swimming. Each frame, computeMotion clamps the scene step and turns the left
 * stick into signed hold times. It then does one of three things: follows a named spline loop,
 * strafes in a plane or around an egg target, or swims freely along the direction node. In every
 * mode the rotation is set before the position, because the root-motion path rotates by it. update
 * drains the pressure and the up time and fades the strafe drift, or raises the pressure during a
 * continuous swim. The dispatcher's messages switch these modes and set the pressure, the strafe
 * state and the linking flag. Yaw and pitch are kept in degrees, and a bone named by yawName, when
 * present, leans with the stick.
 */
#include "game/hero/WaterPhysics.h"

#include <algorithm>
#include <cmath>

#include "anim/BezierSplineNode.h"
#include "anim/ExtraCtrl.h"
#include "app/PadGadget.h"
#include "app/Profiler.h"
#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/gadgets/EggTarget.h"
#include "game/hero/History.h"
#include "jix/Actor.h"
#include "render/SurfaceInfo.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"

// Registers the class under ePhysics, with dispatcher as its message handler.
E_DEFINE_CLASS(eWaterPhysics, "eWaterPhysics", 0x0002DF20, &ePhysics::typeInfo, plain, eWaterPhysics::dispatcher)

namespace {

// computeMotion clamps the scene step to 0..3, so a long frame moves the swimmer by at most three
// frames' worth.
constexpr float kWaterPhysicsMaxStep = 3;  // frames
// The stick's dead band for the hold times, and the hold time that picks
// the direction along the spline.
constexpr float kStickBand = 0.2f;
// splineMotion sets the direction along the spline only when _leftXTime is beyond ±0.1; in
// between, the last direction holds.
constexpr float kSignTime = 0.1f;
// The accuracy passed to advanceByDistance when stepping along the spline.
constexpr float kSplineAccuracy = 0.1f;
// During a continuous swim the pressure rises by 0.1 a frame, so it goes from 0 to full in 10
// frames.
constexpr float kContinuousPressureRise = 0.1f;
// The isMoving status needs _speed above this.
constexpr float kMovingSpeed = 0.000001f;
// With scaleAnimRate the animation rate is 0.2 + 0.8 × pressure; for example, pressure 0.5 gives
// 0.6.
constexpr float kSlowAnimRate = 0.2f;
constexpr float kRadToDeg = 57.295776f;
// Published to scripts as the SWAMP_SLOW constant; it is used nowhere else here.
constexpr uint32_t kSwampSlow = 0x4000000C;
// The debug graph's page of the movement modes ('\' count modulo 13).
constexpr int32_t kWaterPhysicsGraphPages = 13;
// debugGraphs draws only while the '\' key count modulo 13 is 2.
constexpr int32_t kModesPage = 2;

// The rotation about an axis by degrees, as a binary angle.
eQuat axisRotation(const ePoint3& axis, float degrees) { return eAxisAngle{axis, binaryAngleOfDegrees(degrees)}.toQuat(); }

// One frame of a signed stick-hold time: it grows toward the side the stick
// is pushed (clamped to lo..hi), and without a push returns toward 0 by one
// per frame, stopping at 0 once the stick has rested for two frames.
float holdTime(float t, float stick, float prevStick, float dt, float limit, float lo, float hi) {
  // Trace with dt 1, stick released after a push and t 0.5: this frame returns -0.5, because the
  // previous stick was still pushed; the next frame the sign flips again, so it returns 0. With t
  // 3 at rest, the returns are 2, then 1, then 0.
  if (stick < -kStickBand) return clamp(t - dt * std::fabs(stick), lo, hi);
  if (stick > kStickBand) return clamp(t + dt * std::fabs(stick), lo, hi);
  const float next = clamp(t > 0 ? t - dt : t + dt, -limit, limit);
  return std::fabs(prevStick) <= kStickBand && next * t <= 0 ? 0 : next;
}

// The share of a stick axis beyond the dead zone.
float deflection(float v, float deadZone) {
  // Example: v 0.6 with dead zone 0.2 gives 0.5; a value inside the dead zone gives 0. The sign of
  // v is dropped.
  const float a = std::fabs(v);
  return a > deadZone ? (a - deadZone) / (1 - deadZone) : 0;
}

// One bone angle's step toward the stick's target at a limited rate.
float leanStep(float angle, float input, float rate, float reach, float dt, float lo, float hi) {
  // A negative rate reverses the stick's effect and is used as its absolute value.
  if (rate < 0) {
    rate = -rate;
    input = -input;
  }
  // Example: angle 0, input 1, reach 45, rate 1, dt 1 gives 1, so the bone takes 45 frames to
  // reach its full lean.
  const float most = rate * dt;
  return clamp(angle + clamp(reach * input - angle, -most, most), lo, hi);
}

}  // namespace

eWaterPhysics::eWaterPhysics() = default;
eWaterPhysics::~eWaterPhysics() = default;

// Enumeration messages declare the "ctrl" properties, constants, statuses and messages, then go on
// to eBasePhysics. Other messages are handled here, and what they don't match falls through to
// eBasePhysics.
int32_t eWaterPhysics::dispatcher(eObject* object, eMsg* message) {
  using W = eWaterPhysics;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumBoolField("splineMode", eField<&W::_splineMode>(), false);
    e->enumBoolField("useLeftXForSign", eField<&W::useLeftXForSign>(), true);
    e->enumStringField("splineName", eField<&W::splineName>(), "Circle01");
    e->enumFloatField("radius", eField<&W::radius>(), 60);
    e->enumIntField("waterLimitMtlType", eField<&W::waterLimitMtlType>(), int32_t(PP_KILL_WATER));
    e->enumIntField("skipMaterial", eField<&W::skipMaterial>(), -1);
    e->enumFloatField("maxPitch", eField<&W::maxPitch>(), 45);
    e->enumFloatField("maxRoll", eField<&W::maxRoll>(), 45);
    e->enumFloatField("maxYaw", eField<&W::maxYaw>(), 45);
    e->enumFloatField("maxPitchStep", eField<&W::maxPitchStep>(), 1);
    e->enumFloatField("maxRollStep", eField<&W::maxRollStep>(), 1);
    e->enumFloatField("maxYawStep", eField<&W::maxYawStep>(), 1);
    e->enumFloatField("actorYawStep", eField<&W::actorYawStep>(), 1);
    e->enumFloatField("actorPitchStep", eField<&W::actorPitchStep>(), 1);
    e->enumFloatField("maxSpeed", eField<&W::maxSpeed>(), 30);
    e->enumFloatField("dSpeed", eField<&W::dSpeed>(), 2);
    e->enumFloatField("maxLeftXTime", eField<&W::maxLeftXTime>(), 30);
    e->enumFloatField("maxLeftYTime", eField<&W::_maxLeftYTime>(), 30);
    e->enumFloatField("pressureDecrease", eField<&W::pressureDecrease>(), 0.1f);
    e->enumFloatField("minPressureValue", eField<&W::minPressureValue>(), 0);
    e->enumFloatField("inertia", eField<&W::inertia>(), 2);
    e->enumStringField("directionName", eField<&W::directionName>(), "rot-move");
    e->enumStringField("yawName", eField<&W::yawName>(), "rot_root");
    e->enumBoolField("applyPitchConstrains", eField<&W::applyPitchConstrains>(), true);
    e->enumFloatField("maxActorPitch", eField<&W::maxActorPitch>(), 80);
    e->enumBoolField("dumpPitchWhileYawing", eField<&W::dumpPitchWhileYawing>(), false);
    e->enumFloatField("dumpPitchInterval", eField<&W::dumpPitchInterval>(), 0);
    e->enumFloatField("dumpPitchStep", eField<&W::dumpPitchStep>(), 0);
    e->enumFloatField("maxCollisionPitchResponse", eField<&W::maxCollisionPitchResponse>(), 3);
    e->enumFloatField("maxCollisionYawResponse", eField<&W::maxCollisionYawResponse>(), 3);
    e->enumFloatField("pathForce", eField<&W::pathForce>(), 20);
    e->enumFloatField("pathVelocityIncrease", eField<&W::pathVelocityIncrease>(), 5);
    e->enumFloatField("maxPathInfluenceTime", eField<&W::maxPathInfluenceTime>(), 30);
    e->enumFloatField("maxWaterTopDistance", eField<&W::maxWaterTopDistance>(), 500);
    e->enumFloatField("maxWaterBtmDistance", eField<&W::maxWaterBtmDistance>(), 500);
    e->enumBoolField("scaleAnimRate", eField<&W::scaleAnimRate>(), true);
    e->enumBoolField("useDummy", eField<&W::useDummy>(), false);
    e->enumBoolField("zeroYTimeIfOpposite", eField<&W::zeroYTimeIfOpposite>(), false);
    e->enumFloatField("maxUpTime", eField<&W::maxUpTime>(), 15);
    e->enumFloatField("upTimeDecrease", eField<&W::upTimeDecrease>(), 0.5f);
    e->enumFloatField("maxStrafeInfluence", eField<&W::maxStrafeInfluence>(), 5);
    e->enumBoolField("alignToStrafeCenter", eField<&W::alignToStrafeCenter>(), false);
    e->enumStringField("btmPlaneName", eField<&W::btmPlaneName>(), "");
    e->enumStringField("topPlaneName", eField<&W::topPlaneName>(), "");
    e->enumFloatField("prependicularCos", eField<&W::prependicularCos>(), 0.1f);
    e->enumIntConst("SWAMP_SLOW", int32_t(kSwampSlow));
    e->enumIntConst("KILL_WATER", int32_t(PP_KILL_WATER));
    e->enumStatus("isMoving", nullptr);
    e->enumStatus("continousSwim", nullptr);
    e->enumStatus("perpendicularContact", nullptr);
    e->enumMessage("increasePressure", &eFloat::typeInfo);
    e->enumMessage("go", &eFloat::typeInfo);
    for (const char* name :
         {"startContinousSwim", "stopContinousSwim", "resetPathInfluenceTime", "resetPathTime", "resetPressure",
          "beginStrafeMode", "endStrafeMode", "resetStrafeInfluence", "setVStrafePlane", "setHStrafePlane",
          "setEnabled", "setDisabled", "acquireRotation"})
      e->enumMessage(name, nullptr);
    e->enumMessage("increaseUp", &eFloat::typeInfo);
    for (const char* name : {"enableLinking", "disableLinking", "restoreInitialOrientation", "enablePitchSteering",
                             "disablePitchSteering"})
      e->enumMessage(name, nullptr);
    return eBasePhysics::dispatcher(object, message);
  }
  W* swim = static_cast<W*>(object);
  if (!swim) return eBasePhysics::dispatcher(object, message);
  // The pressure and up-time messages act only while both enabled and steering, but they answer 1
  // either way.
  const bool steered = swim->_enabled && swim->_steering;
  if (message->is("increasePressure")) {
    if (const float* v = refMsgFloat(message); v && steered)
      swim->_pressure = clamp(swim->_pressure + *v * swim->_deltaTime, swim->minPressureValue, 1);
    return 1;
  }
  if (message->is("increaseUp")) {
    if (const float* v = refMsgFloat(message); v && steered)
      swim->_upTime = clamp(swim->_upTime + *v * swim->_deltaTime, -swim->maxUpTime, swim->maxUpTime);
    return 1;
  }
  if (message->is("startContinousSwim")) {
    // A repeated start keeps the path already found.
    if (swim->_continuousSwim) return 1;
    swim->_continuousSwim = true;
    // The path lies beside whatever sent the message, under the parent of
    // its nearest transform.
    eNode* sender = eKindCast<eNode>(message->_sender);
    eTransform* near = sender ? sender->getParentTransform() : nullptr;
    eGroup* around = near ? near->getParent() : nullptr;
    auto* spline =
        around ? static_cast<eBezierSplineNode*>(around->findNodeByType(&eBezierSplineNode::typeInfo)) : nullptr;
    // With no spline near the sender, the swim is still marked continuous. freeMotion then finds
    // no path and only fades an earlier pull.
    if (spline && swim->_owner) {
      swim->_pathSpline = spline;
      swim->_pathParam = spline->findParamAtPlane(swim->_owner->getWorld().position, 1, true);
    }
    return 1;
  }
  if (message->is("stopContinousSwim")) {
    swim->_continuousSwim = false;
    swim->_pathSpline = nullptr;
    return 1;
  }
  if (message->is("resetPathInfluenceTime")) {
    swim->_pathInfluenceTime = 0;
    return 1;
  }
  if (message->is("resetPathTime")) {
    if (swim->_pathSpline) {
      // The hero is moved to the spline start, and its initial orientation restored, in the next
      // update, even if steering is off.
      swim->_pathParam = swim->_splineStart;
      swim->_splineResetPending = true;
    } else {
      swim->_pathParam = 0;
    }
    return 1;
  }
  if (message->is("resetPressure")) {
    swim->_pressure = 0;
    return 1;
  }
  if (message->is("beginStrafeMode")) {
    // Leaving strafe mode later lets the drift fade over maxStrafeInfluence frames of update,
    // because update lowers the influence only outside strafe mode.
    swim->_pressure = 0;
    swim->_strafeMode = true;
    swim->_strafeInfluence = swim->maxStrafeInfluence;
    return 1;
  }
  if (message->is("endStrafeMode")) {
    swim->_strafeMode = false;
    return 1;
  }
  if (message->is("resetStrafeInfluence")) {
    swim->_strafeInfluence = 0;
    return 1;
  }
  if (message->is("setVStrafePlane") || message->is("setHStrafePlane")) {
    // Plane 1 moves along the direction node's -y; plane 0 moves along its z, with the weight
    // freeMotion derives from the pitch.
    swim->_strafePlane = message->is("setHStrafePlane") ? 1 : 0;
    return 1;
  }
  if (message->is("setEnabled")) {
    // The yaw and pitch are taken from where the hero faces now, so steering resumes without a
    // jump.
    swim->captureOrientation();
    swim->_enabled = true;
    return 1;
  }
  if (message->is("setDisabled")) {
    swim->_moveOnTheWall = false;
    swim->_enabled = false;
    return 1;
  }
  if (message->is("acquireRotation")) {
    swim->captureForwardOrientation();
    return 1;
  }
  if (message->is("enableLinking")) {
    if (Actor* hero = swim->_owner) {
      // Setting the flag also resets the local transform to the initial one.
      hero->_flags |= NF_SRP_INHERITANCE;
      hero->_local = hero->getInitialSRP();
      hero->markBoundDirty();
    }
    return 1;
  }
  if (message->is("disableLinking")) {
    if (Actor* hero = swim->_owner) {
      // The world position is copied into the local position as the flag is cleared. The local
      // rotation is left as it is.
      hero->_flags &= ~NF_SRP_INHERITANCE;
      hero->_local.position = hero->getWorld().position;
      hero->markBoundDirty();
    }
    return 1;
  }
  if (message->is("restoreInitialOrientation")) {
    swim->_actorYaw = swim->_initialYaw;
    swim->_actorPitch = swim->_initialPitch;
    return 1;
  }
  if (message->is("enablePitchSteering") || message->is("disablePitchSteering")) {
    swim->_pitchSteering = message->is("enablePitchSteering");
    return 1;
  }
  // The swimming hero stays where it is.
  if (message->is("put_me_on_trace_point")) return 1;
  if (message->is("get_Dynamics")) {
    // Answers with this physics object itself.
    if (eRefMsg* m = eKindCast<eRefMsg>(message)) m->_arg = swim;
    return 1;
  }
  if (message->is("set_prevParentDynamics")) {
    // computeMotion takes over this object's yaw, pitch and hold times on the next frame with
    // time, then drops the pointer.
    swim->_prevDynamics = eKindCast<W>(refMsgObject(message));
    return 1;
  }
  if (message->is("strafe_center")) {
    swim->_strafeCentre = eKindCast<eEggTarget>(refMsgObject(message));
    return 1;
  }
  if (message->is("disableSteering")) {
    swim->_pressure = 0;
    swim->_moveOnTheWall = false;
    swim->_steering = false;
    // Answers -1 rather than 1, as enableSteering does, so that others hear it too.
    return -1;
  }
  if (message->is("enableSteering")) {
    swim->_steering = true;
    swim->captureForwardOrientation();
    return -1;
  }
  return eBasePhysics::dispatcher(object, message);
}

void eWaterPhysics::captureOrientation() {
  if (!_owner) return;
  // The heading is that of the hero's back (0, 1, 0). Example: a back along +x gives yaw 90 and
  // pitch 0; a back straight up gives pitch -90.
  const ePoint3 b = _owner->getWorld().rotation.rotate(ePoint3(0, 1, 0));
  _actorYaw = std::atan2(b.x, b.y) * kRadToDeg;
  _actorPitch = -std::atan2(b.z, std::sqrt(b.x * b.x + b.y * b.y)) * kRadToDeg;
}

void eWaterPhysics::captureForwardOrientation() {
  if (!_owner) return;
  // Uses the front scaled by inertia. For a positive inertia this gives the yaw 180 degrees from
  // captureOrientation's, with the pitch sign flipped; the scale itself changes neither angle.
  const ePoint3 f = _owner->getWorld().rotation.rotate(ePoint3(0, -inertia, 0));
  _actorYaw = std::atan2(f.x, f.y) * kRadToDeg;
  _actorPitch = -std::atan2(f.z, std::sqrt(f.x * f.x + f.y * f.y)) * kRadToDeg;
}

void eWaterPhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  _bone = nullptr;
  _boneCtrl = nullptr;
  // With no yawName there is no bone controller, and leanBone is skipped.
  if (!yawName.isEmpty()) {
    eNode* node = actor->findNodeByName(yawName);
    // A missing bone, or one that is not a transform, is reported through error.
    if (!node) error("no bone : '%s'", yawName.c_str());
    _bone = eKindCast<eTransform>(node);
    if (!_bone) error("node : '%s' is not a transform.", yawName.c_str());
    _boneCtrl = attachExtraRotCtrl(_bone);
  }
  // A direction node that is no transform turns with the one around it.
  eNode* direction = actor->findNodeByName(directionName);
  _directionNode = eKindCast<eTransform>(direction);
  // The fallback order is the node itself, then its parent transform, then the actor.
  if (!_directionNode && direction) _directionNode = direction->getParentTransform();
  if (!_directionNode) _directionNode = actor;
  eScene* scene = eScene::getCurrent();
  if (_splineMode) {
    _pathSpline = static_cast<eBezierSplineNode*>(
        scene ? findNodeByNameStartsWith(scene, splineName, &eBezierSplineNode::typeInfo) : nullptr);
    if (!_pathSpline) error("_splineMode is turned on. No spline named '%s' found in scene. ", splineName.c_str());
    // The spline's start parameter is taken at the actor's position. restart and resetPathTime
    // return to it.
    _splineStart = _pathParam = _pathSpline->findParamAtPlane(actor->getWorld().position, 1, false);
  }
  _directionSign = 1;
  _splineResetPending = false;
  auto limitMesh = [scene](const eString& name) -> eTriMesh* {
    if (name.isEmpty() || !scene) return nullptr;
    return static_cast<eTriMesh*>(findNodeByNameStartsWith(scene, name, &eTriMesh::typeInfo));
  };
  _bottomPlane = limitMesh(btmPlaneName);
  _topPlane = limitMesh(topPlaneName);
  // The test is true when exactly one of the two planes was found.
  if (!_bottomPlane != !_topPlane) error("none or both of limit planes must be initialized.");
  captureOrientation();
  // The orientation at entry becomes the one that restoreInitialOrientation and a spline reset
  // bring back.
  _initialPitch = _actorPitch;
  _initialYaw = _actorYaw;
  _pitchSteering = true;
}

void eWaterPhysics::end(Actor* actor, State* state) {
  // These pointers are borrowed from other objects, so they are dropped before the mode ends.
  _prevDynamics = nullptr;
  _strafeCentre = nullptr;
  ePhysics::end(actor, state);
}

bool eWaterPhysics::status(const eString& name, eObject* argument) {
  if (name.equalsText("isMoving")) return _speed > kMovingSpeed;
  if (name.equalsText("continousSwim")) return _continuousSwim;
  // True while the last contact had the head-on flag.
  if (name.equalsText("perpendicularContact")) return (_contactFlags & CONTACT_HEAD_ON) != 0;
  return ePhysics::status(name, argument);
}

void eWaterPhysics::restart() {
  if (_owner) {
    // The hero inherits its parent's transform again, as after enableLinking, but its local
    // transform is not reset.
    _owner->_flags |= NF_SRP_INHERITANCE;
    _owner->markBoundDirty();
  }
  _speed = 0;
  _strafeVelocity = ePoint3();
  _bonePitch = _boneYaw = _boneRoll = 0;
  _stickX = _stickY = _prevStickX = _prevStickY = 0;
  _leftXTime = _leftYTime = 0;
  _pressure = 0;
  _upTime = 0;
  _strafeInfluence = 0;
  _contactNormal = ePoint3();
  _contactDepth = 0;
  _contactFlags = 0;
  _topLimit = _bottomLimit = false;
  _limitFactor = 0;
  _strafeCentre = nullptr;
  _prevDynamics = nullptr;
  _bonePitchRotation = _boneYawRotation = _boneRollRotation = eQuat::identity();
  _enabled = _steering = _pitchSteering = true;
  _continuousSwim = _strafeMode = false;
  _strafePlane = 0;
  _directionSign = 1;
  // In spline mode the spline is kept and the path restarts at its start parameter. Otherwise the
  // path is dropped. _cruiseSpeed and _pathInfluenceTime are left as they are.
  if (_splineMode) {
    _pathParam = _splineStart;
  } else {
    _pathParam = 0;
    _pathSpline = nullptr;
  }
  captureOrientation();
  _initialPitch = _actorPitch;
  _initialYaw = _actorYaw;
}

void eWaterPhysics::update(eAnimate& player) {
  // Runs before the enabled check, so a reset requested while disabled still lands.
  if (_splineResetPending) {
    _splineResetPending = false;
    if (_pathSpline && _owner) {
      _owner->_local.position = _pathSpline->getWorldPoint(_splineStart);
      _owner->markBoundDirty();
    }
    _actorYaw = _initialYaw;
    _actorPitch = _initialPitch;
  }
  // Without steering, the bone is set straight and none of the timers below change.
  if (!_enabled || !_steering) {
    if (_boneCtrl) _boneCtrl->setRotation(eQuat::identity());
    return;
  }
  ePhysics::update(player);
  // Unlike computeMotion, update uses the unclamped scene step.
  const float step = eScene::currentStep();
  if (_continuousSwim) {
    // A continuous swim skips the up-time decay, the pressure drain and the strafe fade.
    _pressure = clamp(_pressure + kContinuousPressureRise * step, 0, 1);
    return;
  }
  const float decay = upTimeDecrease * step;
  // The up time decays toward 0 without crossing it. Example: 0.3 with a decay of 0.5 becomes 0,
  // and 2 becomes 1.5.
  if (std::fabs(_upTime) < decay)
    _upTime = 0;
  else if (_upTime > 0)
    _upTime = clamp(_upTime - decay, 0, maxUpTime);
  else
    _upTime = clamp(_upTime + decay, -maxUpTime, 0);
  _pressure = clamp(_pressure - pressureDecrease * step, minPressureValue, 1);
  if (!_strafeMode) _strafeInfluence = std::max(0.0f, _strafeInfluence - step);
}

void eWaterPhysics::serializeOrientation(eArchive& ar) {
  // Pitch is written before yaw, as raw 4-byte floats; archives depend on this order.
  ar.serializeBytes(&_actorPitch, 4);
  ar.serializeBytes(&_actorYaw, 4);
}

void eWaterPhysics::updateStickTimes() {
  // The previous values must be saved before reading, because holdTime's stop at 0 looks at the
  // last frame's stick.
  _prevStickX = _stickX;
  _prevStickY = _stickY;
  const ePoint3 stick = _padGadget->getStick();
  _stickX = stick.x;
  _stickY = stick.y;
  const float dt = _deltaTime;
  _leftXTime = holdTime(_leftXTime, _stickX, _prevStickX, dt, maxLeftXTime, -maxLeftXTime, maxLeftXTime);
  // A push against the held direction may drop the time to 0 at once.
  float lo = -_maxLeftYTime, hi = _maxLeftYTime;
  // Example: a Y time of -20 with the stick pushed up is clamped into 0..max and so becomes 0 at
  // once.
  if (zeroYTimeIfOpposite && _stickY > kStickBand) lo = 0;
  if (zeroYTimeIfOpposite && _stickY < -kStickBand) hi = 0;
  _leftYTime = holdTime(_leftYTime, _stickY, _prevStickY, dt, _maxLeftYTime, lo, hi);
}

ePoint3 eWaterPhysics::computeMotion() {
  // The clamped step is kept in _deltaTime for this frame's motion and for the pressure and
  // up-time messages that come in before the next frame.
  _deltaTime = clamp(eScene::currentStep(), 0, kWaterPhysicsMaxStep);
  // A frame without time moves nothing and keeps the speed.
  if (!(_deltaTime > 0)) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  // The takeover comes after the stick update, so this frame's hold times are the previous
  // dynamics' values, while _stickX and _stickY are this frame's.
  updateStickTimes();
  if (_prevDynamics) {
    _actorYaw = _prevDynamics->_actorYaw;
    _actorPitch = _prevDynamics->_actorPitch;
    _leftXTime = _prevDynamics->_leftXTime;
    _leftYTime = _prevDynamics->_leftYTime;
    _prevDynamics = nullptr;
  }
  // Orientation is set before any position, because freeMotion's root-motion path rotates by
  // _newSRP.rotation.
  _newSRP = _oldSRP;
  if (_splineMode) {
    // The spline tangent, signed by the direction, sets the yaw.
    orientActor(splineMotion());
  } else if (_strafeMode) {
    if (_boneCtrl) _boneCtrl->setRotation(eQuat::identity());
    orientForStrafe();
    freeMotion();
  } else {
    if (_boneCtrl) leanBone();
    orientActor(ePoint3());
    freeMotion();
  }
  const ePoint3 motion = _newSRP.position - _oldSRP.position;
  // The velocity is per scene frame, since the motion is divided by the same clamped step.
  _history->setVelocity(motion / _deltaTime);
  _owner->setRate(scaleAnimRate ? kSlowAnimRate + (1 - kSlowAnimRate) * _pressure : 1, 0);
  debugGraphs();
  return motion;
}

ePoint3 eWaterPhysics::capSpeed(const ePoint3& m, float speed) const {
  const float l = m.length();
  // A zero or invalid length is returned unchanged.
  if (!(l > 0)) return m;
  // Example: length 10 over a step of 2 with speed 3 is 5 a frame, so it is cut to length 6.
  return m / l * (_deltaTime * std::min(l / _deltaTime, speed));
}

void eWaterPhysics::leanBone() {
  const float dt = _deltaTime;
  const bool limited = _topLimit || _bottomLimit;
  // When a top or bottom limit is set, the lower pitch bound is scaled by _limitFactor.
  _bonePitch = leanStep(_bonePitch, _stickY, maxPitchStep, maxPitch, dt, limited ? -maxPitch * _limitFactor : -maxPitch,
                        maxPitch);
  // The reach of -maxYaw turns the bone the opposite way to the roll for the same stick.
  _boneYaw = leanStep(_boneYaw, _stickX, maxYawStep, -maxYaw, dt, -maxYaw, maxYaw);
  _boneRoll = leanStep(_boneRoll, _stickX, maxRollStep, maxRoll, dt, -maxRoll, maxRoll);
  _bonePitchRotation = axisRotation(ePoint3(1, 0, 0), _bonePitch);
  _boneYawRotation = axisRotation(ePoint3(0, 0, 1), _boneYaw);
  _boneRollRotation = axisRotation(ePoint3(0, -1, 0), _boneRoll);
  eQuat q;
  q.setProduct(_bonePitchRotation, _boneYawRotation);
  // The bone rotation is pitch × yaw × roll.
  q.setProduct(q, _boneRollRotation);
  _boneCtrl->setRotation(q);
}

void eWaterPhysics::orientActor(const ePoint3& f) {
  const float dt = _deltaTime;
  const float deadZone = _padGadget->getDeadZone();
  const float ax = deflection(_stickX, deadZone);
  const float ay = deflection(_stickY, deadZone);
  // The squared deflection drops the stick's sign; the hold time supplies it. Example: stick x 0.6
  // with dead zone 0.2, step 1, dt 1 and hold time 15 of 30 gives 0.25 × 0.5 = 0.125 degrees.
  float yawChange = ax * ax * actorYawStep * dt * _leftXTime / maxLeftXTime;
  if (!_splineMode) {
    _actorYaw += yawChange;
  } else {
    // Zeroing the change lets the pitch easing below run in spline mode too.
    yawChange = 0;
    // The back is turned against the travel direction f. A near-zero tangent keeps the last yaw.
    if (f.length() > 0.0001f) _actorYaw = std::atan2(-f.x, -f.y) * kRadToDeg;
  }
  _actorPitch += ay * ay * actorPitchStep * dt * _leftYTime / _maxLeftYTime;
  const float upper = _topLimit ? maxActorPitch * _limitFactor : maxActorPitch;
  const float lower = _bottomLimit ? -maxActorPitch * _limitFactor : -maxActorPitch;
  if (applyPitchConstrains) {
    // The clamp needs a pitch in -180..180, so 350 is first brought to -10.
    if (_actorPitch > 180) _actorPitch -= 360;
    _actorPitch = clamp(_actorPitch, lower, upper);
  }
  if (!_pitchSteering) _actorPitch = 0;
  // After the clamp, the pitch is stored in 0..360.
  if (_actorPitch < 0) _actorPitch += 360;
  _actorPitch = std::fmod(_actorPitch, 360.0f);
  if (dumpPitchWhileYawing && std::fabs(yawChange) < 0.0001f) {
    // Swimming straight up or down, the pitch eases off the vertical.
    const float d = std::fabs(_leftXTime / maxLeftXTime) * dumpPitchStep;
    float reference = -1;
    if (std::fabs(_actorPitch - 90) <= dumpPitchInterval)
      reference = 90;
    else if (std::fabs(_actorPitch - 270) <= dumpPitchInterval)
      reference = 270;
    if (reference >= 0) _actorPitch = _actorPitch <= reference ? _actorPitch - d : _actorPitch + d;
  }
  // Turning away from the last contact comes after the wrap.
  if (_contactFlags & CONTACT_MINUS_X)
    _actorYaw += maxCollisionYawResponse * dt;
  else if (_contactFlags & CONTACT_PLUS_X)
    _actorYaw -= maxCollisionYawResponse * dt;
  if (_contactFlags & CONTACT_UP)
    _actorPitch += maxCollisionPitchResponse * dt;
  else if (_contactFlags & CONTACT_DOWN)
    _actorPitch -= maxCollisionPitchResponse * dt;
  // The actor's rotation is pitch about x times yaw about z, as in orientForStrafe.
  _newSRP.rotation.setProduct(axisRotation(ePoint3(1, 0, 0), _actorPitch), axisRotation(ePoint3(0, 0, 1), _actorYaw));
}

void eWaterPhysics::orientForStrafe() {
  eEggTarget* centre = _strafeCentre;
  if (alignToStrafeCenter && centre && centre->_owner) {
    const ePoint3 d = centre->getPoint() - _oldSRP.position;
    // This faces the centre: a level centre gives pitch 0, and one straight below gives -90. The
    // yaw's +180 turns the back away from the centre.
    _actorPitch = std::atan2(std::sqrt(d.x * d.x + d.y * d.y), -d.z) * kRadToDeg - 90;
    _actorYaw = std::atan2(d.x, d.y) * kRadToDeg + 180;
  }
  if (applyPitchConstrains) {
    // Unlike orientActor, this ignores the top and bottom limits and leaves the pitch in
    // -180..180.
    if (_actorPitch > 180) _actorPitch -= 360;
    _actorPitch = clamp(_actorPitch, -maxActorPitch, maxActorPitch);
  }
  _newSRP.rotation.setProduct(axisRotation(ePoint3(1, 0, 0), _actorPitch), axisRotation(ePoint3(0, 0, 1), _actorYaw));
}

void eWaterPhysics::freeMotion() {
  const float dt = _deltaTime;
  if (useDummy) {
    // The root motion of the control transform is turned by the new rotation. Speed, pressure and
    // path pull play no part here.
    _newSRP.position = _oldSRP.position + _newSRP.rotation.rotate(_ctrlSRP.position);
    return;
  }
  // The cruise speed moves toward maxSpeed by dSpeed on each call, with no dt. Example: from 0
  // with dSpeed 2, it reaches 30 after 15 calls.
  _cruiseSpeed += clamp(maxSpeed - _cruiseSpeed, -dSpeed, dSpeed);
  const eQuat& d = _directionNode->getWorld().rotation;
  ePoint3 m;
  if (!_strafeMode) {
    _speed = _cruiseSpeed * _pressure;
    // Travel is along the direction node's front, scaled by inertia.
    m = d.rotate(ePoint3(0, -inertia, 0)) * (_speed * dt);
    if (_strafeInfluence > 0) {
      // The drift of the strafe mode just left fades out.
      m += _strafeVelocity * (_strafeInfluence / maxStrafeInfluence * dt);
      // Full cruise speed is allowed here, so that capSpeed does not cut the fading drift.
      _speed = _cruiseSpeed;
    }
  } else {
    _speed = _cruiseSpeed;
    // Pitched away from level, the vertical push weakens, unless the stick
    // pushes back toward level.
    float w = 1 - std::fabs(_actorPitch / maxActorPitch);
    // Example: pitch 40 of a maximum of 80 gives w 0.5.
    if ((_actorPitch > 0 && _leftYTime < 0) || (_actorPitch < 0 && _leftYTime > 0)) w = 1;
    const ePoint3 along = _strafePlane == 1 ? d.rotate(ePoint3(0, -1, 0)) : d.rotate(ePoint3(0, 0, w));
    // Full hold times on both axes can reach √2 times the speed; capSpeed below cuts this back.
    _strafeVelocity = along * (_leftYTime * _speed / _maxLeftYTime) +
                      d.rotate(ePoint3(1, 0, 0)) * (_leftXTime * _speed / maxLeftXTime);
    m = _strafeVelocity * dt;
  }
  m = capSpeed(m, _speed);
  const float step = eScene::currentStep();
  bool pulled = false;
  if (_continuousSwim && _pathSpline) {
    _pathInfluenceTime = std::min(_pathInfluenceTime + step, maxPathInfluenceTime);
    // The tangent is taken at the parameter from before this frame's search.
    const ePoint3 t = _pathSpline->getWorldTangent(_pathParam).normalized();
    _prevPathParam = _pathParam;
    _pathParam = _pathSpline->findParamAtPlane(_oldSRP.position, 10, true);
    _pathDirection = t;
    // The pull builds over maxPathInfluenceTime frames of scene step.
    m += t * (pathForce * (_pathInfluenceTime / maxPathInfluenceTime) * dt);
    pulled = true;
  } else if (_pathInfluenceTime > 0) {
    // The pull fades along the last tangent once the path is left.
    _pathInfluenceTime = std::max(0.0f, _pathInfluenceTime - step);
    m += _pathDirection * (pathForce * (_pathInfluenceTime / maxPathInfluenceTime) * dt);
    pulled = true;
  }
  if (pulled) {
    // The raised cap lets the pull add to the swim rather than be cut away.
    _speed += pathVelocityIncrease;
    m = capSpeed(m, _speed);
  }
  // Only upward motion is damped at the limit planes here; splineMotion also damps downward motion
  // at the bottom plane.
  if ((_topLimit || _bottomLimit) && m.z > 0) m.z *= _limitFactor;
  _newSRP.position = _oldSRP.position + m;
}

ePoint3 eWaterPhysics::splineMotion() {
  const float dt = _deltaTime;
  _prevPathParam = _pathParam;
  // Between ±kSignTime the direction keeps its last sign.
  if (!useLeftXForSign)
    _directionSign = 1;
  else if (_leftXTime < -kSignTime)
    _directionSign = -1;
  else if (_leftXTime > kSignTime)
    _directionSign = 1;
  _cruiseSpeed += clamp(maxSpeed - _cruiseSpeed, -dSpeed, dSpeed);
  _speed = _cruiseSpeed * _pressure;
  ePoint3 m = _directionNode->getWorld().rotation.rotate(ePoint3(0, -inertia, 0)) * (_speed * dt);
  m = capSpeed(m, _speed);
  if (_topLimit && m.z > 0) m.z *= _limitFactor;
  if (_bottomLimit && m.z < 0) m.z *= _limitFactor;
  // Only the horizontal part moves along the spline; the vertical part changes the height
  // directly.
  const float h = std::sqrt(m.x * m.x + m.y * m.y) * _directionSign;
  ePoint3 point;
  if (std::fabs(h) > 0.0001f)
    _pathParam = _pathSpline->advanceByDistance(_pathParam, h, point, kSplineAccuracy);
  else
    point = _pathSpline->getPoint(_pathParam);
  // The path is a loop: a walk past either end comes round at the other,
  // on the curve.
  if (_pathParam < 0) {
    _pathParam += 1;
    point = _pathSpline->getPoint(_pathParam);
  }
  // The height comes from this frame's vertical motion, not from the spline.
  _newSRP.position = ePoint3(point.x, point.y, _oldSRP.position.z + m.z);
  // A parameter of 1 or more wraps to 0 only after the point has been taken.
  if (_pathParam >= 1) _pathParam = 0;
  // The tangent, signed by the travel direction, becomes orientActor's facing.
  return _pathSpline->getWorldTangent(_pathParam) * _directionSign;
}

void eWaterPhysics::debugGraphs() const {
  if (getDebugKeyCount('\\') % kWaterPhysicsGraphPages != kModesPage) return;
  // The channels are scaled roughly to 0..100: the Y hold time from -max..max, and the pitch and
  // yaw as a share of a full turn.
  const struct {
    float value;
    const char* name;
  } channels[] = {
      {50.f + 50.f * _leftYTime / _maxLeftYTime, "50.f + 50.f*_leftYTime/_maxLeftYTime"},
      {std::fmod(90.f + _actorPitch, 360.f) / 3.6f, "fmodf(90.f + _actorPitch,360.f)/3.6f"},
      {std::fmod(_actorYaw, 360.0f) / 3.6f, "fmodf(_actorYaw, 360.0f)/3.6f"},
  };
  for (int32_t i = 0; i < 3; ++i) {
    profilerProbes[i] = channels[i].value;
    profilerSeries[i].name = channels[i].name;
  }
}
