// The walker's golden trace: three legs across a 16 x 16 map with a wall
// band and a costly strip, at two tick lengths; with gravity, the walker on
// walkable cells and the map's ground; and over seeds, random legs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/lang/Ref.h"
#include "core/math/AxisAngle.h"
#include "core/math/Random.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NaviCtrl.h"
#include "game/npc/NaviPoint.h"
#include "game/npc/Walk.h"
#include "jix/Actor.h"
#include "tests/game/npc/walk_fixture.h"

namespace {

// tick, x, y, z, heading (binary), goal state, events; every tenth tick and
// every arrival. Recorded from a reviewed run: a change needs a reviewer's
// note. Each leg leaves along the heading it arrived with, so the first and
// third legs swing out before they turn to their point. The second leg's turn
// toward the top of the wall band is too tight for a walkable arc: it goes
// round by the way-point at the band's end (ticks 90 to 110) instead of
// cutting the corner of wall cell (7, 11).
const char* const kWalkGoldenTrace = R"(10,133.4,24.2,0.0,-11566,0,
20,209.1,36.5,0.0,-23366,0,
30,230.5,110.3,0.0,30688,0,
40,211.2,204.1,0.0,30648,0,
41,210.0,210.0,0.0,30648,1,reached
50,203.6,284.9,0.0,-32564,0,
60,216.4,364.6,0.0,-29926,0,
70,248.7,438.7,0.0,-27378,0,
80,296.0,521.9,0.0,-27374,0,
90,341.1,603.5,0.0,-31110,0,
100,372.6,697.7,0.0,-29412,0,
110,434.6,750.4,0.0,-16326,0,
120,533.0,748.8,0.0,-15548,0,
130,611.1,728.0,0.0,-12136,0,
140,678.2,683.4,0.0,-8748,0,
150,727.7,619.6,0.0,-5358,0,
160,754.2,543.5,0.0,-1968,0,
170,756.9,460.8,0.0,284,0,
180,754.1,361.3,0.0,284,0,
190,751.4,261.3,0.0,284,0,
196,750.0,210.0,0.0,284,1,reached
200,740.8,176.7,0.0,4738,0,
210,673.4,140.0,0.0,16458,0,
220,611.1,185.0,0.0,28178,0,
230,618.3,267.2,0.0,-29992,0,
240,644.6,363.6,0.0,-29992,0,
250,670.9,460.1,0.0,-29992,0,
260,697.2,556.6,0.0,-29992,0,
270,723.6,653.0,0.0,-29992,0,
280,749.9,749.5,0.0,-29992,0,
281,750.0,750.0,0.0,-29992,1,reached
)";

int32_t walkTraceHeading(const eTransform* node) {
  eAxisAngle a;
  a.fromQuat(node->getWorld().rotation);
  return int16_t(a.axis.z < 0 ? -a.angle : a.angle);
}

}  // namespace

class WalkTraceTest : public WalkSceneTest {
 protected:
  // 16 x 16 cells of 60: a wall band down column 7 but for the top four
  // rows, a cost-14 strip along row 13 left of it, and three points.
  void SetUp() override {
    WalkSceneTest::SetUp();
    resizeMap(16);
    for (int32_t r = 0; r < 12; ++r) map->getCell(7, r).setCost(15);
    for (int32_t c = 1; c < 7; ++c) map->getCell(c, 13).setCost(14);
    point("np_c", {750, 750, 0});
    point("np_b", {750, 210, 0});
    point("np_a", {210, 210, 0});
  }
  Actor* makeWalker(const char* selector) {
    // Without gravity the height stays.
    Actor* npc = makeWalkNpc({90, 90, 0}, selector, "eWalk",
                             "  prop navi.name = \"np_\"\n  prop ctrl.useGravity = \"false\"");
    stride(npc, 10);
    return npc;
  }
  // The point the walker stands on at an arrival.
  std::string arrivedAt(const Actor* npc) const {
    for (int32_t i = 0; i < map->getNaviPointCount(); ++i) {
      const ePoint3 d = map->getNaviPoint(i)->getWorld().position - npc->getWorld().position;
      if (std::sqrt(d.x * d.x + d.y * d.y) < 1) return map->getNaviPoint(i)->getName().c_str();
    }
    return "elsewhere";
  }
};

