/*
 * Implements the airborne movement mode: its script-facing property and message table, per-state
 * setup, statuses, and per-frame motion. begin finds the state's gravity (fatal without it), which
 * update steps before running the base frame and then records a ring of vertical-speed samples.
 * computeMotion builds the frame's _newSRP from stick steering, an inertial horizontal velocity,
 * and either gravity or root-motion height, or else a navigation flight. It writes the history's
 * velocity and returns the displacement. "acquireNavi" fills the flight fields that naviFlight
 * consumes, and the notify messages pass the flight's end on to the actor that owns the navigation
 * point.
 */
#include "game/hero/Jump.h"

#include <algorithm>
#include <cmath>

#include "app/PadGadget.h"
#include "core/error.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/gadgets/AddFX.h"
#include "game/gadgets/Gravity.h"
#include "game/hero/ExtraAlbox.h"
#include "game/hero/History.h"
#include "game/hero/ParentListener.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

// Registers the class under ePhysics with dispatcher as its message handler, so the enumeration
// and message branches below are what scripts see.
E_DEFINE_CLASS(eJumpPhysics, "eJumpPhysics", 0x0002DF03, &ePhysics::typeInfo, plain, eJumpPhysics::dispatcher)

namespace {

// The flight's parabola leaves upward at this rate per unit of its time.
constexpr float kNaviRise = 400;
constexpr float kNaviTurn = 0.1f;
// A stick shorter than this lets the horizontal speed die away.
constexpr float kDampingStick = 0.3f;

}  // namespace

