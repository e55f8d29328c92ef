// The demo level's enemy and its grid map, seen from the program's own
// output while the level runs with the scripted pad.
#include <gtest/gtest.h>

#include <string>

#include "tests/zib2/demo_run_fixture.h"
#include "tools/DemoNpcMedia.h"

namespace {

class NpcDemoRun : public GameFlowKeys {};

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

}  // namespace
