// The swimmer: its speed and the slow-down near a point, one "goalReached"
// event per arrival, its banking and its look at the hero, and what a state
// entry and a restart change.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "core/math/AxisAngle.h"
#include "game/npc/NaviPoint.h"
#include "game/npc/Plaszczka.h"
#include "jix/Actor.h"
#include "tests/game/npc/walk_fixture.h"

namespace {

// An NPC that counts the "goalReached" messages it is sent.
class PlaszczkaListener : public Actor {
 public:
  using Actor::Actor;
  int32_t handleMessage(eMsg* message) override {
    if (message->is("goalReached")) ++reached;
    return Actor::handleMessage(message);
  }
  int32_t reached = 0;
};

}  // namespace

class PlaszczkaTest : public WalkSceneTest {
 protected:
  // A swimmer at `at` whose selector walks the points named prefix... in order.
  PlaszczkaListener* swimmer(const ePoint3& at, const char* prefix = "p_") {
    const std::string script =
        "?actor Npc {\n  gadget ePathFinder pf\n  prop pf.useGT = \"false\"\n  gadget eEnumNavi navi\n"
        "  gadget ePlaszczka swim\n  prop navi.name = \"" + std::string(prefix) + "\"\n  default state Idle { }\n}\n";
    PlaszczkaListener* npc = makeNpc<PlaszczkaListener>("npc", script);
    placed(npc, at);
    return npc;
  }
  static ePoint3 forwardOf(const eTransform* node) { return node->getLocal().rotation.rotate(ePoint3(0, -1, 0)); }
};

TEST_F(PlaszczkaTest, SwimsThirtyATimeStepAndSlowsInsideTwoHundredFiftySix) {
  const struct {
    float distance;
    float dt;
    float moved;
  } cases[] = {
      {600, 1, 30},
      {600, 0.5f, 15},
      {256, 1, 30},
      {128, 1, 16.5f},  // 30 x (0.1 + 0.45)
      {10, 1, 3 + 10 * 27.0f / 256},
  };
  char prefix[] = "s0_";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    point((std::string(prefix) + "a").c_str(), {30, 300, 50});
    PlaszczkaListener* npc = swimmer({30 + c.distance, 300, 50}, prefix);
    ++prefix[1];
    tick(npc, c.dt);
    EXPECT_NEAR(30 + c.distance - c.moved, npc->getLocal().position.x, 1e-3f);
    EXPECT_EQ(300, npc->getLocal().position.y);
    EXPECT_EQ(0, npc->reached);
  }
}

TEST_F(PlaszczkaTest, SendsGoalReachedOncePerArrivalAndTakesTheNextPoint) {
  point("p_b", {300, 500, 50});
  point("p_a", {300, 300, 50});
  PlaszczkaListener* npc = swimmer({300, 340, 50});
  ePlaszczka* swim = gadgetOf<ePlaszczka>(npc);
  std::string events;
  for (int32_t t = 1; t <= 30; ++t) {
    tick(npc, 1);
    events += char('0' + npc->reached);
    if (swim->getGoalState() == ePathCtrl::kGoalReached) events += '!';
  }
  // 40 away it covers 3 + 40 x 27 / 256 = 7.2 in the first tick and ever
  // less; in tick 7 its step of 3.7 is longer than the 2.9 left. Then b,
  // 200 away, and a again: the selector wraps round.
  EXPECT_EQ("0000001!111111111111111112!22222", events);
  EXPECT_EQ(ePoint3(300, 300, 50), swim->getTarget());
  EXPECT_TRUE(swim->isFollowing());
}

TEST_F(PlaszczkaTest, BanksWithHalfThePitchAndLooksAtTheHeroNearItsPoint) {
  // Straight at a point 600 ahead (-Y), 45 degrees up: half the pitch,
  // three quarters of it taken and a quarter of that this tick.
  point("up_a", {300, -300, 650});
  {
    PlaszczkaListener* npc = swimmer({300, 300, 50}, "up_");
    tick(npc, 1);
    const float pitch = float(M_PI) / 8 * 0.75f * 0.25f;
    EXPECT_NEAR(std::sin(pitch), forwardOf(npc).z, 2e-3f);
    EXPECT_NEAR(0, forwardOf(npc).x, 1e-4f);
  }
  // On its point the hero's side blend is complete: sin 90 degrees. The
  // hero level to the +X side; the actor turns a quarter of the way there.
  point("on_a", {300, 300, 50});
  setHero({500, 300, 50});
  PlaszczkaListener* npc = swimmer({300, 300, 50}, "on_");
  tick(npc, 1);
  EXPECT_EQ(1, npc->reached);
  const ePoint3 f = forwardOf(npc);
  EXPECT_NEAR(std::sin(float(M_PI) / 8), f.x, 2e-3f) << "a quarter of 90 degrees toward +X";
  EXPECT_NEAR(0, f.z, 1e-4f);
  // Beyond 512 from its point the hero is not looked at.
  point("far_a", {300, -400, 50});
  PlaszczkaListener* far = swimmer({300, 300, 50}, "far_");
  tick(far, 1);
  EXPECT_NEAR(0, forwardOf(far).x, 1e-4f);
  EXPECT_NEAR(-1, forwardOf(far).y, 1e-4f);
}

TEST_F(PlaszczkaTest, StateEntryKeepsItsPointAndRestartTakesTheNextAtScaleOneAndAHalf) {
  point("k_b", {300, 500, 50});
  point("k_a", {300, 0, 50});
  PlaszczkaListener* npc = swimmer({300, 300, 50}, "k_");
  ePlaszczka* swim = gadgetOf<ePlaszczka>(npc);
  tick(npc, 1);
  EXPECT_EQ(ePoint3(300, 0, 50), swim->getTarget());
  // Entering the state again only takes the heading from the facing.
  npc->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), 16384}.toQuat();
  npc->computeWorld();
  enter<ePlaszczka>(npc);
  EXPECT_TRUE(swim->isFollowing());
  EXPECT_EQ(ePoint3(300, 0, 50), swim->getTarget());
  const ePoint3 facing = npc->getLocal().rotation.rotate(ePoint3(0, -1, 0));
  EXPECT_EQ(facing, swim->getHeading());
  // A restart drops the point: the next tick takes the selector's next one.
  swim->restart();
  EXPECT_EQ(1.5f, npc->getLocal().scale);
  EXPECT_FALSE(swim->isFollowing());
  tick(npc, 1);
  EXPECT_EQ(ePoint3(300, 500, 50), swim->getTarget());
}
