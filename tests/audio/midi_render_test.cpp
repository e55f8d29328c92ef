#include <gtest/gtest.h>

#include <cmath>

#include "tests/audio/midi_fixture.h"

namespace {

// A score of the writer's text form: four notes a second apart at 120 beats
// a minute (0.96 ticks a millisecond), looping after four seconds.
const char* const kMidiRenderScore = R"(division 480
tempo 500000
program 0 0
note 0 A4 100 720    # 0 ms, 750 ms long
rest 960
note 0 C5 100 480    # 1000 ms
rest 960
note 0 E4 100 480    # 2000 ms
rest 720
note 0 A3 100 240    # 2750 ms
end 3840             # the loop: 4000 ms
)";

}  // namespace

TEST(MidiRender, ASongFromTheScoreSoundsOnTimeInTuneAndLoopsAtItsSecondToLastEvent) {
  midi::Song song;
  std::string error;
  ASSERT_TRUE(midi::parseScore(kMidiRenderScore, song, &error)) << error;
  MidiRig rig;
  rig.start(song);
  ASSERT_EQ(12, rig.song.eventCount());
  EXPECT_EQ(3840u, rig.song.events()[10].time) << "the loop's marker is the second-to-last event";
  // Six seconds: the song and the first half of its second loop.
  const int32_t packets = 6 * 44100 / eMixer::kPacketSamples;
  std::vector<int32_t> left;
  for (int32_t p = 0; p < packets; ++p) {
    rig.next();
    left.insert(left.end(), rig.packet.left.begin(), rig.packet.left.end());
  }
  // Onsets: the first sound after at least 10 ms of silence.
  std::vector<double> onsetsMs;
  int32_t quiet = 441;
  for (size_t k = 0; k < left.size(); ++k) {
    if (left[k] != 0) {
      if (quiet >= 441) onsetsMs.push_back(double(k) * 1000 / 44100);
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  const double wantMs[] = {0, 1000, 2000, 2750, 4000, 5000};
  ASSERT_EQ(std::size(wantMs), onsetsMs.size());
  const double packetMs = 800.0 * 1000 / 44100;
  for (size_t i = 0; i < onsetsMs.size(); ++i) EXPECT_NEAR(wantMs[i], onsetsMs[i], packetMs) << "note " << i;
  // The A4: zero crossings over 600 ms of its held part, from 100 ms on.
  const size_t from = 4410, to = from + 26460;
  int32_t crossings = 0;
  for (size_t k = from + 1; k < to; ++k) crossings += (left[k - 1] < 0) != (left[k] < 0);
  const double hz = crossings / 2.0 / 0.6;
  EXPECT_NEAR(440, hz, 440 * 0.005);
  // C5 is 523.25 Hz.
  crossings = 0;
  for (size_t k = 44100 + 4410 + 1; k < 44100 + 4410 + 13230; ++k) crossings += (left[k - 1] < 0) != (left[k] < 0);
  EXPECT_NEAR(523.25, crossings / 2.0 / 0.3, 523.25 * 0.01);
}
