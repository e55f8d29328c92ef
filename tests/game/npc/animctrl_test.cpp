// The animation-driven controllers: root motion or a fixed speed refused by
// the NPC map (eEmptyCtrl), the turn toward the hero and round after a wall
// (eKasztanCtrl), and aiming at the hero (eTargeting).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/Ref.h"
#include "core/math/AxisAngle.h"
#include "game/npc/EmptyCtrl.h"
#include "game/npc/KasztanCtrl.h"
#include "game/npc/NPCMap.h"
#include "game/npc/Targeting.h"
#include "jix/Actor.h"
#include "scene/Transform.h"
#include "tests/game/npc/animctrl_fixture.h"
#include "tests/support/archive_bytes.h"

namespace {

// An actor with a path finder (no ground probe) and the controller in its
// default state, with the state's extra lines.
std::string animCtrlScript(const char* ctrlClass, const std::string& props, bool withFinder = true) {
  return std::string("?actor Npc {\n") + (withFinder ? "  gadget ePathFinder pf\n  prop pf.useGT = \"false\"\n" : "") +
         "  default state Walk (\"dash\") {\n    gadget " + ctrlClass + " ctrl\n" + props + "  }\n}\n";
}

}  // namespace

// A kasztan given a state's values without an actor, so its record holds no
// state or node.
class AnimCtrlKasztanProbe : public eKasztanCtrl {
 public:
  void applyUnowned(State* state) {
    applyProperties(state);
    _state = nullptr;
  }
};

// The base alone, for the length of its record.
class AnimCtrlPlainPathCtrl : public ePathCtrl {};

class AnimCtrlTest : public AnimCtrlSceneTest {
 protected:
  // A controller of the class in the middle of cell (5, 5).
  template <class T>
  T* mover(const std::string& props, int32_t heading = 0, bool withFinder = true) {
    npc = makeMover(animCtrlScript(T::typeInfo.name, props, withFinder), {330, 330, 0}, heading);
    return gadgetOf<T>(npc);
  }
  bool says(Gadget* gadget, const char* status) { return gadget->status(eString(status), nullptr); }

  Actor* npc = nullptr;
};

TEST_F(AnimCtrlTest, SpeedWalksAlongTheFacingThroughWalls) {
  eEmptyCtrl* ctrl = mover<eEmptyCtrl>("    prop ctrl.speed = 2\n");
  EXPECT_EQ(2.0f, ctrl->speed);
  // Walls all along the way and a root motion: neither counts.
  for (int32_t r = 0; r < 5; ++r) map->getCell(5, r).setCost(15);
  stride(npc, {0, -60, 0}, 1000);
  tick(npc, ctrl);
  EXPECT_EQ(ePoint3(330, 328, 0), npc->getLocal().position);
  tick(npc, ctrl, 0.5f);
  EXPECT_EQ(ePoint3(330, 327, 0), npc->getLocal().position);
  EXPECT_EQ(0, headingNow(npc));
  EXPECT_FALSE(says(ctrl, "isCollision"));
  // Along the facing: a quarter turn faces -X.
  Actor* turned = makeMover(animCtrlScript("eEmptyCtrl", "    prop ctrl.speed = 2\n"), {330, 330, 0}, 16384);
  tick(turned, gadgetOf<eEmptyCtrl>(turned));
  EXPECT_NEAR(328, turned->getLocal().position.x, 1e-4);
  EXPECT_NEAR(330, turned->getLocal().position.y, 1e-4);
}

