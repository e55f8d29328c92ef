// The movement controllers' base: turning, speed ramp, ground placement and
// the script conditions about the hero, the map and the heading.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/Ctrl.h"
#include "app/GameServices.h"
#include "core/io/Archive.h"
#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "game/npc/PathCtrl.h"
#include "jix/State.h"
#include "scene/Transform.h"
#include "tests/game/npc/pathfinder_fixture.h"
#include "tests/support/archive_bytes.h"

// The base is abstract; scripts create only its subclasses.
class PathCtrlWalker : public ePathCtrl {};

// An animation that moves its actor 10 along x per unit of its player's step.
class PathCtrlStride : public eCtrl<eSRP> {
 public:
  eSRP evaluate(float) const override { return eSRP::identity(); }
  eSRP evaluateDelta(const eAnimate* animate) const override {
    eSRP change = eSRP::identity();
    change.position = ePoint3(10 * (animate ? animate->_lastStep : 1), 0, 0);
    return change;
  }
};

namespace {

eTransform* pathCtrlHero = nullptr;

// The heading about +Z in binary units, as the controller reads it.
int32_t pathCtrlHeading(const eTransform* node) {
  eAxisAngle a;
  a.fromQuat(node->getWorld().rotation);
  return int16_t(a.axis.z < 0 ? -a.angle : a.angle);
}

}  // namespace

class PathCtrlTest : public PathFinderSceneTest {
 protected:
  void SetUp() override {
    PathFinderSceneTest::SetUp();
    savedHooks = theGameFlowHooks;
    // Flat ground at z 0 under every cell: the box centre is 50.
    for (int32_t r = 0; r < map->getRows(); ++r)
      for (int32_t c = 0; c < map->getColumns(); ++c) map->getCell(c, r).height = -25;
  }
  void TearDown() override {
    if (ctrl) ctrl->end(npc, nullptr);
    ctrl = nullptr;
    theGameFlowHooks = savedHooks;
    pathCtrlHero = nullptr;
    PathFinderSceneTest::TearDown();
  }
  // An NPC on the map with a path finder (no ground probe) and a begun
  // controller with its default properties.
  void makeWalker(const ePoint3& at) {
    npc = makeNpc("npc", "?actor Npc {\n  gadget ePathFinder pf\n  prop pf.useGT = \"false\"\n  default state Idle { }\n}\n");
    npc->_local.position = at;
    npc->computeWorld();
    ctrl = new PathCtrlWalker;
    ctrl->begin(npc, nullptr);
    ctrl->setPathFinder(finderOf(npc));
    ctrl->applyProperties(npc->_activePath.states[0]);
  }
  void setHero(const ePoint3& at) {
    hero = new eTransform(eString("hero"), map);
    hero->_local.position = at;
    hero->computeWorld();
    pathCtrlHero = hero;
    theGameFlowHooks.getHero = [] { return static_cast<eNode*>(pathCtrlHero); };
  }
  bool ask(const char* name, float value) {
    eRef<eFloat> argument = new eFloat(value);
    return ctrl->status(eString(name), argument.get());
  }
  void face(int32_t binary) {
    npc->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), binary}.toQuat();
    npc->computeWorld();
  }

  eGameFlowHooks savedHooks;
  Actor* npc = nullptr;
  eTransform* hero = nullptr;
  eRef<PathCtrlWalker> ctrl;
};

TEST_F(PathCtrlTest, PropertiesAndFamilyAnswers) {
  makeWalker({300, 300, 0});
  EXPECT_EQ(30.0f, ctrl->getUpdateRate());
  EXPECT_STREQ("ePathCtrl", ctrl->getFamilyName());
  EXPECT_STREQ("ePathCtrl", ctrl->getCtrlName());
  EXPECT_TRUE(ctrl->usesGravity());
  EXPECT_EQ(1.0f, ctrl->getSpeedFactor());
  PathCtrlWalker fresh;
  EXPECT_FALSE(fresh.usesGravity());
  EXPECT_TRUE(fresh.isOnTheFloor());
}

