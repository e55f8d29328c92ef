/*
 * Moves the hero on foot. eWalkingPhysics::computeMotion picks one of two responses each frame.
 * standardMotion ramps a speed from the stick, button pressure or a navigator, sets a motion state
 * and the animation rate, and moves by root motion or a fixed velocity. trialMotion filters the
 * stick over five stored samples, turns separate move and actor yaws, and enters a turn-around
 * mode with an eased velocity. Messages set flags (pad rotation, pending rotation update,
 * dispatch) that the next frame reads. begin, restart and enterWalk reset the shared yaw and
 * filter state. eSpeedUpPhysics faces the stick at once and moves by root motion only, reduced on
 * walls.
 */
#include "game/hero/Walking.h"

#include <cmath>

#include "app/PadGadget.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/hero/History.h"
#include "game/hero/NaviServices.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eWalkingPhysics, "eWalkingPhysics", 0x0002DF02, &ePhysics::typeInfo, plain, eWalkingPhysics::dispatcher)
E_DEFINE_CLASS(eSpeedUpPhysics, "eSpeedUpPhysics", 0x0002DF08, &eWalkingPhysics::typeInfo, plain,
               eSpeedUpPhysics::dispatcher)

eHeroNaviHooks theHeroNaviHooks;

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
// Navigation: beyond this the hero runs; nearer it walks slower as it comes.
constexpr float kRunDistance = 450;
// Navigation counts as arrived within 10 x dt of the target, so 10 units at dt 1.
constexpr float kArrivalPerFrame = 10;
// The slowest stick-equivalent used while walking up to a near navigation target.
constexpr float kMinNaviSpeed = 0.4f;
constexpr float kNaviTurn = 0.4f;  // of the way to the target's heading a frame
// Stick lengths that end the stand and the very slow motion.
constexpr float kStandStick = 0.2f;
// Stick lengths above this make the motion fast.
constexpr float kVerySlowStick = 0.65f;
// The floor of the animation-rate ramp, so a freshly moved stick never plays below 0.3 of the
// rate.
constexpr float kMinRateFactor = 0.3f;
// The stick filter: the current sample's weight, then the stored ones'.
constexpr float kCurrentWeight = 0.3f;
// The current weight and the five sample weights sum to 1, so the filtered stick keeps the raw
// stick's scale.
constexpr float kSampleWeights[5] = {0.2f, 0.15f, 0.15f, 0.1f, 0.1f};
// Once fast, the slow/fast boundary drops to 90%: with slowModeStickRange 0.95 it becomes 0.855,
// so a stick hovering near 0.95 does not flip ranges each frame.
constexpr float kFastRangeHysteresis = 0.9f;
// On a wall the speed-up mode moves a fifth of its root motion.
constexpr float kSpeedUpWallShare = 0.2f;
// The steps given per frame of the animation divide by its rate: a nearly
// stopped animation counts as this slow, a stopped or reversed one as 1.
constexpr float kSlowestRate = 0.01f;
// Degrees off the stick's heading that end a reversal.
constexpr float kReversalDone = 1;

// A pure yaw about z, in degrees.
eQuat yawQuat(float degrees) { return eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(degrees)}.toQuat(); }

// The yaw of a rotation: the heading of its back (0, 1, 0).
float yawOf(const eQuat& q) {
  // atan2 returns -180..180 degrees, so every yaw here stays in that range.
  const ePoint3 v = q.rotate(ePoint3(0, 1, 0));
  return std::atan2(v.x, v.y) * kDegreesPerRadian;
}