int32_t eJumpPhysics::dispatcher(eObject* object, eMsg* message) {
  // An enumeration request lists the fields with the same defaults as the header initialisers,
  // then chains to the base so inherited entries follow.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    using J = eJumpPhysics;
    e->enumName("env");
    e->enumName("ctrl");
    // Declared for scripts that wait on it; no step sends it.
    e->enumEvent("scaleTimeOut", nullptr);
    e->enumBoolField("scaling", eField<&J::scaling>(), false);
    e->enumBoolField("timing", eField<&J::timing>(), false);
    e->enumFloatField("scaleTime", eField<&J::scaleTime>(), 13);
    e->enumFloatField("edgeDetectorR", eField<&J::edgeDetectorR>(), 0);
    e->enumFloatField("edgeDetectorY", eField<&J::edgeDetectorY>(), 0);
    e->enumFloatField("edgeDetectorZ", eField<&J::edgeDetectorZ>(), 0);
    e->enumFloatField("maxNaviTime", eField<&J::maxNaviTime>(), 20);
    e->enumFloatField("setMaxVelocity", eField<&J::setMaxVelocity>(), 15);
    e->enumFloatField("rotInertia", eField<&J::rotInertia>(), 0.1f);
    e->enumFloatField("inertia", eField<&J::inertia>(), 5);
    e->enumBoolField("useXYDummy", eField<&J::useXYDummy>(), false);
    e->enumBoolField("allowRotation", eField<&J::allowRotation>(), false);
    e->enumFloatField("velocityDumping", eField<&J::velocityDumping>(), 50);
    e->enumBoolField("useCurrentVelocity", eField<&J::useCurrentVelocity>(), false);
    e->enumBoolField("useAnalog", eField<&J::useAnalog>(), true);
    e->enumBoolField("jumpToNavi", eField<&J::jumpToNavi>(), false);
    e->enumFloatField("maxPrecipiceFallingTime", eField<&J::maxPrecipiceFallingTime>(), 35);
    e->enumBoolField("allowPrecipiceCheck", eField<&J::allowPrecipiceCheck>(), true);
    e->enumFloatField("groundSnap", eField<&J::groundSnap>(), 0.1f);
    e->enumMessage("setDeltaScale", &eFloat::typeInfo);
    e->enumStatus("overGroundHeightGT", &eFloat::typeInfo);
    e->enumStatus("absLastGroundPointDiffGT", &eFloat::typeInfo);
    e->enumMessage("acquireNavi", nullptr);
    e->enumMessage("playFXAtGroundPoint", nullptr);
    e->enumMessage("discardFX", nullptr);
    e->enumMessage("playFX", nullptr);
    e->enumMessage("playFXAt", &eTransform::typeInfo);
    e->enumMessage("setFX", &eAddFX::typeInfo);
    e->enumMessage("disableRotation", nullptr);
    e->enumMessage("enableRotation", nullptr);
    e->enumStatus("absAverageZVelocityLT", &eFloat::typeInfo);
    e->enumEvent("naviReached", nullptr);
    e->enumMessage("notifyTargetNaviReached", nullptr);
    e->enumMessage("notifyTargetNaviDiscarded", nullptr);
    return eBasePhysics::dispatcher(object, message);
  }
  eJumpPhysics* jump = static_cast<eJumpPhysics*>(object);
  // A null object cannot take the handlers below, so it goes straight to the base.
  if (!jump) return eBasePhysics::dispatcher(object, message);
  if (message->is("setDeltaScale")) {
    // Without a float argument the scale is kept, but the message still counts as handled. The
    // scale multiplies the root-motion height only while gravity is off.
    if (const float* v = refMsgFloat(message)) jump->_deltaScale = *v;
    return 1;
  }
  if (message->is("acquireNavi")) {
    // Clears the flight clock and the once-flag so the new flight sends its own "naviReached".
    jump->_naviTime = 0;
    jump->_naviReachedSent = false;
    // The carrier's listener brings the point to fly to; without it no
    // point is known.
    if (eParentListener* l = jump->_parentListener; l && l->_jumpToNavi) {
      jump->_naviOwner = l->_naviNode.get();
      jump->_naviPoint = l->_naviPoint;
      // The start is the world position at the time of the request, and _naviDelta is fixed here,
      // so the arc is measured from where the hero was when it asked.
      jump->_naviStart = jump->_owner->getWorld().position;
      jump->_naviDelta = jump->_naviPoint - jump->_naviStart;
      return 1;
    }
    jump->warning("uninitialized navi pos...");
    // With no point known, the owner is cleared so later notify messages reach nobody; the
    // previous point and delta are left as they were.
    jump->_naviOwner = nullptr;
    return 1;
  }
  if (message->is("notifyTargetNaviReached") || message->is("notifyTargetNaviDiscarded")) {
    if (Actor* owner = jump->_naviOwner.get()) {
      // The owner is told "naviReached" or "naviDiscarded" to match the notice, and is cleared
      // either way so a second notice sends nothing.
      const eRef<eMsg> m = new eMsg(eString(message->is("notifyTargetNaviReached") ? "naviReached" : "naviDiscarded"));
      jump->send(owner, m);
    }
    jump->_naviOwner = nullptr;
    return 1;
  }
  if (message->is("disableRotation") || message->is("enableRotation")) {
    // This gates stick steering only in the non-dummy path of computeMotion; the root-motion path
    // uses allowRotation instead.
    jump->_rotationEnabled = message->is("enableRotation");
    return 1;
  }
  if (message->is("setFX")) {
    // The effect becomes whatever the cast yields; while it is null, the play messages do nothing.
    jump->_fx = eKindCast<eAddFX>(refMsgObject(message));
    return 1;
  }
  if (message->is("playFX")) {
    if (jump->_fx) jump->_fx->playAt(eSRP::identity());
    return 1;
  }
  if (message->is("playFXAt")) {
    if (eTransform* at = eKindCast<eTransform>(refMsgObject(message)))
      if (jump->_fx) jump->_fx->playAt(at->getWorld());
    return 1;
  }
  if (message->is("playFXAtGroundPoint")) {
    // Play is deferred to collisionResponse, which plays at the ground point once ground is found
    // and then clears the flag. With no effect set, the request is dropped.
    if (jump->_fx) jump->_fxAtGroundPending = true;
    return 1;
  }
  if (message->is("discardFX")) {
    jump->_fxAtGroundPending = false;
    return 1;
  }
  return eBasePhysics::dispatcher(object, message);
}

void eJumpPhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  // _extraAlbox and _parentListener may stay null and are checked before use; the gravity is
  // required.
  _extraAlbox = static_cast<eExtraAlbox*>(findGadgetInState(state, &eExtraAlbox::typeInfo));
  _gravityCtrl = static_cast<eGravity*>(findGadgetInState(state, &eGravity::typeInfo));
  if (!_gravityCtrl) E_FATAL("no gravity. Referenced from eJumpPhysics in actor : '%s'", actor->getName().c_str());
  _deltaScale = 1;
  _naviTime = 0;
  _naviPoint = _naviDelta = _naviStart = ePoint3();
  _naviOwner = nullptr;
  _naviReachedSent = false;
  _parentListener = static_cast<eParentListener*>(findGadgetInState(state, &eParentListener::typeInfo));
  _precipice = false;
  _precipiceTime = _precipiceFallTime = 0;
  _fx = nullptr;
  _fxAtGroundPending = false;
  _rotationEnabled = true;
  _zSampleCount = 0;
  _noGround = false;
  _edgePhysics = nullptr;
  // The first gadget that implements eEdgeHang is kept, and the loop stops as soon as one is
  // found.
  for (int32_t i = 0; i < actor->_gadgets.count && !_edgePhysics; ++i)
    _edgePhysics = dynamic_cast<eEdgeHang*>(actor->_gadgets[i].get());
}

