// The path finder gadget: binding to the map, searches, smoothing, paths and
// the sphere obstacle messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "collision/GroundTest.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/npc/AStar.h"
#include "game/npc/NPCPath.h"
#include "game/npc/NaviPoint.h"
#include "jix/ScriptWarnings.h"
#include "tests/game/npc/npc_map_fixture.h"
#include "tests/game/npc/pathfinder_fixture.h"
#include "tests/support/archive_bytes.h"

namespace {

std::string pathFinderScript(const std::string& properties) {
  return "?actor Npc {\n  gadget ePathFinder pf\n" + properties + "\n  default state Idle { }\n}\n";
}

int32_t sendToFinder(ePathFinder* finder, const char* name, eRefCounter* argument) {
  eRef<eRefMsg> m = new eRefMsg(eString(name), argument);
  return ePathFinder::dispatcher(finder, m.get());
}

}  // namespace

class PathFinderTest : public PathFinderSceneTest {};

TEST_F(PathFinderTest, BeginBindsTheMapTheNpcLivesUnderWithSearchAndProbe) {
  const struct {
    const char* properties;
    bool search;
    bool probe;
    float turningRadius;
  } cases[] = {
      {"", true, true, 128},
      {"  prop pf.useAStar = \"false\"\n  prop pf.turningRadius = 64", false, true, 64},
      {"  prop pf.useGT = \"false\"", true, false, 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.properties);
    Actor* npc = makeNpc("npc", pathFinderScript(c.properties));
    ePathFinder* finder = finderOf(npc);
    ASSERT_NE(nullptr, finder);
    EXPECT_EQ(map, finder->getMap());
    EXPECT_EQ(c.search, finder->getSearch() != nullptr);
    EXPECT_EQ(c.search ? 11 * 11 * 12 : 0, finder->getSearchMemory());
    EXPECT_EQ(128.0f, finder->getSphereRadius());
    EXPECT_EQ(c.turningRadius, finder->getTurningRadius());
    EXPECT_STREQ("pathfinder", finder->getClassLabel());
    EXPECT_FALSE(finder->status(eString("anything"), nullptr));
    eGroundTest* probe = finder->getGroundTest();
    EXPECT_EQ(c.probe, probe != nullptr);
    if (probe) {
      EXPECT_STREQ("npc ground test", probe->getName().c_str());
      EXPECT_EQ(npc, probe->getParent());
      EXPECT_EQ(npc->childCount() - 1, npc->indexOfChild(probe)) << "attached last";
    }
    if (!c.search) {
      EXPECT_FALSE(finder->startSearch({30, 30, 0}, {90, 30, 0}));
      EXPECT_EQ(0, finder->stepSearch(100));
    }
  }
}

TEST_F(PathFinderTest, AnNpcOutsideAMapIsFatal) {
  eGroup* plain = new eGroup(eString("plain"), scene.get());
  EXPECT_DEATH(makeNpc("a", pathFinderScript(""), plain), "no npc map !!!(.|\n)*pf");
}

TEST_F(PathFinderTest, SearchesRunFromTheFirstPointAndReadBackToward) {
  Actor* npc = makeNpc("npc", pathFinderScript(""));
  ePathFinder* finder = finderOf(npc);
  // One cell: found at once, its centre twice.
  ASSERT_TRUE(finder->startSearch({100, 100, 0}, {110, 110, 0}));
  EXPECT_EQ(1, finder->stepSearch(1));
  const ePoint3 centre = map->cellToWorld(1, 1);
  EXPECT_EQ(90.0f, centre.x);
  ASSERT_EQ(2u, finder->wayPoints().size());
  for (const ePoint3& p : finder->wayPoints()) {
    EXPECT_EQ(centre.x, p.x);
    EXPECT_EQ(centre.y, p.y);
    EXPECT_EQ(centre.z, p.z);
  }
  // From the target (10, 2) to the NPC (2, 2): the way-points start at the NPC.
  ASSERT_TRUE(finder->startSearch({610 - 10, 130, 0}, {130, 130, 0}));
  EXPECT_EQ(1, finder->stepSearch(1000));
  ASSERT_EQ(9u, finder->wayPoints().size());
  EXPECT_EQ(map->cellToWorld(2, 2).x, finder->wayPoints().front().x);
  EXPECT_EQ(map->cellToWorld(10, 2).x, finder->wayPoints().back().x);
  // Off the map, or a walled end cell: no search, and stepping fails.
  map->getCell(5, 5).setCost(eMapCell::kWall);
  for (const ePoint3& to : {ePoint3{-50, 30, 0}, ePoint3{330, 330, 0}}) {
    EXPECT_FALSE(finder->startSearch({30, 30, 0}, to));
    EXPECT_FALSE(finder->isSearching());
    EXPECT_EQ(0, finder->stepSearch(1000));
  }
  EXPECT_EQ(9u, finder->wayPoints().size()) << "kept until the next found path";
}

