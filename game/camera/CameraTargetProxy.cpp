/*
 * Forwards each camera-target operation to a weakly held target, and answers as a plain camera
 * target while that link is empty. The double target builds on the proxy. Its dispatcher handles
 * "ratio", "activate" and "passivate". Activation stores the master camera's current follow target
 * in _target and installs itself as the follow target. Passivation restores the stored target only
 * while the camera still follows this one. Between those two calls its look point slides from the
 * stored target's position toward its own actor's position, by ratio.
 */
#include "game/camera/CameraTargetProxy.h"

#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "game/camera/GameCamera.h"
#include "jix/Actor.h"
#include "render/Observer.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eCameraTargetProxy, "eCameraTargetProxy", 0xCA3E7A14, &eCameraTarget::typeInfo, plain,
               eCameraTarget::dispatcher)
E_DEFINE_CLASS(eDoubleCameraTarget, "eDoubleCameraTarget", 0xCA3E7A12, &eCameraTarget::typeInfo, plain,
               eDoubleCameraTarget::dispatcher)

void eCameraTargetProxy::reset(eObserver* camera) {
  if (_target)
    _target->reset(camera);
  else
    eCameraTarget::reset(camera);
}

ePoint3 eCameraTargetProxy::getTargetPos() { return _target ? _target->getTargetPos() : eCameraTarget::getTargetPos(); }

eQuat eCameraTargetProxy::getTargetRotation() {
  return _target ? _target->getTargetRotation() : eCameraTarget::getTargetRotation();
}

eString eCameraTargetProxy::describe() {
  return eString("CameraTargetProxy to ") + (_target ? _target->describe() : eString());
}

void eCameraTargetProxy::beginFrame() {
  if (_target)
    _target->beginFrame();
  else
    eCameraTarget::beginFrame();
}

void eCameraTargetProxy::update(float dt, float fraction) {
  if (_target)
    _target->update(dt, fraction);
  else
    eCameraTarget::update(dt, fraction);
}

void eCameraTargetProxy::aimAtOffset(eObserver* camera, float dz) {
  if (_target)
    _target->aimAtOffset(camera, dz);
  else
    eCameraTarget::aimAtOffset(camera, dz);
}

void eCameraTargetProxy::endFrame() {
  if (_target)
    _target->endFrame();
  else
    eCameraTarget::endFrame();
}

bool eCameraTargetProxy::isTracePointActive() {
  return _target ? _target->isTracePointActive() : eCameraTarget::isTracePointActive();
}

float eCameraTargetProxy::getSphBoundRadius() {
  return _target ? _target->getSphBoundRadius() : eCameraTarget::getSphBoundRadius();
}

float eCameraTargetProxy::getSphBoundOffset() {
  return _target ? _target->getSphBoundOffset() : eCameraTarget::getSphBoundOffset();
}

void eCameraTargetProxy::orientCamera(eObserver* camera, const ePoint3& lookAt) {
  if (_target)
    _target->orientCamera(camera, lookAt);
  else
    eCameraTarget::orientCamera(camera, lookAt);
}

ePoint3 eCameraTargetProxy::getLookAtPoint() {
  return _target ? _target->getLookAtPoint() : eCameraTarget::getLookAtPoint();
}

int32_t eDoubleCameraTarget::dispatcher(eObject* object, eMsg* message) {
  // FloatValue::dispatch answers -1 when the message is not about "ratio". Any other value is its
  // result and ends the dispatch here.
  const int32_t handled = FloatValue::dispatch<&eDoubleCameraTarget::ratio>(object, "ratio", message, 0);
  if (handled != -1) return handled;
  // Enumeration lists this class's two messages and then falls through to the base dispatcher, so
  // the inherited properties are listed too.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("activate", nullptr);
    e->enumMessage("passivate", nullptr);
    return eCameraTarget::dispatcher(object, message);
  }
  eDoubleCameraTarget* d = static_cast<eDoubleCameraTarget*>(object);
  if (d && message->is("activate")) {
    // An active target does not take the message.
    if (d->_active) return -1;
    d->activate();
    return 1;
  }
  if (d && message->is("passivate")) {
    d->passivate();
    return 1;
  }
  return eCameraTarget::dispatcher(object, message);
}

void eDoubleCameraTarget::restart() {
  _target = nullptr;
  ratio.setClock(eScene::getCurrent());
  _active = false;
}

void eDoubleCameraTarget::activate() {
  if (_active) return;
  // Only an eGameCamera is taken over. Without one the target is still marked active, but _target
  // stays null from restart, so getLookAtPoint answers as a plain camera target.
  if (eGameCamera* camera = eKindCast<eGameCamera>(getApplicationObserver ? getApplicationObserver() : nullptr)) {
    _target = camera->getFollowTarget();
    camera->setFollowTarget(this);
    if (!_target) error("something went wrong: gameCamera->getCameraTarget() is null.");
  }
  _active = true;
}

void eDoubleCameraTarget::passivate() {
  // Passivating a target that is not active does nothing, so repeated "passivate" messages are
  // harmless.
  if (!_active) return;
  eGameCamera* camera = eKindCast<eGameCamera>(getApplicationObserver ? getApplicationObserver() : nullptr);
  // If another target has since put itself in front, the camera keeps following that one and the
  // stored target is only dropped from this proxy's state.
  if (camera && camera->getFollowTarget() == this) camera->setFollowTarget(_target);
  _active = false;
}

ePoint3 eDoubleCameraTarget::blendedTargetPos() {
  const ePoint3 own = _owner ? _owner->getWorld().position : ePoint3();
  if (!_target) return own;
  const ePoint3 from = _target->getTargetPos();
  // This is a linear blend by ratio. For example, from (0, 0, 0), own (100, 0, 0) and ratio 0.25
  // give (25, 0, 0). Ratio 0 follows the stored target and ratio 1 follows this actor.
  return from + (own - from) * ratio.value();
}

ePoint3 eDoubleCameraTarget::getLookAtPoint() {
  if (!_target) return eCameraTarget::getLookAtPoint();
  // The look height comes from the stored target's _lookAtH, not this object's, so the height
  // matches the camera it stands in for.
  return blendedTargetPos() + ePoint3(0, 0, _target->_lookAtH);
}
