/*
 * Replaces the follow camera's target with a spline follower's point. The dispatcher stores the
 * eSplineBase that "setSplineBase" carries, restart drops it, and getTargetPos asks it for its
 * position while it is set, falling back to the follow camera's target otherwise.
 */
#include "game/camera/SplineHintFollowCameraCtrl.h"

#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eSplineHintFollowCameraCtrl, "eSplineHintFollowCameraCtrl", 0x123400CD, &eFollowCameraCtrl::typeInfo,
               plain, eSplineHintFollowCameraCtrl::dispatcher)

int32_t eSplineHintFollowCameraCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("setSplineBase", &eSplineBase::typeInfo);
    return eFollowCameraCtrl::dispatcher(object, message);
  }
  eSplineHintFollowCameraCtrl* c = static_cast<eSplineHintFollowCameraCtrl*>(object);
  if (c && message->is("setSplineBase")) {
    // eKindCast answers null for any other argument, so a wrong object clears the follower.
    c->_splineBase = eKindCast<eSplineBase>(refMsgObject(message));
    return 1;
  }
  return eFollowCameraCtrl::dispatcher(object, message);
}

void eSplineHintFollowCameraCtrl::restart() {
  eFollowCameraCtrl::restart();
  // A restart always returns to the follow camera's own target until a script sets a follower
  // again.
  _splineBase = nullptr;
}

ePoint3 eSplineHintFollowCameraCtrl::getTargetPos() {
  if (!_splineBase) return eFollowCameraCtrl::getTargetPos();
  ePoint3 point;
  return _splineBase->getPosition(point);
}
