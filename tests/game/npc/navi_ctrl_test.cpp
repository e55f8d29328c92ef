// The navigation-point selectors: name order, random points, random free
// cells and the point nearest to the hero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/Ref.h"
#include "core/lang/Values.h"
#include "core/math/Random.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NaviCtrl.h"
#include "game/npc/NaviPoint.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "tests/game/npc/walk_fixture.h"

namespace {

std::string naviNameOf(const eTransform* point) { return point ? point->getName().c_str() : "(none)"; }

}  // namespace

using NaviTest = WalkSceneTest;

TEST_F(NaviTest, EnumTakesNamesInOrderWrapsAndRestartsOnEntry) {
  // Map order p_b, q_a, p_a, p_c.
  point("p_c", {270, 90, 0});
  point("p_a", {150, 90, 0});
  point("q_a", {210, 90, 0});
  point("p_b", {90, 90, 0});
  Actor* npc = makeWalkNpc({30, 30, 0}, "eEnumNavi", "", "  prop navi.name = \"p_\"");
  eEnumNavi* navi = gadgetOf<eEnumNavi>(npc);
  EXPECT_EQ("Npc", std::string(navi->getCurrentName().c_str())) << "the declaring state's full name";
  std::vector<std::string> chosen;
  std::vector<bool> overflow;
  for (int32_t i = 0; i < 4; ++i) {
    chosen.push_back(naviNameOf(navi->selectNaviPoint()));
    overflow.push_back(navi->status(eString("isOverflow"), nullptr));
  }
  EXPECT_EQ((std::vector<std::string>{"p_a", "p_b", "p_c", "p_a"}), chosen);
  EXPECT_EQ((std::vector<bool>{false, false, false, true}), overflow);
  eRef<eString2> name = new eString2(eString("p_a"));
  EXPECT_TRUE(navi->status(eString("isNaviName"), name.get()));
  // Entering the state again starts over; with disableReEnter it goes on.
  EXPECT_EQ("p_b", naviNameOf(navi->selectNaviPoint()));
  enter<eEnumNavi>(npc);
  EXPECT_EQ("p_a", naviNameOf(navi->selectNaviPoint()));
  navi->selectNaviPoint();
  navi->restart();
  EXPECT_EQ("p_a", naviNameOf(navi->selectNaviPoint()));
  Actor* going = makeWalkNpc({30, 30, 0}, "eEnumNavi", "",
                             "  prop navi.name = \"p_\"\n  prop navi.disableReEnter = \"true\"");
  eEnumNavi* on = gadgetOf<eEnumNavi>(going);
  EXPECT_EQ("p_a", naviNameOf(on->selectNaviPoint()));
  enter<eEnumNavi>(going);
  EXPECT_EQ("p_b", naviNameOf(on->selectNaviPoint()));
}

TEST_F(NaviTest, EnumNeverReachesTheSecondOfTwoAlikeNamesAndNoMatchGivesNone) {
  point("p_b", {210, 90, 0});
  eNaviPoint* second = point("p_a", {150, 90, 0});
  point("p_a", {90, 90, 0});
  Actor* npc = makeWalkNpc({30, 30, 0}, "eEnumNavi", "", "  prop navi.name = \"p_\"");
  eEnumNavi* navi = gadgetOf<eEnumNavi>(npc);
  for (int32_t i = 0; i < 6; ++i) {
    eTransform* p = navi->selectNaviPoint();
    ASSERT_NE(nullptr, p);
    EXPECT_NE(second, p) << "choice " << i;
  }
  // No "navi.name": only points named "NotSpecified" count.
  Actor* other = makeWalkNpc({30, 30, 0}, "eRndNavi", "");
  EXPECT_EQ(nullptr, gadgetOf<eRndNavi>(other)->selectNaviPoint());
  EXPECT_EQ(nullptr, gadgetOf<eEnumNavi>(makeWalkNpc({30, 30, 0}, "eEnumNavi", ""))->selectNaviPoint());
}

TEST_F(NaviTest, RandomPointsNeverRepeatAndFollowTheSharedSequence) {
  point("p_a", {90, 90, 0});
  point("p_b", {150, 90, 0});
  Actor* npc = makeWalkNpc({30, 30, 0}, "eRndNavi", "", "  prop navi.name = \"p_\"");
  eRndNavi* navi = gadgetOf<eRndNavi>(npc);
  std::string previous;
  for (int32_t i = 0; i < 8; ++i) {
    const std::string name = naviNameOf(navi->selectNaviPoint());
    EXPECT_NE(previous, name) << "choice " << i;
    previous = name;
  }
  // Three points from seed 18: index trunc(value x 3) of the shared sequence.
  point("p_c", {210, 90, 0});
  enter<eRndNavi>(npc);
  g_randomSeed = 18;
  std::string picks;
  for (int32_t i = 0; i < 8; ++i) picks += naviNameOf(navi->selectNaviPoint()).substr(2);
  EXPECT_EQ("cabcacab", picks);
  EXPECT_EQ(std::string("p_") + picks.back(), navi->getCurrentName().c_str());
}

