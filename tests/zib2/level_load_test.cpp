// Each level loaded alone and played for its first seconds with the pad
// untouched: nothing its load or its actors' first moves print is a warning.
// And the levels' songs, from the media the build made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "audio/SoundFont.h"
#include "tests/zib2/demo_run_fixture.h"
#include "tools/mkmidi/MidiWriter.h"

namespace {

// Long enough for the actors' first timed moves (the forest's bomb flies
// after two seconds).
constexpr int kFrames = 150;

// The lines of the text that hold "WARNING".
std::string warningLines(const std::string& text) {
  std::istringstream in(text);
  std::string found;
  for (std::string line; std::getline(in, line);)
    if (line.find("WARNING") != std::string::npos) found += line + "\n";
  return found;
}

class LevelLoadRun : public GameFlowKeys {};

TEST_F(LevelLoadRun, NoLevelPrintsAWarning) {
  const struct {
    const char* level;
    int medals;
  } levels[] = {{"hub", 0}, {"meadow", 10}, {"orchard", 0}, {"snow", 2}, {"lake", 2}, {"forest", 2}, {"arena", 2}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    playAlone(l.level, l.medals);
    ASSERT_EQ(runWithKeys("1\n", {"-dialog=accept", "-frames=" + std::to_string(kFrames)}, l.level), 0)
        << output(l.level) << output(std::string(l.level) + ".err");
    // The run reached the level's own frames.
    EXPECT_EQ(frames(l.level).size(), size_t(kFrames)) << output(l.level);
    EXPECT_EQ(warningLines(output(l.level)) + warningLines(output(std::string(l.level) + ".err")), "");
  }
}

}  // namespace

namespace {

std::vector<uint8_t> mediaBytes(const std::string& name) {
  std::ifstream in(std::string(ZIB2_MEDIA) + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The loudness of a 16-bit mono WAV file's samples.
double wavRms(const std::vector<uint8_t>& file) {
  for (size_t at = 12; at + 8 <= file.size();) {
    uint32_t size = 0;
    std::memcpy(&size, file.data() + at + 4, 4);
    if (std::memcmp(file.data() + at, "data", 4) == 0) {
      double squares = 0;
      const size_t count = std::min<size_t>(size, file.size() - at - 8) / 2;
      for (size_t i = 0; i < count; ++i) {
        int16_t s = 0;
        std::memcpy(&s, file.data() + at + 8 + 2 * i, 2);
        squares += double(s) * s;
      }
      return count ? std::sqrt(squares / double(count)) : 0;
    }
    at += 8 + size + (size & 1);
  }
  return -1;
}

// Every level plays a song of its own (its "misc.ini" names it), and played
// through the level bank none is more than 1.5 times as loud as the quietest.
// The crane's arm hum, which sounds under the arena's song whenever the
// stick moves the claw, stays under a third of the quietest song.
TEST(LevelMusic, EveryLevelHasASongAndNoneIsMuchLouderThanTheOthers) {
  const std::vector<uint8_t> bankFile = mediaBytes("music/levels.sf2");
  eSoundFont bank;
  ASSERT_EQ(bank.loadImage(bankFile.data(), uint32_t(bankFile.size()), "music/levels.sf2", 44100),
            eSoundFont::kBankLoaded);
  double quietest = 1e9, loudest = 0;
  for (const char* level : demo::kLevelNames) {
    SCOPED_TRACE(level);
    const std::vector<uint8_t> misc = mediaBytes(std::string("levels/") + level + "/misc.ini");
    const std::string text(misc.begin(), misc.end());
    const size_t at = text.find("midi1 = ");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string song = text.substr(at + 8, text.find('\n', at) - at - 8);
    EXPECT_NE(song, "empty");
    const midi::SongCheck check = midi::checkSong(mediaBytes("music/" + song + ".mid"), bank);
    ASSERT_TRUE(check.ok()) << song << ": " << check.refused << check.fatal;
    quietest = std::min(quietest, check.rms);
    loudest = std::max(loudest, check.rms);
  }
  EXPECT_GT(quietest, 1000);
  EXPECT_LE(loudest, 1.5 * quietest);
  EXPECT_LT(wavRms(mediaBytes("sound/objects/dzwig/ramie.wav")), quietest / 3);
}

}  // namespace
