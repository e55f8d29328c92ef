#pragma once
// What the game application needs of the game camera, which the cameras
// subsystem brings later: theCameraHooks, the camera seam
// (docs/ARCHITECTURE.md, Seams). Each hook stays null until its owner installs
// it; the application then keeps a plain observer, skips the camera calls and
// reads the camera-debug flag as off. The operations take the application's
// observer and leave an observer that is no game camera alone. The master
// camera (eGameCamera) brings them, but installs them only with the follow
// controller (eFollowCameraCtrl, their recorded owner): before it exists
// nothing could give the master camera a source, and its first frame would be
// fatal.
#include <cstdint>

class eObserver;

struct eCameraHooks {
  // A new game camera of the name, holding no count yet. Owner eFollowCameraCtrl.
  eObserver* (*createGameCamera)(const char* name) = nullptr;
  // Back to the follow controller without a blend. Owner eFollowCameraCtrl.
  void (*cutToGameCamera)(eObserver* camera) = nullptr;
  // Empties the source ring and the hint stack, forgets the controllers. Owner
  // eFollowCameraCtrl.
  void (*reset)(eObserver* camera) = nullptr;
  // The free debug view on and off. Owner eFollowCameraCtrl.
  void (*debugCameraOn)(eObserver* camera) = nullptr;
  void (*debugCameraOff)(eObserver* camera, int32_t mode) = nullptr;
  // Whether the debug view is on, program-wide. Owner eFollowCameraCtrl.
  bool (*isCameraDebugOn)() = nullptr;
};
extern eCameraHooks theCameraHooks;

// Records the hooks above with their owner (the game flow's registration).
void registerCameraHooks();
