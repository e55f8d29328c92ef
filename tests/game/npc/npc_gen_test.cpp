// Map generation: the flood over level geometry from the start point, the
// walls it finds, the crop and the smoothing, the start's retries and
// errors, and the level preparation that runs it for raw levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "collision/GroundTest.h"
#include "core/lang/Hooks.h"
#include "game/npc/MapGen.h"
#include "game/npc/NPCMap.h"
#include "jix/Actor.h"
#include "render/SurfaceInfo.h"
#include "scene/LevelPrep.h"
#include "tests/game/npc/npc_map_fixture.h"
#include "tests/support/search_folders.h"

// Floor 600 x 600 at z 0 with a 100-high block in the middle (x and y 240 to
// 360); the map over (0,0,-100)-(600,600,100) with cells of 30 for a probe of
// radius 20 and height 60, starting at (15, 15, 5).
class NpcGenTest : public NpcSceneTest {
 protected:
  void SetUp() override {
    NpcSceneTest::SetUp();
    npcBlock(scene.get(), "floor", ePoint3(0, 0, -10), ePoint3(600, 600, 0));
    npcBlock(scene.get(), "block", ePoint3(240, 240, 0), ePoint3(360, 360, 100));
    map = new eNPCMap(eString("yard"), scene.get());
    map->setProbeCylinder(20, 60);
    map->setBounds(ePoint3(0, 0, -100), ePoint3(600, 600, 100));
    map->setStartPoint(ePoint3(15, 15, 5));
  }
  eNPCMap* map = nullptr;
};