// Degrees into [-180, 180].
float walkingWrapDegrees(float d) {
  // fmod keeps the sign, so 370 gives 10, 200 gives -160 and -540 stays at -180.
  d = std::fmod(d, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// From current toward target the short way by at most step degrees.
float approachYaw(float current, float target, float step) {
  // current 170, target -170, step 5: the difference -340 wraps to 20, which exceeds 5, so the
  // result is 175.
  const float d = walkingWrapDegrees(target - current);
  if (std::fabs(d) <= step) return target;
  return walkingWrapDegrees(current + (d > 0 ? step : -step));
}

float angleBetween(const ePoint3& a, const ePoint3& b) {
  const float la = a.length(), lb = b.length();
  // A zero or NaN length gives 0 degrees rather than a NaN from the division.
  if (!(la > 0) || !(lb > 0)) return 0;
  // The clamp keeps rounding just past ±1 from making acos return NaN.
  return std::acos(clamp(dot(a, b) / (la * lb), -1, 1)) * kDegreesPerRadian;
}

}  // namespace

// Enumeration registers fields, statuses and messages and then returns through the base. Other
// messages are matched by name before falling to the base dispatcher.
int32_t eWalkingPhysics::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    using W = eWalkingPhysics;
    e->enumName("ctrl");
    e->enumBoolField("useDummy", eField<&W::useDummy>(), true);
    e->enumBoolField("useAnalog", eField<&W::useAnalog>(), true);
    e->enumBoolField("doNotMove", eField<&W::doNotMove>(), false);
    e->enumBoolField("usePadRotation", eField<&W::usePadRotation>(), false);
    e->enumFloatField("toFullSpeedTime", eField<&W::toFullSpeedTime>(), 0.2f);
    e->enumBoolField("scaleAnimation", eField<&W::scaleAnimation>(), false);
    e->enumFloatField("moveInStandbyWorkaround", eField<&W::moveInStandbyWorkaround>(), -1);
    e->enumFloatField("velocity", eField<&W::velocity>(), 15);
    e->enumBoolField("speedOnButton", eField<&W::speedOnButton>(), false);
    e->enumFloatField("pressureDump", eField<&W::pressureDump>(), 0.1f);
    e->enumFloatField("minPressureValue", eField<&W::minPressureValue>(), 0);
    e->enumFloatField("standV", eField<&W::standV>(), 0);
    e->enumFloatField("verySlowV", eField<&W::verySlowV>(), 2.815f);
    e->enumFloatField("slowV", eField<&W::slowV>(), 6.95f);
    e->enumFloatField("fastV", eField<&W::fastV>(), 17);
    e->enumBoolField("scaleDelta", eField<&W::scaleDelta>(), false);
    e->enumFloatField("maxRateInterpTime", eField<&W::maxRateInterpTime>(), 15);
    e->enumBoolField("enableAnimRateScaling", eField<&W::enableAnimRateScaling>(), false);
    e->enumBoolField("enableFloating", eField<&W::enableFloating>(), false);
    e->enumBoolField("trialResponse", eField<&W::trialResponse>(), false);
    e->enumFloatField("slowModeStickRange", eField<&W::slowModeStickRange>(), 0.95f);
    e->enumFloatField("minSlowVelocity", eField<&W::minSlowVelocity>(), 0);
    e->enumFloatField("maxSlowVelocity", eField<&W::maxSlowVelocity>(), 50);
    e->enumFloatField("minFastVelocity", eField<&W::minFastVelocity>(), 50);
    e->enumFloatField("maxFastVelocity", eField<&W::maxFastVelocity>(), 100);
    // Rate bounds that scripts give but no motion step reads.
    e->enumFloatProp("minSlowRate", 0.2f);
    e->enumFloatProp("maxSlowRate", 1.2f);
    e->enumFloatProp("minFastRate", 0.8f);
    e->enumFloatProp("maxFastRate", 1);
    // currVelocityRange exposes _velocityRange: 0 stand, 1 slow, 2 fast, the values the
    // velocityRange statuses compare against.
    e->enumIntField("currVelocityRange", eField<&W::_velocityRange>(), 0);
    e->enumFloatField("dActorYawVelocity", eField<&W::dActorYawVelocity>(), 0.05f);
    e->enumFloatField("actorYawMaxVelocity", eField<&W::actorYawMaxVelocity>(), 0.5f);
    e->enumFloatField("dMaxVelocity", eField<&W::dMaxVelocity>(), 0.2f);
    e->enumFloatField("targetModeNotifyAngle", eField<&W::targetModeNotifyAngle>(), 45);
    e->enumFloatField("easeMaxTime", eField<&W::easeMaxTime>(), 100);
    e->enumFloatField("easeFrom", eField<&W::easeFrom>(), 0.7f);
    e->enumFloatField("dActorYawVelocityTM", eField<&W::dActorYawVelocityTM>(), 3);
    e->enumFloatField("actorYawMaxVelocityTM", eField<&W::actorYawMaxVelocityTM>(), 25);
    e->enumIntConst("MOTION_SLOW", 1);
    e->enumIntConst("MOTION_FAST", 2);
    for (const char* status : {"motionStand", "motionVerySlow", "motionSlow", "motionFast", "velocityRangeStand",
                               "velocityRangeSlow", "velocityRangeFast", "needDispatch", "checkIfTargetingMode"})
      e->enumStatus(status, nullptr);
    e->enumMessage("enablePadRotation", nullptr);
    e->enumMessage("disablePadRotation", nullptr);
    e->enumMessage("increasePressure", &eFloat::typeInfo);
    e->enumMessage("enterWalk", nullptr);
    e->enumMessage("updateRotation", nullptr);
    e->enumMessage("setDispatched", nullptr);
    return eBasePhysics::dispatcher(object, message);
  }
  eWalkingPhysics* walk = static_cast<eWalkingPhysics*>(object);
  if (!walk) return eBasePhysics::dispatcher(object, message);
  // One branch serves both messages; the flag is true only for the enable message.
  if (message->is("enablePadRotation") || message->is("disablePadRotation")) {
    walk->_padRotationEnabled = message->is("enablePadRotation");
    return 1;
  }
  if (message->is("increasePressure")) {
    // A message without a float payload is ignored but still reported as handled.
    if (const float* value = refMsgFloat(message)) walk->increasePressure(*value);
    return 1;
  }
  if (message->is("enterWalk")) {
    walk->enterWalk();
    return 1;
  }
  if (message->is("updateRotation")) {
    // The flag is consumed once in standardMotion's non-analog branch.
    walk->_updateRotationPending = true;
    return 1;
  }
  if (message->is("setDispatched")) {
    // Clears the flag that enterWalk sets, which the "needDispatch" status reports.
    walk->_needDispatch = false;
    return 1;
  }
  // These reinitialise the walk and answer -1 rather than 1, so the message is not reported as
  // handled here.
  if (message->is("endSubjectiveView") || message->is("quickLoadNotification")) {
    walk->enterWalk();
    return -1;
  }
  return eBasePhysics::dispatcher(object, message);
}

void eWalkingPhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  _speed = 0;
  _animScale = 1;
  _padRotationEnabled = true;
  // With no hook installed there is no navigator, and standardMotion never navigates.
  _gotoNavi = theHeroNaviHooks.findNavigator ? theHeroNaviHooks.findNavigator(actor) : nullptr;
  _rateTime = 0;
  _prevVelocity = ePoint3();
}

void eWalkingPhysics::applyProperties(State* state) {
  ePhysics::applyProperties(state);
  if (_history) _history->setDown();
}

bool eWalkingPhysics::status(const eString& name, eObject* argument) {
  // byRange picks whether a name is compared with _velocityRange or with _motionState.
  static const struct {
    const char* name;
    bool byRange;
    int32_t value;
  } kStates[] = {
      {"motionStand", false, kStand},      {"motionVerySlow", false, kVerySlow}, {"motionSlow", false, kSlow},
      {"motionFast", false, kFast},        {"velocityRangeStand", true, 0},      {"velocityRangeSlow", true, 1},
      {"velocityRangeFast", true, 2},
  };
  for (const auto& s : kStates)
    if (name.equalsText(s.name)) return (s.byRange ? _velocityRange : _motionState) == s.value;
  if (name.equalsText("needDispatch")) return _needDispatch;
  // True only while the stick is active, the filtered stick is a sharp change, and it lies more
  // than targetModeNotifyAngle (45 by default) off the actor's yaw. filteredStickYaw only reads
  // the samples, so this status changes no state.
  if (name.equalsText("checkIfTargetingMode")) {
    if (!_padGadget || !_padGadget->isStickActive()) return false;
    bool sharp = false, against = false;
    const float d = walkingWrapDegrees(filteredStickYaw(sharp, against) - _actorYaw);
    return sharp && std::fabs(d) > targetModeNotifyAngle;
  }
  return ePhysics::status(name, argument);
}

