// The snowfield started alone, the stick held forward from the start into
// the wall at its far end and the jump pressed every other frame: the hero
// jumps from the floor in front of the wall, never higher than its jump, and
// walks only on the floor; the wall's face holds it up in no frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "tests/zib2/demo_run_fixture.h"

namespace {

constexpr int kFrames = 250;
// The snowfield's floor at the start, and the face of the wall ahead.
constexpr float kFloor = -70, kFace = 2550;
// The jump rises 100 from the floor.
constexpr float kJumpTop = kFloor + 100;
// The stick carries the hero 15 a frame, walking and jumping alike, from
// the start post at y 160 (frame 1) to the face (the far wall's at 2580,
// less the hull's radius of 30): it is reached in the frame whose stride
// would pass it.
constexpr float kStartY = 160, kStride = 15;
constexpr int kReached = 1 + int((kFace - kStartY + kStride - 1) / kStride);
static_assert(kReached == 161);
// The first press leaves the floor in frame 22 and each jump is 20 frames
// in the air (up 100 in 10, down in 10): the hero lands in frames 41, 61,
// ..., and jumps again in the next.
constexpr int kFirstLanding = 41, kFlight = 20;

struct Hero {
  float x = 0, y = 0, z = 0;
  std::string state;
};

// The hero's place and state in a frame's log line.
Hero heroOf(const std::string& line) {
  Hero h;
  std::sscanf(line.c_str(), "frame %*d hero %f %f %f", &h.x, &h.y, &h.z);
  const size_t at = line.find(" state ");
  if (at != std::string::npos) h.state = line.substr(at + 7, line.find(' ', at + 7) - (at + 7));
  return h;
}

class WallRun : public GameFlowKeys {};

TEST_F(WallRun, TheSnowfieldsWallIsNotClimbedByJumpingAgainstIt) {
  std::ofstream(root + "settings/Zib2.conf")
      << "languageID=en\nresolutionWidth=640\nresolutionHeight=480\nresolutionFullscreen=0\n";
  std::string keys = "1 pad 0 1000 0\n";
  for (int f = 21; f < kFrames; f += 2)
    keys += std::to_string(f) + " pad 0 1000 1\n" + std::to_string(f + 1) + " pad 0 1000 0\n";
  playAlone("snow", 2);
  ASSERT_EQ(runWithKeys(keys, {"-dialog=accept", "-frames=" + std::to_string(kFrames)}, "snow"), 0)
      << output("snow") << output("snow.err");
  const std::map<int, std::string> lines = frames("snow");
  ASSERT_EQ(size_t(kFrames), lines.size()) << output("snow");
  ASSERT_EQ(kFloor, heroOf(lines.at(1)).z);

  int reached = 0;
  float highest = kFloor, farthest = 0;
  std::string landings;
  for (const auto& [frame, line] : lines) {
    const Hero h = heroOf(line);
    highest = std::max(highest, h.z);
    farthest = std::max(farthest, h.y);
    if (!reached && h.y == kFace) reached = frame;
    // A walk stands on the floor, never on the wall's face.
    if (h.state == "Walk") EXPECT_EQ(kFloor, h.z) << line;
    if (reached && h.state == "Walk") landings += std::to_string(frame) + " ";
  }
  EXPECT_EQ(kReached, reached);
  EXPECT_EQ(kFace, farthest) << "held at the face";
  EXPECT_EQ(kJumpTop, highest);
  // At the face each jump lands on the floor and the next press jumps again.
  std::string expected;
  for (int f = kFirstLanding; f <= kFrames; f += kFlight)
    if (f >= kReached) expected += std::to_string(f) + " ";
  EXPECT_EQ(expected, landings);
}

}  // namespace