namespace {

std::string npcGenerated(eNode* root) {
  testing::internal::CaptureStdout();
  regenerateNPCMaps(root);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST_F(NpcGenTest, FloodFindsFloorWallsAndSmoothsBesideThem) {
  Actor* npc = new Actor(eString("npc"), map);
  npc->setNoCollideFlags(3);
  const std::string out = npcGenerated(scene.get());
  EXPECT_EQ(0u, out.find("regenerateNPCMaps(): yard           ["));
  EXPECT_EQ("]\n", out.substr(out.size() - 2));
  EXPECT_EQ("...", out.substr(37, out.size() - 39));  // one dot per 100 walkable cells
  EXPECT_TRUE(map->isGenerated());
  EXPECT_EQ(3, npc->_noCollide);
  ASSERT_TRUE(map->getALBox());
  EXPECT_EQ(ePoint3(0, 0, -100), map->getALBox()->getMin());
  EXPECT_EQ(ePoint3(600, 600, 100), map->getALBox()->getMax());

  // The reached area touches both edges: the grid stays, walls at 0 and 18.
  ASSERT_EQ(21, map->getColumns());
  ASSERT_EQ(21, map->getRows());
  const struct {
    int32_t c, r, cost, cellClass;
    int16_t height;
  } cells[] = {
      {3, 3, 0, 0, 0},        // open floor
      {0, 5, 15, 0, 0},       // the crop's low wall
      {18, 5, 15, 0, 0},      // the crop's high wall at size - 3
      {20, 5, 15, 5, -128},   // past the box: never reached, heights averaged
      {7, 10, 15, 0, 0},      // the probe touches the block's side
      {12, 10, 15, 0, 0},     // from both sides
      {8, 10, 15, 5, -291},   // inside the block: unreached
      {9, 9, 15, 5, -395},
      {6, 10, 6, 0, 0},       // beside the wall: 5, then 60 / 9
      {5, 10, 1, 0, 0},       // two cells away: 0, then 15 / 9
  };
  for (const auto& k : cells) {
    SCOPED_TRACE(testing::Message() << k.c << ", " << k.r);
    const eMapCell& cell = map->getCell(k.c, k.r);
    EXPECT_EQ(k.cost, cell.cost());
    EXPECT_EQ(k.cellClass, cell.cellClass());
    EXPECT_EQ(k.height, cell.height);
    EXPECT_FALSE(cell.isMarked());
  }
}

// An NPC standing on the floor with a solid body: its meshes keep boxes of
// their own until it begins, yet the flood passes over them as over the
// actor, and every node under it gets its flags back.
TEST_F(NpcGenTest, TheBodyOfAnNpcOnTheMapIsNeitherGroundNorWall) {
  npcGenerated(scene.get());
  std::vector<int32_t> without;
  for (int32_t r = 0; r < map->getRows(); ++r)
    for (int32_t c = 0; c < map->getColumns(); ++c) without.push_back(map->getCell(c, r).cost());

  Actor* npc = new Actor(eString("npc"), map);
  eGroup* body = new eGroup(eString("body"), npc);
  eTriMesh* trunk = npcBlock(body, "trunk", ePoint3(75, 75, 0), ePoint3(105, 105, 100));
  eTriMesh* hat = npcBlock(npc, "hat", ePoint3(80, 80, 100), ePoint3(100, 100, 110));
  hat->setNoCollideFlags(eIsectAction::NO_HERO);
  npc->setNoCollideFlags(3);
  npcGenerated(scene.get());
  std::vector<int32_t> with;
  for (int32_t r = 0; r < map->getRows(); ++r)
    for (int32_t c = 0; c < map->getColumns(); ++c) with.push_back(map->getCell(c, r).cost());
  EXPECT_EQ(without, with);
  EXPECT_EQ(0, map->getCell(3, 3).cost()) << "under the trunk";
  EXPECT_EQ(0, map->getCell(3, 3).cellClass());
  EXPECT_EQ(3, npc->_noCollide);
  EXPECT_EQ(0, body->_noCollide);
  EXPECT_EQ(0, trunk->_noCollide);
  EXPECT_EQ(eIsectAction::NO_HERO, hat->_noCollide);
}

TEST_F(NpcGenTest, StepsTooHighOrOntoKillingWaterAreEdges) {
  npcBlock(scene.get(), "step33", ePoint3(30, 420, 0), ePoint3(90, 480, 33));
  npcBlock(scene.get(), "step32", ePoint3(120, 420, 0), ePoint3(180, 480, 32));
  npcBlock(scene.get(), "pool", ePoint3(420, 30, 0), ePoint3(480, 90, 1), PP_KILL_WATER);
  npcBlock(scene.get(), "beam", ePoint3(510, 420, 120), ePoint3(570, 480, 140));
  npcBlock(scene.get(), "cliff", ePoint3(510, 420, 0), ePoint3(570, 480, 40));
  eNPCMapGenerator generator(map);
  new eALBox(map, eBox3{{-20, -20, -5060}, {20, 20, 60}});
  const struct {
    const char* what;
    ePoint3 q;
    bool walkable;
    int32_t cost, cellClass;
    int16_t height;
  } steps[] = {
      {"33 higher, free above", {45, 435, 0}, false, 15, 4, 32},
      {"32 higher", {135, 435, 0}, true, 0, 0, 16},
      {"killing water", {435, 45, 0}, false, 15, 4, 32},
      {"40 higher under a beam", {525, 435, 0}, false, 15, 0, eMapCell::kNoGround},
      {"plain floor", {255, 45, 0}, true, 0, 0, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    ePoint3 q = s.q;
    EXPECT_EQ(s.walkable, generator.tryCell(q, ePoint3(q.x, q.y, 0)));
    int32_t c, r;
    ASSERT_TRUE(map->worldToCell(q, c, r));
    const eMapCell& cell = map->getCell(c, r);
    EXPECT_EQ(s.cost, cell.cost());
    EXPECT_EQ(s.cellClass, cell.cellClass());
    EXPECT_EQ(s.height, cell.height);
    EXPECT_TRUE(cell.isMarked());
    if (s.walkable) {
      EXPECT_EQ(2.0f * s.height, q.z);
    }
    ePoint3 again = s.q;
    EXPECT_FALSE(generator.tryCell(again, ePoint3(q.x, q.y, 0))) << "a marked cell is tried once";
  }
}

namespace {

// A collision gadget as the generator's cylinder meets it: a cylinder of
// radius 10 and height 40 at the origin.
class NpcGenGadget : public eQueryGadget {
 public:
  explicit NpcGenGadget(bool hero) : _hero(hero) {}
  void getPosition(ePoint3& out) override { out = ePoint3(); }
  float getRadius() override { return 10; }
  float getHeight() override { return 40; }
  bool getHeroResponse() override { return _hero; }
  bool canStandOn() override { return true; }
  void markHit(int32_t) override {}
  eTriMesh* getMesh() override { return nullptr; }

 private:
  bool _hero;
};

}  // namespace

// The free-space cylinder skips water meshes and gadgets that do not answer
// the hero, and nodes of no-collide bit 64.
TEST_F(NpcGenTest, FreeSpaceIgnoresWaterAndGadgetsThatLetTheHeroThrough) {
  eCylinderIA query(20, 60, ePoint3(5, 0, 0));
  EXPECT_EQ(eIsectAction::NO_COLLIDE, query._skipFlags);
  NpcGenGadget passable(false), solid(true);
  EXPECT_EQ(0, query.visitCollisionCylinder(&passable));
  EXPECT_EQ(0, query.visitCollisionSphere(&passable));
  EXPECT_EQ(1, query.visitCollisionCylinder(&solid));
  EXPECT_EQ(1, query.visitCollisionSphere(&solid));
  eTriMesh* water = npcBlock(scene.get(), "water", ePoint3(0, 0, 0), ePoint3(10, 10, 10), PP_WATER);
  eTriMesh* swamp = npcBlock(scene.get(), "swamp", ePoint3(0, 0, 0), ePoint3(10, 10, 10), PP_SWAMP);
  EXPECT_EQ(1, query.skipMesh(water));
  EXPECT_EQ(0, query.skipMesh(swamp));
}

TEST_F(NpcGenTest, StartRetriesHigherUntilTheBoxTop) {
  // 40 below the floor: from -8 (twice) nothing is below, from +24 the floor.
  map->setStartPoint(ePoint3(15, 15, -40));
  npcGenerated(map);
  EXPECT_EQ(0, map->getCell(3, 3).cost());
  EXPECT_EQ(ePoint3(15, 15, -40), map->getStartPoint());

  eNPCMap* air = new eNPCMap(eString("air"), scene.get());
  air->setProbeCylinder(20, 60);
  air->setBounds(ePoint3(1000, 0, -100), ePoint3(1300, 300, 100));
  air->setStartPoint(ePoint3(1015, 15, 5));
  EXPECT_DEATH(npcGenerated(air), "Cannot generate map. Start point is invalid: no ground. air");
  air->setStartPoint(ePoint3(990, 15, 5));
  EXPECT_DEATH(npcGenerated(air), "Cannot generate map. Start point is invalid: out of map. air");
}

TEST_F(NpcGenTest, AMapThatReachesNoCellIsClosedWithOneWarning) {
  eNPCMap* tiny = new eNPCMap(eString("tiny"), scene.get());
  tiny->setProbeCylinder(20, 60);
  tiny->setBounds(ePoint3(100, 100, -100), ePoint3(110, 110, 100));
  tiny->setStartPoint(ePoint3(105, 105, 5));
  ASSERT_EQ(1, tiny->getColumns());
  std::ostringstream log;
  std::streambuf* saved = std::clog.rdbuf(log.rdbuf());
  const std::string out = npcGenerated(tiny);
  std::clog.rdbuf(saved);
  EXPECT_EQ("regenerateNPCMaps(): tiny           []\n", out);
  EXPECT_EQ("WARNING: NPC map \"tiny\": no cell reached from its start point.\n", log.str());
  ASSERT_EQ(1, tiny->getRows());
  EXPECT_EQ(15, tiny->getCell(0, 0).cost());
  EXPECT_EQ(5, tiny->getCell(0, 0).cellClass());
  EXPECT_TRUE(tiny->isGenerated());
}

TEST_F(NpcGenTest, RawLevelsRegenerateTheirMapsCompiledOnesDoNot) {
  TArray<eString> missing, waiting;
  checkHooks(missing, waiting);
  for (const eString& w : waiting) {
    EXPECT_EQ(std::string::npos, std::string(w.c_str()).find("regenerateNPCMaps")) << w.c_str();
    EXPECT_EQ(std::string::npos, std::string(w.c_str()).find("theNpcMapHooks")) << w.c_str();
  }
  ASSERT_EQ(&regenerateNPCMaps, theLevelPrepHooks.regenerateNPCMaps);

  // Proxy instancing reads its object lists from the media folder.
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("zib2-npcgen"));
  std::filesystem::create_directories(folders.root() + "objects");
  std::ofstream(folders.root() + "objects/px_simple_occ.TXT") << "barrel\n";
  eLevelPrepOptions options;
  options.noVS = true;
  scene->_description = "yard.COMPILED.ar";
  testing::internal::CaptureStdout();
  prepareRawLevel(scene.get(), options);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_FALSE(map->isGenerated());
  scene->_description = "yard.ar";
  testing::internal::CaptureStdout();
  prepareRawLevel(scene.get(), options);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(map->isGenerated());
  EXPECT_NE(std::string::npos, out.find("regenerateNPCMaps(): yard           ["));
  folders.leave();
}

// The ground probe the rows are refreshed with finds a floor under it; a row
// refreshed after the level changed takes the new heights and walls.
TEST_F(NpcGenTest, RowsRefreshTheirHeightsAndWallsOneAtATime) {
  eRef<eGroundTest> probe = new eGroundTest(eString("npc ground test"), 20, 128);
  probe->createALBox();
  probe->setPosition(45, 45, 32);
  float ground = -1;
  ASSERT_TRUE(probe->traceGround(ground));
  EXPECT_NEAR(0, ground, 1e-4f);  // within the probe's float error

  // Open floor everywhere as the map last knew it.
  for (int32_t r = 0; r < map->getRows(); ++r)
    for (int32_t c = 0; c < map->getColumns(); ++c) map->getCell(c, r).height = 0;
  ASSERT_EQ(0, map->getRowCounter());
  npcBlock(scene.get(), "ledge", ePoint3(60, 0, 0), ePoint3(90, 60, 12));
  npcBlock(scene.get(), "pillar", ePoint3(130, 10, 20), ePoint3(140, 20, 90));
  map->refreshRowHeights();
  EXPECT_EQ(1, map->getRowCounter());
  const struct {
    int32_t c;
    int16_t height;
    int32_t cost;
  } row0[] = {{1, 0, 0}, {2, 6, 0}, {4, 0, 15}, {6, 0, 0}};
  for (const auto& k : row0) {
    SCOPED_TRACE(k.c);
    EXPECT_EQ(k.height, map->getCell(k.c, 0).height);
    EXPECT_EQ(k.cost, map->getCell(k.c, 0).cost());
  }
  EXPECT_EQ(0, map->getCell(2, 1).height) << "the next row waits for its turn";
  for (int32_t r = 1; r < map->getRows(); ++r) map->refreshRowHeights();
  EXPECT_EQ(0, map->getRowCounter());
  EXPECT_EQ(6, map->getCell(2, 1).height);
}