TEST_F(AnimCtrlTest, RootMotionStepsAreRefusedByTheMap) {
  // One cell ahead (-Y) per tick, turning 2000 units: into cell (5, 4);
  // the cell beyond is (5, 3).
  const char* const noCollisions = "    prop ctrl.useCollisions = \"false\"\n";
  const struct {
    const char* props;
    int32_t cost;
    int32_t cellClass;
    int32_t costBeyond;
    bool sphere;
    bool moves;
    bool collision;
    int32_t goal;
  } cases[] = {
      {"", 0, 0, 0, false, true, false, ePathCtrl::kOk},
      {"", 15, 0, 0, false, false, true, ePathCtrl::kGoalUnreachable},
      {"", 15, 4, 0, false, false, true, ePathCtrl::kNoGround},
      {"", 14, 0, 0, false, true, false, ePathCtrl::kOk},
      {noCollisions, 15, 4, 0, false, true, true, ePathCtrl::kOk},
      {"", 0, 0, 0, true, false, true, ePathCtrl::kGoalUnreachable},
      // Spheres count only with collisions on.
      {noCollisions, 0, 0, 0, true, true, false, ePathCtrl::kOk},
      // The probe reaches a cell further: a wall there stops a step to a free cell.
      {"    prop ctrl.collisionOffset = -60\n", 0, 0, 15, false, false, true, ePathCtrl::kGoalUnreachable},
      {"", 0, 0, 15, false, true, false, ePathCtrl::kOk},
  };
  int32_t row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(row++);
    eEmptyCtrl* ctrl = mover<eEmptyCtrl>(c.props);
    map->getCell(5, 4).setCost(c.cost);
    map->getCell(5, 4).setClass(c.cellClass);
    map->getCell(5, 3).setCost(c.costBeyond);
    if (c.sphere) map->addSphereObstacle(ePoint4(330, 270, 0, 10));
    stride(npc, {0, -60, 0}, 2000);
    tick(npc, ctrl);
    EXPECT_EQ(c.moves ? ePoint3(330, 270, 0) : ePoint3(330, 330, 0), npc->getLocal().position);
    EXPECT_NEAR(c.moves ? 2000 : 0, headingNow(npc), 2);
    EXPECT_EQ(c.collision, says(ctrl, "isCollision"));
    EXPECT_EQ(c.goal, ctrl->getGoalState());
    EXPECT_EQ(c.goal == ePathCtrl::kGoalUnreachable, says(ctrl, "goalUnreachable"));
    if (c.sphere) map->removeSphereObstacle({330, 270, 0});
  }
}

TEST_F(AnimCtrlTest, StepsTurnWithTheActor) {
  // Facing -X (a quarter turn), the animation's -Y is the world's -X.
  eEmptyCtrl* ctrl = mover<eEmptyCtrl>("", 16384);
  stride(npc, {0, -60, 0});
  tick(npc, ctrl);
  EXPECT_NEAR(270, npc->getLocal().position.x, 1e-3);
  EXPECT_NEAR(330, npc->getLocal().position.y, 1e-3);
  EXPECT_EQ(ePathCtrl::kOk, ctrl->getGoalState());
}

TEST_F(AnimCtrlTest, WhatKeepsTheActorInPlace) {
  // Without the dummy's motion (the choice recorded: it keeps its place and
  // rotation), with the node's own animation, and without a path finder.
  const struct {
    const char* props;
    bool withFinder;
    bool ownAnimation;
  } cases[] = {
      {"    prop ctrl.ignoreDummy = \"true\"\n", true, false},
      {"    prop ctrl.onlyAnimation = \"true\"\n", true, true},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.props);
    eEmptyCtrl* ctrl = mover<eEmptyCtrl>(c.props, 0, c.withFinder);
    EXPECT_EQ(c.ownAnimation, npc->hasFlag(NF_CTRL_APPLIED));
    stride(npc, {0, -30, 0}, 3000);
    tick(npc, ctrl);
    EXPECT_EQ(ePoint3(330, 330, 0), npc->getLocal().position);
    EXPECT_EQ(0, headingNow(npc));
    EXPECT_FALSE(says(ctrl, "isCollision"));
  }
  // Leaving onlyAnimation off clears the node's flag again.
  npc->setFlag(NF_CTRL_APPLIED);
  gadgetOf<eEmptyCtrl>(npc)->applyProperties(activeState(npc));
  EXPECT_FALSE(npc->hasFlag(NF_CTRL_APPLIED));
}

