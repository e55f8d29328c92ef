// The hero's walk, jump and fall against walls of each height, the stick held
// into the wall and the jump pressed every ten frames: a wall the jump
// cannot top is no ground, so the hero is never held on its face in a walk
// and never climbs it by jumping again; a step is walked onto and a wall
// the jump tops is jumped onto.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/hero/jump_fixture.h"

namespace {

// The walk, jump and fall as the game's hero script has them.
const char* const kGaits =
    "  gadget ePadGadget pad\n  gadget eGravity gravity\n  when world.toWalk() shift Walk\n"
    "  state Walk {\n    gadget eWalkingPhysics ctrl\n    prop ctrl.useDummy = false\n    prop ctrl.velocity = 15\n"
    "    when pad.cross() shift Jump\n    when env.ground_noGround() shift Fall\n  }\n"
    "  state Jump {\n    gadget eJumpPhysics ctrl\n    prop gravity.gravity = 1\n"
    "    prop gravity.initialVelocity = -20\n    when env.ground_normal() shift Walk\n  }\n"
    "  state Fall {\n    gadget eJumpPhysics ctrl\n    prop gravity.gravity = 1\n"
    "    prop gravity.initialVelocity = 0\n    when env.ground_normal() shift Walk\n  }\n";

// Open floor: the hero starts here facing +y, where the stick's forward
// leads without a camera; the walls' faces are 200 ahead, 1300 deep.
const ePoint3 kStart{1000, -1500, 0};
constexpr float kFace = -1300, kBack = 0;
// The jump rises 100; its feet go onto a top a little higher still, a
// step's height above them where the hull's narrow foot clears the edge.
constexpr float kJumpHeight = 100;
constexpr int32_t kFrames = 69, kJumpEvery = 10;

class WallTest : public JumpWorldTest {
 protected:
  struct Frame {
    ePoint3 at;
    std::string state;
  };
  // The walk into the walls, the jump pressed in every tenth frame.
  std::vector<Frame> run() {
    makeHero(kGaits, kStart);
    turnHero(180);
    std::vector<ScriptedPad::Row> rows;
    for (int32_t f = 1; f <= kFrames; f += kJumpEvery) {
      rows.push_back({f, 0, 1, 0, 0, 0});
      rows.push_back({f + kJumpEvery - 1, 0, 1, 0, 0, 1});
    }
    ScriptedPad stick(rows);
    pad = &stick;
    const eRef<eMsg> walk = new eMsg(eString("toWalk"));
    hero->handleMessage(walk);
    std::vector<Frame> out;
    step(kFrames, [&](int32_t) {
      const char* state = hero->isInState("Walk") ? "Walk" : hero->isInState("Jump") ? "Jump" : "Fall";
      out.push_back({hero->getLocal().position, state});
    });
    pad = nullptr;
    return out;
  }
};

TEST_F(WallTest, AWallTheJumpCannotTopIsNeverClimbed) {
  const struct {
    const char* what;
    float height;
    float highest;   // the highest the feet come
    int32_t jumps;   // jumps taken
  } cases[] = {
      {"a step, walked onto", 20, 20 + kJumpHeight, 3},
      {"a wall jumped onto", 60, 60 + kJumpHeight, 3},
      {"the top of the jump's reach", 115, 115 + kJumpHeight, 3},
      {"just beyond it", 120, kJumpHeight, 3},
      {"a tall wall", 400, kJumpHeight, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    frame = 0;
    level->addBlock("wall", {kStart.x - 300, kFace, 0}, {kStart.x + 300, kBack, c.height});
    const std::vector<Frame> frames = run();
    const bool topped = c.highest > kJumpHeight;
    float highest = 0, farthest = kStart.y;
    int32_t jumps = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      const Frame& f = frames[i];
      highest = std::max(highest, f.at.z);
      farthest = std::max(farthest, f.at.y);
      if (f.state == "Jump" && (i == 0 || frames[i - 1].state != "Jump")) ++jumps;
      // A walk stands on the floor or on the top, never on the face.
      if (f.state == "Walk")
        EXPECT_TRUE(f.at.z == 0 || f.at.z == c.height) << "frame " << i + 1 << " z " << f.at.z;
    }
    EXPECT_EQ(c.highest, highest);
    EXPECT_EQ(c.jumps, jumps);
    if (topped) {
      EXPECT_EQ(c.height, frames.back().at.z) << "walking on the top";
      EXPECT_GT(farthest, kFace + 500);
    } else {
      EXPECT_LT(farthest, kFace) << "never over the top";
      EXPECT_EQ(0, frames.back().at.z);
    }
  }
}

}  // namespace