TEST_F(PathFinderTest, SmoothingLooksAheadAtMostTheGivenWayPoints) {
  Actor* npc = makeNpc("npc", pathFinderScript(""));
  ePathFinder* finder = finderOf(npc);
  std::vector<ePoint3> w;
  for (int32_t i = 0; i < 100; ++i) w.push_back({30 + 5.0f * i, 300, 0});
  finder->setWayPoints(w);
  const ePoint3 start{25, 300, 0};
  std::vector<ePoint3> out;
  finder->smoothPath(out, start, 32);
  // Every line is walkable: the farthest reachable way-point each time.
  ASSERT_EQ(5u, out.size());
  EXPECT_EQ(start.x, out[0].x);
  const int32_t taken[] = {32, 64, 96, 99};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(w[size_t(taken[i])].x, out[size_t(i + 1)].x) << i;

  // A wall between way-points 10 and 11: the search halves back to the last
  // walkable one; the neighbours across the wall are still joined.
  map->getCell(int32_t((30 + 5.0f * 10.5f) / 60), 5).setCost(eMapCell::kWall);
  std::vector<ePoint3> across = {{30, 300, 0}, {150, 300, 0}};
  finder->setWayPoints(across);
  finder->smoothPath(out, start, 32);
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(150.0f, out[1].x);
  finder->setWayPoints({{30, 300, 0}, {90, 300, 0}, {150, 300, 0}, {150, 360, 0}});
  finder->smoothPath(out, start, 32);
  ASSERT_EQ(4u, out.size());
  EXPECT_EQ(90.0f, out[1].x);

  // Degenerate inputs end: zero or one way-point, look-ahead zero.
  finder->setWayPoints({});
  finder->smoothPath(out, start, 32);
  EXPECT_EQ(1u, out.size());
  // One way-point is where the search began: start stands in its place.
  finder->setWayPoints({{40, 40, 0}});
  finder->smoothPath(out, start, 0);
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(start.x, out[0].x);
  finder->setWayPoints({{30, 30, 0}, {40, 30, 0}, {50, 30, 0}});
  finder->smoothPath(out, start, 0);
  EXPECT_EQ(3u, out.size()) << "look-ahead 0 acts as 1";
}

