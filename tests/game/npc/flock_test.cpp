// Flock members: the step comes from root motion (or eFlockEx's fixed
// speed), the leader from the state's entry, arrival at navigation points,
// the yaw of a heading, the flight of negative target weights, "isNearNavi"
// and the forces at their singular points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Point.h"
#include "game/npc/Flock.h"
#include "game/npc/NaviPoint.h"
#include "jix/Actor.h"
#include "scene/Transform.h"
#include "tests/game/npc/flock_fixture.h"

class FlockTest : public FlockSceneTest {};

TEST_F(FlockTest, RootMotionIsTheStep) {
  const struct {
    const char* cls;
    const char* lines;
    float stride;
    ePoint3 after;
  } cases[] = {
      // Straight at the hero ahead: 0.8 of the stride.
      {"eFlock", "", 10, {300, 292, 0}},
      {"eFlockEx", "", 10, {300, 292, 0}},
      // The fleeing member turns away only as far as the blend allows.
      {"eFlockAway", "", 10, {300, 292, 0}},
      // No root motion, no step.
      {"eFlock", "", 0, {300, 300, 0}},
      {"eFlockAway", "", 0, {300, 300, 0}},
      {"eFlockEx", "", 0, {300, 300, 0}},
      // A fixed speed moves it all the same, scaled by the slowdown factor (1).
      {"eFlockEx", "  prop ctrl.forceSpeed = 5", 0, {300, 295, 0}},
      {"eFlockEx", "  prop ctrl.forceSpeed = 0", 10, {300, 300, 0}},
      // The actor's own scale in place of 0.8.
      {"eFlock", "  prop ctrl.disableDummyScaling = true", 10, {300, 290, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + c.lines + " " + std::to_string(c.stride));
    setHero({300, 100, 0});
    Actor* npc = flockNpc({300, 300, 0}, c.cls, c.lines);
    if (c.stride > 0) stride(npc, c.stride);
    EXPECT_EQ(walkFixtureHero, flockOf(npc)->getLeader());
    tick(npc, 1);
    EXPECT_EQ(c.after, npc->getLocal().position);
    retire(npc);
  }
}

TEST_F(FlockTest, EntryMakesTheHeroTheLeaderAgain) {
  setHero({300, 100, 0});
  Actor* npc = flockNpc({300, 300, 0}, "eFlock");
  stride(npc, 10);
  eFlock* flock = flockOf(npc);
  eRef<Actor> other = new Actor(eString("other"), map);
  other->_local.position = {500, 300, 0};
  other->computeWorld();
  EXPECT_EQ(1, sendTo(flock, "setLeader", other.get()));
  EXPECT_EQ(other.get(), flock->getLeader());
  // As a group sends it: to the actor, through its script.
  flock->setLeader(nullptr);
  eRef<eRefMsg> m = new eRefMsg(eString("setLeader"), other.get());
  npc->handleMessage(m);
  EXPECT_EQ(other.get(), flock->getLeader());
  m = nullptr;
  enter<eFlock>(npc);
  EXPECT_EQ(walkFixtureHero, flock->getLeader());

  // A leader that dies reads null: the member waits, then follows the hero
  // from the next entry on.
  sendTo(flock, "setLeader", other.get());
  other->detachFromParent();
  other = nullptr;
  EXPECT_EQ(nullptr, flock->getLeader());
  tick(npc, 1);
  EXPECT_EQ(ePoint3(300, 300, 0), npc->getLocal().position);
  enter<eFlock>(npc);
  tick(npc, 1);
  EXPECT_EQ(ePoint3(300, 292, 0), npc->getLocal().position);
}

TEST_F(FlockTest, ArrivalSnapsToThePointAndAimsAtTheNext) {
  setHero({60, 60, 0});
  eNaviPoint* b = point("np_b", {450, 140, 0});
  eNaviPoint* a = point("np_a", {300, 140, 0});
  a->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), 16384}.toQuat();
  a->computeWorld();
  b->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), -16384}.toQuat();
  b->computeWorld();
  Actor* npc = flockNpc({300, 300, 0}, "eFlock", "  prop ctrl.useNaviPoints = true", "npc", "np_");
  stride(npc, 10);
  eFlock* flock = flockOf(npc);
  // 8 a tick from 160 away: 16 away after 18 ticks, so the 19th arrives.
  int32_t ticks = 0;
  while (!flock->status(eString("goalReached"), nullptr) && ticks < 40) {
    const float before = npc->getLocal().position.y;
    tick(npc, 1);
    ++ticks;
    if (!flock->status(eString("goalReached"), nullptr)) {
      EXPECT_EQ(before - 8, npc->getLocal().position.y);
    }
  }
  EXPECT_EQ(19, ticks);
  EXPECT_EQ(ePoint3(300, 140, 0), npc->getLocal().position);
  EXPECT_FALSE(flock->isTargetChosen());
  EXPECT_EQ(a->getWorld().rotation, npc->getLocal().rotation);
  tick(npc, 1);
  EXPECT_EQ(b->getLocal().position, flock->getTarget());
  EXPECT_TRUE(flock->isTargetChosen());
  // Reached until the next entry: every tick the rotation of the point
  // chosen last, which is already the next one.
  EXPECT_EQ(b->getWorld().rotation, npc->getLocal().rotation);
  enter<eFlock>(npc);
  EXPECT_FALSE(flock->status(eString("goalReached"), nullptr));
}