bool eJumpPhysics::status(const eString& name, eObject* argument) {
  const eFloat* v = eKindCast<eFloat>(argument);
  const float value = v ? v->_value : 0;
  // Steep ground close below counts as higher than any threshold. A missing or non-float argument
  // compares against 0.
  if (name.equalsText("overGroundHeightGT")) return _noGround || _overGroundHeight > value;
  if (name.equalsText("absLastGroundPointDiffGT"))
    return std::fabs(_history->_groundPoint.z - _oldSRP.position.z) > value;
  if (name.equalsText("absAverageZVelocityLT")) {
    // Until ten samples exist (the count is emptied whenever gravity is off or on restart), this
    // status is false whatever the threshold.
    if (_zSampleCount < kSamples) return false;
    float sum = 0;
    for (float s : _zSamples) sum += s;
    // The mean of the ten samples: for example, a sum of -50 gives -5, and |-5| < 6 is true.
    return std::fabs(sum / kSamples) < value;
  }
  return ePhysics::status(name, argument);
}

void eJumpPhysics::applyProperties(State* state) {
  ePhysics::applyProperties(state);
  // A new arc starts moving: a pause left by a refused step of an earlier
  // jump would hold the hero where it took off.
  _gravityCtrl->resume();
  if (timing) _stateTime = 0;
  // The horizontal cap becomes the speed on entry, including its z part: a velocity of (3,4,0)
  // gives a cap of 5.
  if (useCurrentVelocity && _history) setMaxVelocity = _history->getVelocity().length();
}

void eJumpPhysics::update(eAnimate& player) {
  // Whether gravity is on is read before the base frame runs, and the same flag decides whether
  // samples are taken afterwards.
  const bool gravityOn = !_gravityCtrl->isOff();
  if (gravityOn) _gravityCtrl->step(player._lastStep);
  if (timing) _stateTime += player._lastStep;
  // The frame ends by handing its flags to the history's previous ones.
  const bool edgeBefore = (_history->_prevFlags & HF_EDGE) != 0;
  ePhysics::update(player);
  if (!gravityOn) {
    // While gravity is off the ring is emptied, so the average status waits for ten fresh samples.
    _zSampleCount = 0;
    return;
  }
  // A frame without scene time keeps the samples it had.
  const float sceneStep = eScene::currentStep();
  if (sceneStep > 0) {
    // Shifts the ring so the newest sample sits at index 0. The sample is the z change over the
    // scene step: z going from 100 to 97 over a step of 0.5 gives -6.
    for (int32_t i = kSamples - 1; i > 0; --i) _zSamples[i] = _zSamples[i - 1];
    _zSamples[0] = (_newSRP.position.z - _oldSRP.position.z) / sceneStep;
    _zSampleCount = std::min(_zSampleCount + 1, kSamples);
  }
  // A ledge just found: the next fall starts from rest.
  if ((_history->_prevFlags & HF_EDGE) && !edgeBefore) _gravityCtrl->reset(false);
}

void eJumpPhysics::restart() {
  // Resets per-jump state; the gadget links found in begin and the flight's point, time and
  // once-flag stay.
  ePhysics::restart();
  _deltaScale = 1;
  _rotationEnabled = true;
  _precipice = false;
  _precipiceTime = _precipiceFallTime = 0;
  _fx = nullptr;
  _fxAtGroundPending = false;
  _zSampleCount = 0;
  _noGround = false;
  _naviOwner = nullptr;
}

eQuat eJumpPhysics::facingAlong(const ePoint3& d) {
  // A heading of zero faces -y, the same forward as the -y acceleration in computeMotion. For
  // example, d = (0,-1,z) gives atan2(0,1) = 0.
  return eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfRadians(std::atan2(-d.x, -d.y))}.toQuat();
}

void eJumpPhysics::naviFlight(eQuat& rotation, ePoint3& position) {
  _naviTime += _deltaTime;
  // A maxNaviTime of 0 or less makes t = 1, so the hero lands on the point at once.
  const float t = maxNaviTime > 0 ? _naviTime / maxNaviTime : 1;
  if (t < 1) {
    rotation = eQuat::slerp(rotation, facingAlong(_naviDelta), kNaviTurn);
    rotation.normalize();
    const float dz = _naviDelta.z;
    position = ePoint3(_naviStart.x + t * _naviDelta.x, _naviStart.y + t * _naviDelta.y,
                       _naviStart.z + (dz - kNaviRise) * t * t + kNaviRise * t);
    return;
  }
  position = _naviPoint;
  // Every later frame holds the hero on the point, and the hero's own owner is told only once.
  if (_naviReachedSent) return;
  _naviReachedSent = true;
  const eRef<eMsg> m = new eMsg(eString("naviReached"));
  send(_owner, m);
}

