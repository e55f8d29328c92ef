// The walkers: straight walks and flights at a point, legs along found paths
// with the next one searched on the way, arrivals, failures and a golden
// trace of three legs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/lang/Ref.h"
#include "core/math/AxisAngle.h"
#include "core/math/Random.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NPCPath.h"
#include "game/npc/NaviCtrl.h"
#include "game/npc/Walk.h"
#include "jix/Actor.h"
#include "scene/DebugKeys.h"
#include "tests/game/npc/walk_fixture.h"

namespace {

void walkFace(Actor* npc, int32_t binary) {
  npc->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), binary}.toQuat();
  npc->computeWorld();
}

}  // namespace

using WalkTest = WalkSceneTest;

TEST_F(WalkTest, StraightWalkerArrivesInOneStepAndEndsBeyond) {
  point("w_a", {330, 327, 0});
  Actor* npc = makeWalkNpc({330, 330, 0}, "eEnumNavi", "eWalkWPF",
                           "  prop navi.name = \"w_\"\n  prop ctrl.useGravity = \"false\"");
  eWalkWPF* walk = gadgetOf<eWalkWPF>(npc);
  walk->setSpeed(5);
  tick(npc, 1);
  EXPECT_EQ(ePathCtrl::kGoalReached, walk->getGoalState());
  EXPECT_TRUE(walkGoalReached(npc));
  EXPECT_NEAR(330, npc->getLocal().position.x, 1e-4f);
  EXPECT_NEAR(325, npc->getLocal().position.y, 1e-4f) << "2 beyond the point";
  EXPECT_FALSE(walk->isFollowing());
  // The next tick takes the point again, 2 behind: at speed 1 it does not
  // reach it while it turns by at most 32 degrees.
  walk->setSpeed(1);
  tick(npc, 1);
  EXPECT_FALSE(walkGoalReached(npc));
  EXPECT_TRUE(walk->isFollowing());
  // Without a positive speed and without root motion it stands.
  walk->setSpeed(-1);
  const ePoint3 before = npc->getLocal().position;
  tick(npc, 1);
  EXPECT_EQ(before, npc->getLocal().position);
}

TEST_F(WalkTest, FlyerTakesATargetHeightStraightAboveInOneTick) {
  point("f_a", {330.5f, 330, 200});
  Actor* npc = makeWalkNpc({330, 330, 0}, "eEnumNavi", "eFlyWalkWPF", "  prop navi.name = \"f_\"");
  eFlyWalkWPF* fly = gadgetOf<eFlyWalkWPF>(npc);
  tick(npc, 1);
  EXPECT_NEAR(200, npc->getLocal().position.z, 1e-4f);
  EXPECT_EQ(ePathCtrl::kOk, fly->getGoalState()) << "still 0.5 off";
  EXPECT_NEAR(330, npc->getLocal().position.x, 1e-4f) << "no root motion: no way along";
  // Turning hard slows it: 32 degrees a tick against a limit of 8.
  EXPECT_FLOAT_EQ(0.95f, fly->getFlightSpeedFactor());
}

TEST_F(WalkTest, UnreachablePointsNeitherMoveTheWalkerNorStopIt) {
  point("u_a", {90, 90, 0});
  point("u_b", {450, 450, 0});
  map->getCell(1, 1).setCost(15);
  map->getCell(7, 7).setMark(true);
  Actor* npc = makeWalkNpc({330, 330, 0}, "eEnumNavi", "eWalk", "  prop navi.name = \"u_\"");
  stride(npc, 10);
  setDebugKeyCount('?', 1);
  std::string out;
  testing::internal::CaptureStdout();
  for (int32_t i = 0; i < 3; ++i) tick(npc, 1);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ("Path not fuond \nPath not fuond \nPath not fuond \n", out);
  EXPECT_EQ(ePoint3(330, 330, 0), npc->getLocal().position);
  EXPECT_TRUE(gadgetOf<eWalk>(npc)->isSearching());
  EXPECT_FALSE(gadgetOf<eWalk>(npc)->isFollowing());
  setDebugKeyCount('?', 0);
  testing::internal::CaptureStdout();
  tick(npc, 1);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST_F(WalkTest, NoPointFromTheSelectorIsFatal) {
  Actor* npc = makeWalkNpc({330, 330, 0}, "eEnumNavi", "eWalk", "  prop navi.name = \"x_\"");
  EXPECT_DEATH(tick(npc, 1), "Cant find navi point for WalkCtrl!!!!! npc");
  // The nearest-point selector on a map without points hands out no actor either.
  Actor* near = makeWalkNpc({330, 330, 0}, "eNearestNavi", "eWalkWPF");
  EXPECT_DEATH(tick(near, 1), "Cant find navi point for WalkCtrl!!!!! npc");
}

// Root motion 10 a tick along a corridor: the first leg of 300 is one line.
TEST_F(WalkTest, CorridorLegArrivesAtItsPinnedTick) {
  point("c_a", {390, 330, 0});
  point("c_b", {90, 330, 0});
  Actor* npc = makeWalkNpc({90, 330, 0}, "eEnumNavi", "eWalk", "  prop navi.name = \"c_\"");
  walkFace(npc, -16384);  // along +X
  stride(npc, 10);
  eWalk* walk = gadgetOf<eWalk>(npc);
  tick(npc, 1);
  ASSERT_NE(nullptr, walk->getCurrentPath());
  EXPECT_NEAR(300, walk->getCurrentPath()->getLength(), 60);
  int32_t arrival = 0;
  for (int32_t t = 2; t <= 60 && !arrival; ++t) {
    tick(npc, 1);
    if (walkGoalReached(npc)) arrival = t;
  }
  EXPECT_EQ(31, arrival);
  EXPECT_NEAR(390, npc->getLocal().position.x, 1e-3f);
  EXPECT_NEAR(330, npc->getLocal().position.y, 1e-3f);
}

TEST_F(WalkTest, ASinglePointIsReachedOncePerArrival) {
  point("s_a", {330, 90, 0});
  Actor* npc = makeWalkNpc({330, 330, 0}, "eEnumNavi", "eWalk", "  prop navi.name = \"s_\"");
  stride(npc, 10);
  std::string reached;
  for (int32_t t = 1; t <= 40; ++t) {
    tick(npc, 1);
    reached += walkGoalReached(npc) ? '1' : '.';
  }
  // After the first leg every leg runs from the point to itself: it is
  // walked, and ends, in the tick that follows it.
  EXPECT_EQ("........................1111111111111111", reached);
}
