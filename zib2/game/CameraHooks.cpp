/*
 * Holds the program's one camera hook table, with every slot null until installed, and records all
 * six slots under the owner name eGameCamera.
 */
#include "zib2/game/CameraHooks.h"

#include "core/lang/Hooks.h"

eCameraHooks theCameraHooks;

void registerCameraHooks() {
  static const eHookInfo hooks[] = {
      E_HOOK(theCameraHooks.createGameCamera, "eGameCamera"),
      E_HOOK(theCameraHooks.cutToGameCamera, "eGameCamera"),
      E_HOOK(theCameraHooks.reset, "eGameCamera"),
      E_HOOK(theCameraHooks.debugCameraOn, "eGameCamera"),
      E_HOOK(theCameraHooks.debugCameraOff, "eGameCamera"),
      E_HOOK(theCameraHooks.isCameraDebugOn, "eGameCamera"),
  };
  registerHooks(hooks);
}
