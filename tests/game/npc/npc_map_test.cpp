// The NPC grid map: its grid over a box, cells, line tests, steering forces,
// sphere obstacles, navigation points among its children, its record and the
// map seam that earlier libraries read through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

#include "core/lang/Cloner.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NaviPoint.h"
#include "jix/Actor.h"
#include "scene/NpcMapHooks.h"
#include "tests/game/npc/npc_map_fixture.h"
#include "tests/support/archive_bytes.h"
#include "tools/NpcGrids.h"

namespace {

// The grid of the evidence: box (0,0,0)-(600,300,100), cells of 60.
eRef<eNPCMap> wideNpcMap() {
  eRef<eNPCMap> map = new eNPCMap;
  map->setBounds(ePoint3(0, 0, 0), ePoint3(600, 300, 100));
  for (int32_t r = 0; r < map->getRows(); ++r)
    for (int32_t c = 0; c < map->getColumns(); ++c) map->getCell(c, r).height = 0;
  return map;
}

void expectNpcNear(const ePoint3& expected, const ePoint3& actual, float tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

}  // namespace

TEST(NpcMapTest, GridCoversItsBoxAndPlacesCells) {
  eRef<eNPCMap> fresh = new eNPCMap;
  EXPECT_EQ(1, fresh->getColumns());
  EXPECT_EQ(1, fresh->getRows());
  EXPECT_EQ(60, fresh->getCellSize());
  EXPECT_EQ(0, fresh->getCell(0, 0).bits);
  EXPECT_EQ(0, fresh->getCell(0, 0).height);
  EXPECT_TRUE(fresh->hasFlag(NF_PASS1));

  eRef<eNPCMap> map = wideNpcMap();
  EXPECT_EQ(11, map->getColumns());
  EXPECT_EQ(6, map->getRows());
  EXPECT_EQ(ePoint3(30, 30, 50), map->cellToWorld(0, 0));
  // Heights are half the distance to the box centre, truncated.
  const struct {
    float ground;
    int16_t stored;
    float readBack;
  } heights[] = {{120, 35, 120}, {121, 35, 120}, {49, 0, 50}, {-51, -50, -50}, {1e9f, 32767, 65584}};
  for (const auto& h : heights) {
    map->getCell(2, 1).height = eMapCell::heightOf(h.ground, 50);
    EXPECT_EQ(h.stored, map->getCell(2, 1).height) << h.ground;
    EXPECT_EQ(h.readBack, map->cellToWorld(2, 1).z) << h.ground;
  }
  EXPECT_EQ(-32768, eMapCell::heightOf(-1e9f, 50));
  EXPECT_EQ(0, eMapCell::heightOf(std::nanf(""), 50));
  map->getCell(2, 1).height = eMapCell::kNoGround;
  EXPECT_EQ(50 - 1024, map->cellToWorld(2, 1).z);

  // The box's faces are on the map, in the last cell they reach.
  int32_t c = -1, r = -1;
  EXPECT_TRUE(map->worldToCell(ePoint3(600, 300, 5000), c, r));
  EXPECT_EQ(10, c);
  EXPECT_EQ(5, r);
  EXPECT_TRUE(map->worldToCell(ePoint3(59.9f, 60, -3), c, r));
  EXPECT_EQ(0, c);
  EXPECT_EQ(1, r);
  EXPECT_FALSE(map->worldToCell(ePoint3(600.01f, 10, 0), c, r));
  EXPECT_FALSE(map->containsXY(ePoint3(10, -0.01f, 0)));
  EXPECT_EQ(nullptr, map->getCellAt(ePoint3(-1, 10, 0)));

  // Cost 14 passes, 15 does not, and a mark makes any cost a wall.
  eMapCell& cell = map->getCell(3, 3);
  cell.setCost(14);
  EXPECT_TRUE(map->isWalkableAt(map->cellToWorld(3, 3)));
  cell.setMark(true);
  EXPECT_EQ(15, cell.effectiveCost());
  EXPECT_FALSE(map->isWalkableAt(map->cellToWorld(3, 3)));
  cell.setMark(false);
  cell.setCost(15);
  EXPECT_FALSE(map->isWalkableAt(map->cellToWorld(3, 3)));
  EXPECT_FALSE(map->isWalkableAt(ePoint3(-5, 0, 0)));

  map->setProbeCylinder(20, 60);
  EXPECT_EQ(30, map->getCellSize());
}

TEST(NpcMapTest, LineTestsSampleEveryHalfCellBeforeTheEnd) {
  eRef<eNPCMap> map = wideNpcMap();
  // From a point to itself only t = 0 is read: the wall under it blocks at
  // limit 15, the neighbour cell does not matter.
  map->getCell(4, 2).setCost(15);
  EXPECT_FALSE(map->isCellLineWalkable(ePoint3(4.5f, 2.5f, 0), ePoint3(4.5f, 2.5f, 0), 15, 1));
  EXPECT_TRUE(map->isCellLineWalkable(ePoint3(5.5f, 2.5f, 0), ePoint3(5.5f, 2.5f, 0), 15, 1));
  // A line of one cell samples t = 0 and 0.5 only: the end cell is never read.
  EXPECT_TRUE(map->isCellLineWalkable(ePoint3(2.5f, 2.5f, 0), ePoint3(3.5f, 2.5f, 0), 15, 0));
  EXPECT_FALSE(map->isCellLineWalkable(ePoint3(2.5f, 2.5f, 0), ePoint3(4.5f, 2.5f, 0), 15, 0));
  // The limit: cost 6 fails a limit of 6, passes 7.
  map->getCell(4, 2).setCost(6);
  EXPECT_FALSE(map->isCellToCellWalkable(uint16_t(2 | 2 << 8), uint16_t(6 | 2 << 8), 6, 0));
  EXPECT_TRUE(map->isCellToCellWalkable(uint16_t(2 | 2 << 8), uint16_t(6 | 2 << 8), 7, 0));
  // Width 1 puts the lines 0.45 off: a wall in the row above is met.
  map->getCell(4, 2).setCost(0);
  map->getCell(4, 3).setCost(15);
  EXPECT_TRUE(map->isCellLineWalkable(ePoint3(2.5f, 2.5f, 0), ePoint3(6.5f, 2.5f, 0), 15, 0));
  EXPECT_FALSE(map->isCellLineWalkable(ePoint3(2.5f, 2.5f, 0), ePoint3(6.5f, 2.5f, 0), 15, 1.2f));
  // Wide lines past the grid's edge read clamped cells instead of memory.
  EXPECT_TRUE(map->isCellLineWalkable(ePoint3(0.5f, 0.5f, 0), ePoint3(10.5f, 5.5f, 0), 15, 40));
  // World lines need both ends on the map.
  EXPECT_TRUE(map->isLineWalkable(ePoint3(150, 150, 0), ePoint3(390, 150, 0), 15, 0.5f));
  EXPECT_FALSE(map->isLineWalkable(ePoint3(150, 150, 0), ePoint3(610, 150, 0), 15, 0.5f));
}

TEST(NpcMapTest, ForcesPushAwayAndStayFiniteAtSingularPoints) {
  eRef<eNPCMap> map = wideNpcMap();
  map->setBounds(ePoint3(0, 0, 0), ePoint3(600, 600, 100));
  map->getCell(6, 5).setCost(15);
  const ePoint3 centre = map->cellToWorld(5, 5);
  expectNpcNear(ePoint3(-0.016667f, 0, 0), map->getFF(centre, 1, false), 1e-6f);
  EXPECT_EQ(ePoint3(), map->getFF(centre, 0, false));  // its own cell costs 0
  std::ostringstream log;
  std::streambuf* saved = std::clog.rdbuf(log.rdbuf());
  const ePoint3 outside = map->getFF(ePoint3(-10, 0, 0), 1, false);
  map->getFF(ePoint3(10, 601, 0), 1, true);
  std::clog.rdbuf(saved);
  EXPECT_EQ(ePoint3(), outside);
  EXPECT_EQ(" getFF() -> character outside map !!! getFF() -> character outside map !!!", log.str());
  // A sphere obstacle counts only when asked; on its surface it weighs 0.1.
  map->addSphereObstacle(ePoint4(centre + ePoint3(10, 0, 0), 10));
  expectNpcNear(ePoint3(-0.016667f, 0, 0), map->getFF(centre, 1, false), 1e-6f);
  expectNpcNear(ePoint3(-100.016667f, 0, 0), map->getFF(centre, 1, true), 1e-3f);
  EXPECT_TRUE(map->isInsideSphereObstacle(centre));
  EXPECT_FALSE(map->isInsideSphereObstacle(centre - ePoint3(0.5f, 0, 0)));
  map->reset(nullptr);
  EXPECT_EQ(0, map->sphereObstacleCount());

  // Separation from the visible actors of the map other than self and other.
  Actor* self = new Actor(eString("self"), map.get());
  Actor* near = new Actor(eString("near"), map.get());
  const struct {
    float distance;
    float x;
  } cases[] = {{100, -1000}, {200, -0.0084688f}, {128, -1280}};
  for (const auto& k : cases) {
    eSRP at = eSRP::identity();
    at.position = ePoint3(k.distance, 0, 0);
    near->setLocal(at);
    const ePoint3 f = map->getSeparationForce(self, nullptr, 2);
    EXPECT_NEAR(2 * k.x, f.x, std::fabs(k.x) * 1e-4f) << k.distance;
    EXPECT_EQ(0, f.y);
  }
  EXPECT_EQ(ePoint3(), map->getSeparationForce(self, near, 1));
  near->clearFlag(NF_VISIBLE);
  EXPECT_EQ(ePoint3(), map->getSeparationForce(self, nullptr, 1));

  // The box force inside a 100-wide box, on a face, and outside (sign flips).
  map->setBounds(ePoint3(0, 0, 0), ePoint3(100, 100, 100));
  expectNpcNear(ePoint3(0.088889f, 0.088889f, 0.088889f), map->getBoundForce(ePoint3(10, 10, 10)), 1e-6f);
  const ePoint3 face = map->getBoundForce(ePoint3(0, 50, 100));
  EXPECT_NEAR(10 - 0.01f, face.x, 1e-4f);
  EXPECT_NEAR(10 + 0.01f, face.z, 1e-4f);  // the floor is 0.1 on both faces
  EXPECT_LT(map->getBoundForce(ePoint3(-10, 50, 50)).x, 0);
}

TEST(NpcMapTest, SphereObstaclesComeOutByCentre) {
  eRef<eNPCMap> map = wideNpcMap();
  map->addSphereObstacle(ePoint4(10, 10, 0, 5));
  map->addSphereObstacle(ePoint4(20, 10, 0, 5));
  map->addSphereObstacle(ePoint4(10, 10.5f, 0, 7));
  map->removeSphereObstacle(ePoint3(10, 10.9f, 0));  // the first within 1
  ASSERT_EQ(2, map->sphereObstacleCount());
  EXPECT_TRUE(map->isInsideSphereObstacle(ePoint3(10, 16.5f, 0)));  // the radius-7 one stayed
  EXPECT_DEATH(map->removeSphereObstacle(ePoint3(21.5f, 10, 0)), "Cannot remove obstacle !!");
}

TEST(NpcMapTest, NavigationPointsComeFirstAndAreCounted) {
  eRef<eNPCMap> map = wideNpcMap();
  Actor* a1 = new Actor(eString("a1"), map.get());
  eNaviPoint* b = new eNaviPoint(eString("B"), map.get());
  eGroup* other = new eGroup(eString("other"), nullptr);
  map->attachChild(other, 0);  // neither actor nor point: appended
  eNaviPoint* a = new eNaviPoint(eString("A"), map.get());
  Actor* a2 = new Actor(eString("a2"), nullptr);
  map->attachChild(a2, 2);  // actors go where they ask
  ASSERT_EQ(5, map->childCount());
  const eNode* order[] = {a, b, a2, a1, other};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(order[i], map->childAt(i)) << i;
  EXPECT_EQ(2, map->getNaviPointCount());
  EXPECT_EQ(b, map->findNaviPoint(eString("B")));
  EXPECT_EQ(nullptr, map->findNaviPoint(eString("b")));
  EXPECT_EQ(nullptr, map->findNaviPoint(eString("a1")));
  // A copy keeps the order, the count and its own members.
  map->getGroupManager().addMember(a1);
  eCloner cloner(1);
  eRef<eNPCMap> copy = static_cast<eNPCMap*>(cloner.clone(map.get()));
  EXPECT_EQ(2, copy->getNaviPointCount());
  EXPECT_STREQ("A", copy->getNaviPoint(0)->getName().c_str());
  ASSERT_EQ(1, copy->getGroupManager().memberCount());
  EXPECT_EQ(copy->childAt(3), copy->getGroupManager().memberAt(0));
  map->detachChild(a);
  map->detachChild(a1);
  EXPECT_EQ(1, map->getNaviPointCount());
  EXPECT_EQ(b, map->getNaviPoint(0));

  // A stored map may hold a point past its count; taking it out leaves the
  // count alone, so the count never reaches another node.
  const ArchiveBytes record = saved(map.get());
  eRef<eNPCMap> stored = loadedRef<eNPCMap>(record);
  ASSERT_TRUE(stored);
  eNaviPoint* extra = new eNaviPoint(eString("extra"), nullptr);
  stored->eGroup::attachChild(extra, -1);
  stored->detachChild(extra);
  EXPECT_EQ(1, stored->getNaviPointCount());
  stored->detachChild(stored->getNaviPoint(0));
  EXPECT_EQ(0, stored->getNaviPointCount());
}

TEST(NpcMapTest, SeamAnswersForMapsAndNothingElse) {
  eRef<eNPCMap> map = wideNpcMap();
  map->getCell(10, 5).setCost(9);
  int32_t c = -1, r = -1;
  ASSERT_TRUE(npcMapWorldToCell(map.get(), ePoint3(600, 300, 0), c, r));
  EXPECT_EQ(10, c);
  EXPECT_EQ(5, r);
  ASSERT_NE(nullptr, npcMapCell(map.get(), 10, 5));
  EXPECT_EQ(9, npcMapCell(map.get(), 10, 5)->cost());
  EXPECT_EQ(nullptr, npcMapCell(map.get(), 11, 5));
  EXPECT_EQ(ePoint3(630, 330, 50), npcMapCellToWorld(map.get(), 10, 5));
  eRef<eGroup> plain = new eGroup;
  EXPECT_FALSE(npcMapWorldToCell(plain.get(), ePoint3(1, 1, 0), c, r));
  EXPECT_FALSE(npcMapWorldToCell(nullptr, ePoint3(1, 1, 0), c, r));
  EXPECT_EQ(nullptr, npcMapCell(plain.get(), 0, 0));
}

namespace {

// A map with children (navi B, navi A, actor), costs, members, a start point
// and the generated flag, written at the version.
ArchiveBytes npcMapRecord(int32_t version) {
  eRef<eNPCMap> map = wideNpcMap();
  Actor* npc = new Actor(eString("npc"), map.get());
  new eNaviPoint(eString("A"), map.get());
  new eNaviPoint(eString("B"), map.get());
  map->getCell(7, 4).setCost(11);
  map->getCell(7, 4).setClass(4);
  map->setStartPoint(ePoint3(1, 2, 3));
  map->setGenerated(true);
  map->getGroupManager().addMember(npc);
  return saved(map.get(), version);
}

}  // namespace

// Node records begin at version 86; the generated flag joins at 93.
TEST(NpcMapTest, RecordsReadBackWithOrGeneratedFlag) {
  for (const int32_t version : {86, 92, 93, 137}) {
    SCOPED_TRACE(version);
    eRef<eNPCMap> back = loadedRef<eNPCMap>(npcMapRecord(version), 84);
    ASSERT_TRUE(back);
    EXPECT_EQ(11, back->getColumns());
    EXPECT_EQ(6, back->getRows());
    EXPECT_EQ(ePoint3(600, 300, 100), back->getBox().max);
    EXPECT_EQ(11, back->getCell(7, 4).cost());
    EXPECT_EQ(4, back->getCell(7, 4).cellClass());
    EXPECT_EQ(0, back->getCell(6, 4).height);
    ASSERT_EQ(3, back->childCount());
    EXPECT_EQ(2, back->getNaviPointCount());
    EXPECT_STREQ("B", back->getNaviPoint(0)->getName().c_str());
    EXPECT_STREQ("A", back->getNaviPoint(1)->getName().c_str());
    ASSERT_EQ(1, back->getGroupManager().memberCount());
    EXPECT_EQ(back->childAt(2), back->getGroupManager().memberAt(0));
    EXPECT_EQ(ePoint3(1, 2, 3), back->getStartPoint());
    EXPECT_EQ(version >= 93, back->isGenerated());
  }
}

namespace {

// Offsets in a version-137 map record: the columns follow the group's
// record, found by its first bytes (11, 6).
size_t npcColumnsAt(const ArchiveBytes& b) {
  for (size_t i = 12; i + 8 <= b.size(); ++i) {
    int32_t c, r;
    std::memcpy(&c, &b[i], 4);
    std::memcpy(&r, &b[i + 4], 4);
    if (c == 11 && r == 6) return i;
  }
  return 0;
}

void putNpcFloat(ArchiveBytes& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); }
void putNpcInt(ArchiveBytes& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }

}  // namespace

