// Registration of the cameras' classes, in class-table order. The game
// application's camera seam (installGameCameraHooks) joins with the follow
// controller, the master camera's first source.
#include "core/lang/TypeInfo.h"
#include "game/camera/Binoculars.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraDeflector.h"
#include "game/camera/CameraShaker.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/CameraTargetProxy.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/camera/GameCamera.h"
#include "game/camera/MotorboatCameraCtrl.h"
#include "game/camera/MotorboatCameraCtrl4.h"
#include "game/camera/PathCamCtrl.h"
#include "game/camera/SecondCameraTarget.h"
#include "game/camera/SnowCameraCtrl.h"
#include "game/camera/SplineHintFollowCameraCtrl.h"

// Each camera class's type information is handed to Object::registerTypeInfo, which includes
// eCameraFOVCtrl and eDoubleCameraTarget from the included headers. Nothing in this function
// depends on the order of the calls, which only follows the alphabetical class table.
void registerCameraClasses() {
  Object::registerTypeInfo(&eBinoculars::typeInfo);
  Object::registerTypeInfo(&eCamera::typeInfo);
  Object::registerTypeInfo(&eCameraDeflector::typeInfo);
  Object::registerTypeInfo(&eCameraFOVCtrl::typeInfo);
  Object::registerTypeInfo(&eCameraShaker::typeInfo);
  Object::registerTypeInfo(&eCameraTarget::typeInfo);
  Object::registerTypeInfo(&eCameraTargetProxy::typeInfo);
  Object::registerTypeInfo(&eCameraZonePacket::typeInfo);
  Object::registerTypeInfo(&eDoubleCameraTarget::typeInfo);
  Object::registerTypeInfo(&eFollowCameraCtrl::typeInfo);
  Object::registerTypeInfo(&eGameCamera::typeInfo);
  Object::registerTypeInfo(&eGT2ndTarget::typeInfo);
  Object::registerTypeInfo(&eMotorboatCameraCtrl::typeInfo);
  Object::registerTypeInfo(&eMotorboatCameraCtrl4::typeInfo);
  Object::registerTypeInfo(&eOctopussy2ndTarget::typeInfo);
  Object::registerTypeInfo(&ePathCamCtrl::typeInfo);
  Object::registerTypeInfo(&eSecondCameraTarget::typeInfo);
  Object::registerTypeInfo(&eSnowCameraCtrl::typeInfo);
  Object::registerTypeInfo(&eSplineHintFollowCameraCtrl::typeInfo);
  // installGameCameraHooks runs last, after every camera type above has been registered.
  installGameCameraHooks();
}
