// The mix log's line, which CI reads to fail a level that plays no sound:
// the frames a level mixed, those holding a sample other than 0, and the
// largest sample's size, written when another level is mixed or at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zib2/MixLog.h"

namespace {

// A frame's interleaved mix: 1470 stereo samples of silence, one sample set.
std::vector<int16_t> frame(size_t at = 0, int16_t sample = 0) {
  std::vector<int16_t> samples(2940, 0);
  samples[at] = sample;
  return samples;
}

void add(eMixLog& log, const std::string& level, const std::vector<int16_t>& samples) {
  log.add(level, samples.data(), int32_t(samples.size()));
}

}  // namespace

TEST(MixLogTest, AFrameCountsAsHeardOnlyWhenOneOfItsSamplesIsNotZero) {
  const struct {
    const char* name;
    std::vector<std::vector<int16_t>> frames;
    const char* line;
  } rows[] = {
      {"all zeros", {frame(), frame(), frame()}, "mix meadow frames 3 heard 0 peak 0\n"},
      {"one sample, the frame's last", {frame(), frame(2939, 1), frame()}, "mix meadow frames 3 heard 1 peak 1\n"},
      {"the first and the loudest", {frame(0, -32768), frame(), frame(7, 300)}, "mix meadow frames 3 heard 2 peak 32768\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    eMixLog log;
    testing::internal::CaptureStdout();
    for (const std::vector<int16_t>& samples : row.frames) add(log, "meadow", samples);
    log.flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.line);
  }
}

TEST(MixLogTest, ALevelChangeEndsTheLevelsLineAndTheNextCountsAfresh) {
  eMixLog log;
  testing::internal::CaptureStdout();
  add(log, "hub", frame(3, 500));
  add(log, "hub", frame());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no line while the level is mixed";
  testing::internal::CaptureStdout();
  add(log, "meadow", frame());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "mix hub frames 2 heard 1 peak 500\n");
  testing::internal::CaptureStdout();
  log.flush();
  log.flush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "mix meadow frames 1 heard 0 peak 0\n") << "written once";
}
