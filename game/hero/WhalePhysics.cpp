/*
 * Drives the motor boat movement mode each frame. update steps gravity, sends the contact-change
 * events left by collision responses, decays the pressure, runs the base frame and then mixes the
 * engine sound. computeMotion reads the stick and updates the hold time, yaw velocity and cruise
 * speed. It takes the controller's move as a delta, adds travel along _travelRotation, gravity and
 * any push impulse, then calls steer, which turns the model heading and lets the travel heading
 * follow. The dispatcher publishes the script fields, messages, statuses and events and handles
 * the boat's own messages. begin looks up the required companions, and restart resets the per-run
 * state.
 */
#include "game/hero/WhalePhysics.h"

#include <cmath>
#include <iostream>

#include "app/PadGadget.h"
#include "app/Profiler.h"
#include "audio/Emitter.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/gadgets/Gravity.h"
#include "game/hero/History.h"
#include "game/hero/WhaleManager.h"
#include "jix/Actor.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eWhalePhysics, "eWhalePhysics", 0x0002DF21, &ePhysics::typeInfo, plain, eWhalePhysics::dispatcher)

namespace {

// Both samples are fetched once in begin through eAudio::getSample; engineSound plays the engine
// sample, and the splash sample plays on the first frame after a flight.
constexpr const char* kEngineSample = "objects//motorowka//engine.wav";
constexpr const char* kSplashSample = "objects//motorowka//splash.wav";
// The stick's dead band for steering and the hold time.
constexpr float kWhalePhysicsStickBand = 0.2f;
// A steering difference this large or larger closes in jumps of its size.
constexpr float kYawJump = 45;
// The debug graph's page of the movement modes ('\' count modulo 13).
constexpr int32_t kWhalePhysicsGraphPages = 13;
// debugGraphs writes its probes only when the debug key count modulo kWhalePhysicsGraphPages
// equals this value, for example after 2, 15 or 28 presses.
constexpr int32_t kWhalePhysicsModesPage = 2;

// The factor 180/pi, used in restart to turn atan2's radians into the degree headings that steer
// works in.
constexpr float kWhalePhysicsRadToDeg = 57.295776f;

// The rotation about +z by a heading in degrees.
eQuat headingRotation(float degrees) { return eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(degrees)}.toQuat(); }

// An angle in degrees as its remainder by 360, then into 0..360 (a tiny
// negative remainder would round up to 360 itself).
float degrees360(float a) {
  // std::fmod keeps the sign of its first argument: -30 stays -30 and then becomes 330 below,
  // while 725 becomes 5.
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360;
  return a < 360 ? a : 0;
}

}  // namespace

eWhalePhysics::eWhalePhysics() = default;
eWhalePhysics::~eWhalePhysics() = default;

