/*
 * Implements the boat's companion gadget. The dispatcher lists its properties and stores the
 * emitters, propeller and bone-rotation switch that messages hand it. Begin must run before
 * update, because update reads the pad gadget without a null check. Each frame, update reads the
 * stick and eases pitch, yaw and roll toward stick-scaled targets, then writes their product to
 * the bone's controller. Restart and the throttle and splash calls move the boat and drive its
 * effects from outside.
 */
#include "game/hero/WhaleManager.h"

#include <algorithm>

#include "anim/ExtraCtrl.h"
#include "app/GameServices.h"
#include "app/PadGadget.h"
#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/hero/EffectsSeam.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"
#include "scene/Pivot.h"

// Registers eWhaleManager as a Gadget subclass whose messages go through dispatcher.
E_DEFINE_CLASS(eWhaleManager, "eWhaleManager", 0x0002DF22, &Gadget::typeInfo, plain, eWhaleManager::dispatcher)

namespace {

// The rotation about an axis by an angle in degrees.
eQuat leanRotation(const ePoint3& axis, float degrees) {
  return eAxisAngle{axis, binaryAngleOfDegrees(degrees)}.toQuat();
}

// The angle moved toward the target by at most maxStep, within ±limit.
float approachAngle(float angle, float target, float maxStep, float limit) {
  // With angle 28, target 30 and maxStep 3, the difference 2 stays within ±3, so the result is 30;
  // the limit clamp then holds it within ±30.
  angle += clamp(target - angle, -maxStep, maxStep);
  return clamp(angle, -limit, limit);
}

}  // namespace

eWhaleManager::eWhaleManager() = default;
eWhaleManager::~eWhaleManager() = default;

int32_t eWhaleManager::dispatcher(eObject* object, eMsg* message) {
  // The enumeration pass lists each property with its default and each message with its argument
  // type, then still passes the message on.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("yawName", eField<&eWhaleManager::yawName>(), "");
    e->enumFloatField("maxYaw", eField<&eWhaleManager::maxYaw>(), 30);
    e->enumFloatField("maxYawStep", eField<&eWhaleManager::maxYawStep>(), 3);
    e->enumFloatField("maxRoll", eField<&eWhaleManager::maxRoll>(), 10);
    e->enumFloatField("maxRollStep", eField<&eWhaleManager::maxRollStep>(), 2);
    e->enumFloatField("maxPitch", eField<&eWhaleManager::maxPitch>(), 0);
    e->enumFloatField("maxPitchStep", eField<&eWhaleManager::maxPitchStep>(), 0);
    e->enumFloatField("pitchSign", eField<&eWhaleManager::pitchSign>(), 1);
    e->enumFloatField("rollSign", eField<&eWhaleManager::rollSign>(), 1);
    e->enumFloatField("yawSign", eField<&eWhaleManager::yawSign>(), 1);
    e->enumFloatField("collisionRadius", eField<&eWhaleManager::collisionRadius>(), 200);
    e->enumMessage("setEmiter01", particleEmitterClass());
    e->enumMessage("setEmiter02", particleEmitterClass());
    e->enumMessage("setPropeller", &ePivot::typeInfo);
    e->enumMessage("disableYawBoneRotation", nullptr);
    e->enumMessage("enableYawBoneRotation", nullptr);
    return noHandler(object, message);
  }
  eWhaleManager* manager = static_cast<eWhaleManager*>(object);
  if (!manager) return noHandler(object, message);
  // setEmiter01 fills slot 0 and setEmiter02 fills slot 1.
  const bool first = message->is("setEmiter01");
  if (first || message->is("setEmiter02")) {
    eObject* argument = refMsgObject(message);
    // An argument that is not an emitter stores null, clearing that slot.
    eGroup* emitter = argument && argument->isKindOf(particleEmitterClass()) ? static_cast<eGroup*>(argument) : nullptr;
    manager->_emitters[first ? 0 : 1] = emitter;
    // A new emitter starts at alpha factor 0, invisible until setThrottle raises it.
    if (emitter && theEffectsHooks.setEmitterAlphaFactor) theEffectsHooks.setEmitterAlphaFactor(emitter, 0);
    return 1;
  }
  if (message->is("setPropeller")) {
    manager->_propeller = eKindCast<ePivot>(refMsgObject(message));
    return 1;
  }
  if (message->is("disableYawBoneRotation") || message->is("enableYawBoneRotation")) {
    // Both messages share one handler; the flag is true only for the enable message.
    manager->_boneRotation = message->is("enableYawBoneRotation");
    return 1;
  }
  return noHandler(object, message);
}