ePoint3 eJumpPhysics::computeMotion() {
  // A frame without time moves nothing and keeps the velocity it had.
  if (!(_deltaTime > 0)) {
    // !(x > 0) also catches NaN, so a bad step copies the old transform instead of dividing by it.
    _newSRP = _oldSRP;
    return ePoint3();
  }
  const bool gravityOn = !_gravityCtrl->isOff();
  const float scale = _oldSRP.scale;
  eQuat rotation = _oldSRP.rotation;
  ePoint3 position = _oldSRP.position;
  const bool stickActive = _padGadget->isStickActive();
  const float stick = _padGadget->getStickLength();
  const eQuat stickHeading =
      stickActive ? _padGadget->getStickHeading(_padGadget->getStick().normalized()) : eQuat::identity();

  if (useXYDummy) {
    ePoint3 root = _ctrlSRP.position;
    root.z = 0;
    // Takes the control transform's horizontal root motion, scaled and turned by the old rotation;
    // its z is dropped, so with gravity off this path keeps the height.
    position += _oldSRP.rotation.rotate(root * scale);
    if (allowRotation && stickActive) {
      rotation = eQuat::slerp(rotation, stickHeading, rotInertia);
      rotation.normalize();
    }
    if (gravityOn) position.z += _gravityCtrl->getActDelta();
    _newSRP = eSRP{rotation, position, scale};
    const ePoint3 displacement = position - _oldSRP.position;
    // The velocity is taken over _deltaTime, not h, because this path sets no rate.
    _history->setVelocity(displacement / _deltaTime);
    return displacement;
  }

  _animScale = 1;
  float s = 1;
  if (scaling && scaleTime > 0) {
    // The rate falls from 1.5 to 1 over the second half of scaleTime and
    // stays 1 after it: held there, the time never drives it to 0.
    _stateTime = clamp(_stateTime, scaleTime / 2, scaleTime);
    // The clamped time is written back. With scaleTime 13, a time of 0 becomes 6.5, so s = 0.5 and
    // the rate is 1.5; at 13, s = 1 and the rate is 1. With dt 3 and rate 1.5, h = 2.
    s = _stateTime / scaleTime;
    _animScale = 2 - s;
  }
  // The rate is set every frame, so a state that does not scale runs at 1.
  _owner->setRate(_animScale, 0);
  const float h = _deltaTime / _animScale;
  if (stickActive && _rotationEnabled) {
    rotation = eQuat::slerp(rotation, stickHeading, rotInertia);
    rotation.normalize();
  }
  const bool blocked = _history->_wallBlocked;
  // A wall block left by the last response zeroes the velocity here and the acceleration below, so
  // the hero stops pressing into the wall.
  if (blocked) _history->setVelocity(ePoint3());

  if (jumpToNavi) {
    naviFlight(rotation, position);
  } else {
    // Acceleration along local -y (forward), scaled by the stick length when analog.
    ePoint3 a(0, -inertia, 0);
    if (useAnalog) a *= stick;
    if (blocked) a = ePoint3();
    ePoint3 velocity = _history->getVelocity() + rotation.rotate(a) * h;
    _history->setVelocity(velocity);
    const ePoint3 d(velocity.x * h, velocity.y * h, 0);
    const float length = d.length();
    // Speed is capped, then damped with a slack stick: a velocity of (0,-20,0) with h = 1 gives a
    // length of 20 capped to 15, and a stick under 0.3 with damping 50 multiplies that by about
    // e^-50. The step is then rescaled to speed·h.
    float speed = std::fmin(length / h, setMaxVelocity);
    if (stick < kDampingStick && velocityDumping != 0) speed *= std::exp(-velocityDumping * h);
    if (length > 0) position += d * (speed * h / length);
    if (gravityOn)
      position.z += _gravityCtrl->getActDelta();
    else
      position.z += _deltaScale * s * _ctrlSRP.position.z * scale;
  }
  _newSRP = eSRP{rotation, position, scale};
  ePoint3 displacement = position - _oldSRP.position;
  // Overwrites the velocity with the move actually made per h, so the cap and damping carry into
  // the next frame.
  _history->setVelocity(displacement / h);

  // Carrier momentum: what the ground left under a hero that just took off
  // carries it on, when it goes the same way.
  if (!_history->getGeoParent()) {
    ePoint3 c = _history->getParentMotion() * h;
    c.z = 0;
    // Carrier motion is added only to the returned displacement, never to _newSRP, and only when
    // it points along the velocity.
    if (dot(c, _history->getVelocity()) > 0) displacement += c;
  }
  return displacement;
}
