// The demo level's hero turned round by the stick, seen from the program's
// frame log while the level runs with the scripted pad.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/zib2/demo_run_fixture.h"

namespace {

class HeroTurnRun : public GameFlowKeys {
 protected:
  // The hero's logged positions by presented frame (index 0 unused).
  std::vector<ePoint3> heroTrack(const std::string& name) {
    std::vector<ePoint3> track(1);
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      ePoint3 p;
      if (std::sscanf(line.c_str(), "frame %*d hero %f %f %f", &p.x, &p.y, &p.z) == 3) track.push_back(p);
    }
    return track;
  }
};

// Degrees between the hero's step into frame f and the direction d.
float stepAngle(const std::vector<ePoint3>& track, size_t f, const ePoint3& d) {
  const ePoint3 step = track[f] - track[f - 1];
  return float(std::acos(dot(step, d) / (step.length() * d.length())) * 180 / M_PI);
}

// Forward along +y on the meadow's open floor for 20 frames, then the stick
// pulled straight back: the hero turns 70 % of the way in the first frame
// and walks the new way from then on, never further the old way.
TEST_F(HeroTurnRun, AStickPulledStraightBackTurnsTheHeroRound) {
  ASSERT_EQ(runWithKeys("1 pad 0 1000 0\n21 pad 0 -1000 0\n", {"-dialog=accept", "-frames=40"}, "reversal"), 0)
      << output("reversal");
  const std::vector<ePoint3> track = heroTrack("reversal");
  ASSERT_EQ(track.size(), 41u) << output("reversal");
  EXPECT_NEAR(track[21].y - track[1].y, 300, 1);
  const ePoint3 back(0, -1, 0);
  EXPECT_NEAR(stepAngle(track, 22, back), 54, 1);
  EXPECT_NEAR(stepAngle(track, 23, back), 15.4f, 1);
  for (size_t f = 22; f < track.size(); ++f) {
    SCOPED_TRACE(f);
    EXPECT_LE(track[f].y, track[21].y);
    EXPECT_NEAR(track[f].z, -70, 0.01);
    if (f >= 24) {
      EXPECT_LT(stepAngle(track, f, back), 10);
    }
  }
}

}  // namespace
