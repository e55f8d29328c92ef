// The demo level's enemy and its grid map, seen from the program's own
// output while the level runs with the scripted pad.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/zib2/demo_run_fixture.h"
#include "tools/DemoNpcMedia.h"

namespace {

// The enemy's record of one presented frame.
struct EnemyFrame {
  int frame = 0;
  ePoint3 at;
  std::string state;
  bool goal = false;  // its walker arrived at a navigation point in this tick
};

class NpcDemoRun : public GameFlowKeys {
 protected:
  // The enemy's records in frame order, from the frame log.
  std::vector<EnemyFrame> enemyFrames(const std::string& name) {
    std::vector<EnemyFrame> frames;
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(" enemy ");
      if (!line.starts_with("frame ") || at == std::string::npos) continue;
      EnemyFrame f;
      char state[32] = {};
      if (std::sscanf(line.c_str(), "frame %d", &f.frame) != 1 ||
          std::sscanf(line.c_str() + at, " enemy %f %f %f %31s", &f.at.x, &f.at.y, &f.at.z, state) != 4)
        continue;
      f.state = state;
      f.goal = line.ends_with(" goal");
      frames.push_back(f);
    }
    return frames;
  }
};

// The map is written ungenerated and the level is not a compiled one: its
// preparation rebuilds the map over the floor at every load, printing one
// dot for each hundred walkable cells (three hundred and some of its 21 x 23).
TEST_F(NpcDemoRun, TheLevelsMapIsRebuiltAtLoad) {
  ASSERT_EQ(runWithKeys("1 pad 0 0 0\n", {"-dialog=accept", "-frames=3"}, "standing"), 0) << output("standing");
  const std::string text = output("standing");
  const std::string head = std::string("regenerateNPCMaps(): ") + demo::kNpcMapName;
  const size_t at = text.find(head);
  ASSERT_NE(at, std::string::npos) << text;
  const size_t end = text.find('\n', at);
  ASSERT_NE(end, std::string::npos) << text;
  EXPECT_EQ(text.substr(at, end - at), "regenerateNPCMaps(): meadowMap      [...]");
  // Once only: the level is loaded once.
  EXPECT_EQ(text.find(head, end), std::string::npos) << text;
  EXPECT_EQ(text.find("Error"), std::string::npos) << text;
  ASSERT_GE(text.size(), 9u);
  EXPECT_EQ(text.substr(text.size() - 9), "the End.\n") << text;
}

// With the hero standing at its start, far from every post, the enemy
// patrols: from its start beside the first post it walks the posts in name
// order along paths found over the map, ten a tick by the root motion of its
// walk (faster on straight stretches), arriving at each post's cell centre (the second and third legs go
// round the platform).
TEST_F(NpcDemoRun, TheEnemyPatrolsThePostsInOrder) {
  ASSERT_EQ(runWithKeys("1 pad 0 0 0\n", {"-dialog=accept", "-frames=240"}, "patrol"), 0) << output("patrol");
  const std::vector<EnemyFrame> frames = enemyFrames("patrol");
  ASSERT_EQ(frames.size(), 240u) << output("patrol");
  // Under way from the first tick.
  EXPECT_NEAR(frames[0].at.x, demo::kEnemyStart[0], 1);
  EXPECT_NEAR(frames[0].at.y, demo::kEnemyStart[1], 1);
  EXPECT_NE(frames[0].at, ePoint3(demo::kEnemyStart[0], demo::kEnemyStart[1], -70));
  struct Arrival {
    int frame;
    ePoint3 at;
  };
  std::vector<Arrival> arrivals;
  for (const EnemyFrame& f : frames) {
    EXPECT_EQ(f.state, "patrol") << f.frame;
    if (f.goal) arrivals.push_back({f.frame, f.at});
  }
  const Arrival expected[] = {{37, ePoint3(-450, 490, -70)}, {85, ePoint3(-450, 970, -70)},
                              {232, ePoint3(450, 970, -70)}};
  ASSERT_EQ(arrivals.size(), std::size(expected)) << output("patrol");
  for (size_t i = 0; i < arrivals.size(); ++i) {
    EXPECT_EQ(arrivals[i].frame, expected[i].frame) << "post_" << i + 1;
    EXPECT_EQ(arrivals[i].at, expected[i].at) << "post_" << i + 1;
    // Within the post's cell of 60.
    EXPECT_LT(std::abs(arrivals[i].at.x - demo::kPosts[i][0]), 30) << i;
    EXPECT_LT(std::abs(arrivals[i].at.y - demo::kPosts[i][1]), 30) << i;
  }
  // It never jumps: at most one and a half strides a tick, the paths' top
  // speed on straight stretches.
  for (size_t i = 1; i < frames.size(); ++i)
    EXPECT_LE((frames[i].at - frames[i - 1].at).length(), 15.01f) << frames[i].frame;
  EXPECT_EQ(output("patrol").find("Error"), std::string::npos) << output("patrol");
}

}  // namespace