// An enumeration message gets the script-visible fields with their defaults, which match the
// member initializers, plus the messages, statuses and events, and is then passed on to the base
// dispatcher as well. Every other message is matched by name against the boat, and an unmatched
// one goes on to eBasePhysics::dispatcher.
int32_t eWhalePhysics::dispatcher(eObject* object, eMsg* message) {
  using W = eWhalePhysics;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumFloatField("maxSpeed", eField<&W::_maxSpeed>(), 80);
    e->enumFloatField("dspeed", eField<&W::dspeed>(), 1);
    e->enumFloatField("mdspeed", eField<&W::mdspeed>(), 0.1f);
    e->enumFloatField("minSpeed", eField<&W::minSpeed>(), 40);
    e->enumFloatField("dirInterpolation", eField<&W::dirInterpolation>(), 0.03f);
    e->enumFloatField("inertia", eField<&W::inertia>(), 20);
    e->enumBoolField("setOnGround", eField<&W::setOnGround>(), false);
    e->enumFloatField("maxLeftXTime", eField<&W::maxLeftXTime>(), 15);
    e->enumFloatField("actorYawStep", eField<&W::actorYawStep>(), 3);
    e->enumBoolField("useAnalog", eField<&W::useAnalog>(), true);
    e->enumBoolField("prowUpMode", eField<&W::prowUpMode>(), false);
    e->enumBoolField("useDummy", eField<&W::useDummy>(), false);
    e->enumBoolField("forceFrontCollision", eField<&W::forceFrontCollision>(), false);
    e->enumFloatField("actorRotationYawStep", eField<&W::actorRotationYawStep>(), 0.3f);
    e->enumBoolField("skipJumperCollisionCheck", eField<&W::skipJumperCollisionCheck>(), false);
    e->enumFloatField("maxYawVelocity", eField<&W::maxYawVelocity>(), 4);
    e->enumFloatField("yawVelocityDec", eField<&W::yawVelocityDec>(), 1);
    e->enumFloatField("yawVelocityInc", eField<&W::yawVelocityInc>(), 1);
    e->enumFloatField("maxImpulseTime", eField<&W::maxImpulseTime>(), 60);
    e->enumFloatField("pressureDecrease", eField<&W::pressureDecrease>(), 0.05f);
    e->enumMessage("clearJumper", nullptr);
    e->enumMessage("decreaseVelocity", &eFloat::typeInfo);
    e->enumMessage("increasePressure", &eFloat::typeInfo);
    e->enumMessage("stopEngine", nullptr);
    e->enumStatus("rightContact", nullptr);
    e->enumStatus("leftContact", nullptr);
    e->enumStatus("prowCollision", nullptr);
    e->enumStatus("frontCollision", nullptr);
    e->enumEvent("rightContact", nullptr);
    e->enumEvent("leftContact", nullptr);
    e->enumEvent("rightContactOff", nullptr);
    e->enumEvent("leftContactOff", nullptr);
    e->enumEvent("endSpline", nullptr);
    return eBasePhysics::dispatcher(object, message);
  }
  W* boat = static_cast<W*>(object);
  // With a null object there is nothing to act on, so the base dispatcher gets the message
  // unchanged.
  if (!boat) return eBasePhysics::dispatcher(object, message);
  if (message->is("clearJumper")) {
    // spherePush ignores _jumper only while skipJumperCollisionCheck is set, so clearing it makes
    // that ramp collide again; the manager's own _jumper is left as it is.
    boat->_jumper = nullptr;
    return 1;
  }
  if (message->is("decreaseVelocity")) {
    // A message without a float payload is still answered with 1 but changes nothing.
    if (const float* v = refMsgFloat(message)) boat->decreaseVelocity(*v);
    return 1;
  }
  if (message->is("increasePressure")) {
    // The pressure stays within 0..1; for example, 0.8 plus 0.5 gives 1.
    if (const float* v = refMsgFloat(message)) boat->_pressure = clamp(boat->_pressure + *v, 0, 1);
    return 1;
  }
  if (message->is("stopEngine")) {
    boat->stopEngine();
    return 1;
  }
  if (message->is("otherMotorBoatCollision")) {
    // Another boat bumped into this one: pushed away from it for a while.
    if (Actor* other = eKindCast<Actor>(message->_sender); other && boat->_owner) {
      // computeMotion counts _impulseTime down by the scene step and adds _impulseDirection scaled
      // by _impulseTime*25/maxImpulseTime. At the default 60 that is 25 units on the first frame
      // and 12.5 halfway, pointing from the other boat toward this one.
      boat->_impulseTime = boat->maxImpulseTime;
      boat->_impulseDirection = (boat->_owner->getWorld().position - other->getWorld().position).normalized();
    }
    return 1;
  }
  return eBasePhysics::dispatcher(object, message);
}

void eWhalePhysics::decreaseVelocity(float v) {
  // For example, with _currMaxSpeed at 60, a v of 30 gives 30, which is clamped up to minSpeed 40.
  // Zeroing the pressure also drops the throttle target to minSpeed unless a held turn supplies
  // some throttle.
  _currMaxSpeed = clamp(_currMaxSpeed - v, minSpeed, _maxSpeed);
  _pressure = 0;
}

