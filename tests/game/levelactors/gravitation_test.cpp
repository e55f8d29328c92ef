// Gravitation: the fall onto the floor with the own probe and the rest on
// it (ground a hundredth below still holds), rising for a
// negative factor, the message mode, the NPC map's heights and walls and
// the map's edge, and the blob shadow's place, fade, growth and restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collision/GroundTest.h"
#include "core/lang/Values.h"
#include "game/levelactors/Gravitation.h"
#include "game/npc/NPCMap.h"
#include "render/DrawContext.h"
#include "scene/Pivot.h"
#include "tests/game/levelactors/levelactors_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

using GravitationFallTest = LevelActorTest;

// Heights after each tick of a prop 200 above the floor with factor 5: the
// fall speed grows by 5 a tick after each step, and the tenth step would
// pass the floor.
const float kFallHeights[] = {200, 195, 185, 170, 150, 125, 95, 60, 20, 0};

TEST_F(GravitationFallTest, APropFallsFasterEachTickAndLandsOnTheFloor) {
  // Without a path finder the prop probes the ground itself, whatever useGT says.
  for (const char* lines : {"", "  prop gravity.useGT = false\n"}) {
    ThrowMailbox* prop = makeProp(ePoint3(0, 0, 200), lines);
    ASSERT_NE(nullptr, gravity->_probe.get()) << lines;
    EXPECT_EQ(prop, gravity->_probe->getParent());
    EXPECT_STREQ("gravity ground test", gravity->_probe->getName().c_str());
    for (size_t i = 0; i < std::size(kFallHeights); ++i) {
      step();
      EXPECT_NEAR(kFallHeights[i], prop->_local.position.z, 1e-3f) << lines << " tick " << i + 1;
      EXPECT_EQ(i + 1 == std::size(kFallHeights), gravity->status(eString("isOnTheFloor"), nullptr)) << i + 1;
    }
    // It rests there for good, though the probe's long trace finds the
    // floor a few millionths higher or lower from tick to tick.
    for (int32_t i = 1; i <= 100; ++i) {
      step();
      ASSERT_TRUE(gravity->status(eString("isOnTheFloor"), nullptr)) << lines << " resting tick " << i;
      ASSERT_NEAR(0, prop->_local.position.z, 1e-4f) << lines << " resting tick " << i;
    }
    prop->_local.position.x = 5000;  // off the floor: it falls again
    step();
    EXPECT_FALSE(gravity->status(eString("isOnTheFloor"), nullptr));
    prop->end();
    prop->detachFromParent();
    actors.clear();
  }
}

TEST_F(GravitationFallTest, GroundAHundredthBelowStillHoldsTheProp) {
  const struct {
    float z;
    bool onTheFloor;
    float after;
  } cases[] = {{0.009f, true, 0}, {0.011f, false, 0.011f}};
  for (const auto& c : cases) {
    ThrowMailbox* prop = makeProp(ePoint3(0, 0, c.z));
    step();
    EXPECT_EQ(c.onTheFloor, gravity->status(eString("isOnTheFloor"), nullptr)) << c.z;
    EXPECT_NEAR(c.after, prop->_local.position.z, 1e-4f) << c.z;
    prop->end();
    prop->detachFromParent();
    actors.clear();
  }
}

TEST_F(GravitationFallTest, ANegativeFactorNeverLandsAlsoWhenTheMessagesDriveThePropDown) {
  const struct {
    const char* lines;
    float messageFactor;
    float third, twelfth;
  } cases[] = {
      {"  prop gravity.gravityFactor = -5\n", 0, 215, 530},
      // The messages pull it down through the floor: only the property
      // decides whether it may land.
      {"  prop gravity.gravityFactor = -5\n  prop gravity.useProps = false\n", 5, 185, -130},
      {"  prop gravity.gravityFactor = -5\n  prop gravity.useProps = false\n", -5, 215, 530},
  };
  for (const auto& c : cases) {
    ThrowMailbox* prop = makeProp(ePoint3(0, 0, 200), c.lines);
    if (c.messageFactor != 0) {
      EXPECT_EQ(1, tell(prop, "setGravityFactor", new eFloat(c.messageFactor)));
    }
    bool landed = false;
    step(3, [&](int32_t) { landed = landed || gravity->status(eString("isOnTheFloor"), nullptr); });
    EXPECT_NEAR(c.third, prop->_local.position.z, 1e-3f) << c.lines << c.messageFactor;
    step(9, [&](int32_t) { landed = landed || gravity->status(eString("isOnTheFloor"), nullptr); });
    EXPECT_NEAR(c.twelfth, prop->_local.position.z, 1e-3f) << c.lines << c.messageFactor;
    EXPECT_FALSE(landed);
    prop->end();
    prop->detachFromParent();
    actors.clear();
  }
}

