// Every level started alone with the hero put beyond each side of its ground
// in turn (the program's "-edge=" switch): each fall into the void ends
// within a few seconds in a restart at the level's start, the checkpoint of
// a hero that touched none, with full energy. Last it is put under the
// level's fall limit, which restarts it before the jump's sensor could. A
// fall, like a death, gives the restarted hero a moment before an enemy
// there can hurt it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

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

// The enemy's state in the frame's " enemy X Y Z STATE", empty without it.
std::string enemyState(const std::string& line) {
  const size_t at = line.find(" enemy ");
  char state[32] = "";
  if (at == std::string::npos || std::sscanf(line.c_str() + at, " enemy %*f %*f %*f %31s", state) != 1) return "";
  return state;
}

// The meadow, the stick held forward from the start: the hero walks into the
// platform's wall, where the enemy strikes it. Put beyond the west side
// after the first strike, it falls and restarts at the start immortal for
// 90 frames (the hero's script), as a death restarts it: walking back into
// the wall it meets the enemy again, whose strikes in those frames take
// nothing, and the first after them 10.
TEST_F(FallRun, AFallGivesTheRestartedHeroAMomentToo) {
  // Put out after the enemy's first strike (checked below), which comes
  // every 31 frames at the wall; played on past the moment by more than a
  // strike's round.
  constexpr int kGrace = 90, kOut = 75, kStrikeRound = 31;
  const int restart = kOut + kSides[0].restartAfter, frames = restart + kGrace + kStrikeRound + 9;
  playAlone("meadow", 10);
  ASSERT_EQ(runWithKeys("1 pad 0 1000 0\n",
                        {"-dialog=accept", "-frames=" + std::to_string(frames), "-edge=west@" + std::to_string(kOut)},
                        "meadow"),
            0)
      << output("meadow") << output("meadow.err");
  const std::map<int, std::string> lines = this->frames("meadow");
  ASSERT_EQ(size_t(frames), lines.size()) << output("meadow");
  ASSERT_EQ(90, logged(lines.at(kOut)).energy) << "struck once before the fall: " << lines.at(kOut);
  const Logged back = logged(lines.at(restart));
  EXPECT_EQ(175, back.y) << "at the start, one step on: " << lines.at(restart);
  EXPECT_EQ(100, back.energy);
  std::vector<int> strikes;
  for (int f = restart + 1; f <= frames; ++f)
    if (enemyState(lines.at(f)) == "strike" && enemyState(lines.at(f - 1)) != "strike") strikes.push_back(f);
  ASSERT_GE(strikes.size(), 2u);
  EXPECT_LT(strikes[0], restart + kGrace) << "the enemy is back within the moment";
  size_t after = 0;
  while (after < strikes.size() && strikes[after] < restart + kGrace) ++after;
  ASSERT_LT(after, strikes.size()) << "no strike after the moment";
  int hurt = restart;
  while (hurt < frames && logged(lines.at(hurt)).energy == 100) ++hurt;
  EXPECT_EQ(strikes[after], hurt) << "the first energy taken: " << lines.at(hurt);
  EXPECT_EQ(90, logged(lines.at(hurt)).energy);
}

}  // namespace