TEST_F(NaviTest, RandomMapPointsAreFreeCellsNearTheStart) {
  Actor* npc = makeWalkNpc({330, 330, 0}, "eRndMapNavi", "", "  prop navi.range = \"240\"");
  eRndMapNavi* navi = gadgetOf<eRndMapNavi>(npc);
  enter<eRndMapNavi>(npc);
  map->getCell(5, 5).setCost(3);
  for (int32_t i = 0; i < 20; ++i) {
    const eTransform* p = navi->selectNaviPoint();
    ASSERT_EQ(navi->getPoint(), p);
    EXPECT_EQ(eString("RandomNavi"), p->getName());
    const ePoint3 at = p->getLocal().position;
    EXPECT_LE(std::fabs(at.x - 330), 150.0f) << i;
    EXPECT_LE(std::fabs(at.y - 330), 150.0f) << i;
    const eMapCell* cell = map->getCellAt(at);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(0, cell->effectiveCost()) << i;
    EXPECT_EQ(nullptr, p->getParent()) << "the point belongs to no map";
  }
}

TEST_F(NaviTest, RandomMapFallsBackToTheCrossSearchAndStaysInsideTheGrid) {
  Actor* npc = makeWalkNpc({30, 30, 0}, "eRndMapNavi", "");
  eRndMapNavi* navi = gadgetOf<eRndMapNavi>(npc);
  enter<eRndMapNavi>(npc);
  // No free cell: every try fails. The cross from cell (0, 0) probes
  // (11 - k, 0), (k, 0), (0, 11 - k), (0, k) in round k: round 5 reaches
  // (6, 0) before (0, 6).
  for (int32_t r = 0; r < map->getRows(); ++r)
    for (int32_t c = 0; c < map->getColumns(); ++c) map->getCell(c, r).setCost(12);
  map->getCell(6, 0).setCost(9);
  map->getCell(0, 6).setCost(9);
  EXPECT_EQ(map->cellToWorld(6, 0), navi->selectNaviPoint()->getLocal().position);
  // Nothing cheap at all: the last probe's cell, held inside the grid.
  map->getCell(6, 0).setCost(12);
  map->getCell(0, 6).setCost(12);
  std::string out;
  testing::internal::CaptureStdout();
  const ePoint3 at = navi->selectNaviPoint()->getLocal().position;
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(map->cellToWorld(0, map->getRows() - 1), at);
  EXPECT_NE(std::string::npos, out.find("eRndMapNavi: no free cell")) << out;
  // A map of one cell: the actor's own position.
  resizeMap(1);
  EXPECT_EQ(1, map->getColumns());
  EXPECT_EQ(npc->getLocal().position, navi->selectNaviPoint()->getLocal().position);
}

TEST_F(NaviTest, NearestSkipsPointsCloseToTheHeroAndOccupiedOnes) {
  // Map order n_here, n_next, n_far.
  point("n_far", {1500, 90, 0});
  point("n_next", {210, 90, 0});
  point("n_here", {90, 90, 0});
  Actor* npc = makeWalkNpc({330, 330, 0}, "eNearestNavi", "");
  eNearestNavi* navi = gadgetOf<eNearestNavi>(npc);
  // Farther than minDistant: the hero exactly on a point does not take it.
  setHero({90, 90, 0});
  EXPECT_EQ("n_next", naviNameOf(navi->selectNaviPoint()));
  heroHolder->_local.position = ePoint3(95, 90, 0);
  heroHolder->computeWorld();
  EXPECT_EQ("n_here", naviNameOf(navi->selectNaviPoint()));
  navi->setMinDistant(100);
  EXPECT_EQ("n_next", naviNameOf(navi->selectNaviPoint()));
  // n_next is 268.3 from the actor.
  eRef<eFloat> range = new eFloat(269);
  EXPECT_TRUE(navi->status(eString("isNearestNaviInRange"), range.get()));
  range->_value = 268;
  EXPECT_FALSE(navi->status(eString("isNearestNaviInRange"), range.get()));
  // A crab near n_next: the actor stands on each point for the test and
  // comes back.
  placed(makeNpc("crab", "?actor krab {\n  default state Idle { }\n}\n"), {230, 100, 0});
  navi->setCheckIfActorAtNavi(true);
  EXPECT_EQ("n_far", naviNameOf(navi->selectNaviPoint()));
  EXPECT_EQ(ePoint3(330, 330, 0), npc->getLocal().position);
  // Every point taken or too near: the map's first point.
  navi->setMinDistant(5000);
  EXPECT_EQ("n_here", naviNameOf(navi->selectNaviPoint()));
}

TEST_F(NaviTest, NearestOnAMapWithoutPointsGivesNoneAndIsInRange) {
  Actor* npc = makeWalkNpc({330, 330, 0}, "eNearestNavi", "");
  eNearestNavi* navi = gadgetOf<eNearestNavi>(npc);
  setHero({90, 90, 0});
  EXPECT_EQ(nullptr, navi->selectNaviPoint()) << "the map's first child is the actor itself";
  eRef<eFloat> range = new eFloat(1);
  EXPECT_TRUE(navi->status(eString("isNearestNaviInRange"), range.get()));
}
