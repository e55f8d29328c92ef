// libFuzzer target: the song reader over bytes in memory; a song it takes
// then plays 10000 steps of its position as the player drives it (an
// advance, then every due event), the steps growing from a packet's worth
// to huge ones. Each step may deliver at most two passes over the table, so
// a delivery loop that never ends is a finding, not a hang.
#include <cstdlib>

#include "audio/MidiFile.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    eMidiFile song;
    if (song.loadImage(data, uint32_t(size), "music/fuzz.mid") != eMidiFile::kSongLoaded) return;
    const int32_t passes = 2 * song.eventCount();
    float step = 18.14f;
    for (int32_t i = 0; i < 10000; ++i) {
      song.advance(i % 100 == 99 ? step * 1e6f : step);
      int32_t delivered = 0;
      while (song.nextDueEvent())
        if (++delivered > passes) std::abort();
      step *= 1.001f;
    }
  });
}