void eWalkingPhysics::restart() {
  ePhysics::restart();
  // Pressure restarts at its floor, from which pressureDump cannot lower it.
  _pressure = minPressureValue;
  _padRotationEnabled = true;
  _rateTime = 0;
  _prevVelocity = ePoint3();
  // initYaws reads the owner's rotation, so it is skipped without one.
  if (_owner) initYaws();
  _turnAroundMode = _updateRotationPending = _needDispatch = _reversing = false;
  clearTrialState();
  _currVelocity = 0;
  // After restart a turn-around eases over easeMaxTime; after enterWalk, which clears this flag,
  // the first one eases over half of it.
  _easeDone = true;
}

void eWalkingPhysics::enterWalk() {
  _yawVelocity = 0;
  _turnAroundMode = _sharpTurn = _reversing = false;
  if (_history) {
    const ePoint3 v = _history->getVelocity();
    // Taken from the history's horizontal speed so that trialMotion continues at the speed the
    // hero entered with.
    _currVelocity = std::sqrt(v.x * v.x + v.y * v.y);
  }
  clearTrialState();
  if (_owner) initYaws();
  _needDispatch = true;
  _easeDone = false;
}

void eWalkingPhysics::increasePressure(float value) {
  // Scaled by the frame step and held to minPressureValue..1: a value of 0.5 at dt 2 adds 1.0.
  _pressure = clamp(_pressure + value * _deltaTime, minPressureValue, 1);
}

void eWalkingPhysics::initYaws() { _moveYaw = _actorYaw = yawOf(_owner->getLocal().rotation); }

void eWalkingPhysics::clearTrialState() {
  // With every sample zeroed, the next filteredStickYaw reports a sharp turn because the newest
  // sample has no length.
  for (ePoint3& s : _stickSamples) s = ePoint3();
  _sharpTurn = false;
  _yawVelocity = 0;
}

float eWalkingPhysics::filteredStickYaw(bool& sharp, bool& against) {
  const ePoint3 stick = _padGadget->getStick();
  const ePoint3& newest = _stickSamples[0];
  // A stick pointing against the newest sample skips the filter, so a reversal is not averaged
  // into a sideways heading.
  against = dot(stick, newest) < 0;
  ePoint3 filtered = stick;
  if (!against) {
    filtered = stick * kCurrentWeight;
    for (int32_t i = 0; i < 5; ++i) filtered += _stickSamples[i] * kSampleWeights[i];
  }
  // Sharp when the stick moved more than the notify angle since the last sample, or when no sample
  // is stored yet.
  sharp = angleBetween(stick, newest) > targetModeNotifyAngle || newest.length() < 1e-3f;
  const eQuat heading = _padGadget->getStickHeading(filtered);
  return yawOf(heading);
}

float eWalkingPhysics::slopeFactor() const {
  const float r = _history->getSlopeTimeRatio();
  // The history's ratio applies only while the hero pushes into a slope and the ratio lies in
  // 0..1; otherwise the step is not reduced.
  return r >= 0 && r <= 1 && _history->_pushingIntoSlope ? r : 1;
}

ePoint3 eWalkingPhysics::computeMotion() {
  // A frame without time moves nothing and keeps the velocity it had.
  if (!(_deltaTime > 0)) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  // A navigation target always uses standardMotion, since only that response steers toward it.
  if (trialResponse && !(_gotoNavi && _gotoNavi->getTarget())) return trialMotion();
  return standardMotion();
}