void eWhalePhysics::stopEngine() {
  std::cout << "stopEnginestopEngine stopEngine stopEngine stopEngine stopEngine stopEngine" << std::endl;
  // engineSound multiplies the emitted volume by this factor on every frame, so the engine stays
  // silent until restart sets it back to 1.
  _engineVolumeFactor = 0;
  if (_engineSound) _engineSound->setVolume(0);
}

void eWhalePhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  // collisionResponse sets this node's alpha each frame, so a missing node is reported here
  // through error.
  _wake = actor->findNodeByName(eString("+killwasser"));
  if (!_wake) error("no +killwasser");
  _manager = static_cast<eWhaleManager*>(actor->findGadget(&eWhaleManager::typeInfo));
  if (!_manager) error("no eWhaleManager.");
  _gravity = static_cast<eGravity*>(findGadgetInState(state, &eGravity::typeInfo));
  if (!_gravity) error("no gravity.");
  _leftNow = _leftBefore = _rightNow = _rightBefore = false;
  _sphere.setSecondPass(kIceJump, false);
  _sphere.setSkipFlags(eIsectAction::NO_HERO);
  // The weak link lets engineSound check for the emitter on every frame before it plays anything.
  _ambient = eKindCast<eSndEmiter>(getSceneAmbientSoundEmitter(eScene::getCurrent()));
  _engineSample = eAudio::getSample(kEngineSample);
  _splashSample = eAudio::getSample(kSplashSample);
  // The travel direction starts where the actor faces; steer then rebuilds it from
  // _actorRotationYaw.
  _travelRotation = actor->getWorld().rotation;
  _rampMarkerBefore = _rampMarkerNow = false;
}

void eWhalePhysics::applyProperties(State*) {
  // The boat's own controller moves it; computeMotion takes that move as
  // the frame's controller delta and undoes it. On entry, not at begin,
  // which runs for every state of the script: a hero that walks first
  // would be carried by its animation.
  _owner->_flags |= NF_CTRL_APPLIED;
}

// Clears the flag set in applyProperties, so the controller-move handling does not outlive this
// state.
void eWhalePhysics::leaveState(State*) { _owner->_flags &= ~NF_CTRL_APPLIED; }

bool eWhalePhysics::status(const eString& name, eObject* argument) {
  // These report the _Before flags, which collisionResponse copies from the _Now flags at the
  // start of each response.
  if (name.equalsText("rightContact")) return _rightBefore;
  if (name.equalsText("leftContact")) return _leftBefore;
  if (name.equalsText("frontCollision")) return _frontCollision;
  // This mode never rides a spline and has no prow test of its own.
  if (name.equalsText("prowCollision") || name.equalsText("onSpline")) return false;
  return ePhysics::status(name, argument);
}

void eWhalePhysics::restart() {
  _currMaxSpeed = minSpeed;
  _stickX = _stickY = 0;
  if (_owner) {
    // Starts the history at full speed along the actor's local -y axis; unrotated, that is (0,
    // -80, 0) with the default maxSpeed.
    _history->setVelocity(_owner->getWorld().rotation.rotate(ePoint3(0, -_maxSpeed, 0)));
    const ePoint3 back = _owner->getLocal().rotation.rotate(ePoint3(0, 1, 0));
    // With an identity rotation, back is (0,1,0) and atan2(0,1) is 0, so both headings start at 0,
    // which headingRotation(0) turns back into the identity.
    _steeringYaw = _actorRotationYaw = std::atan2(back.x, back.y) * kWhalePhysicsRadToDeg;
    _travelRotation = _owner->getWorld().rotation;
  }
  _leftNow = _leftBefore = _rightNow = _rightBefore = false;
  // Dropping the reference makes engineSound start the engine sample again on the next update if
  // the ambient emitter exists.
  _engineSound = nullptr;
  _airborne = false;
  // engineSound eases these values toward their targets, so the sound starts quiet and low after a
  // restart.
  _pitchTarget = _pitch = 0.8f;
  _volumeTarget = _volume = 0.2f;
  if (_history) _history->putMeOnTracePoint();
  _engineVolumeFactor = 1;
  _yawVelocity = 0;
  _turnDirection = 0;
  _rampMarkerBefore = _rampMarkerNow = false;
  // The pressure decay in update reads _deltaTime before the first computeMotion has set it, so it
  // starts at a half step.
  _deltaTime = 0.5f;
  _pressure = 0;
  // A negative time means no impulse, because computeMotion adds the push only while _impulseTime
  // is 0 or more.
  _impulseTime = -1;
}