TEST_F(PathCtrlTest, TurningIsClampedPerTickAndTakesTheShortWay) {
  makeWalker({300, 300, 0});
  // Heading 0 faces -Y; a goal at -X of the actor gives atan2(+x, 0): a quarter turn.
  ctrl->turnToward(1, 0, 0);
  // Written exactly; read back through the axis-angle's even angles.
  const eQuat limit = eAxisAngle{ePoint3(0, 0, 1), 5825}.toQuat();
  EXPECT_EQ(limit.z, npc->getLocal().rotation.z);
  EXPECT_EQ(limit.w, npc->getLocal().rotation.w);
  EXPECT_EQ(ePathCtrl::kTurningLeft, ctrl->getTurnState());
  EXPECT_TRUE(ctrl->status(eString("turningLeft"), nullptr));
  // A remaining 300 units is under 2 degrees' 364: straight, and it arrives.
  face(16384 - 300);
  ctrl->turnToward(1, 0, 0);
  EXPECT_EQ(ePathCtrl::kStraight, ctrl->getTurnState());
  npc->computeWorld();
  EXPECT_NEAR(16384, pathCtrlHeading(npc), 4);
  // Just over the straight band still turns.
  face(16384 - 366);
  ctrl->turnToward(1, 0, 0);
  EXPECT_EQ(ePathCtrl::kTurningLeft, ctrl->getTurnState());
  // 1000 short of south one way toward 1000 past it: 2000 across south, not round the circle.
  face(32768 - 1000);
  const float t = 1000 * 9.58738e-05f;
  ctrl->turnToward(std::sin(float(M_PI) + t), std::cos(float(M_PI) + t), 0);
  npc->computeWorld();
  EXPECT_EQ(ePathCtrl::kTurningLeft, ctrl->getTurnState());
  EXPECT_NEAR(-31768, pathCtrlHeading(npc), 4);
}

TEST_F(PathCtrlTest, SpeedRampsWithinTheSlowdownAndOne) {
  makeWalker({300, 300, 0});
  const float down[] = {0.96f, 0.92f, 0.9f, 0.9f};
  for (float expected : down) EXPECT_FLOAT_EQ(expected, ctrl->rampSpeedFactor(0.5f));
  const float up[] = {0.925f, 0.95f, 0.975f, 1.0f, 1.0f};
  for (float expected : up) EXPECT_FLOAT_EQ(expected, ctrl->rampSpeedFactor(1.2f));
  EXPECT_FLOAT_EQ(1.0f, ctrl->rampSpeedFactor(1.0f));
}

TEST_F(PathCtrlTest, PlaceOnGroundFallsWithGrowingSpeedAndLands) {
  makeWalker({300, 300, 100});
  ctrl->placeOnGround(300, 300, 100, 0, 0);
  EXPECT_EQ(100.0f, npc->getLocal().position.z);
  EXPECT_FALSE(ctrl->isOnTheFloor());
  EXPECT_EQ(100.0f, ctrl->getFallVelocity());
  ctrl->placeOnGround(300, 300, 100, 0, 0);
  EXPECT_EQ(0.0f, npc->getLocal().position.z);
  EXPECT_TRUE(ctrl->isOnTheFloor());
  EXPECT_EQ(0.0f, ctrl->getFallVelocity());
  // Smoothed: 0.9 of the reference plus 0.1 of the cell's height (0), from
  // the actor's own height when the reference lies above it.
  ctrl->placeOnGround(310, 300, -50, 40, 0);
  EXPECT_FLOAT_EQ(-45.0f, npc->getLocal().position.z);
  // Off the map nothing moves.
  ctrl->placeOnGround(900, 300, 70, 0, 0);
  EXPECT_EQ(ePoint3(310, 300, -45), npc->getLocal().position);
  // A wall cell is no ground: the height stays as given.
  map->getCell(5, 5).setCost(15);
  ctrl->placeOnGround(320, 320, 70, 0, 0);
  EXPECT_EQ(ePoint3(320, 320, 70), npc->getLocal().position);
}

TEST_F(PathCtrlTest, HeroInsightWithinTheAngleOfTheFacing) {
  makeWalker({300, 300, 0});
  const struct {
    float degreesOff;
    float angle;
    bool insight;
  } cases[] = {{20, 30, true}, {40, 30, false}, {90, 180, true}, {170, 180, true}, {180, 180, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degreesOff);
    // Facing -Y; the hero 200 away, turned c.degreesOff from it.
    const float r = (c.degreesOff - 90) * float(M_PI) / 180;
    setHero({300 + 200 * std::cos(r), 300 + 200 * std::sin(r), 0});
    EXPECT_EQ(c.insight, ask("heroInsight", c.angle));
  }
}

TEST_F(PathCtrlTest, MapWalksRightAreHeldToCostFourteen) {
  makeWalker({330, 330, 0});
  // +X of the actor is left; cells 6 and 4 of row 5 lie either side.
  map->getCell(6, 5).setCost(14);
  EXPECT_TRUE(ask("canWalkLeft", 60));
  map->getCell(6, 5).setCost(0);
  map->getCell(4, 5).setCost(14);
  EXPECT_FALSE(ask("canWalkRight", 60));
  map->getCell(4, 5).setCost(0);
  EXPECT_TRUE(ask("canWalkRight", 60));
}

TEST_F(PathCtrlTest, HeroReachableNeedsAFreeCellAround) {
  makeWalker({30, 30, 0});
  for (int32_t r = 3; r <= 7; ++r)
    for (int32_t c = 3; c <= 7; ++c) map->getCell(c, r).setCost(15);
  setHero({5 * 60 + 30, 5 * 60 + 30, 0});
  EXPECT_FALSE(ask("heroReachable", 0));
  hero->_local.position = {3 * 60 + 30, 5 * 60 + 30, 0};
  EXPECT_TRUE(ask("heroReachable", 0));
  EXPECT_FALSE(ask("isHeroAtCellOfCostBelow", 15));
  hero->_local.position = {900, 30, 0};
  EXPECT_FALSE(ask("heroReachable", 0));
}

