/*
 * Decides which keys reach the game application's key handler, asking the camera seam whether the
 * debug view is on.
 */
#include "zib2/game/DebugKeyFilter.h"

#include <iostream>

#include "app/DeveloperMode.h"
#include "zib2/game/CameraHooks.h"

bool passesDebugKeyFilter(int32_t key) {
  if (!developerMode) return false;
  if (key == '!' || key == '@') return true;
  if (key != '\r' && key != ' ') return false;
  // An uninstalled hook counts as the debug view being off, so Enter and space are refused.
  if (!theCameraHooks.isCameraDebugOn || !theCameraHooks.isCameraDebugOn()) return false;
  if (key == ' ') std::cerr << " space toggled ";
  return true;
}