void eWhalePhysics::update(eAnimate& player) {
  // Gravity is stepped only while it is on, that is, while the boat is off the water.
  if (!_gravity->isOff()) _gravity->step(player._lastStep);
  auto tell = [this](const char* name) {
    const eRef<eMsg> m = new eMsg(eString(name));
    send(_owner, m);
  };
  // Events fire only on changes between the last two responses. For example, _leftNow true with
  // _leftBefore false sends leftContact; the next response copies Now into Before, so the event is
  // not repeated.
  if (_leftNow && !_leftBefore) tell("leftContact");
  if (_rightNow && !_rightBefore) tell("rightContact");
  if (!_leftNow && _leftBefore) tell("leftContactOff");
  if (!_rightNow && _rightBefore) tell("rightContactOff");
  // The decay uses the step of the frame before.
  _pressure = clamp(_pressure - pressureDecrease * _deltaTime, 0, 1);
  ePhysics::update(player);
  engineSound();
}

void eWhalePhysics::engineSound() {
  eSndEmiter* ambient = _ambient;
  // The engine starts only once and only when the ambient emitter exists; otherwise it is tried
  // again on every frame.
  if (!_engineSound && ambient) _engineSound = ambient->play(_engineSample, 0, 1, 0);
  if (useDummy) {
    _volumeTarget = 0.3f;
    _pitchTarget = 0.7f;
  } else {
    // At a speed of 40 the targets are 0.64 volume and 1.02 pitch; at 80 they are 0.88 and 1.34.
    // The volume reaches its 0.9 cap at about 83, and the pitch its 1.8 cap at 137.5.
    _volumeTarget = clamp(_currMaxSpeed / 100 * 0.6f + 0.4f, 0.4f, 0.9f);
    _pitchTarget = clamp(_currMaxSpeed / 100 * 0.8f + 0.7f, 0.7f, 1.8f);
  }
  // Gravity is on while the boat flies; the first frame it is off again is
  // the landing.
  if (_gravity->isOff() && _landingPending) {
    _airborne = _landingPending = false;
    if (ambient) ambient->play(_splashSample, 0.7f, 1, 0);
  } else if (!_gravity->isOff()) {
    // While gravity is on, both flags stay set, and _airborne then overrides the speed-based
    // targets below.
    _landingPending = _airborne = true;
  }
  if (_airborne) {
    _volumeTarget = 0.8f;
    _pitchTarget = 2;
  }
  // The easing is per frame, not per time step: a pitch of 0.8 with a target of 2 becomes 0.92
  // after one frame.
  _pitch = 0.9f * _pitch + 0.1f * _pitchTarget;
  _volume = 0.9f * _volume + 0.1f * _volumeTarget;
  if (_engineSound) {
    // stopEngine's zero factor silences the sound here while the pitch still follows the targets.
    _engineSound->setVolume(_volume * 0.15f * _engineVolumeFactor);
    _engineSound->setPitch(_pitch);
  }
}

