#pragma once
// The product application with the program's test switches, which the
// product itself does not know: "-frames=N" quits after N presented frames,
// "-shot=FILE@FRAME" (as often as wanted) keeps that frame as a TGA picture,
// "-shot=FILE" the last one, and "-gd" writes the gadget reference page. A
// relative picture name is below the working folder.
#include <cstdint>
#include <string>
#include <vector>

#include "zib2/game/Zib2Gamelet.h"

class eProgramGamelet : public eZib2Gamelet {
 public:
  bool parseOwnOption(eString option) override;
  // Before the product's present swaps the buffers: the frame's pictures,
  // then the quit after the last frame.
  void present() override;

  struct Shot {
    std::string path;
    int32_t frame = 0;  // 0: the last frame
  };
  std::vector<Shot> _shots;
  int32_t _frameLimit = 0;  // 0: until the player quits
  int32_t _frames = 0;
};

// The program's factory.
eApplication* createProgramApplication();
