/*
 * Launches the hero from a spring pad to the pad's destination. The pad gadget takes its
 * parameters from the state and announces itself to whatever touches it. The spring mode, on
 * "startFlyUp", takes the pad the power-up manager keeps, and launch records the start, direction,
 * length and time of the flight. computeMotion then places the hero on the eased curve each frame
 * until it arrives, after which the jump mode moves it; "startFlyDown" starts the jump gravity and
 * lets go of the pad. applyProperties hands the align bone's rotation to an exact-rotation
 * controller that computeMotion writes; "endAligning" or restart hands it back.
 */
#include "game/hero/Spring.h"

#include <algorithm>
#include <cmath>

#include "anim/ComponentCtrl.h"
#include "anim/ExtraCtrl.h"
#include "anim/MultiCtrl.h"
#include "app/GameServices.h"
#include "app/PadGadget.h"
#include "collision/ALBox.h"
#include "core/error.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/gadgets/AddFX.h"
#include "game/gadgets/Gravity.h"
#include "game/gadgets/PowerUpManager.h"
#include "game/hero/History.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/MsgArgs.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eSpringTrunk2, "eSpringTrunk2", 0x00025402, &Gadget::typeInfo, plain, eSpringTrunk2::dispatcher)
E_DEFINE_CLASS(eSpringPhysics2, "eSpringPhysics2", 0x00025403, &eJumpPhysics::typeInfo, plain,
               eSpringPhysics2::dispatcher)

namespace {

// Its order matches the fields and defaults arrays in applyProperties; reordering one means
// reordering all three.
constexpr const char* kPadValues[] = {"gravity", "initialVelocity", "endVelocity",
                                      "destinationX", "destinationY", "destinationZ"};
// The flight step is clamped to 0..3 frames so one long frame cannot jump far along the path.
constexpr float kSpringMaxStep = 3;  // frames
constexpr float kFallLimit = 300;
// Rising 50 over a horizontal 4 counts as vertical, since 50 > 40.
constexpr float kVertical = 10;  // height over horizontal distance
// Below this the velocity gives no direction to face, and atan2 of a near-zero vector would be
// arbitrary.
constexpr float kFacingLength = 0.001f;

}  // namespace

int32_t eSpringTrunk2::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumEvent("tovikOnMe", nullptr);
    for (const char* key : kPadValues) e->enumStringProperty(key, &eFloat::typeInfo, true);
    e->enumMessage("setSpringEnabled", nullptr);
    e->enumMessage("setSpringDisabled", nullptr);
    return noHandler(object, message);
  }
  // A disabled pad still answers the switch messages but announces nothing.
  eSpringTrunk2* pad = static_cast<eSpringTrunk2*>(object);
  if (!pad) return noHandler(object, message);
  if (message->is("setSpringEnabled") || message->is("setSpringDisabled")) {
    pad->_enabled = message->is("setSpringEnabled");
    return 1;
  }
  // Never answered: the pad's other gadgets hear these too.
  if (message->is("touch") && pad->_enabled) pad->announce(refMsgObject(message));
  if (message->is("tovik_stepped_onto") && pad->_enabled) pad->announce(message->_sender);
  return noHandler(object, message);
}

// The hero hook may be absent; then no node counts as the hero and only "on_spring_trunk_2" is
// sent.
void eSpringTrunk2::announce(eObject* other) {
  if (!other) return;
  const eRef<eMsg> m = new eObjectMsg(eString("on_spring_trunk_2"), this);
  send(other, m);
  eNode* hero = theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr;
  if (hero && other == hero && _owner) {
    const eRef<eMsg> event = new eMsg(eString("tovikOnMe"));
    send(_owner, event);
  }
}

void eSpringTrunk2::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _enabled = true;
}

// A trunk gadget named "pad" reads "pad.gravity" and so on; missing values take 1, 100, 0.9 and
// the origin. Without a state the parameters stay as they were.
void eSpringTrunk2::applyProperties(State* state) {
  if (!state) return;
  float* const fields[] = {&_gravity, &_initialVelocity, &_endVelocity,
                           &_destination.x, &_destination.y, &_destination.z};
  constexpr float defaults[] = {1, 100, 0.9f, 0, 0, 0};
  for (int32_t i = 0; i < 6; ++i) {
    const eString key = _name + "." + kPadValues[i];
    *fields[i] = state->getFloat(key.c_str(), defaults[i]);
  }
}

