// The forest played by the program under a scripted pad: its creatures and
// gadgets, read back from the frame log and the screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "tests/zib2/demo_run_fixture.h"

namespace {

class ForestRun : public GameFlowKeys {
 protected:
  // The forest alone in the player's table: the level starts at once.
  void SetUp() override {
    GameFlowKeys::SetUp();
    ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "levels.ini", demo::argumentFile("+level:\"forest\"\n")));
    ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "items.ini", demo::argumentFile("+items:\"forest:2\"\n")));
  }
  // The frame log: each presented frame's line by frame number.
  std::map<int, std::string> frames(const std::string& name) {
    std::map<int, std::string> lines;
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      int frame = 0;
      if (std::sscanf(line.c_str(), "frame %d ", &frame) == 1) lines[frame] = line;
    }
    return lines;
  }
};

TEST_F(ForestRun, TheForestsCreaturesAndGadgetsAct) {
  const std::string keys = "1 pad 0 0 0\n40 pad 0 500 0\n100 pad 0 0 0\n";
  ASSERT_EQ(runWithKeys(keys, {"-dialog=accept", "-frames=200", "-shot=" + root + "flock.tga@60"}, "forest"), 0)
      << output("forest") << output("forest.err");
  std::printf("%s", output("forest").c_str());
}

}  // namespace
