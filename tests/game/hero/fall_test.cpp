// A fall beyond the level: below its lowest ground by the margin every mode
// reports a fall into the void, and a long fall onto ground ends in a walk
// at the walk's own speed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "collision/IsectAction.h"
#include "game/hero/Walking.h"
#include "tests/game/hero/jump_fixture.h"

namespace {

// Beyond the floor's edge x = 2000: nothing below.
const ePoint3 kVoid{2600, 0, 0};
// Open floor 500 round.
const ePoint3 kClear{1000, 1400, 0};

class FallTest : public JumpWorldTest {
 protected:
  void tell(const char* name) {
    const eRef<eMsg> m = new eMsg(eString(name));
    hero->handleMessage(m);
  }
};

TEST_F(FallTest, BelowTheLowestGroundByTheMarginEveryModeFallsIntoTheVoid) {
  // The level's lowest ground is its floor at 0, whose box the scene's
  // update pads by 2.
  const struct {
    const char* what;
    bool jump;  // the jump mode without its void sensor, else a walking mode
    float z;
    const char* events;
  } cases[] = {
      {"walking, at the limit", false, -2002, ""},
      {"walking, just below", false, -2002.5f, "intoPrecipiceFall@1"},
      {"jumping, just above", true, -2001.5f, ""},
      {"jumping, just below", true, -2002.5f, "intoPrecipiceFall@1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    frame = 0;
    // Gravity off: the jump stays where it is put.
    if (c.jump)
      makeJumper(kVoid, "", "eJumpPhysics", 0, 0);
    else
      makeMover(kVoid);
    placeHero(kVoid + ePoint3(0, 0, c.z));
    step();
    EXPECT_EQ(c.events, events("intoPrecipice"));
    EXPECT_EQ(-2002, history()->fallLimit());
    step(3);
    EXPECT_EQ(c.events, events("intoPrecipice")) << "told once";
  }
}

TEST_F(FallTest, TheLimitIsFoundAgainAfterARestart) {
  makeMover(kVoid);
  EXPECT_EQ(-2000, history()->fallLimit()) << "the floor's box before any update";
  level->addBlock("pit", {-100, 3000, -2500}, {100, 3200, -2400});
  EXPECT_EQ(-2000, history()->fallLimit()) << "once a scene";
  history()->restart();
  EXPECT_EQ(-4500, history()->fallLimit());
}

// Only ground the hero can stand on lowers the limit: a static box whose
// collision is turned off is no ground.
TEST_F(FallTest, OnlyCollidingGroundLowersTheLimit) {
  const struct {
    const char* what;
    uint16_t noCollide;
    float limit;
  } cases[] = {
      {"a pit's floor", 0, -4500},
      {"a pit's floor with collision turned off", eIsectAction::NO_COLLISION, -2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    makeMover(kVoid);
    level->addBlock("pit", {-100, 3000, -2500}, {100, 3200, -2400})->_noCollide = c.noCollide;
    history()->restart();
    EXPECT_EQ(c.limit, history()->fallLimit());
  }
}

// A hero held aloft by a mode of its own (a boat over the void, a ride) and
// then set down to walk: where nothing is under it, the walk's first frame
// tells the ground gone again and the hero falls, though the frames before
// had no ground either; over the floor it stands and walks on.
TEST_F(FallTest, AHeroSetDownWhereNoGroundIsFalls) {
  const struct {
    const char* what;
    ePoint3 at;
    const char* state;  // two frames after the set-down
    const char* told;   // the ground's events
    float z;            // after those two frames
  } cases[] = {
      {"over the void", kVoid, "Fall", "ground_noGround@1 ground_noGround@4", -1},
      {"on the floor", kClear, "Walk", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    frame = 0;
    makeHero(
        "  gadget ePadGadget pad\n  gadget eGravity gravity\n  prop gravity.initialVelocity = 0\n"
        "  when world.lift() shift Aloft\n  when world.ashore() shift Walk\n"
        "  state Aloft {\n    gadget eJumpPhysics ctrl\n    prop gravity.gravity = 0\n  }\n"
        "  state Walk {\n    gadget eWalkingPhysics ctrl\n    prop ctrl.useDummy = false\n"
        "    when env.ground_noGround() shift Fall\n  }\n"
        "  state Fall {\n    gadget eJumpPhysics ctrl\n    prop gravity.gravity = 1\n  }\n",
        c.at);
    tell("lift");
    step(3);
    ASSERT_TRUE(hero->isInState("Aloft"));
    tell("ashore");
    step(2);
    EXPECT_TRUE(hero->isInState(c.state)) << hero->_activePath.states[hero->_activePath.count - 1]->_name.c_str();
    EXPECT_EQ(c.told, events("ground_"));
    EXPECT_EQ(c.z, hero->getLocal().position.z);
  }
}

TEST_F(FallTest, ALongFallOntoGroundWalksOnAtTheWalksSpeed) {
  makeHero(
      "  gadget ePadGadget pad\n  gadget eGravity gravity\n  prop gravity.gravity = 1\n"
      "  prop gravity.initialVelocity = 0\n  when world.toFall() shift Fall\n"
      "  state Fall {\n    gadget eJumpPhysics ctrl\n    when env.ground_normal() shift Walk\n  }\n"
      "  state Walk {\n    gadget eWalkingPhysics ctrl\n    prop ctrl.useDummy = false\n"
      "    prop ctrl.velocity = 15\n  }\n",
      kClear);
  // The stick is pushed as the hero lands: the walk has room to the
  // floor's edges.
  ScriptedPad stick({{1, 0, 0, 0, 0, 0}, {195, 0, 1, 0, 0, 0}});
  pad = &stick;
  // 20000 above the floor: about 630 a frame when it lands.
  placeHero(kClear + ePoint3(0, 0, 20000));
  tell("toFall");
  int32_t landed = 0;
  std::vector<ePoint3> walked;
  step(230, [&](int32_t f) {
    if (!landed && hero->isInState("Walk")) landed = f;
    if (landed) walked.push_back(hero->getLocal().position);
  });
  EXPECT_EQ(142, landed);
  ASSERT_GT(walked.size(), size_t(20));
  EXPECT_EQ(0, walked.back().z) << "on the floor";
  float fastest = 0;
  for (size_t i = 1; i < walked.size(); ++i) {
    const ePoint3 d = walked[i] - walked[i - 1];
    fastest = std::fmax(fastest, std::sqrt(d.x * d.x + d.y * d.y));
  }
  EXPECT_NEAR(15, fastest, 1e-4f);
  const ePoint3 last = walked.back() - walked[walked.size() - 2];
  EXPECT_NEAR(15, std::sqrt(last.x * last.x + last.y * last.y), 1e-4f) << "at full speed, no more";
}

}  // namespace