int32_t eSpringPhysics2::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("spring");
    e->enumEvent("reachedEnd", nullptr);
    e->enumStringProperty("ctrl.alignBoneName", &eString2::typeInfo, false);
    e->enumMessage("endAligning", nullptr);
    e->enumMessage("startFlyUp", nullptr);
    e->enumMessage("startFlyDown", nullptr);
    e->enumStatus("hasVerticalSpringTrajectory", nullptr);
    return eJumpPhysics::dispatcher(object, message);
  }
  eSpringPhysics2* spring = static_cast<eSpringPhysics2*>(object);
  if (!spring) return eJumpPhysics::dispatcher(object, message);
  if (message->is("endAligning")) {
    spring->endAligning();
    return 1;
  }
  if (message->is("startFlyUp")) {
    // The pad comes from the power-up manager, not from the message; anything other than an
    // eSpringTrunk2 only warns. The message is answered either way.
    Gadget* pad = spring->_powerUps ? spring->_powerUps->springTrunk() : nullptr;
    if (eSpringTrunk2* trunk = eKindCast<eSpringTrunk2>(pad))
      spring->launch(trunk);
    else
      spring->warning("startFlyUp without a spring trunk stepped on: no launch");
    return 1;
  }
  if (message->is("startFlyDown")) {
    spring->startFlyDown();
    return 1;
  }
  return eJumpPhysics::dispatcher(object, message);
}

// A fresh exact-rotation controller is made each begin; a flight length of -1 marks no flight
// measured yet.
void eSpringPhysics2::begin(Actor* actor, State* state) {
  eJumpPhysics::begin(actor, state);
  _exactRot = new eExactRotCtrl;
  _alignBone = nullptr;
  _aligning = _arrived = false;
  _trunk.clear();
  _savedRot = nullptr;
  _boneCtrl = nullptr;
  const char* boneName = state ? state->getString("ctrl.alignBoneName", "root-move") : "root-move";
  _alignBone = actor->findNodeByName(eString(boneName));
  if (!_alignBone) E_FATAL("no bone '%s' in actor '%s'", boneName, actor->getName().c_str());
  _powerUps = static_cast<ePowerUpManager*>(actor->findGadget(&ePowerUpManager::typeInfo));
  if (!_powerUps)
    E_FATAL("ePowerUpManager gadget is needed in actor '%s' to use eSpringPhysics2", actor->getName().c_str());
  _padDirection = _flightDirection = ePoint3();
  _flightLength = -1;
}

bool eSpringPhysics2::status(const eString& name, eObject* argument) {
  if (name.equalsText("hasVerticalSpringTrajectory")) {
    // Without a pad there is no flight to be vertical.
    const eSpringTrunk2* pad = trunk();
    if (!pad) return false;
    // Measured from the launch position, so before any launch the start is whatever was last
    // stored.
    const ePoint3 d = pad->destination() - _startPosition;
    return std::fabs(d.z) > kVertical * std::sqrt(d.x * d.x + d.y * d.y);
  }
  return eJumpPhysics::status(name, argument);
}

// The bone is taken over only once per flight: its controller, unwrapped from an
// eExtraRotMultiCtrl if needed, must be an eMultiCtrl whose child for the state's animation track
// is an eSRPCombineCtrl. That child's rotation controller is saved and replaced by the exact
// rotation. Gravity is turned off on every path.
void eSpringPhysics2::applyProperties(State* state) {
  eJumpPhysics::applyProperties(state);
  if (!_arrived && !_aligning) {
    eTransform* bone = eKindCast<eTransform>(_alignBone);
    eCtrl<eSRP>* ctrl = bone ? bone->getSRPCtrl() : nullptr;
    if (eExtraRotMultiCtrl* extra = eKindCast<eExtraRotMultiCtrl>(ctrl)) ctrl = extra->_inner.get();
    auto* multi = eKindCast<eMultiCtrl<eSRPCtrl>>(ctrl);
    if (!multi) {
      _gravityCtrl->turnOff();
      return;
    }
    if (state && state->_animTrack >= 0) {
      _boneCtrl = multi->childOf(state->_animTrack);
      if (eSRPCombineCtrl* combine = eKindCast<eSRPCombineCtrl>(_boneCtrl)) {
        _savedRot = combine->getRotCtrl();
        combine->setRotCtrl(_exactRot.get());
        _aligning = true;
      }
    }
  }
  _gravityCtrl->turnOff();
}

void eSpringPhysics2::giveBoneItsRotation() {
  if (eSRPCombineCtrl* combine = eKindCast<eSRPCombineCtrl>(_boneCtrl)) combine->setRotCtrl(_savedRot.get());
  _aligning = false;
}

void eSpringPhysics2::endAligning() {
  // The exact rotation is reset so the next take-over starts from no rotation.
  _exactRot->_rotation = eQuat::identity();
  giveBoneItsRotation();
}

void eSpringPhysics2::restart() {
  eJumpPhysics::restart();
  _trunk.clear();
  if (_aligning && _savedRot) giveBoneItsRotation();
  _arrived = false;
}