TEST_F(AnimCtrlTest, KasztanTurnsRoundAfterAWall) {
  eKasztanCtrl* ctrl = mover<eKasztanCtrl>("    prop ctrl.enableResponse = \"true\"\n", 1000);
  EXPECT_TRUE(ctrl->respondsToCollisions());
  placeHero({330, 30, 0});
  map->getCell(5, 4).setCost(15);
  stride(npc, {0, -60, 0});
  const eQuat before = npc->getWorld().rotation;
  tick(npc, ctrl);
  eQuat expected;
  expected.setProduct(before, eAxisAngle{ePoint3(0, 0, 1), 32749}.toQuat()).normalize();
  EXPECT_EQ(expected, npc->getLocal().rotation);
  EXPECT_EQ(ePoint3(330, 330, 0), npc->getLocal().position);
  // Just under half a turn: 32749 from 1000, read back through the
  // axis-angle's even angles.
  EXPECT_NEAR(int16_t(1000 + 32749), headingNow(npc), 4);
}

TEST_F(AnimCtrlTest, KasztanTurnsTowardTheHeroAtItsOwnLimit) {
  // 10 degrees a tick: 1820 units; the hero to the +X side wants -16383.
  eKasztanCtrl* ctrl = mover<eKasztanCtrl>("    prop ctrl.targetingMaxAngle = 10\n");
  EXPECT_EQ(10.0f, ctrl->getTargetingMaxAngle());
  tick(npc, ctrl);
  EXPECT_EQ(0, headingNow(npc)) << "no hero, no turn";
  placeHero({530, 330, 0});
  tick(npc, ctrl);
  EXPECT_NEAR(-1820, headingNow(npc), 2);
  tick(npc, ctrl, 0.5f);
  EXPECT_NEAR(-1820 - 910, headingNow(npc), 2);
  EXPECT_EQ(ePathCtrl::kStraight, ctrl->getTurnState()) << "the turn state is left alone";
  // A wall without the response: it keeps turning toward the hero.
  Actor* plain = makeMover(animCtrlScript("eKasztanCtrl", "    prop ctrl.targetingMaxAngle = 10\n"), {330, 330, 0});
  map->getCell(5, 4).setCost(15);
  stride(plain, {0, -60, 0});
  tick(plain, gadgetOf<eKasztanCtrl>(plain));
  EXPECT_EQ(ePathCtrl::kGoalUnreachable, gadgetOf<eKasztanCtrl>(plain)->getGoalState());
  EXPECT_NEAR(-1820, headingNow(plain), 2);
}

TEST_F(AnimCtrlTest, TargetingAimsHalfWayAndStandsStill) {
  const struct {
    ePoint3 hero;
    const char* props;
    int32_t heading;
  } cases[] = {
      // To +X: -16383 wanted, 5825 (32 degrees) a tick, half of it taken.
      {{530, 330, 0}, "", -2912},
      {{130, 330, 0}, "", 2912},
      // Within the limit: half the way.
      {{330 + 200 * std::sin(0.2f), 330 - 200 * std::cos(0.2f), 0}, "", -1043},
      // An offset of -90 degrees: with the hero straight ahead it turns toward +X.
      {{330, 130, 0}, "    prop ctrl.angleOffset = -90\n", -2912},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    eTargeting* ctrl = mover<eTargeting>(c.props);
    EXPECT_TRUE(ctrl->standsStill());
    stride(npc, {0, -60, 0});
    placeHero(c.hero);
    tick(npc, ctrl);
    EXPECT_NEAR(c.heading, headingNow(npc), 3);
    EXPECT_EQ(ePoint3(330, 330, 0), npc->getLocal().position) << "aims but stays";
  }
  // "ctrl.ignoreDummy" false: it walks by root motion as well.
  eTargeting* walker = mover<eTargeting>("    prop ctrl.ignoreDummy = \"false\"\n");
  EXPECT_FALSE(walker->standsStill());
  stride(npc, {0, -60, 0});
  placeHero({330, 30, 0});
  tick(npc, walker);
  EXPECT_EQ(ePoint3(330, 270, 0), npc->getLocal().position);
  // No hero: nothing at all.
  animCtrlHero = nullptr;
  tick(npc, walker);
  EXPECT_EQ(ePoint3(330, 270, 0), npc->getLocal().position);
}