TEST_F(GravitationFallTest, InMessageModeThePropWaitsForTheMessagesAndARestartClearsThem) {
  ThrowMailbox* prop = makeProp(ePoint3(0, 0, 200), "  prop gravity.useProps = false\n");
  step(3);
  EXPECT_EQ(200, prop->_local.position.z);
  EXPECT_EQ(1, tell(prop, "setStartSpeed", new eFloat(2)));
  step(2);
  EXPECT_NEAR(196, prop->_local.position.z, 1e-4f);
  gravity->restart();
  step(2);
  EXPECT_NEAR(196, prop->_local.position.z, 1e-4f);
  EXPECT_EQ(1, tell(prop, "setGravityFactor", new eFloat(5)));
  step(3);
  EXPECT_NEAR(196 - 5 - 10, prop->_local.position.z, 1e-4f);
  // A new start speed starts the fall over.
  tell(prop, "setStartSpeed", new eFloat(0));
  EXPECT_EQ(0, gravity->_fallSpeed);
  EXPECT_EQ(-1, tell(prop, "setStartSpeed")) << "no number";
  // Property values leave the message mode alone.
  gravity->_gravityFactor = 50;
  step();
  EXPECT_NEAR(181, prop->_local.position.z, 1e-4f);
}

TEST_F(GravitationFallTest, InTheWorldsFrameThePropLandsOnTheFloorAndInItsOwnOnItsParentsHeight) {
  // Under a transform 100 up: the ground is compared with the world height
  // or with the local one.
  eTransform* lift = makeMuzzle(ePoint3(0, 0, 100));
  const struct {
    const char* lines;
    int32_t landing;
    float localAtRest;
  } cases[] = {
      // From 200 in the world, as on the floor itself.
      {"  prop gravity.useWorldSRP = true\n", 10, -100},
      // From 100 as its own height: 100, 100, 95, 85, 70, 50, 25, then past 0.
      {"", 7, 0},
  };
  for (const auto& c : cases) {
    ThrowMailbox* prop = makeProp(ePoint3(0, 0, 100), c.lines, lift);
    prop->computeWorld();
    step(c.landing - 1);
    EXPECT_GT(prop->_local.position.z, c.localAtRest) << c.lines;
    EXPECT_FALSE(gravity->status(eString("isOnTheFloor"), nullptr));
    step();
    EXPECT_NEAR(c.localAtRest, prop->_local.position.z, 1e-3f) << c.lines;
    EXPECT_TRUE(gravity->status(eString("isOnTheFloor"), nullptr));
    prop->end();
    prop->detachFromParent();
    actors.clear();
  }
}

using GravitationMapTest = LevelActorTest;

TEST_F(GravitationMapTest, OnTheMapAPropMovesATenthOfTheWayToTheCellHeightAndStopsAtItsEdge) {
  // 11 x 11 cells of 60 over a box whose centre lies at z 50: cell height h
  // stands for z 2h + 50.
  eNPCMap* map = new eNPCMap(eString("map"), scene);
  map->setProbeCylinder(40, 0);
  map->setBounds({-300, -300, 0}, {300, 300, 100});
  auto setCells = [map](int16_t height, int32_t cost) {
    for (int32_t r = 0; r < map->getRows(); ++r)
      for (int32_t c = 0; c < map->getColumns(); ++c) {
        map->getCell(c, r).height = height;
        map->getCell(c, r).setCost(cost);
      }
  };
  setCells(-25, 0);
  ThrowMailbox* prop =
      makeProp(ePoint3(0, 0, 0), "  gadget ePathFinder pf\n  prop gravity.useGT = false\n", map);
  EXPECT_EQ(nullptr, gravity->_probe.get());
  ASSERT_NE(nullptr, gravity->_pathFinder.get());
  step();
  EXPECT_EQ(0, prop->_local.position.z);
  EXPECT_TRUE(gravity->status(eString("isOnTheFloor"), nullptr));

  // The ground rises to z 100 under the resting prop.
  setCells(25, 0);
  for (float z : {10.0f, 19.0f, 27.1f}) {
    step();
    EXPECT_NEAR(z, prop->_local.position.z, 1e-4f);
    EXPECT_TRUE(gravity->status(eString("isOnTheFloor"), nullptr));
  }
  // Walls have no ground: the prop falls freely.
  setCells(25, eMapCell::kWall);
  step(2);
  EXPECT_NEAR(27.1f - 5, prop->_local.position.z, 1e-4f);
  EXPECT_FALSE(gravity->status(eString("isOnTheFloor"), nullptr));
  // Nor have marked cells.
  setCells(25, 0);
  map->getCell(5, 5).setMark(true);
  step();
  EXPECT_NEAR(27.1f - 5 - 10, prop->_local.position.z, 1e-4f);
  // Beyond the map's edge it does not move at all.
  prop->_local.position = ePoint3(400, 0, 80);
  step(3);
  EXPECT_EQ(ePoint3(400, 0, 80), prop->_local.position);
}