void eWhaleManager::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // A missing pad gadget is an error here, because update dereferences _padGadget unchecked.
  _padGadget = static_cast<ePadGadget*>(findGadgetInState(state, &ePadGadget::typeInfo));
  if (!_padGadget) error("'%s' needs ePadGadget!", getTypeInfo()->name);
  // With an empty yawName no controller is attached here, so update stops after reading the stick.
  if (!yawName.isEmpty()) {
    eTransform* bone = eKindCast<eTransform>(actor->findNodeByName(yawName));
    if (!bone) error("no bone : '%s'", yawName.c_str());
    _bone.set(bone, actor);
    _boneCtrl = attachExtraRotCtrl(bone);
  }
  // Links from an earlier run are dropped; the level's messages must set them again.
  _jumper = nullptr;
  _emitters[0] = _emitters[1] = nullptr;
  _propeller = nullptr;
  _boneRotation = true;
}

void eWhaleManager::update(eAnimate& player) {
  // The frame step scales every per-frame maximum step below.
  _timeStep = player._lastStep;
  const ePoint3 stick = _padGadget->getStick();
  _stickX = stick.x;
  _stickY = stick.y;
  // The stick is read before this check, so _stickX and _stickY stay current even while the lean
  // is off.
  if (!_boneRotation || !_boneCtrl) return;
  // The stick's x leans all three axes; the yaw turns against it.
  const float input = _stickX;
  // With stick x 1, maxYaw 30, maxYawStep 3 and a step of 1, yaw runs 0, -3, -6 and reaches -30
  // after ten frames. With the default maxPitch 0, pitch stays 0.
  _pitch = approachAngle(_pitch, input * maxPitch, maxPitchStep * _timeStep, maxPitch);
  _yaw = approachAngle(_yaw, -input * maxYaw, maxYawStep * _timeStep, maxYaw);
  _roll = approachAngle(_roll, input * maxRoll, maxRollStep * _timeStep, maxRoll);
  _pitchRotation = leanRotation(ePoint3(1, 0, 0), _pitch * pitchSign);
  _yawRotation = leanRotation(ePoint3(0, 0, 1), _yaw * yawSign);
  _rollRotation = leanRotation(ePoint3(0, -1, 0), _roll * rollSign);
  eQuat lean;
  lean.setProduct(_pitchRotation, _yawRotation);
  // Passes a copy because lean is both a factor and the result.
  lean.setProduct(eQuat(lean), _rollRotation);
  _boneCtrl->setRotation(lean);
}

void eWhaleManager::restart() {
  if (_owner) {
    // Uses the hero's initial transform when the hook exists and the hero is an ePivot; otherwise
    // the boat keeps its current world transform.
    ePivot* hero = theGameFlowHooks.getHero ? eKindCast<ePivot>(theGameFlowHooks.getHero()) : nullptr;
    const eSRP start = hero ? hero->getInitialSRP() : _owner->getWorld();
    _owner->_local.position = start.position;
    _owner->_local.rotation = start.rotation;
    // The world too: the boat's next frame reads its move from there.
    _owner->computeWorld();
    _owner->markBoundDirty();
    // Recentres the collision box so the first query after restart starts at the new place.
    if (eALBox* box = _owner->getALBox()) box->setCentre(start.position);
  }
  _pitch = _yaw = _roll = 0;
  _pitchRotation = _yawRotation = _rollRotation = eQuat::identity();
  if (_boneCtrl) _boneCtrl->setRotation(eQuat::identity());
  _jumper = nullptr;
  _boneRotation = true;
}

void eWhaleManager::setThrottle(float k) {
  // For example, k 0.4 gives alpha factor 0.4 and propeller rate 2; values above 1 act as 1.
  k = clamp(k, 0, 1);
  for (eGroup* emitter : {_emitters[0].get(), _emitters[1].get()})
    if (emitter && theEffectsHooks.setEmitterAlphaFactor) theEffectsHooks.setEmitterAlphaFactor(emitter, k);
  if (ePivot* propeller = _propeller) propeller->setRate(5 * k, 0);
}

void eWhaleManager::setSplashActive(bool on) {
  // Picks one hook for both emitters; if that hook is unset, nothing is called.
  void (*const hook)(eGroup*) = on ? theEffectsHooks.startEmit : theEffectsHooks.finishEmit;
  for (eGroup* emitter : {_emitters[0].get(), _emitters[1].get()})
    if (emitter && hook) hook(emitter);
}