// The smoothed lines keep off cells as costly as the limit, 12, which the
// map gives cells beside walls: a bend round the wall's corner stays when
// the straight line would cross one such cell, and is cut when that cell
// costs one less.
TEST_F(PathFinderTest, SmoothingKeepsABendWhoseShortCutCrossesACellAtTheCostLimit) {
  Actor* npc = makeNpc("npc", pathFinderScript(""));
  ePathFinder* finder = finderOf(npc);
  // Cells (1, 2), (3, 1) and (5, 2): the short cut runs along row 2, over
  // the cell (3, 2) beside the wall at (3, 3).
  const std::vector<ePoint3> bend = {{90, 150, 0}, {210, 90, 0}, {330, 150, 0}};
  map->getCell(3, 3).setCost(eMapCell::kWall);
  const struct {
    int32_t cost;
    std::vector<float> xs;  // the smoothed path's points
  } cases[] = {{12, {85, 210, 330}}, {11, {85, 330}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    map->getCell(3, 2).setCost(c.cost);
    finder->setWayPoints(bend);
    std::vector<ePoint3> out;
    finder->smoothPath(out, {85, 150, 0}, 32);
    std::vector<float> xs;
    for (const ePoint3& p : out) xs.push_back(p.x);
    EXPECT_EQ(c.xs, xs);
  }
}

TEST_F(PathFinderTest, PathsFollowTheHeadingIntoArcsAndLines) {
  Actor* npc = makeNpc("npc", pathFinderScript(""));
  ePathFinder* finder = finderOf(npc);
  // A straight corridor along +x, heading along it: an arc of no turn and a line.
  finder->setWayPoints({{100, 300, 0}, {200, 300, 0}, {300, 300, 0}});
  eRef<eNPCPath> path = finder->buildPath({100, 300, 0}, {1, 0, 0}, 32);
  ASSERT_EQ(2, path->segmentCount());
  EXPECT_NEAR(0, path->segmentAt(0)->_length, 1e-2);
  EXPECT_NEAR(200, path->getLength(), 1e-2);
  // No heading: the arc leaves along +x.
  finder->setWayPoints({{100, 300, 0}, {400, 400, 0}});
  path = finder->buildPath({100, 300, 0}, {0, 0, 0}, 32);
  ASSERT_GE(path->segmentCount(), 1);
  const ePoint3 d = path->getDirectionAt(0);
  EXPECT_GT(d.x, 0.99f);
  EXPECT_GT(path->getEndPoint().y, 399.0f);
  // A heading that is no finite direction is no heading.
  for (const ePoint3& heading : {ePoint3(std::nanf(""), 0, 0), ePoint3(0, std::numeric_limits<float>::infinity(), 0)}) {
    eRef<eNPCPath> odd = finder->buildPath({100, 300, 0}, heading, 32);
    ASSERT_EQ(path->segmentCount(), odd->segmentCount()) << heading.x;
    EXPECT_EQ(path->getLength(), odd->getLength()) << heading.x;
    EXPECT_EQ(path->getEndPoint(), odd->getEndPoint()) << heading.x;
  }
  // Standing on the next way-point: a finite (empty) path.
  finder->setWayPoints({{300, 300, 0}, {300, 300, 0}});
  path = finder->buildPath({300, 300, 0}, {1, 0, 0}, 32);
  EXPECT_TRUE(std::isfinite(path->getLength()));
  ePoint3 end;
  path->getPointAt(0, end);
  EXPECT_TRUE(std::isfinite(end.x) && std::isfinite(end.y));
  // Lines between the way-points, unsmoothed.
  finder->setWayPoints({{0, 0, 0}, {30, 40, 0}, {30, 50, 0}});
  path = finder->buildLinePath();
  EXPECT_EQ(2, path->segmentCount());
  EXPECT_NEAR(60, path->getLength(), 1e-4);
}

// The NPC's probe passes over its own solid body, whose meshes have boxes
// of their own and so are met without the actor; another NPC's body is
// ground to it.
TEST_F(PathFinderTest, TheGroundProbePassesOverItsOwnBodyOnly) {
  npcBlock(scene.get(), "floor", ePoint3(0, 0, -10), ePoint3(600, 600, 0));
  Actor* npc = makeNpc("npc", pathFinderScript(""));
  Actor* other = makeNpc("other", pathFinderScript(""));
  npcBlock(npc, "body", ePoint3(275, 275, 10), ePoint3(325, 325, 100));
  npcBlock(other, "body", ePoint3(375, 275, 10), ePoint3(425, 325, 100));
  eGroundTest* probe = finderOf(npc)->getGroundTest();
  ASSERT_NE(nullptr, probe);
  const struct {
    float x;
    float ground;
  } cases[] = {{300, 0}, {400, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    probe->setPosition(c.x, 300, 150);
    float z = -1;
    ASSERT_TRUE(probe->traceGround(z));
    EXPECT_NEAR(c.ground, z, 1e-3f);
  }
}

// A start at no finite distance from the way-points would shrink the first
// leg's radius for ever: no path and one warning instead.
TEST_F(PathFinderTest, AStartAtNoFiniteDistanceGivesNoPathAndOneWarning) {
  Actor* npc = makeNpc("npc", pathFinderScript(""));
  ePathFinder* finder = finderOf(npc);
  finder->setWayPoints({{90, 30, 0}, {150, 30, 0}});
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    ePoint3 start;
    const char* said;
  } cases[] = {
      {{std::nanf(""), 30, 0}, "no path from (nan, 30, 0): not a finite distance from the way-points"},
      {{inf, 30, 0}, "no path from (inf, 30, 0): not a finite distance from the way-points"},
      {{-3e38f, 30, 0}, "no path from (-3e+38, 30, 0): not a finite distance from the way-points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const int32_t warnings = scriptWarningCount;
    testing::internal::CaptureStderr();
    eRef<eNPCPath> path = finder->buildPath(c.start, {1, 0, 0}, 32);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(nullptr, path.get());
    EXPECT_EQ(0, path->segmentCount());
    EXPECT_EQ(warnings + 1, scriptWarningCount);
    scriptWarningCount = warnings;
    EXPECT_NE(std::string::npos, said.find(c.said)) << said;
  }
  // From a finite start the same way-points give a path.
  EXPECT_GT(finder->buildPath({30, 30, 0}, {1, 0, 0}, 32)->segmentCount(), 0);
}

TEST_F(PathFinderTest, SphereMessagesPutObstaclesAtNavigationPoints) {
  eNaviPoint* point = new eNaviPoint(eString("gate"), map);
  point->_local.position = point->_world.position = {120, 180, 0};
  Actor* npc = makeNpc("a", pathFinderScript(""));
  ePathFinder* finder = finderOf(npc);
  eRef<eString2> text = new eString2(eString("12"));
  EXPECT_EQ(1, sendToFinder(finder, "setSphereRadius", text.get()));
  EXPECT_EQ(128.0f, finder->getSphereRadius());
  eRef<eFloat> radius = new eFloat(50);
  EXPECT_EQ(1, sendToFinder(finder, "setSphereRadius", radius.get()));
  EXPECT_EQ(50.0f, finder->getSphereRadius());
  eRef<eString2> gate = new eString2(eString("gate"));
  EXPECT_EQ(1, sendToFinder(finder, "insertSphereToMap", gate.get()));
  ASSERT_EQ(1, map->sphereObstacleCount());
  EXPECT_TRUE(map->isInsideSphereObstacle({120 + 49, 180, 0}));
  EXPECT_FALSE(map->isInsideSphereObstacle({120 + 51, 180, 0}));
  EXPECT_EQ(1, sendToFinder(finder, "removeSphere", gate.get()));
  EXPECT_EQ(0, map->sphereObstacleCount());
  EXPECT_EQ(-1, sendToFinder(finder, "somethingElse", gate.get()));
  eRef<eString2> unknown = new eString2(eString("x"));
  EXPECT_DEATH(sendToFinder(finder, "insertSphereToMap", unknown.get()), "Cannot find navi point x, in actor a");
  EXPECT_DEATH(sendToFinder(finder, "removeSphere", unknown.get()),
               "Cannot find navi point x, in actor a\\. RemoveSphere");
}

TEST_F(PathFinderTest, ADestroyedMapIsNoMap) {
  Actor* npc = makeNpc("npc", pathFinderScript(""));
  eRef<ePathFinder> finder = finderOf(npc);
  ASSERT_TRUE(finder->startSearch({30, 30, 0}, {150, 30, 0}));
  npc->end();
  begun.clear();
  eRef<Actor> keep = npc;
  npc->detachFromParent();
  map->detachFromParent();
  map = nullptr;
  EXPECT_EQ(nullptr, finder->getMap());
  EXPECT_EQ(0, finder->stepSearch(100));
  EXPECT_FALSE(finder->startSearch({30, 30, 0}, {150, 30, 0}));
  EXPECT_EQ(0, finder->getSearchMemory());
}

// The record keeps way-points, searching and sizes; the loaded search has no
// open nodes, so stepping it fails until a new search starts.
TEST(PathFinderRecordTest, ALoadedFinderKeepsItsWayPointsButNotItsOpenSearch) {
  eScene* previous = eScene::getCurrent();
  eRef<eNPCMap> yard = new eNPCMap(eString("yard"), nullptr);
  yard->setProbeCylinder(40, 0);
  yard->setBounds({0, 0, 0}, {600, 600, 100});
  eRef<ePathFinder> finder = new ePathFinder;
  finder->setName(eString("pf"));
  finder->setMap(yard.get(), true);
  ASSERT_TRUE(finder->startSearch({30, 30, 0}, {570, 570, 0}));
  ASSERT_EQ(2, finder->stepSearch(1));
  finder->setWayPoints({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  eRef<eNPCMap> keep;
  {
    eRef<ePathFinder> back = loadedRef<ePathFinder>(saved(finder.get()));
    ASSERT_TRUE(back);
    keep = back->getMap();
    ASSERT_TRUE(keep);
    EXPECT_NE(yard.get(), keep.get());
    EXPECT_EQ(11, keep->getColumns());
    ASSERT_EQ(3u, back->wayPoints().size());
    EXPECT_EQ(8.0f, back->wayPoints()[2].y);
    EXPECT_TRUE(back->isSearching());
    EXPECT_EQ(128.0f, back->getTurningRadius());
    EXPECT_EQ(0, back->stepSearch(100));
    ASSERT_TRUE(back->startSearch({30, 30, 0}, {90, 30, 0}));
    EXPECT_EQ(1, back->stepSearch(100));
  }
  eScene::setCurrent(previous);
}

// The binary search accepts w[high] once upper is high + 1; without that
// branch it would halve to the same index for ever. The smoothing runs in a
// child that a hang ends by its alarm.
TEST_F(PathFinderTest, SmoothingAcceptsTheLastWalkableWayPointBelowTheUpperBound) {
  Actor* npc = makeNpc("npc", pathFinderScript(""));
  ePathFinder* finder = finderOf(npc);
  // Columns 4 and 5 walled: w0 reaches w1 and w2, not w3.
  for (int32_t r = 0; r < map->getRows(); ++r)
    for (int32_t c = 4; c <= 5; ++c) map->getCell(c, r).setCost(eMapCell::kWall);
  finder->setWayPoints({{30, 330, 0}, {50, 330, 0}, {70, 330, 0}, {500, 330, 0}});
  EXPECT_EXIT(
      {
        alarm(300);
        std::vector<ePoint3> out;
        finder->smoothPath(out, {25, 330, 0}, 3);
        std::string xs;
        for (const ePoint3& p : out) xs += " " + std::to_string(int32_t(p.x));
        std::fprintf(stderr, "smoothed:%s\n", xs.c_str());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^smoothed: 25 70 500\n$");
}

// A leg whose arcs cannot reach the way-point shrinks its radius by 0.75 a
// try: 120 puts the target inside the left circle, and so do 90 and 67.5;
// 50.625 turns left onto it.
TEST_F(PathFinderTest, ALegShrinksItsArcByAQuarterATry) {
  Actor* npc = makeNpc("npc", pathFinderScript(""));
  ePathFinder* finder = finderOf(npc);
  finder->setWayPoints({{300, 300, 0}, {300, 420, 0}});
  eRef<eNPCPath> path = finder->buildPath({300, 300, 0}, {1, 0, 0}, 32);
  ASSERT_EQ(2, path->segmentCount());
  const eNPCSegmentArc* arc = eKindCast<eNPCSegmentArc>(path->segmentAt(0));
  ASSERT_NE(nullptr, arc);
  EXPECT_EQ(50.625f, arc->_radius);
  EXPECT_EQ(1.0f, arc->_turnSign);
  EXPECT_NEAR(50.625f / 128 * 0.9f, arc->_speedFactor, 1e-6f);
}

// Standing in the way-point's cell: a line of no length where the NPC
// stands, whose end is that place (an empty path would end at the origin).
TEST_F(PathFinderTest, ASingleWayPointGivesAPathThatEndsWhereTheNpcStands) {
  Actor* npc = makeNpc("npc", pathFinderScript(""));
  ePathFinder* finder = finderOf(npc);
  finder->setWayPoints({{300, 300, 0}});
  eRef<eNPCPath> path = finder->buildPath({310, 290, 0}, {1, 0, 0}, 32);
  ASSERT_EQ(1, path->segmentCount());
  EXPECT_EQ(0.0f, path->getLength());
  EXPECT_EQ(ePoint3(310, 290, 0), path->getEndPoint());
  ePoint3 at;
  EXPECT_EQ(2, path->getPointAt(5, at));
  EXPECT_EQ(ePoint3(310, 290, 0), at);
}
