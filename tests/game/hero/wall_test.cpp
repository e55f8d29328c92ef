// The hero's walk, jump and fall against walls of each height, the stick held
// into the wall and the jump pressed every ten frames: a wall the jump
// cannot top is no ground, so the hero is never held on its face in a walk
// and never climbs it by jumping again; a step is walked onto and a wall
// the jump tops is jumped onto. A face too steep to stand on is never
// landed on either, while ground found at a wall's foot is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
  // The frames in which the hero lands (enters the walk from the air), each
  // with its height: "FRAME@Z ".
  static std::string landings(const std::vector<Frame>& frames) {
    std::string out;
    for (size_t i = 1; i < frames.size(); ++i)
      if (frames[i].state == "Walk" && frames[i - 1].state != "Walk") {
        char text[48];
        std::snprintf(text, sizeof text, "%zu@%g ", i + 1, frames[i].at.z);
        out += text;
      }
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

// A face too steep to stand on but not vertical: pushed back by it head-on,
// the jump finds it too steep (or no ground at all) where the sub-step
// ends, and lands only on the floor, however often it tries.
TEST_F(WallTest, AFaceTooSteepToStandOnIsNeverLandedOn) {
  const struct {
    float degrees;
    const char* landings;
  } cases[] = {
      {45, "39@0 64@0 "},
      {60, "37@0 67@0 "},
      {70, "29@0 49@0 69@0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    TearDown();
    SetUp();
    frame = 0;
    level->addWedge("face", kStart.x - 300, kStart.x + 300, kFace, 400, c.degrees);
    EXPECT_EQ(c.landings, landings(run()));
  }
}

// Pushed back head-on where the sub-step found ground to stand on, the jump
// lands there: at the wall's foot on ice, a type the jump's state does not
// land on, it takes the ground for plain and walks.
TEST_F(WallTest, PushedBackHeadOnOverGroundTheJumpLands) {
  level->addBlock("ice", {kStart.x - 300, kStart.y - 100, 0}, {kStart.x + 300, kFace, 1}, 1);
  level->addBlock("wall", {kStart.x - 300, kFace, 0}, {kStart.x + 300, kBack, 400});
  const std::vector<Frame> frames = run();
  EXPECT_EQ("30@1 60@1 ", landings(frames));
  EXPECT_EQ(ePoint3(kStart.x, kFace - 30, 1), frames[29].at) << "against the wall, the hull's radius from it";
  // The ice found as the fall ends (29) lands no jump; the head-on push at
  // the wall's foot in the next frame does.
  EXPECT_EQ("ground_ice@1 ground_noGround@10 ground_ice@29 ground_normal@30 ground_ice@31 ground_noGround@40 "
            "ground_ice@59 ground_normal@60 ground_ice@61",
            events("ground_"));
}

// Head-on is a push back within 36.87 degrees (a dot product below -0.8) of
// the sub-step's way: one sub-step of 10 on ice, 1 from the wall, at each
// side of that angle.
TEST_F(WallTest, APushBackCountsAsHeadOnWithinItsAngle) {
  level->addBlock("ice", {kStart.x - 300, kStart.y - 100, 0}, {kStart.x + 300, kFace, 1}, 1);
  level->addBlock("wall", {kStart.x - 300, kFace, 0}, {kStart.x + 300, kBack, 400});
  const ePoint3 by(kStart.x, kFace - 31, 1);
  makeJumper(by);
  const struct {
    float degrees;  // from straight into the wall
    int32_t ground;
  } cases[] = {{0, 0}, {36.5f, 0}, {37, 1}, {80, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    const float a = c.degrees * float(M_PI) / 180;
    placeHero(by);
    jump->_oldSRP = jump->_newSRP = hero->getLocal();
    jump->_motion = ePoint3(10 * std::sin(a), 10 * std::cos(a), 0);
    jump->collisionResponse();
    EXPECT_EQ(c.ground, history()->getGroundType());
    EXPECT_EQ(kFace - 30, jump->_newSRP.position.y) << "pushed back to the wall";
  }
}

}  // namespace
