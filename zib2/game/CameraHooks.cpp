#include "zib2/game/CameraHooks.h"

#include "core/lang/Hooks.h"

eCameraHooks theCameraHooks;

void registerCameraHooks() {
  static const eHookInfo hooks[] = {
      E_HOOK(theCameraHooks.createGameCamera, "eFollowCameraCtrl"),
      E_HOOK(theCameraHooks.cutToGameCamera, "eFollowCameraCtrl"),
      E_HOOK(theCameraHooks.reset, "eFollowCameraCtrl"),
      E_HOOK(theCameraHooks.debugCameraOn, "eFollowCameraCtrl"),
      E_HOOK(theCameraHooks.debugCameraOff, "eFollowCameraCtrl"),
      E_HOOK(theCameraHooks.isCameraDebugOn, "eFollowCameraCtrl"),
  };
  registerHooks(hooks);
}