TEST(NpcMapDeathTest, AGridOfMoreThan256CellsASideIsFatal) {
  eRef<eNPCMap> map = new eNPCMap(eString("wide"), nullptr);
  map->setBounds(ePoint3(0, 0, 0), ePoint3(255 * 60, 0, 0));
  EXPECT_EQ(256, map->getColumns());
  EXPECT_DEATH(map->setBounds(ePoint3(0, 0, 0), ePoint3(256 * 60, 0, 0)),
               "NPC map \"wide\": a box of 15360 x 0 needs more than 256 x 256 cells.");
}

TEST(NpcMapDeathTest, DamagedRecordsAreRefusedWithTheArchiveName) {
  eRef<eNPCMap> map = wideNpcMap();
  new eNaviPoint(eString("P"), map.get());
  new Actor(eString("npc"), map.get());
  const ArchiveBytes good = saved(map.get());
  const size_t at = npcColumnsAt(good);
  ASSERT_GT(at, 0u);
  // columns, rows, min (3), max (3), size, radius, height, list count, min, max.
  const size_t size = at + 32, secondMax = at + 60, naviCount = good.size() - 1 - 12 - 4;
  {
    eRef<eNPCMap> fine = loadedRef<eNPCMap>(good);
    ASSERT_TRUE(fine);
    EXPECT_EQ(1, fine->getNaviPointCount());
    int32_t count = 0;
    std::memcpy(&count, &good[naviCount], 4);
    ASSERT_EQ(1, count);
  }
  const struct {
    const char* what;
    void (*damage)(ArchiveBytes&, size_t at, size_t size, size_t secondMax, size_t navi);
    const char* message;
  } cases[] = {
      {"no columns", [](ArchiveBytes& b, size_t a, size_t, size_t, size_t) { putNpcInt(b, a, 0); },
       "<memory image>: NPC map \"\" has a grid of 0 x 6 cells"},
      {"too many rows", [](ArchiveBytes& b, size_t a, size_t, size_t, size_t) { putNpcInt(b, a + 4, 257); },
       "grid of 11 x 257 cells"},
      {"cell size 0", [](ArchiveBytes& b, size_t, size_t s, size_t, size_t) { putNpcFloat(b, s, 0); },
       "has cell size 0"},
      {"box past the grid",
       [](ArchiveBytes& b, size_t, size_t, size_t m, size_t) { putNpcFloat(b, m, 700); },
       "its 11 x 6 cells do not cover its box"},
      {"inverted box", [](ArchiveBytes& b, size_t, size_t, size_t m, size_t) { putNpcFloat(b, m + 8, -1); },
       "has no proper box"},
      {"more points than children",
       [](ArchiveBytes& b, size_t, size_t, size_t, size_t n) { putNpcInt(b, n, 3); },
       "counts 3 navigation points among 2 children"},
      {"an actor counted", [](ArchiveBytes& b, size_t, size_t, size_t, size_t n) { putNpcInt(b, n, 2); },
       "child \"npc\" is counted as a navigation point"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ArchiveBytes bad = good;
    k.damage(bad, at, size, secondMax, naviCount);
    EXPECT_DEATH(loaded(bad), k.message);
  }
}

// One blur pass takes each open cell to the mean of its neighbourhood,
// truncated: a corner beside the wall 15 / 4 = 3.75, an edge 15 / 6 = 2.5.
TEST(NpcMapTest, BlurTruncatesTheMeanAndKeepsWalls) {
  eRef<eNPCMap> map = npcGridMap(3, 3);
  map->getCell(1, 1).setCost(eMapCell::kWall);
  map->blurCosts();
  const int32_t want[3][3] = {{3, 2, 3}, {2, eMapCell::kWall, 2}, {3, 2, 3}};
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(want[r][c], map->getCell(c, r).cost()) << c << "," << r;
}
