#pragma once
// The application the program runs until the game's own exists: it shows one
// scene archive through a free observer aimed at the whole scene, and can
// stop after a number of frames with a picture of the last one.
#include <cstdint>

#include "app/Application.h"

struct eSphere;

class eViewerApplication : public eApplication {
 public:
  // "-scene=NAME" (below the build folder, "demo.ar" without it),
  // "-frames=N" (quit after N frames) and "-shot=FILE" (the last frame as a
  // TGA file; a relative name is below the working folder) are taken here,
  // and "-gd" writes the gadget reference page.
  bool parseOwnOption(eString option) override;
  // Loads the scene, then the observer looking at all of it.
  bool init() override;
  // After the last frame's draw and before its swap: the picture, then quit.
  void present() override;

  eString _sceneName{"demo.ar"};
  int32_t _frameLimit = 0;  // 0: until the player quits
  eString _shotPath;
  int32_t _frames = 0;

 private:
  // From above the front, far enough back that the scene's bound fits the view.
  void aimObserver(const eSphere& bound);
};

// The application factory of the program entry.
eApplication* createViewerApplication();
