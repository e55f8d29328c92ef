// libFuzzer target: the song reader over bytes in memory; a song it takes
// then plays 10000 steps of its position as the player drives it (an
// advance, then every due event), the steps growing from a packet's worth
// to huge ones. Each step may deliver at most two passes over the table, so
// a delivery loop that never ends is a finding, not a hang. Then the song
// plays through a player over a small bank (the game's, from the writer)
// for 200 packets, at the tempo factors the music manager sets. The song is
// read with that bank's release tail, so a song that would fill the player's
// pool at its own tempo is refused there; the player's one fatal error, a
// 121st note, ends only the input (a faster tempo factor may still reach it).
#include <algorithm>
#include <cstdlib>

#include "audio/MidiFile.h"
#include "audio/MidiPlayer.h"
#include "audio/SoundFont.h"
#include "fuzz/fuzz_support.h"
#include "tools/mksf2/SfWriter.h"

namespace {

const eSoundFont& smallBank() {
  static const eSoundFont* bank = [] {
    auto* b = new eSoundFont;
    const std::vector<uint8_t> image = sf2::bytes(sf2::records(sf2::projectBank(100)));
    if (b->loadImage(image.data(), uint32_t(image.size()), "music/fuzz.sf2", 44100) != eSoundFont::kBankLoaded)
      std::abort();
    return b;
  }();
  return *bank;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    eMidiFile song;
    song.setReleaseTail(smallBank().longestRelease());
    if (song.loadImage(data, uint32_t(size), "music/fuzz.mid") != eMidiFile::kSongLoaded) return;
    const int32_t passes = 2 * song.eventCount();
    double step = 18.14;
    for (int32_t i = 0; i < 10000; ++i) {
      song.advance(i % 100 == 99 ? step * 1e6 : step);
      int32_t delivered = 0;
      while (song.nextDueEvent())
        if (++delivered > passes) std::abort();
      step *= 1.001;
    }
    eMixer mixer;
    eMidiPlayer player(&mixer, &smallBank(), &song);
    player.setVolume(1);
    int32_t left[eMixer::kPacketSamples], right[eMixer::kPacketSamples];
    for (int32_t packet = 0; packet < 200; ++packet) {
      player.setTempo(packet < 100 ? 1.0f : 3.0f);
      // Voices add into the block, as the mixer's do into its cleared
      // accumulators: without the clear, 200 packets summed stack garbage.
      std::fill_n(left, eMixer::kPacketSamples, 0);
      std::fill_n(right, eMixer::kPacketSamples, 0);
      eMixBlock block{left, right, eMixer::kPacketSamples, 44100, 0};
      player.render(block);
    }
  });
}