TEST_F(FlockTest, YawOfAHeading) {
  const struct {
    ePoint3 heading;
    int32_t member, fleeing;
  } cases[] = {
      // The fleeing member's longer pi reaches the next unit.
      {{0, 0, 0}, 32767, 32768},
      {{0, 1, 0}, 32767, 32768},
      {{0, -1, 0}, 65535, 0},
      {{1, 0, 0}, 49151, 49152},
      {{-1, 0, 0}, 16383, 16384},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading.x * 10 + c.heading.y);
    EXPECT_EQ(c.member, flockYaw(c.heading, eFlock::kHalfTurn));
    EXPECT_EQ(c.fleeing, flockYaw(c.heading, eFlockAway::kHalfTurn));
  }
  // A heading that sums to zero stays zero: no step, and the yaw of zero
  // (the slerp from facing -Y by a half).
  setHero({300, 300, 0});
  Actor* npc =
      flockNpc({300, 300, 0}, "eFlock", "  prop ctrl.forcesInterpolation = 1\n  prop ctrl.rotationInterpolation = 1");
  stride(npc, 10);
  tick(npc, 1);
  EXPECT_EQ(ePoint3(), flockOf(npc)->getHeading());
  EXPECT_EQ(ePoint3(300, 300, 0), npc->getLocal().position);
  EXPECT_EQ((eAxisAngle{ePoint3(0, 0, 1), 32767}.toQuat()), npc->getLocal().rotation);
}

TEST_F(FlockTest, FleeingMemberTurnsAtOnceAndStepsAway) {
  setHero({300, 100, 0});
  Actor* npc = flockNpc({300, 300, 0}, "eFlockAway", "  prop ctrl.forcesInterpolation = 1");
  stride(npc, 10);
  tick(npc, 1);
  EXPECT_EQ(ePoint3(0, 1, 0), flockOf(npc)->getHeading());
  EXPECT_EQ(ePoint3(300, 308, 0), npc->getLocal().position);
  EXPECT_EQ((eAxisAngle{ePoint3(0, 0, 1), 32768}.toQuat()), npc->getLocal().rotation);
  EXPECT_STREQ("eFlockAway", flockOf(npc)->getCtrlName());
}