ePoint3 eWhalePhysics::computeMotion() {
  // The step is clamped to 0..3, so a long frame moves the boat at most three steps' worth.
  _deltaTime = clamp(eScene::currentStep(), 0, 3);
  // A frame without time moves nothing.
  if (!(_deltaTime > 0)) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  const float dt = _deltaTime;
  _prevStickX = _stickX;
  _prevStickY = _stickY;
  const ePoint3 stick = _padGadget->getStick();
  _stickX = stick.x;
  _stickY = stick.y;

  // How long the stick has been held to one side, signed; back toward 0
  // once released.
  if (_stickX < -kWhalePhysicsStickBand) {
    _turnDirection = -1;
    // Each frame held left moves the time down by dt, for example to -2 after two frames of 1, and
    // it stops at -maxLeftXTime, which is -15 by default.
    _holdTime = clamp(_holdTime - dt, -maxLeftXTime, maxLeftXTime);
  } else if (_stickX > kWhalePhysicsStickBand) {
    _turnDirection = 1;
    _holdTime = clamp(_holdTime + dt, -maxLeftXTime, maxLeftXTime);
  } else {
    const float before = _holdTime;
    // After the stick is released, the time decays toward 0 by dt. Once the stick was also inside
    // the band on the frame before, crossing zero snaps it to 0: 0.5 with a dt of 1 would become
    // -0.5, the product -0.25 is 0 or less, and the time becomes 0.
    _holdTime = clamp(_holdTime > 0 ? _holdTime - dt : _holdTime + dt, -maxLeftXTime, maxLeftXTime);
    if (std::fabs(_prevStickX) <= kWhalePhysicsStickBand && _holdTime * before <= 0) _holdTime = 0;
  }
  // The yaw velocity rises by yawVelocityInc per step while the stick is outside the band, up to
  // maxYawVelocity, and falls by yawVelocityDec per step to 0 inside it.
  if (std::fabs(_stickX) <= kWhalePhysicsStickBand)
    _yawVelocity = std::max(_yawVelocity - yawVelocityDec * dt, 0.0f);
  else
    _yawVelocity = std::min(_yawVelocity + yawVelocityInc * dt, maxYawVelocity);

  // Throttle: a held turn keeps a little throttle even without pressure.
  float p = useAnalog ? _pressure : 1;
  // For example, with no pressure and a hold time of -7.5 of 15, p is 7.5/15*0.1, which gives
  // 0.05.
  if (p < 0.1f && std::fabs(_holdTime) > 0.1f) p = std::fabs(_holdTime) / maxLeftXTime * 0.1f;
  // With the defaults, p 0 gives a target of 40, p 0.5 gives 60, and p 1 gives 80.
  const float target = (_maxSpeed - minSpeed) * p + minSpeed;
  // Speed rises by at most dspeed per step and falls by at most mdspeed, so going from 40 to 80
  // takes 40 steps of 1, and the way back takes 400 steps.
  _currMaxSpeed += dt * clamp(target - _currMaxSpeed, -mdspeed, dspeed);
  _currMaxSpeed = clamp(_currMaxSpeed, minSpeed, _maxSpeed);

  // The boat's controller moved it this frame: that move becomes the delta
  // and the boat goes back to where the last frame left it.
  const ePoint3 before = _owner->getPrevWorld().position;
  const ePoint3 ctrl = _owner->getLocal().position - before;
  _ctrlSRP.position = ctrl;
  _owner->_local.position = before;
  _owner->markBoundDirty();
  _oldSRP.position = before;

  // Motion.
  const ePoint3 old = _oldSRP.position;
  // Travel follows _travelRotation's local -y axis, not the model heading, which is why turns
  // slide; in useDummy mode only the controller's move remains.
  const ePoint3 v = useDummy ? ePoint3() : _travelRotation.rotate(ePoint3(0, -_currMaxSpeed * dt, 0));
  ePoint3 next = old + v + ePoint3(ctrl.x, ctrl.y, 0);
  // In useDummy mode the throttle is the controller's horizontal speed over maxSpeed; for example,
  // a move of (40,0) over a dt of 1 with maxSpeed 80 gives 0.5.
  const float k = useDummy ? std::sqrt(ctrl.x * ctrl.x + ctrl.y * ctrl.y) / dt / _maxSpeed : _currMaxSpeed / _maxSpeed;
  _manager->setThrottle(k);
  // The controller's vertical move counts only while gravity is off; in flight, gravity's own
  // delta replaces it.
  next.z += _gravity->isOff() ? ctrl.z : _gravity->getActDelta();
  _impulseTime -= eScene::currentStep();
  // The push is added per frame and not scaled by dt: at 30 of 60 remaining it adds 12.5 units
  // along _impulseDirection.
  if (_impulseTime >= 0) next = next + _impulseDirection * (_impulseTime * 25 / maxImpulseTime);
  const ePoint3 velocity = _history->getVelocity();
  // Only the horizontal velocity is derived here, from this frame's planned move; the vertical
  // part is kept from the history.
  _history->setVelocity(ePoint3((next.x - old.x) / dt, (next.y - old.y) / dt, velocity.z));
  _newSRP.position = next;

  steer();
  debugGraphs();
  // The delta runs from the reset position to the planned one; steer has already set the new
  // rotation.
  return _newSRP.position - _oldSRP.position;
}

