// The run-time map upgrader: the rectangle it rebuilds around its actor and
// the ticks a rebuild takes, one cell's try, the cells written back at
// restart and end, the shared map list, a rectangle at the grid's edge, an
// actor under an animated transform and an actor over no map.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "anim/Ctrl.h"
#include "collision/ALBox.h"
#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "core/math/SRP.h"
#include "game/npc/EnemyMapUpgrader.h"
#include "game/npc/NPCMap.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "jix/ScriptWarnings.h"
#include "render/SurfaceInfo.h"
#include "scene/Transform.h"
#include "tests/game/npc/npc_map_fixture.h"
#include "tests/support/stream_capture.h"

namespace {

// A transform controller that plays (its value stays put).
class UpgraderSwayCtrl : public eCtrl<eSRP> {
 public:
  eSRP evaluate(float) const override { return eSRP::identity(); }
  using eCtrl<eSRP>::evaluate;
  bool isAnimated() const override { return true; }
};

// Byte-exact cell comparison.
bool sameUpgraderCell(const eMapCell& a, const eMapCell& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// A floor 960 x 960 with its top at z 0 and a map over (0,0,-100)-(960,960,100)
// with cells of 48 (21 x 21) whose cells all read class 3, cost 0, height 0
// before any rebuild, so that rebuilt cells (class 0) differ from the others.
class UpgraderTest : public NpcSceneTest {
 protected:
  void SetUp() override {
    NpcSceneTest::SetUp();
    eEnemyMapUpgrader::forgetEnemyMaps();
    savedWarnings = scriptWarningCount;
    npcBlock(scene.get(), "floor", ePoint3(0, 0, -10), ePoint3(960, 960, 0));
    map = npcMapOver(scene.get(), ePoint3(0, 0, -100), ePoint3(960, 960, 100), 48);
    new eALBox(map, eBox3{{0, 0, -100}, {960, 960, 100}});
    paint(map);
  }
  void TearDown() override {
    for (Actor* actor : begun) actor->end();
    begun.clear();
    eEnemyMapUpgrader::forgetEnemyMaps();
    scriptWarningCount = savedWarnings;
    NpcSceneTest::TearDown();
  }
  static void paint(eNPCMap* m) {
    for (int32_t r = 0; r < m->getRows(); ++r)
      for (int32_t c = 0; c < m->getColumns(); ++c) {
        eMapCell& cell = m->getCell(c, r);
        cell.setClass(3);
        cell.setCost(0);
        cell.height = 0;
      }
  }
  // An upgrader actor standing on the centre of cell (column, row), begun.
  Actor* upgrader(int32_t column, int32_t row, const std::string& props = "", eGroup* parent = nullptr) {
    Actor* actor = new Actor(eString("upgrader"), parent ? parent : scene.get());
    actor->_local.position = ePoint3(float(column) * 48 + 24, float(row) * 48 + 24, 0);
    actor->computeWorld();
    const std::string script =
        "?actor Upgrader {\n  gadget eEnemyMapUpgrader up\n" + props + "\n  default state Idle { }\n}\n";
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    begun.push_back(actor);
    return actor;
  }
  static eEnemyMapUpgrader* gadget(Actor* actor) {
    return static_cast<eEnemyMapUpgrader*>(actor->findGadget(&eEnemyMapUpgrader::typeInfo));
  }
  static int32_t regenerate(eEnemyMapUpgrader* up) {
    eRef<eMsg> m = new eMsg(eString("regenerateMap"));
    return up->handleMessage(m);
  }
  static bool finished(eEnemyMapUpgrader* up) { return up->status(eString("isRegenerationFinished"), nullptr); }
  // Ticks until the rebuild reports finished (at most limit).
  static int32_t rebuild(eEnemyMapUpgrader* up, Actor* actor, int32_t limit = 200) {
    EXPECT_EQ(1, regenerate(up));
    int32_t ticks = 0;
    while (!finished(up) && ticks < limit) {
      up->update(*actor);
      ++ticks;
    }
    return ticks;
  }
  std::vector<eMapCell> cells() const {
    std::vector<eMapCell> all;
    for (int32_t r = 0; r < map->getRows(); ++r)
      for (int32_t c = 0; c < map->getColumns(); ++c) all.push_back(map->getCell(c, r));
    return all;
  }
  // Every cell outside columns c0..c1 and rows r0..r1 as it was in before.
  void expectUntouchedOutside(const std::vector<eMapCell>& before, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
    for (int32_t r = 0; r < map->getRows(); ++r)
      for (int32_t c = 0; c < map->getColumns(); ++c)
        if (c < c0 || c > c1 || r < r0 || r > r1) {
          EXPECT_TRUE(sameUpgraderCell(before[size_t(c + r * map->getColumns())], map->getCell(c, r)))
              << c << ", " << r;
        }
  }

  eNPCMap* map = nullptr;
  std::vector<Actor*> begun;
  int32_t savedWarnings = 0;
};

TEST_F(UpgraderTest, RebuildsItsRectangleOneFloodStepATick) {
  Actor* actor = upgrader(10, 10);
  eEnemyMapUpgrader* up = gadget(actor);
  ASSERT_EQ(map, up->getMap());
  EXPECT_EQ(eEnemyMapUpgrader::IDLE, up->getPhase());
  EXPECT_FALSE(finished(up));
  up->update(*actor);
  EXPECT_EQ(eEnemyMapUpgrader::IDLE, up->getPhase());
  const std::vector<eMapCell> before = cells();

  // Seed, 37 flooded points (the 36 cells and the seed once more), pause, smooth.
  EXPECT_EQ(40, rebuild(up, actor));
  expectUntouchedOutside(before, 7, 12, 7, 12);
  for (int32_t r = 7; r <= 12; ++r)
    for (int32_t c = 7; c <= 12; ++c) {
      SCOPED_TRACE(testing::Message() << c << ", " << r);
      const eMapCell& cell = map->getCell(c, r);
      EXPECT_EQ(0, cell.cellClass());
      EXPECT_EQ(0, cell.cost());
      EXPECT_EQ(0, cell.height);
    }

  // Once more, counting the phases: the last flood step finds the stack empty.
  EXPECT_EQ(1, regenerate(up));
  up->update(*actor);
  EXPECT_EQ(eEnemyMapUpgrader::FLOOD, up->getPhase());
  for (int32_t i = 0; i < 37; ++i) up->update(*actor);
  EXPECT_EQ(eEnemyMapUpgrader::PAUSE, up->getPhase());
  up->update(*actor);
  EXPECT_EQ(eEnemyMapUpgrader::SMOOTH, up->getPhase());
  EXPECT_FALSE(finished(up));
  up->update(*actor);
  EXPECT_TRUE(finished(up));
}

TEST_F(UpgraderTest, WallAddedBeforeTheRebuildBecomesWallsInTheRectangleOnly) {
  Actor* actor = upgrader(10, 10);
  eEnemyMapUpgrader* up = gadget(actor);
  // A thin wall along column 9 over rows 5..9: the probe of the cells beside
  // it stays clear of it by 10.
  npcBlock(scene.get(), "wall", ePoint3(450, 240, 0), ePoint3(462, 470, 100));
  const std::vector<eMapCell> before = cells();
  rebuild(up, actor);
  expectUntouchedOutside(before, 7, 12, 7, 12);
  EXPECT_TRUE(sameUpgraderCell(before[9 + 6 * 21], map->getCell(9, 6)));  // the wall outside: untouched
  // Rows 7..9 of column 9 are walls; the smoothing raised their neighbours,
  // the cells it reached earlier feeding the later ones.
  const struct {
    int32_t c, r, cost, cellClass;
  } expected[] = {
      {9, 7, 15, 5}, {9, 8, 15, 5}, {9, 9, 15, 5},
      {8, 7, 3, 0},   // running means 0 7 5 3 6 5 4 3, then itself: 33 / 9
      {10, 7, 3, 0},  // the wall first leaves the cost alone (mean 15)
      {8, 8, 6, 0},   // reads (8, 7) as 3: 54 / 9
      {10, 9, 4, 0},  {9, 10, 3, 0}, {8, 10, 2, 0}, {10, 10, 2, 0}, {7, 7, 0, 0}, {12, 12, 0, 0},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(testing::Message() << e.c << ", " << e.r);
    EXPECT_EQ(e.cost, map->getCell(e.c, e.r).cost());
    EXPECT_EQ(e.cellClass, map->getCell(e.c, e.r).cellClass());
    EXPECT_EQ(0, map->getCell(e.c, e.r).height);
  }
}

TEST_F(UpgraderTest, TriesACellFromTheHeightItCameFrom) {
  Actor* actor = upgrader(10, 10);
  eEnemyMapUpgrader* up = gadget(actor);
  // Cell (c, 2) has its centre at x = 48 c + 24, y = 120.
  npcBlock(scene.get(), "platform", ePoint3(192, 96, 0), ePoint3(240, 144, 15));
  npcBlock(scene.get(), "deep", ePoint3(288, 96, 0), ePoint3(336, 144, 1), PP_KILL_WATER);
  npcBlock(scene.get(), "beam", ePoint3(384, 96, 81), ePoint3(432, 144, 90));
  npcBlock(scene.get(), "high beam", ePoint3(480, 96, 83), ePoint3(528, 144, 90));
  npcBlock(scene.get(), "water", ePoint3(576, 96, 20), ePoint3(624, 144, 80), PP_WATER);
  npcBlock(scene.get(), "near post", ePoint3(727, 96, 0), ePoint3(730, 144, 80));
  npcBlock(scene.get(), "far post", ePoint3(825, 96, 0), ePoint3(828, 144, 80));
  const struct {
    const char* what;
    int32_t column;
    float from;  // the height flooded from
    bool open;
    int32_t cost, cellClass;
    int16_t height;
    float z;  // q.z afterwards
  } tries[] = {
      {"floor", 2, 0, true, 0, 0, 0, 0},
      {"floor 31 below the trace", 2, 15, true, 0, 0, 0, 0},
      {"floor 32 below the trace: an edge", 2, 16, false, 15, 4, 16, 16},
      {"platform 15 up", 4, 0, true, 0, 0, 7, 15},
      {"killing water is no ground", 6, 0, false, 15, 4, 8, 0},
      {"beam reaching into the free space", 8, 0, false, 15, 5, 0, 0},
      {"beam above it", 10, 0, true, 0, 0, 0, 0},
      {"water in it", 12, 0, true, 0, 0, 0, 0},
      {"post 31 from the centre", 14, 0, false, 15, 5, 0, 0},
      {"post 33 from the centre", 16, 0, true, 0, 0, 0, 0},
  };
  for (const auto& t : tries) {
    SCOPED_TRACE(t.what);
    ePoint3 q(float(t.column), 2, t.from);
    EXPECT_EQ(t.open, up->tryCell(q));
    const eMapCell& cell = map->getCell(t.column, 2);
    EXPECT_EQ(t.cost, cell.cost());
    EXPECT_EQ(t.cellClass, cell.cellClass());
    EXPECT_EQ(t.height, cell.height);
    EXPECT_EQ(ePoint3(float(t.column), 2, t.z), q);
  }
}

// Rectangles of other sizes and places: what a rebuild covers, the same the
// second time (cells painted back in between).
TEST_F(UpgraderTest, RectangleFollowsSizeAndStaysInTheGrid) {
  const struct {
    const char* what;
    int32_t width, height, column, row;
    int32_t c0, c1, r0, r1;  // the cells rebuilt
  } cases[] = {
      {"odd sizes lose a cell", 7, 5, 10, 10, 7, 12, 8, 11},
      {"one cell from the high column edge", 6, 6, 19, 10, 16, 20, 7, 12},
      {"at the low corner", 4, 2, 0, 0, 0, 1, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Actor* actor = upgrader(k.column, k.row,
                            "prop up.areaWidth = " + std::to_string(k.width) +
                                " prop up.areaHeight = " + std::to_string(k.height));
    eEnemyMapUpgrader* up = gadget(actor);
    for (int32_t pass = 0; pass < 2; ++pass) {
      const std::vector<eMapCell> before = cells();
      rebuild(up, actor);
      ASSERT_TRUE(finished(up));
      expectUntouchedOutside(before, k.c0, k.c1, k.r0, k.r1);
      for (int32_t r = k.r0; r <= k.r1; ++r)
        for (int32_t c = k.c0; c <= k.c1; ++c) {
          // Rebuilt: open floor, or an edge in the last column, past the floor.
          EXPECT_EQ(c == 20 ? 4 : 0, map->getCell(c, r).cellClass()) << pass << ": " << c << ", " << r;
        }
      paint(map);
    }
    actor->end();
    begun.pop_back();
  }
}

TEST_F(UpgraderTest, RestartAndEndWriteBackTheCellsOfBegin) {
  map->getCell(0, 0).setCost(9);
  map->getCell(2, 1).height = -3;
  const std::vector<eMapCell> atBegin = cells();
  // At the low corner the saved rectangle reaches past the grid: its edge
  // cells are saved several times and written back with their own values.
  Actor* actor = upgrader(0, 0);
  eEnemyMapUpgrader* up = gadget(actor);
  rebuild(up, actor);
  EXPECT_EQ(0, map->getCell(2, 1).cellClass());
  up->restart();
  EXPECT_TRUE(finished(up));  // the phase stays
  for (size_t i = 0; i < atBegin.size(); ++i) EXPECT_TRUE(sameUpgraderCell(atBegin[i], cells()[i])) << i;

  rebuild(up, actor);
  EXPECT_EQ(0, map->getCell(1, 1).cellClass());
  EXPECT_EQ(1u, eEnemyMapUpgrader::enemyMaps().size());
  actor->end();
  begun.pop_back();
  EXPECT_TRUE(eEnemyMapUpgrader::enemyMaps().empty());
  for (size_t i = 0; i < atBegin.size(); ++i) EXPECT_TRUE(sameUpgraderCell(atBegin[i], cells()[i])) << i;
}

TEST_F(UpgraderTest, UpgradersShareTheMapListAndRebuildTheirOwnMaps) {
  eGroup* east = new eGroup(eString("east"), scene.get());
  npcBlock(east, "east floor", ePoint3(2000, 0, -10), ePoint3(2960, 960, 0));
  eNPCMap* second = npcMapOver(east, ePoint3(2000, 0, -100), ePoint3(2960, 960, 100), 48);
  new eALBox(second, eBox3{{2000, 0, -100}, {2960, 960, 100}});
  paint(second);
  Actor* west = upgrader(10, 10);
  Actor* other = upgrader(50, 5);  // x 2424: cell (8, 5) of the second map
  eEnemyMapUpgrader* upWest = gadget(west);
  eEnemyMapUpgrader* upEast = gadget(other);
  EXPECT_EQ(map, upWest->getMap());
  EXPECT_EQ(second, upEast->getMap());
  ASSERT_EQ(2u, eEnemyMapUpgrader::enemyMaps().size());
  EXPECT_EQ(map, eEnemyMapUpgrader::enemyMaps()[0].get());

  rebuild(upEast, other);
  EXPECT_EQ(0, second->getCell(5, 2).cellClass());
  EXPECT_EQ(3, second->getCell(4, 2).cellClass());
  EXPECT_EQ(3, map->getCell(10, 10).cellClass());
  rebuild(upWest, west);
  EXPECT_EQ(0, map->getCell(10, 10).cellClass());

  // The first to end empties the list; the next begin collects it again.
  other->end();
  begun.erase(begun.begin() + 1);
  EXPECT_TRUE(eEnemyMapUpgrader::enemyMaps().empty());
  EXPECT_EQ(3, second->getCell(5, 2).cellClass());
  upgrader(12, 12);
  EXPECT_EQ(2u, eEnemyMapUpgrader::enemyMaps().size());
}

TEST_F(UpgraderTest, MapIsChosenWithinHalfTheRectangleOfTheActor) {
  // Half-extents 3 x 48 = 144 for width 6: the actor may stand that far off
  // the map's box; the map's own cell size plays no part.
  const struct {
    float x;
    bool chosen;
  } places[] = {{-143, true}, {-145, false}, {1103, true}, {1105, false}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.x);
    eEnemyMapUpgrader::forgetEnemyMaps();
    Actor* actor = upgrader(0, 10);
    actor->end();
    actor->_local.position.x = p.x;
    actor->computeWorld();
    actor->begin();
    eEnemyMapUpgrader* up = gadget(actor);
    EXPECT_EQ(p.chosen ? map : nullptr, up->getMap());
    EXPECT_EQ(p.chosen ? eEnemyMapUpgrader::IDLE : eEnemyMapUpgrader::FINISHED, up->getPhase());
    // Handled either way; without a map nothing starts.
    EXPECT_EQ(1, regenerate(up));
    EXPECT_EQ(p.chosen ? eEnemyMapUpgrader::SEED : eEnemyMapUpgrader::FINISHED, up->getPhase());
    actor->end();
    begun.pop_back();
  }
}

TEST_F(UpgraderTest, UnderAnAnimatedTransformItStaysIdleForEver) {
  eTransform* arm = new eTransform(eString("arm"), scene.get());
  arm->setSRPCtrl(new UpgraderSwayCtrl);
  eTransform* hand = new eTransform(eString("hand"), arm);
  StreamCapture err(std::cerr);
  StreamCapture out(std::cout);
  Actor* actor = upgrader(10, 10, "", hand);
  eEnemyMapUpgrader* up = gadget(actor);
  EXPECT_EQ(savedWarnings + 1, scriptWarningCount);
  EXPECT_NE(std::string::npos, err.text().find("animated transform (arm): no NPC map is rebuilt")) << err.text();
  EXPECT_EQ(nullptr, up->getMap());
  EXPECT_EQ(1, regenerate(up));
  for (int32_t i = 0; i < 50; ++i) up->update(*actor);
  EXPECT_EQ(eEnemyMapUpgrader::IDLE, up->getPhase());
  EXPECT_FALSE(finished(up));
  EXPECT_EQ(savedWarnings + 1, scriptWarningCount);
}

TEST_F(UpgraderTest, UnknownStatusIsTheGadgetError) {
  eEnemyMapUpgrader* up = gadget(upgrader(10, 10));
  EXPECT_DEATH(up->status(eString("isRegenerating"), nullptr), "Undefined status isRegenerating");
}