ePoint3 eWalkingPhysics::standardMotion() {
  const float dt = _deltaTime;
  // The scene's step, not the actor's: used for the rate ramp and the floating floor.
  const float sceneStep = eScene::currentStep();
  // Pressure decays each frame: pressureDump 0.1 at dt 1 removes 0.1.
  _pressure = clamp(_pressure - pressureDump * dt, minPressureValue, 1);
  float stick = _padGadget->getStickLength();
  const bool stickActive = _padGadget->isStickActive();
  eQuat rotation = _oldSRP.rotation;

  bool navigating = false;
  eQuat naviRotation = rotation;
  if (eTransform* target = _gotoNavi ? _gotoNavi->getTarget() : nullptr) {
    ePoint3 d = target->getWorld().position - _oldSRP.position;
    d.z = 0;
    const float dist = d.length();
    // Reported on the frame the hero comes within range; that frame does not navigate.
    if (dist <= kArrivalPerFrame * dt) {
      // Told once: the order ends with the report.
      _gotoNavi->notifyReached();
    } else {
      navigating = true;
      // A half turn is added because the hero's forward is -y, so it faces d rather than away from
      // it.
      const int32_t heading = binaryAngleOfRadians(std::atan2(d.x, d.y) + float(M_PI));
      const eQuat toward = eAxisAngle{ePoint3(0, 0, 1), heading}.toQuat();
      naviRotation = eQuat::slerp(rotation, toward, kNaviTurn);
      naviRotation.normalize();
      // Near targets slow the approach: dist 112.5 gives sqrt(0.25) = 0.5, and anything under 72
      // units is held at 0.4.
      if (dist > kRunDistance || _gotoNavi->isRun()) {
        _velocityRange = 2;
        stick = 1;
      } else {
        _velocityRange = 1;
        stick = clamp(std::sqrt(dist / kRunDistance), kMinNaviSpeed, 1);
      }
    }
  }

  if (useDummy) {
    if (speedOnButton) {
      _speed = _pressure;
    } else if (stickActive || navigating) {
      // Ramps by toFullSpeedTime x dt, faster for a slower animation, and is held between the dead
      // zone and the stick length: 0.2 a frame at dt 1 and rate 1.
      _speed = clamp(_speed + toFullSpeedTime * dt / stepRate(), _padGadget->getDeadZone(), stick);
    } else {
      _speed = 0;
    }
  }
  const float value = useAnalog ? _speed : 1;

  if (!speedOnButton) {
    float low = 1, high = 1, v = 0;
    // With value 0.5 in the very slow band, v = (0.5 - 0.2) / 0.45 ≈ 0.667 and matched = (1 +
    // 0.667 x 1.815) / 2.815 ≈ 0.785. In the fast band, value 1 gives exactly 1.
    if (stick <= kStandStick) {
      _motionState = kStand;
    } else if (stick <= kVerySlowStick) {
      _motionState = kVerySlow;
      v = (value - kStandStick) / (kVerySlowStick - kStandStick);
      high = verySlowV;
    } else {
      _motionState = kFast;
      v = (value - kStandStick) / (1 - kStandStick);
      low = slowV;
      high = fastV;
    }
    // An animation speed of 0 or below, or one no float holds, matches
    // nothing: the mode's own rate stays.
    const float matched = (low + v * (high - low)) / high;
    _animScale = _motionState != kStand && scaleAnimation && high > 0 && std::isfinite(matched) ? matched : _animRate;
    float factor = 1;
    if (stickActive && enableAnimRateScaling) {
      _rateTime += sceneStep;
      // The rate climbs from 0.3 to 1 over maxRateInterpTime of scene time: with 15, it is 0.5
      // after 7.5.
      factor = clamp(_rateTime / maxRateInterpTime, kMinRateFactor, 1);
    } else {
      _rateTime = 0;
    }
    _owner->setRate(factor * _animScale, 0);
  }

  ePoint3 m;
  const float rootScale = _ctrlSRP.scale * _newSRP.scale;
  if (!useDummy) {
    // Without root motion, the step is velocity x dt x stick straight ahead (-y).
    m = ePoint3(0, -velocity * dt * stick, 0);
  } else if (moveInStandbyWorkaround >= 0) {
    // A fixed forward step scaled like root motion and by the speed, divided by the animation rate
    // so that a slowed animation does not slow it.
    m = ePoint3(0, -dt * moveInStandbyWorkaround, 0) * (rootScale * value / stepRate());
  } else {
    const float k = speedOnButton ? value : scaleDelta ? _speed : 1;
    m = _ctrlSRP.position * (rootScale * k);
  }
  // A nonzero step is raised to the previous velocity x scene step: a last velocity of 10 at step
  // 1 lifts a step of 4 to 10. A zero step stays zero.
  if (enableFloating && sceneStep > 0) {
    const float floor = _prevVelocity.length() * sceneStep;
    const float length = m.length();
    if (length > 0 && length < floor) m *= floor / length;
  }

  ePoint3 displacement;
  if ((stickActive || navigating || speedOnButton) && (useAnalog || speedOnButton)) {
    if (navigating)
      rotation = naviRotation;
    else if (_padRotationEnabled)
      rotation = padRotation(rotation, stickActive);
    // With doNotMove the step follows the stick's heading while the facing follows the rotation
    // chosen above.
    const eQuat direction = doNotMove ? _padGadget->getStickHeading(_padGadget->getStick()) : rotation;
    // Slower on slopes: only the ground's upright share of the step counts.
    const float length = m.length() * slopeFactor() * std::fabs(_tia.getGroundNormal().z);
    displacement = direction.rotate(m.normalized()) * length;
  } else if (!useAnalog) {
    if (usePadRotation && _padRotationEnabled) rotation = _padGadget->getTargetRotation();
    if (_updateRotationPending) {
      if (stickActive) rotation = _padGadget->getStickHeading(_padGadget->getStick());
      _updateRotationPending = false;
    }
    displacement = rotation.rotate(m);
  }

  _newSRP = eSRP{rotation, _oldSRP.position + displacement, _oldSRP.scale};
  // The velocity is multiplied by the animation scale, unlike the velocity the trial response
  // records.
  _history->setVelocity(displacement * _animScale / dt);
  // A paused or first frame has no scene time: the last velocity stands.
  if (sceneStep > 0) _prevVelocity = displacement / sceneStep;
  return displacement;
}