TEST_F(FlockTest, FleeingMemberTestsOnlyTheEndOfItsStep) {
  // A step of 32 from y 388: the ray's sample at 24 (y 364) lies in the
  // member's own cell (5, 6), made costly; the end (y 356) in the free (5, 5).
  map->getCell(5, 6).setCost(15);
  const struct {
    const char* cls;
    ePoint3 hero, after;
  } cases[] = {
      {"eFlock", {300, 100, 0}, {300, 388, 0}},
      {"eFlockEx", {300, 100, 0}, {300, 388, 0}},
      {"eFlockAway", {300, 600, 0}, {300, 356, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    setHero(c.hero);
    Actor* npc = flockNpc({300, 388, 0}, c.cls);
    stride(npc, 40);
    tick(npc, 1);
    EXPECT_NEAR(-1, flockOf(npc)->getHeading().y, 1e-6f);
    EXPECT_EQ(c.after, npc->getLocal().position);
    retire(npc);
  }
}

TEST_F(FlockTest, NegativeTargetForceFleesHarderWhenClose) {
  // Heading +X, the leader behind on -Y: the new heading's y share grows
  // with the flight force, 1000 / d.
  const struct {
    float distance, y;
  } cases[] = {{50, 0.97294f}, {100, 0.90328f}, {300, 0.5744f}, {0.5f, 0.99998f}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    setHero({300, 300 - c.distance, 0});
    Actor* npc = flockNpc({300, 300, 0}, "eFlockEx", "  prop ctrl.targetForce = -4\n  prop ctrl.forceSpeed = 5");
    eFlock* flock = flockOf(npc);
    flock->setHeading({1, 0, 0});
    tick(npc, 1);
    EXPECT_NEAR(c.y, flock->getHeading().y, 1e-4f);
    EXPECT_TRUE(std::isfinite(flock->getHeading().x));
    EXPECT_LE(300, npc->getLocal().position.y);
    retire(npc);
  }
}

TEST_F(FlockTest, WeaveSwingsSidewaysWithTheClock) {
  // After one tick the clock is 1: side = (T x +Z) sin(2 degrees) force.
  const struct {
    float force, x;
  } cases[] = {{0, 0}, {100, -0.657446f}, {-100, 0.657446f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.force);
    setHero({300, 100, 0});
    Actor* npc = flockNpc({300, 300, 0}, "eFlockEx",
                          "  prop ctrl.forcesInterpolation = 1\n  prop ctrl.forceSpeed = 0\n"
                          "  prop ctrl.sinPathModyfierForce = " + std::to_string(c.force));
    tick(npc, 1);
    EXPECT_NEAR(c.x, flockOf(npc)->getHeading().x, 1e-4f);
    retire(npc);
  }
}

TEST_F(FlockTest, SlowdownFollowsTheFlowForce) {
  // Costly cells beside the member: the flow force lowers the factor to its
  // floor; on open ground it climbs back 0.01 a tick.
  for (int32_t r = 3; r <= 7; ++r) map->getCell(6, r).setCost(14);
  for (const bool disabled : {false, true}) {
    SCOPED_TRACE(disabled);
    setHero({330, 100, 0});
    Actor* npc = flockNpc({330, 330, 0}, "eFlockEx",
                          std::string("  prop ctrl.forceSpeed = 0\n  prop ctrl.disableSlowdown = ") +
                              (disabled ? "true" : "false"));
    eFlockEx* flock = gadgetOf<eFlockEx>(npc);
    for (int32_t t = 0; t < 100; ++t) tick(npc, 1);
    EXPECT_EQ(disabled ? 1.0f : 0.5f, flock->getSlowdown());
    placed(npc, {90, 90, 0});
    tick(npc, 1);
    EXPECT_NEAR(disabled ? 1.0f : 0.51f, flock->getSlowdown(), 1e-6f);
    retire(npc);
  }
}

TEST_F(FlockTest, NearNaviAnswersAndMovesTheActor) {
  setHero({60, 60, 0});
  point("gate", {340, 320, 0});
  const struct {
    const char* lines;
    const char* name;
    float radius;
    bool near;
    ePoint3 after;
  } cases[] = {
      {"", "gate", -1, true, {340, 320, 0}},
      {"", "nowhere", -1, false, {300, 300, 0}},
      {"  prop ctrl.enableSetPosDuringNaviCheck = false", "gate", -1, true, {300, 300, 0}},
      // 44.7 away: within 64, not within 44.
      {"", "gate", 44, false, {300, 300, 0}},
      {"", "gate", 45, true, {340, 320, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.lines + std::to_string(c.radius));
    Actor* npc = flockNpc({300, 300, 0}, "eFlockEx", c.lines);
    eFlockEx* flock = gadgetOf<eFlockEx>(npc);
    EXPECT_EQ(64, flock->getNaviRadius());
    if (c.radius >= 0) {
      eRef<eFloat> r = new eFloat(c.radius);
      EXPECT_EQ(1, sendTo(flock, "naviNeigbourhood", r.get()));
    }
    // A radius of another class is ignored and still handled.
    eRef<eString2> wrong = new eString2(eString("9"));
    EXPECT_EQ(1, sendTo(flock, "naviNeigbourhood", wrong.get()));
    eRef<eString2> name = new eString2(eString(c.name));
    EXPECT_EQ(c.near, flock->status(eString("isNearNavi"), name.get()));
    EXPECT_EQ(c.after, npc->getLocal().position);
  }
}

TEST_F(FlockTest, ForcedPointPullsUntilTheNextEntry) {
  setHero({300, 100, 0});
  eNaviPoint* gate = point("gate", {500, 300, 0});
  Actor* npc = flockNpc({300, 300, 0}, "eFlockEx",
                        "  prop ctrl.naviPointForce = 100\n  prop ctrl.forcesInterpolation = 1\n"
                        "  prop ctrl.targetForce = 0\n  prop ctrl.forceSpeed = 5");
  eFlockEx* flock = gadgetOf<eFlockEx>(npc);
  eRef<eString2> name = new eString2(eString("gate"));
  EXPECT_EQ(1, sendTo(flock, "setForceNaviPoint", name.get()));
  EXPECT_EQ(gate, flock->getForcedPoint());
  tick(npc, 1);
  EXPECT_EQ(ePoint3(1, 0, 0), flock->getHeading());
  EXPECT_EQ(ePoint3(305, 300, 0), npc->getLocal().position);
  enter<eFlockEx>(npc);
  EXPECT_EQ(nullptr, flock->getForcedPoint());
  // Not counted: a point that goes away reads null and pulls no more.
  sendTo(flock, "setForceNaviPoint", name.get());
  gate->detachFromParent();
  EXPECT_EQ(nullptr, flock->getForcedPoint());
  // Only the box force is left: 5 off the middle, it points back to it.
  tick(npc, 1);
  EXPECT_EQ(ePoint3(-1, 0, 0), flock->getHeading());
  EXPECT_EQ(ePoint3(300, 300, 0), npc->getLocal().position);
}

TEST_F(FlockTest, SingularForcesGiveFiniteHeadings) {
  setHero({300, 100, 0});
  // 128 apart: the separation's denominator is zero; the second member
  // stands on the map box's face x = 0.
  Actor* a = flockNpc({300, 300, 0}, "eFlock", "", "a");
  Actor* b = flockNpc({428, 300, 0}, "eFlock", "", "b");
  Actor* c = flockNpc({0, 300, 0}, "eFlockEx", "", "c");
  for (Actor* npc : {a, b, c}) {
    stride(npc, 10);
    tick(npc, 1);
    const ePoint3 h = flockOf(npc)->getHeading();
    EXPECT_TRUE(std::isfinite(h.x) && std::isfinite(h.y)) << npc->getName();
    EXPECT_NEAR(1, h.length(), 1e-5f) << npc->getName();
  }
  // The separation's floor of 0.1 pushes a and b apart along x.
  EXPECT_LT(flockOf(a)->getHeading().x, 0);
}

TEST_F(FlockTest, FatalErrorsNameTheActor) {
  setHero({300, 100, 0});
  Actor* npc = flockNpc({300, 300, 0}, "eFlockEx");
  eRef<eString2> name = new eString2(eString("nope"));
  EXPECT_DEATH(sendTo(gadgetOf<eFlockEx>(npc), "setForceNaviPoint", name.get()),
               "Navi point nope in actor npc in gadget eFlockEx not found !");
  Actor* lost = flockNpc({300, 300, 0}, "eFlock", "  prop ctrl.useNaviPoints = true", "lost", "zz_");
  EXPECT_DEATH(tick(lost, 1), "Cant find navi point for WalkCtrl!!!!! lost");
  EXPECT_DEATH(flockNpc({300, 300, 0}, "eFlock", "  prop ctrl.useNaviPoints = true", "bare"),
               "The flock member bare uses navigation points but has no navigation-point selector");
}

// The flow force reads the costly cells within a square of cells around the
// member: 3 for eFlock, 4 for eFlockEx, 2 for eFlockAway. A cell on the
// square's edge turns the heading aside; one a cell further does not.
TEST_F(FlockTest, FlowForceReachesExactlyItsRadiusInCells) {
  const struct {
    const char* cls;
    int32_t cells;
    bool turns;
  } cases[] = {
      {"eFlock", 3, true},     {"eFlock", 4, false},     {"eFlockEx", 4, true},
      {"eFlockEx", 5, false},  {"eFlockAway", 2, true}, {"eFlockAway", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.cells));
    map->getCell(5 + c.cells, 5).setCost(14);
    setHero({300, 100, 0});
    Actor* npc = flockNpc({300, 300, 0}, c.cls);
    stride(npc, 10);
    tick(npc, 1);
    const float x = flockOf(npc)->getHeading().x;
    if (c.turns)
      EXPECT_LT(x, -1e-4f);
    else
      EXPECT_EQ(0.0f, x);
    retire(npc);
    map->getCell(5 + c.cells, 5).setCost(0);
  }
}
