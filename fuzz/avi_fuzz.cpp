// libFuzzer target: the demo movie's opening over bytes in memory (the AVI
// demuxer reading through our I/O context, then our checks of the frame
// count, the frame time, the sizes and the sound format), then three frames
// decoded forward, scaled, swapped and handed to the texture. Without a GL
// context the texture calls do nothing; without a sound device no sample is
// made.
#include "fuzz/fuzz_support.h"
#include "hud/AviPlayer.h"
#include "platform/avi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    eAviMemorySource source(data, size);
    if (aviOpenSource(source))
      for (int64_t frame = 0; frame < 3; ++frame) aviShowFrame(frame);
    aviClose();
  });
}