eQuat eWalkingPhysics::padRotation(const eQuat& old, bool stickActive) {
  // The tracker's turn speed grows by a tenth of a degree a frame: a stick
  // pulled back would walk the hero on the old way for some 40 frames while
  // the follow camera, swinging round behind it, carried "back" along. A
  // stick turned by the pad's reversal angle or more turns the hero at the
  // physics frame's rate instead, until it faces the stick within a degree.
  if (!stickActive) {
    _reversing = false;
    return _padGadget->getTargetRotation();
  }
  const float off = std::fabs(walkingWrapDegrees(yawOf(_padGadget->getStickHeading(_padGadget->getStick())) - yawOf(old)));
  if (off >= _padGadget->staticDeltaAngle) _reversing = true;
  if (off < kReversalDone) _reversing = false;
  return _reversing ? turnTowardStick(old) : _padGadget->getTargetRotation();
}

float eWalkingPhysics::stepRate() const { return _animScale > 0 ? std::fmax(_animScale, kSlowestRate) : 1; }

ePoint3 eWalkingPhysics::trialMotion() {
  // The scene's frame, not the actor's: this response sets the animation
  // rate (the ease), which scales the actor's own step.
  const float dt = eScene::currentStep();
  const bool stickActive = _padGadget->isStickActive();
  if (stickActive) {
    bool against = false;
    // The sharp flag is written straight into _sharpTurn, which the turn-around check below reads.
    _stickYaw = filteredStickYaw(_sharpTurn, against);
    if (against) {
      _yawVelocity = 0;
      // The old direction leaves the filter with the reversal: kept, it
      // would cancel the new one a frame later and leave no heading.
      for (ePoint3& s : _stickSamples) s = ePoint3();
    }
    // Newest at index 0; the oldest of the five samples drops off.
    for (int32_t i = 4; i > 0; --i) _stickSamples[i] = _stickSamples[i - 1];
    _stickSamples[0] = _padGadget->getStick();

    const float accel = _turnAroundMode ? dActorYawVelocityTM : dActorYawVelocity;
    const float limit = _turnAroundMode ? actorYawMaxVelocityTM : actorYawMaxVelocity;
    // The turn speed grows by accel x dt up to its limit; the turn-around values (3 and 25 by
    // default) are far above the normal 0.05 and 0.5.
    _yawVelocity = std::fmin(_yawVelocity + accel * dt, limit);
    // Within a degree the turn speed is reset, so approachYaw takes no step this frame.
    if (std::fabs(walkingWrapDegrees(_stickYaw - _moveYaw)) < 1) _yawVelocity = 0;
    _moveYaw = approachYaw(_moveYaw, _stickYaw, _yawVelocity * dt);
    if (!_turnAroundMode) {
      // A sharp stick more than the notify angle off the actor snaps the actor to the stick,
      // restarts the speed and the ease, and leaves _moveYaw to catch up.
      if (_sharpTurn && std::fabs(walkingWrapDegrees(_stickYaw - _actorYaw)) > targetModeNotifyAngle) {
        _turnAroundMode = true;
        _currVelocity = _yawVelocity = _easeTime = 0;
        _actorYaw = _stickYaw;
      } else {
        _actorYaw = _moveYaw;
      }
    } else {
      _actorYaw = _stickYaw;
      // Turn-around ends once the move yaw is within 0.1 degree of the stick.
      if (std::fabs(walkingWrapDegrees(_moveYaw - _stickYaw)) <= 0.1f) {
        _turnAroundMode = false;
        _easeDone = true;
        _yawVelocity = 0;
      }
    }
  } else {
    // With the stick released, both yaws follow the current rotation, so a later press starts from
    // it.
    _moveYaw = _actorYaw = yawOf(_oldSRP.rotation);
    _turnAroundMode = false;
    _yawVelocity = 0;
  }

  float ease = 1;
  if (!stickActive) {
    _velocityRange = 0;
    _currVelocity = _easeTime = _yawVelocity = 0;
  } else {
    float s = _padGadget->getStickLength();
    if (_turnAroundMode && easeMaxTime > 0) {
      _easeTime += dt;
      const float limit = _easeDone ? easeMaxTime : easeMaxTime / 2;
      // The ease progress is the fraction of the limit: _easeTime 25 with a limit of 50 gives 0.5.
      ease = easeInOut(clamp(_easeTime / limit, 0, 1), easeFrom, 0);
      s *= ease;
    }
    const float boundary = slowModeStickRange * (_velocityRange == 2 ? kFastRangeHysteresis : 1);
    float target;
    if (s > boundary) {
      // In the fast range s may lie between 0.855 and 0.95, where u clamps to 0 and the target is
      // minFastVelocity: s 1 gives 100, s 0.9 gives 50.
      const float u = std::fmax(0.0f, (s - slowModeStickRange) / (1 - slowModeStickRange));
      target = minFastVelocity + u * (maxFastVelocity - minFastVelocity);
      _velocityRange = 2;
    } else {
      // s 0.475 gives 0.5 x 50 = 25 with the default bounds.
      target = minSlowVelocity + s / slowModeStickRange * (maxSlowVelocity - minSlowVelocity);
      _velocityRange = 1;
    }
    const float change = dMaxVelocity * dt;
    // Moves toward the target by at most dMaxVelocity x dt: with 0.2, going from 0 to 50 takes 250
    // units of scene time.
    _currVelocity += clamp(target - _currVelocity, -change, change);
  }

  const float length = _currVelocity * dt * ease * slopeFactor() * std::fabs(_tia.getGroundNormal().z);
  // The step follows the move yaw while the actor faces _actorYaw, which differ during a
  // turn-around.
  const ePoint3 displacement = yawQuat(_moveYaw).rotate(ePoint3(0, -length, 0));
  _newSRP = eSRP{yawQuat(_actorYaw), _oldSRP.position + displacement, _oldSRP.scale};
  // The ease also slows the animation, in step with the shortened stride.
  _owner->setRate(ease, 0);
  // Per frame of the actor's step: the ease in both cancels.
  _history->setVelocity(displacement / _deltaTime);
  return displacement;
}

int32_t eSpeedUpPhysics::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    // Given by scripts, read by no step.
    e->enumFloatProp("rotInertia", 0.1f);
  }
  return eWalkingPhysics::dispatcher(object, message);
}

ePoint3 eSpeedUpPhysics::computeMotion() {
  if (!(_deltaTime > 0)) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  eQuat rotation = _oldSRP.rotation;
  // At once, not at the pad's tracking rate: the power's point.
  if (_padGadget->isStickActive()) rotation = _padGadget->getStickHeading(_padGadget->getStick());
  // On a wall only a fifth of the root motion is applied.
  const float share = _moveOnTheWall ? kSpeedUpWallShare : 1;
  const ePoint3 displacement = rotation.rotate(_ctrlSRP.position * (_ctrlSRP.scale * _newSRP.scale * share));
  _newSRP = eSRP{rotation, _oldSRP.position + displacement, _oldSRP.scale};
  // dt is above zero here because of the early return.
  _history->setVelocity(displacement / _deltaTime);
  return displacement;
}