void eWhalePhysics::steer() {
  const float dt = _deltaTime;
  // Inside the band, the last turn direction keeps the heading turning while the yaw velocity
  // decays to 0, so the boat eases out of a turn instead of stopping it at once.
  const float u = (std::fabs(_stickX) > kWhalePhysicsStickBand ? _stickX : _turnDirection) * _yawVelocity;
  // This caps a step at yawVelocity*dt degrees, for example 4 at full yaw velocity with a dt of 1.
  const float most = _yawVelocity * dt;
  // Only differences of the heading are used: it is kept in 0..360.
  _steeringYaw = degrees360(_steeringYaw + clamp(u * dt, -most, most));
  _newSRP.rotation = headingRotation(_steeringYaw);
  // The travel direction follows the model: slower at speed, and a large
  // difference closes in jumps.
  float d = degrees360(_steeringYaw) - degrees360(_actorRotationYaw);
  // This wraps the difference into -180..180: a steering yaw of 10 against a travel yaw of 350
  // gives -340, which becomes 20.
  if (d < -180) d += 360;
  if (d > 180) d -= 360;
  // With the defaults 0.3 and 3, the step s is 0.9 at full speed and (0.3+0.7*0.5)*3 = 1.95 at
  // half speed, so the travel heading follows the model faster when the boat is slower.
  if (std::fabs(d) < kYawJump) {
    const float s =
        (actorRotationYawStep + (1 - actorRotationYawStep) * (1 - _currMaxSpeed / _maxSpeed)) * actorYawStep;
    _actorRotationYaw = degrees360(_actorRotationYaw + clamp(d, -s, s));
  } else {
    // A difference of 45 or more closes by exactly 45 per frame toward the model heading.
    _actorRotationYaw = degrees360(_actorRotationYaw + (d > 0 ? kYawJump : -kYawJump));
  }
  _travelRotation = headingRotation(_actorRotationYaw);
}

void eWhalePhysics::debugGraphs() const {
  if (getDebugKeyCount('\\') % kWhalePhysicsGraphPages != kWhalePhysicsModesPage) return;
  const struct {
    float value;
    const char* name;
  } channels[] = {
      {std::fmod(_steeringYaw, 360.0f) / 3.6f, "fmodf(dirYaw, 360.0f)/3.6f"},
      {std::fmod(_actorRotationYaw, 360.0f) / 3.6f, "fmodf(_actorRotationYaw, 360.0f)/3.6f"},
      {100 * _currMaxSpeed / _maxSpeed, "100*_currMaxSpeed / _maxSpeed"},
  };
  // Each channel uses a 0..100 scale: a heading of 180 shows as 50, and a cruise speed of 60 out
  // of 80 shows as 75.
  for (int32_t i = 0; i < 3; ++i) {
    profilerProbes[i] = channels[i].value;
    profilerSeries[i].name = channels[i].name;
  }
}
