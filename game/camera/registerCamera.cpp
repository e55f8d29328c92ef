// Registration of the cameras' classes, in class-table order, and the game
// application's camera seam, which the master camera owns.
#include "core/lang/TypeInfo.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/GameCamera.h"

void registerCameraClasses() {
  Object::registerTypeInfo(&eCamera::typeInfo);
  Object::registerTypeInfo(&eCameraTarget::typeInfo);
  Object::registerTypeInfo(&eGameCamera::typeInfo);
  installGameCameraHooks();
}
