// Every level started alone with the hero put beyond each side of its ground
// in turn (the program's "-edge=" switch): each fall into the void ends
// within a few seconds in a restart at the level's start, the checkpoint of
// a hero that touched none, with full energy. Last it is put under the
// level's fall limit, which restarts it before the jump's sensor could.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/zib2/demo_run_fixture.h"

namespace {

// The sides in the order the run visits them, a frame each, with the frames
// from the one the hero is put out in to the one it stands at the start in.
// Beside the ground it falls from the next, the jump's sensor reports the
// void 35 frames on, and the restart comes in the frame after; under the
// fall limit the limit tells the fall at once.
const struct {
  const char* name;
  int restartAfter;
} kSides[] = {{"west", 37}, {"east", 37}, {"south", 37}, {"north", 37}, {"below", 2}};
constexpr int kSideCount = int(std::size(kSides));
// The frames played: room after the last for its fall.
constexpr int kFirstEdge = 15, kEdgeEvery = 45, kFrames = kFirstEdge + kSideCount * kEdgeEvery;

struct Logged {
  float x = 0, y = 0, z = 0;
  int energy = -1;
  std::string state;
};

Logged logged(const std::string& line) {
  Logged l;
  char state[64] = "";
  int frame = 0;
  std::sscanf(line.c_str(), "frame %d hero %f %f %f", &frame, &l.x, &l.y, &l.z);
  const size_t energy = line.find(" energy ");
  if (energy != std::string::npos) std::sscanf(line.c_str() + energy, " energy %d state %63s", &l.energy, state);
  l.state = state;
  return l;
}

bool samePlace(const Logged& a, const Logged& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

class FallRun : public GameFlowKeys {};

TEST_F(FallRun, AFallOffAnySideOfAnyLevelRestartsAtTheCheckpoint) {
  const struct {
    const char* level;
    int medals;
  } levels[] = {{"hub", 0}, {"meadow", 10}, {"orchard", 0}, {"snow", 2}, {"lake", 2}, {"forest", 2}, {"arena", 2}};
  // A smaller window than the fixture's: seven starts under the sanitizers.
  std::ofstream(root + "settings/Zib2.conf")
      << "languageID=en\nresolutionWidth=640\nresolutionHeight=480\nresolutionFullscreen=0\n";
  std::vector<std::string> arguments{"-dialog=accept", "-frames=" + std::to_string(kFrames)};
  for (int s = 0; s < kSideCount; ++s)
    arguments.push_back(std::string("-edge=") + kSides[s].name + "@" + std::to_string(kFirstEdge + s * kEdgeEvery));
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    playAlone(l.level, l.medals);
    ASSERT_EQ(runWithKeys("1\n", arguments, l.level), 0) << output(l.level) << output(std::string(l.level) + ".err");
    const std::map<int, std::string> lines = frames(l.level);
    ASSERT_EQ(size_t(kFrames), lines.size()) << output(l.level);
    const Logged start = logged(lines.at(1));
    for (int s = 0; s < kSideCount; ++s) {
      SCOPED_TRACE(kSides[s].name);
      const int placed = kFirstEdge + s * kEdgeEvery;
      const Logged beyond = logged(lines.at(placed));
      EXPECT_FALSE(samePlace(start, beyond)) << lines.at(placed);
      EXPECT_EQ("Fall", logged(lines.at(placed + 1)).state) << "nothing under it";
      int back = 0;
      for (int f = placed + 1; f < placed + kEdgeEvery && !back; ++f)
        if (samePlace(start, logged(lines.at(f)))) back = f;
      EXPECT_EQ(kSides[s].restartAfter, back - placed) << lines.at(placed + kSides[s].restartAfter);
      if (!back) continue;
      EXPECT_EQ(100, logged(lines.at(back)).energy);
      EXPECT_EQ("Walk", logged(lines.at(back)).state);
    }
  }
}

}  // namespace