// The shadow is prepared for drawing through the program's draw context.
class GravitationShadowTest : public LevelActorTest {
 protected:
  void SetUp() override {
    LevelActorTest::SetUp();
    glwin::begin();
    previousContext = theDrawContext;
    context = new eDrawContext;
  }
  void TearDown() override {
    LevelActorTest::TearDown();
    context = nullptr;
    theDrawContext = previousContext;
  }
  eDrawContext* previousContext = nullptr;
  eRef<eDrawContext> context;
};

// The begin-time trace runs over the prop's box: one reaching the floor
// from 200 up (1.5 x 150 around the prop).
constexpr int32_t kShadowedBox = 150;

TEST_F(GravitationShadowTest, TheShadowLiesOnTheGroundStaysThereAndFadesAndGrowsWhileThePropFalls) {
  cacheBlobShadow();
  ThrowMailbox* prop = makeProp(ePoint3(0, 0, 200),
                                "  prop gravity.castShadow = true\n  prop gravity.shadowMesh = \"blob.ar\"\n"
                                "  prop gravity.shadowScale = 2\n",
                                nullptr, kShadowedBox);
  ePivot* pivot = gravity->_shadowPivot;
  ASSERT_NE(nullptr, pivot);
  EXPECT_STREQ("shadowPivot", pivot->getName().c_str());
  EXPECT_EQ(prop, pivot->getParent());
  EXPECT_EQ(pivot, gravity->_shadow->getParent());
  EXPECT_EQ(nullptr, gravity->_shadow->getALBox());
  EXPECT_TRUE(gravity->_shadow->hasFlag(NF_VISIBLE | NF_NO_COMMIT));
  // 5 above the floor, flat, at the shadow's scale; under the prop as its
  // child and as what a restart restores.
  EXPECT_EQ(ePoint3(0, 0, 5), gravity->_shadowSRP.position);
  EXPECT_EQ(2, gravity->_shadowSRP.scale);
  EXPECT_TRUE(pivot->_local.position.nearlyEquals(ePoint3(0, 0, -195), 1e-4f));
  EXPECT_EQ(pivot->_local, pivot->getInitialSRP());
  EXPECT_TRUE(pivot->hasFlag(NF_SRP_INHERITANCE));

  step(4);
  EXPECT_NEAR(170, prop->_local.position.z, 1e-3f);
  EXPECT_FALSE(pivot->hasFlag(NF_SRP_INHERITANCE));
  EXPECT_TRUE(pivot->getWorld().position.nearlyEquals(ePoint3(0, 0, 5), 1e-4f));
  EXPECT_NEAR(0.8f, gravity->_shadow->_alpha, 1e-5f);
  EXPECT_NEAR(2 + 0.2f * 2 * 0.3f, pivot->_local.scale, 1e-5f);
  step(20);
  EXPECT_EQ(0, gravity->_shadow->_alpha);
  EXPECT_NEAR(2.6f, pivot->_local.scale, 1e-5f);

  // A level restart: the prop back up, the shadow back under it, unfaded.
  prop->reset(nullptr);
  EXPECT_EQ(1, gravity->_shadow->_alpha);
  EXPECT_TRUE(pivot->hasFlag(NF_SRP_INHERITANCE));
  EXPECT_TRUE(pivot->getWorld().position.nearlyEquals(ePoint3(0, 0, 5), 1e-4f));
  step();
  EXPECT_TRUE(pivot->getWorld().position.nearlyEquals(ePoint3(0, 0, 5), 1e-4f));
  EXPECT_NEAR(0.95f, gravity->_shadow->_alpha, 1e-5f);

  // A begin again lays one new shadow in place of the old.
  const eRef<ePivot> old = pivot;
  prop->end();
  prop->begin();
  EXPECT_EQ(nullptr, old->getParent());
  int32_t pivots = 0;
  for (int32_t i = 0; i < prop->childCount(); ++i)
    if (prop->childAt(i)->getName() == eString("shadowPivot")) ++pivots;
  EXPECT_EQ(1, pivots);
}

TEST_F(GravitationShadowTest, NoGroundGivesAShadowOfNoSizeAndNoMeshNoShadow) {
  cacheBlobShadow();
  Cache::add(eString("bare.ar"), new eGroup, loadSceneArchive);
  const std::string shadow = "  prop gravity.castShadow = true\n  prop gravity.shadowMesh = ";
  makeProp(ePoint3(3000, 0, 200), shadow + "\"blob.ar\"\n", nullptr, kShadowedBox);
  ASSERT_NE(nullptr, gravity->_shadowPivot.get());
  EXPECT_EQ(0, gravity->_shadowSRP.scale);
  EXPECT_EQ(ePoint3(3000, 0, 200), gravity->_shadowSRP.position);
  EXPECT_EQ(0, gravity->_shadowPivot->_local.scale);
  for (const char* name : {"\"bare.ar\"\n", "\"\"\n"}) {
    ThrowMailbox* prop = makeProp(ePoint3(0, 0, 200), shadow + name);
    EXPECT_EQ(nullptr, gravity->_shadowPivot.get()) << name;
    step(2);
    EXPECT_EQ(195, prop->_local.position.z) << "it still falls";
  }
}

}  // namespace
