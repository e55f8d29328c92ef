/*
 * Drives passesDebugKeyFilter through a table of key, developer-mode and camera-debug cases, with
 * the camera hooks' isCameraDebugOn pointed at a stub that reads a file-level flag. Each case also
 * checks that stderr gets " space toggled " only when the space key passes, and gets nothing
 * otherwise. A last check clears the hook, so the debug view reads as off. The global
 * developerMode and theCameraHooks are saved first and put back at the end, so later tests see
 * them unchanged.
 */
#include <gtest/gtest.h>

#include <iostream>

#include "app/DeveloperMode.h"
#include "tests/support/stream_capture.h"
#include "zib2/game/CameraHooks.h"
#include "zib2/game/DebugKeyFilter.h"

namespace {

bool filterCameraDebugOn = false;
bool filterCameraDebug() { return filterCameraDebugOn; }

}  // namespace

TEST(DebugKeyFilter, PassesOnlyTheDeveloperKeysTheCameraDebugViewAllows) {
  const bool savedDeveloper = developerMode;
  const eCameraHooks savedHooks = theCameraHooks;
  theCameraHooks.isCameraDebugOn = filterCameraDebug;
  const struct {
    int32_t key;
    bool developer;
    bool cameraDebug;
    bool passes;
  } cases[] = {
      {'!', false, true, false}, {'@', false, true, false},  {'\r', false, true, false}, {' ', false, true, false},
      {'!', true, false, true},  {'@', true, false, true},   {'\r', true, false, false}, {' ', true, false, false},
      {'\r', true, true, true},  {' ', true, true, true},    {'a', true, true, false},   {'#', true, true, false},
      {27, true, true, false},   {4096 + 1, true, true, false},
  };
  // In these rows, '!' and '@' pass in developer mode without the debug view; '\r' and space need
  // both; 'a', '#', 27 and 4097 never pass.
  for (const auto& c : cases) {
    developerMode = c.developer;
    filterCameraDebugOn = c.cameraDebug;
    StreamCapture err(std::cerr);
    EXPECT_EQ(passesDebugKeyFilter(c.key), c.passes)
        << "key " << c.key << " developer " << c.developer << " camera debug " << c.cameraDebug;
    EXPECT_EQ(err.text(), c.key == ' ' && c.passes ? " space toggled " : "") << "key " << c.key;
  }
  // Without the camera, its debug view reads as off.
  theCameraHooks.isCameraDebugOn = nullptr;
  developerMode = true;
  EXPECT_FALSE(passesDebugKeyFilter('\r'));
  EXPECT_TRUE(passesDebugKeyFilter('!'));
  theCameraHooks = savedHooks;
  developerMode = savedDeveloper;
}