TEST_F(PathCtrlTest, WithoutAHeroEveryHeroConditionIsFalse) {
  makeWalker({300, 300, 0});
  theGameFlowHooks.getHero = nullptr;
  for (const char* name : {"heroInsight", "meInsight", "heroInside", "heroAtHeight", "heroBelow", "heroReachable",
                           "isHeroAtCellOfCostBelow", "canTraceHero"})
    EXPECT_FALSE(ask(name, 1e6f)) << name;
}

TEST_F(PathCtrlTest, RotateTurnsAboutZByAnyAngle) {
  makeWalker({300, 300, 0});
  face(0);
  for (float degrees : {90.0f, 1e9f}) {
    eRef<eRefMsg> m = new eRefMsg(eString("rotate"), new eFloat(degrees));
    EXPECT_EQ(-1, ePathCtrl::dispatcher(ctrl.get(), m.get())) << "left for the other gadgets";
    EXPECT_TRUE(std::isfinite(npc->getWorld().rotation.w));
    EXPECT_EQ(npc->getLocal().rotation.w, npc->getWorld().rotation.w);
    if (degrees == 90.0f) {
      EXPECT_NEAR(16382, pathCtrlHeading(npc), 2);
    }
  }
}

TEST_F(PathCtrlTest, RecordCarriesUseGravityFromVersion67) {
  PathCtrlWalker fresh;
  size_t lengths[2] = {};
  for (int32_t version : {66, 67}) {
    eArchive ar;
    ar.beginSave(version, false);
    fresh.serialize(ar);
    ar.SaveClose();
    lengths[version - 66] = size_t(ar.length());
  }
  EXPECT_EQ(lengths[0] + 1, lengths[1]);
}

TEST_F(PathCtrlTest, RootMotionOnlyFromAControllerThatCountsAsChange) {
  makeWalker({300, 300, 0});
  EXPECT_EQ(ePoint3(), ctrl->getOwnerCtrlSRP().position) << "no controller";
  npc->setSRPCtrl(new PathCtrlStride);
  npc->_lastStep = 2;
  npc->clearFlag(NF_CTRL_AS_CHANGE);
  EXPECT_EQ(ePoint3(), ctrl->getOwnerCtrlSRP().position);
  npc->setFlag(NF_CTRL_AS_CHANGE);
  EXPECT_EQ(ePoint3(20, 0, 0), ctrl->getOwnerCtrlSRP().position);
}

TEST_F(PathCtrlTest, HeroDistanceHeightAndLineConditions) {
  makeWalker({300, 300, 0});
  // The hero 100 ahead (-Y) and 30 up; facing +Y it sees the actor ahead.
  setHero({300, 200, 30});
  hero->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), 32768}.toQuat();
  hero->computeWorld();
  const struct {
    const char* name;
    float value;
    bool expected;
  } cases[] = {
      {"heroInside", 104.41f, true}, {"heroInside", 104.4f, false}, {"heroAtHeight", 30.5f, true},
      {"heroAtHeight", 30, false},   {"heroBelow", 30.5f, true},    {"heroBelow", 30, false},
      {"meInsight", 10, true},       {"canTrace", 100, true},       {"canTraceHero", 0, true},
      {"isHeroAtCellOfCostBelow", 1, true},  {"isHeroAtCellOfCostBelow", 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, ask(c.name, c.value)) << c.name << " " << c.value;
  // A wall between them blocks the traces.
  map->getCell(5, 4).setCost(15);
  EXPECT_FALSE(ask("canTrace", 100));
  EXPECT_FALSE(ask("canTraceHero", 0));
}

TEST_F(PathCtrlTest, RaysAreSampledEvery24UnitsAndEndAtTheEndPoint) {
  makeWalker({300, 300, 0});
  const ePoint3 start(30, 30, 0);
  // Cell 1 of row 0 (x 60..120) walled: a ray along x crosses it.
  map->getCell(1, 0).setCost(15);
  EXPECT_FALSE(ctrl->isRayWalkable(start, {60, 0, 0})) << "the sample at x 78";
  EXPECT_TRUE(ctrl->isRayWalkable(start, {20, 0, 0})) << "short: the end point alone";
  // Samples at 24 and 48 (x 24, 48) are free; the end at x 50 too.
  EXPECT_TRUE(ctrl->isRayWalkable({0, 30, 0}, {50, 0, 0}));
  EXPECT_FALSE(ctrl->isWalkableAt({900, 30, 0})) << "off the map";
  map->getCell(0, 0).setMark(true);
  EXPECT_FALSE(ctrl->isWalkableAt({30, 30, 0}));
}