TEST_F(WalkTraceTest, ThreeLegsMatchTheGoldenTraceAtBothTickLengths) {
  ASSERT_EQ(16, map->getColumns());
  ASSERT_EQ(16, map->getRows());
  std::vector<std::string> reached[2];
  std::string trace;
  for (int32_t run = 0; run < 2; ++run) {
    SCOPED_TRACE(run ? "dt 0.5" : "dt 1");
    Actor* npc = makeWalker("eEnumNavi");
    eWalk* walk = gadgetOf<eWalk>(npc);
    const float dt = run ? 0.5f : 1.0f;
    for (int32_t t = 1; t <= 800 && reached[run].size() < 3; ++t) {
      tick(npc, dt);
      const bool arrived = walkGoalReached(npc);
      if (arrived) reached[run].push_back(arrivedAt(npc));
      if (run == 0 && (arrived || t % 10 == 0)) {
        const ePoint3 p = npc->getWorld().position;
        char row[128];
        std::snprintf(row, sizeof row, "%d,%.1f,%.1f,%.1f,%d,%d,%s\n", t, p.x, p.y, p.z, walkTraceHeading(npc),
                      walk->getGoalState(), arrived ? "reached" : "");
        trace += row;
      }
    }
    npc->end();
    begun.clear();
    map->detachChild(npc);
  }
  EXPECT_EQ(kWalkGoldenTrace, trace);
  EXPECT_EQ((std::vector<std::string>{"np_a", "np_b", "np_c"}), reached[0]);
  EXPECT_EQ(reached[0], reached[1]) << "budget 12 reaches the same points";
}

// With gravity on and no ground probe the walker keeps to the map's ground
// (z 0 under every cell) and to its walkable cells, through the bend round
// the wall band's end, over the three legs and on.
TEST_F(WalkTraceTest, WalkersKeepToWalkableCellsAndTheMapsGround) {
  Actor* npc = makeWalkNpc({90, 90, 0}, "eEnumNavi", "eWalk", "  prop navi.name = \"np_\"");
  stride(npc, 10);
  int32_t arrivals = 0;
  float highest = 0, lowest = 0;
  for (int32_t t = 1; t <= 300; ++t) {
    tick(npc, 1);
    arrivals += walkGoalReached(npc);
    const ePoint3 p = npc->getWorld().position;
    highest = std::max(highest, p.z);
    lowest = std::min(lowest, p.z);
    const eMapCell* cell = map->getCellAt(p);
    ASSERT_NE(nullptr, cell) << "tick " << t;
    EXPECT_LT(cell->effectiveCost(), 15) << "tick " << t << " at " << p.x << ", " << p.y;
  }
  EXPECT_EQ(3, arrivals);
  EXPECT_LT(highest, 2.0f);
  EXPECT_GT(lowest, -2.0f);
}

// Over seeds, random points: "goalReached" holds in the arrival tick alone,
// and the walker then stands on the point.
TEST_F(WalkTraceTest, RandomLegsReachTheirPointsInOneTickEach) {
  for (uint32_t seed : {1u, 7u, 18u, 99u, 12345u}) {
    SCOPED_TRACE(seed);
    g_randomSeed = seed;
    Actor* npc = makeWalker("eRndNavi");
    int32_t arrivals = 0;
    bool before = false;
    for (int32_t t = 1; t <= 400; ++t) {
      tick(npc, 1);
      const bool now = walkGoalReached(npc);
      if (now) {
        ++arrivals;
        EXPECT_FALSE(before) << "tick " << t;
        EXPECT_NE("elsewhere", arrivedAt(npc)) << "tick " << t;
      }
      before = now;
    }
    EXPECT_GE(arrivals, 2);
    npc->end();
    begun.clear();
    map->detachChild(npc);
  }
}

// A leg ends before the search for the next one is done: that search and its
// point are dropped and the walker searches from where it stands for the
// point after.
TEST_F(WalkTraceTest, AnArrivalBeforeTheNextLegIsReadySkipsItsPoint) {
  Actor* npc = makeWalkNpc({150, 210, 0}, "eEnumNavi", "eWalk",
                           "  prop navi.name = \"np_\"\n  prop ctrl.useGravity = \"false\"");
  npc->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), -16384}.toQuat();  // along +X
  npc->computeWorld();
  stride(npc, 100);
  eWalk* walk = gadgetOf<eWalk>(npc);
  tick(npc, 1);
  ASSERT_TRUE(walkGoalReached(npc)) << "60 to np_a at 100 a tick";
  EXPECT_EQ("np_a", arrivedAt(npc));
  EXPECT_FALSE(walk->isFollowing());
  EXPECT_TRUE(walk->isSearching());
  EXPECT_EQ(nullptr, walk->getCurrentPath());
  EXPECT_EQ(eString("np_c"), walk->getSelector()->getCurrentName()) << "np_b skipped";
  std::string next;
  for (int32_t t = 2; t <= 100 && next.empty(); ++t) {
    tick(npc, 1);
    if (walkGoalReached(npc)) next = arrivedAt(npc);
  }
  EXPECT_EQ("np_c", next);
  // Entering the state again drops both legs and starts idle.
  tick(npc, 1);
  enter<eWalk>(npc);
  EXPECT_EQ(nullptr, walk->getCurrentPath());
  EXPECT_EQ(nullptr, walk->getNextPath());
  EXPECT_FALSE(walk->isSearching());
  EXPECT_FALSE(walk->isFollowing());
  EXPECT_EQ(0.0f, walk->getDistance());
}