TEST_F(AnimCtrlTest, TargetingPitchesOnlyWithAFactorAndALevelShare) {
  const struct {
    ePoint3 hero;
    const char* props;
    bool pitches;
  } cases[] = {
      {{330, 130, 200}, "", false},
      {{330, 130, 200}, "    prop ctrl.pitchInterpolationFactor = 1\n", true},
      {{330, 130, -200}, "    prop ctrl.pitchInterpolationFactor = 0.5\n", true},
      // Straight above: the level share 0.0005 is under 0.005.
      {{330, 329.9f, 200}, "    prop ctrl.pitchInterpolationFactor = 1\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.props);
    eTargeting* ctrl = mover<eTargeting>(c.props);
    placeHero(c.hero);
    tick(npc, ctrl);
    const eQuat& q = npc->getLocal().rotation;
    EXPECT_EQ(c.pitches, q.x != 0 || q.y != 0) << q.x << " " << q.y;
    EXPECT_TRUE(std::isfinite(q.w));
  }
  // The hero 200 ahead and 200 up with the full factor: half of an eighth
  // of a turn about the actor's +X, nose up.
  eTargeting* ctrl = mover<eTargeting>("    prop ctrl.pitchInterpolationFactor = 1\n");
  placeHero({330, 130, 200});
  tick(npc, ctrl);
  const ePoint3 forward = npc->getWorld().rotation.rotate(ePoint3(0, -1, 0));
  EXPECT_NEAR(std::sin(float(M_PI) / 8), forward.z, 1e-3);
}

TEST_F(AnimCtrlTest, TargetingMeasuresFromTheHerosLocalPosition) {
  // Kept as it is: the hero under a translated parent is aimed at where its
  // local position would be under the map. Locally to +X, in the world ahead.
  eTransform* shifted = new eTransform(eString("shifted"), map);
  shifted->_local.position = ePoint3(-200, -400, 0);
  shifted->computeWorld();
  eTargeting* ctrl = mover<eTargeting>("");
  eTransform* hero = placeHero({530, 330, 0}, shifted);
  hero->computeWorld();
  EXPECT_EQ(ePoint3(330, -70, 0), hero->getWorld().position);
  tick(npc, ctrl);
  EXPECT_NEAR(-2912, headingNow(npc), 3);
}

TEST_F(AnimCtrlTest, RecordsCarryTheirFields) {
  Actor* scripted = makeMover(animCtrlScript("eKasztanCtrl",
                                             "    prop ctrl.useCollisions = \"false\"\n"
                                             "    prop ctrl.onlyAnimation = \"true\"\n"
                                             "    prop ctrl.targetingMaxAngle = 7.5\n"),
                              {330, 330, 0});
  // The state's values in a controller that belongs to no actor.
  eRef<AnimCtrlKasztanProbe> source = new AnimCtrlKasztanProbe;
  source->applyUnowned(activeState(scripted));
  eRef<eKasztanCtrl> back = loadedRef<eKasztanCtrl>(saved(source.get()));
  ASSERT_NE(nullptr, back);
  EXPECT_FALSE(back->usesCollisions());
  EXPECT_TRUE(back->onlyAnimation());
  EXPECT_EQ(7.5f, back->getTargetingMaxAngle());
  // eEmptyCtrl adds two bytes to the base record, eKasztanCtrl four more,
  // eTargeting nothing.
  size_t lengths[4] = {};
  eRef<Gadget> made[4] = {new AnimCtrlPlainPathCtrl, new eEmptyCtrl, new eKasztanCtrl, new eTargeting};
  for (int32_t i = 0; i < 4; ++i) {
    eArchive ar;
    ar.beginSave(137, false);
    made[i]->serialize(ar);
    ar.SaveClose();
    lengths[i] = size_t(ar.length());
  }
  EXPECT_EQ(lengths[0] + 2, lengths[1]);
  EXPECT_EQ(lengths[1] + 4, lengths[2]);
  EXPECT_EQ(lengths[1], lengths[3]);
}