// The average of the linearly falling speed times the flight time covers the length: 200 units at
// 30 falling to 10 take 2 × 200 / 40 = 10 frames.
void eSpringPhysics2::launch(eSpringTrunk2* pad) {
  const float vi = pad->initialVelocity(), ve = pad->endVelocity();
  // The flight time divides by their sum.
  if (!(vi + ve > 0))
    error("spring trunk '%s': initial plus end velocity %g is not above 0", pad->_name.c_str(), double(vi + ve));
  _trunk.set(pad);
  _arrived = false;
  _startPosition = _owner->getWorld().position;
  _launchSpeed = vi;
  _gravityCtrl->turnOff();
  // Without a pad actor the pad's line starts at the hero, so both lines coincide.
  const ePoint3 padAt = pad->_owner ? pad->_owner->getWorld().position : _startPosition;
  _padDirection = (pad->destination() - padAt).normalized();
  const ePoint3 way = pad->destination() - _startPosition;
  _flightDirection = way.normalized();
  _flightLength = way.length();
  _pathPoint = _startPosition;
  _flightTime = 2 * _flightLength / (vi + ve);
  _elapsed = 0;
}

void eSpringPhysics2::startFlyDown() {
  setMaxVelocity = _launchSpeed;
  // The gravity starts from the arrival's vertical speed, negated, with the pad's gravity;
  // clearing the pad sends motion and collision back to the jump.
  if (const eSpringTrunk2* pad = trunk()) _gravityCtrl->start(-_arrivalVerticalSpeed, pad->gravity(), kFallLimit);
  _trunk.clear();
}

ePoint3 eSpringPhysics2::computeMotion() {
  const eSpringTrunk2* pad = trunk();
  // After arrival or once the pad's actor is gone, the jump mode moves the hero.
  if (_arrived || !pad) return eJumpPhysics::computeMotion();
  const float dt = clamp(_deltaTime, 0, kSpringMaxStep);
  _deltaTime = dt;
  const ePoint3 to = pad->destination();
  const ePoint3 padAt = pad->_owner->getWorld().position;
  const float vi = pad->initialVelocity(), ve = pad->endVelocity();
  // 30 falling to 10 over 10 frames gives 20 at frame 5; the elapsed time grows only after this
  // frame, so the first step uses the initial speed.
  const float v = _flightTime > 0 ? vi + (ve - vi) * _elapsed / _flightTime : vi;
  _pathPoint += _flightDirection * (v * dt);
  // A hero already on the destination has no way to go: it arrives at once.
  const float f = _flightLength < kArrivedLength ? 2 : (_pathPoint - _startPosition).length() / _flightLength;
  ePoint3 velocity;
  if (f > 1) {
    _arrived = true;
    _newSRP.position = to;
    velocity = _padDirection * ve;
    _arrivalVerticalSpeed = velocity.z;
  } else {
    // One eased share places a point on the start line and one on the pad line and blends them: at
    // 0.5 the hero is halfway between the two midpoints, so the curve bends toward the pad's line
    // and still ends on the destination.
    const float e = easeInOut(f, 0.5f, 0.5f);
    const ePoint3 a = _startPosition + (to - _startPosition) * e;
    const ePoint3 b = padAt + (to - padAt) * e;
    _newSRP.position = lerp(a, b, e);
    // A zero step keeps the last velocity rather than dividing by zero.
    velocity = dt > 0 ? (_newSRP.position - _oldSRP.position) / dt : _history->getVelocity();
  }
  _history->setVelocity(velocity);

  // The hero is yawed to face against the velocity; a slerp share of 1 sets that yaw outright.
  const ePoint3 w = -velocity;
  const float h = std::sqrt(w.x * w.x + w.y * w.y);
  if (h > kFacingLength) {
    const eQuat yaw = eAxisAngle{ePoint3(0, 0, 1), int32_t(std::atan2(w.x, w.y) * kRadiansToBinary)}.toQuat();
    _newSRP.rotation = eQuat::slerp(_oldSRP.rotation, yaw, 1);
  }
  if (w.length() > kFacingLength) {
    // The pitch of the reversed velocity drives only the align bone, through the exact rotation,
    // combined with a turn about the axis the pitch maps y to.
    const float pitch = std::atan2(-h, w.z) + float(M_PI);
    const eQuat q1 = eAxisAngle{ePoint3(1, 0, 0), int32_t(pitch * kRadiansToBinary)}.toQuat();
    const eQuat q2 = eAxisAngle{q1.rotate(ePoint3(0, 1, 0)).normalized(), 0x8000}.toQuat();
    eQuat q;
    q.setProduct(q1, q2);
    _exactRot->_rotation = q.normalize();
  }
  _history->setPosition(_newSRP.position);
  _elapsed += dt;
  return _newSRP.position - _oldSRP.position;
}

// The query only records touches: wall block is cleared and no ground is reported, so nothing
// stops or lands the flight.
void eSpringPhysics2::collisionResponse() {
  if (!trunk()) return eJumpPhysics::collisionResponse();
  const ePoint3& p = _newSRP.position;
  _tia.queryAt(p, _owner->getALBox());
  _history->_wallBlocked = false;
  _history->setGroundType(kNoGround);
}

void eSpringPhysics2::notifyEvents() {
  eJumpPhysics::notifyEvents();
  // Sent every frame from the arrival until "startFlyDown" lets go of the pad.
  if (_arrived && _owner && trunk()) {
    const eRef<eMsg> m = new eMsg(eString("reachedEnd"));
    send(_owner, m);
  }
}
