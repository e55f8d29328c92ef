// Balloon bombs: the pace and arc of a flight, the spin and the aim marker
// (one whatever the begins, hidden by a restart), a flight of no length;
// choosing a navigation point near the hero's predicted place, by name, and
// a walkable map cell; "isNearBomb"; the ground alignment and the easing
// back to rest; the fatal texts; no thrower, and a thrower destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/levelactors/BombaExplodujaca.h"
#include "game/npc/NPCMap.h"
#include "render/Environment.h"
#include "render/Observer.h"
#include "scene/Transform.h"
#include "tests/game/levelactors/bomb_firefly_fixture.h"

namespace {

// Rotations alike within eps, a quaternion and its negative being one.
bool bombQuatNear(const eQuat& a, const eQuat& b, float eps) {
  const float same = std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w);
  const float opposite = std::fabs(a.x + b.x) + std::fabs(a.y + b.y) + std::fabs(a.z + b.z) + std::fabs(a.w + b.w);
  return std::min(same, opposite) < eps;
}

using BombFlightTest = BombFireflyTest;

TEST_F(BombFlightTest, TheFlyTimeOrTheDefaultPaceSetsTheTickOfArrival) {
  const struct {
    const char* lines;
    float distance;
    int32_t ticks;
  } cases[] = {
      // flyTime 30: every flight 30 ticks, also where T / D rounds short.
      {"  prop bomb.flyTime = 30\n", 1200, 30},
      {"  prop bomb.flyTime = 30\n", 777, 30},
      {"  prop bomb.flyTime = 30\n", 100, 30},
      // The default pace D / 20 within [60, 150] units a tick.
      {"", 1200, 20},
      {"", 3000, 20},
      {"", 600, 10},
      {"", 6000, 40},
      {"", 300, 5},
      // flyTime 0: the whole way in one tick.
      {"  prop bomb.flyTime = 0\n", 500, 1},
  };
  for (const auto& c : cases) {
    frame = 0;
    ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500), c.lines);
    tell(actor, "eagle", makeSpot(ePoint3()));
    EXPECT_EQ(1, tell(actor, "flyTo", makeSpot(ePoint3(c.distance, 0, 500))));
    EXPECT_TRUE(bomb->_flying);
    step(c.ticks - 1);
    EXPECT_EQ("", actor->joined({"targetReached"})) << c.lines << c.distance;
    EXPECT_TRUE(bomb->_flying);
    step();
    EXPECT_EQ("targetReached@" + std::to_string(c.ticks), actor->joined({"targetReached"})) << c.lines << c.distance;
    EXPECT_FALSE(bomb->_flying);
    EXPECT_EQ(ePoint3(c.distance, 0, 500), actor->_local.position);
    step(2);
    EXPECT_EQ(ePoint3(c.distance, 0, 500), actor->_local.position) << "resting";
    EXPECT_EQ("targetReached@" + std::to_string(c.ticks), actor->joined({"targetReached"}));
  }
}

TEST_F(BombFlightTest, TheArcRisesBySineToItsHeightAndTheBombTurnsOnceAboutMinusX) {
  const struct {
    const char* lines;
    float distance, height;
  } arcs[] = {
      {"", 1200, 300},
      // D / 4 within [128, 512], or as given.
      {"", 400, 128},
      {"", 4000, 512},
      {"  prop bomb.maxHeight = 50\n", 1200, 50},
  };
  for (const auto& a : arcs) {
    ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500), a.lines);
    tell(actor, "eagle", makeSpot(ePoint3()));
    tell(actor, "flyTo", makeSpot(ePoint3(a.distance, 0, 500)));
    EXPECT_FLOAT_EQ(a.height, bomb->_arcHeight) << a.distance;
  }
  // 1200 units, 20 ticks: a tick places the bomb where the progress stood
  // before it, so after 11 ticks it is halfway and at the top.
  ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500));
  tell(actor, "eagle", makeSpot(ePoint3()));
  tell(actor, "flyTo", makeSpot(ePoint3(1200, 0, 500)));
  step();
  EXPECT_TRUE(actor->_local.position.nearlyEquals(ePoint3(0, 0, 500), 1e-3f));
  // One full turn per flight: 18 degrees after a twentieth of it.
  EXPECT_TRUE(bombQuatNear(eAxisAngle{ePoint3(-1, 0, 0), binaryAngleOfDegrees(18)}.toQuat(), actor->_local.rotation, 1e-6f));
  step(5);
  // u = 0.25: a quarter of the way and sin 45 degrees of 300 up.
  EXPECT_TRUE(actor->_local.position.nearlyEquals(ePoint3(300, 0, 500 + 300 * std::sqrt(0.5f)), 1e-2f))
      << actor->_local.position.z;
  step(5);
  EXPECT_TRUE(actor->_local.position.nearlyEquals(ePoint3(600, 0, 800), 1e-2f)) << actor->_local.position.z;
}

TEST_F(BombFlightTest, TheAimMarkerShrinksAndFadesOnTheTargetAndHidesOnArrival) {
  ThrowMailbox* first = makeBomb(ePoint3(0, 0, 500));
  eTransform* firstMarker = bomb->_marker;
  makeBomb(ePoint3(0, 0, 900));
  eGroup* group = eKindCast<eEnvironment>(scene->findChild(eString("celownikGroup")));
  ASSERT_NE(nullptr, group);
  // Both markers share the group; hidden, run-time nodes until a flight.
  ASSERT_EQ(2, group->childCount());
  EXPECT_EQ(firstMarker, group->childAt(0));
  EXPECT_EQ(bomb->_marker.get(), group->childAt(1));
  EXPECT_STREQ("celownik", firstMarker->getName().c_str());
  EXPECT_TRUE(firstMarker->hasFlag(NF_NO_COMMIT));
  EXPECT_FALSE(firstMarker->getFlags() & (NF_VISIBLE | NF_UPDATED));
  ASSERT_EQ(1, firstMarker->childCount());

  // A named point's rotation goes to the marker.
  standHero(ePoint3(0, -2000, 0));
  makeYard({ePoint3(0, 600, 500)});
  eNode* point = yard->childAt(0);
  static_cast<eTransform*>(point)->_world.rotation = eQuat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
  tell(first, "eagle", eagle);
  tellText(first, "setNaviTargetName", "point0");
  tell(first, "flyToNamedNavi");
  EXPECT_TRUE(firstMarker->hasFlag(NF_VISIBLE | NF_UPDATED));
  EXPECT_EQ(ePoint3(0, 600, 516), firstMarker->_local.position);
  EXPECT_EQ(4, firstMarker->_local.scale);
  EXPECT_EQ(eQuat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)), firstMarker->_local.rotation);
  // 600 units: the default pace 60 takes 10 ticks.
  step();
  EXPECT_NEAR(0.9f * 2.5f + 1.5f, firstMarker->_local.scale, 1e-5f);
  EXPECT_NEAR(0.9f, firstMarker->_alpha, 1e-5f);
  step(8);
  EXPECT_NEAR(0.1f * 2.5f + 1.5f, firstMarker->_local.scale, 1e-4f);
  EXPECT_TRUE(firstMarker->hasFlag(NF_VISIBLE));
  step();
  EXPECT_EQ("targetReached@10", first->joined({"targetReached"}));
  EXPECT_EQ(1.5f, firstMarker->_local.scale);
  EXPECT_EQ(0, firstMarker->_alpha);
  EXPECT_FALSE(firstMarker->getFlags() & (NF_VISIBLE | NF_UPDATED));
}

TEST_F(BombFlightTest, ABeginAgainLeavesOneMarkerAndARestartInFlightHidesIt) {
  ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500));
  eGroup* group = eKindCast<eEnvironment>(scene->findChild(eString("celownikGroup")));
  ASSERT_NE(nullptr, group);
  const eRef<eTransform> first = bomb->_marker;
  actor->end();
  actor->begin();
  ASSERT_EQ(1, group->childCount());
  EXPECT_EQ(bomb->_marker.get(), group->childAt(0));
  EXPECT_NE(first, bomb->_marker);
  EXPECT_EQ(nullptr, first->getParent());

  tell(actor, "eagle", makeSpot(ePoint3()));
  tell(actor, "flyTo", makeSpot(ePoint3(1200, 0, 500)));
  step(3);
  ASSERT_TRUE(bomb->_marker->hasFlag(NF_VISIBLE | NF_UPDATED));
  actor->reset(nullptr);
  EXPECT_FALSE(bomb->_flying);
  EXPECT_FALSE(bomb->_marker->getFlags() & (NF_VISIBLE | NF_UPDATED));
}

TEST_F(BombFlightTest, AFlightOfNoLengthArrivesAtOnceWhateverThePace) {
  const struct {
    const char* lines;
    float x;
  } cases[] = {{"  prop bomb.flyTime = 0\n", 10},   {"  prop bomb.flyTime = 30\n", 10}, {"", 10},
               {"  prop bomb.flyTime = 0\n", 10.5f}, {"  prop bomb.flyTime = 30\n", 10.9f}, {"  prop bomb.maxHeight = 0\n", 10.5f}};
  for (const auto& c : cases) {
    const char* lines = c.lines;
    frame = 0;
    ThrowMailbox* actor = makeBomb(ePoint3(10, 20, 500), lines);
    tell(actor, "eagle", makeSpot(ePoint3()));
    tell(actor, "flyTo", makeSpot(ePoint3(c.x, 20, 500)));
    EXPECT_EQ("targetReached@0", actor->joined({"targetReached"})) << lines;
    EXPECT_FALSE(bomb->_flying);
    EXPECT_EQ(1, bomb->_progress);
    EXPECT_FALSE(bomb->_marker->hasFlag(NF_VISIBLE));
    step(2);
    const ePoint3 p = actor->_local.position;
    const eQuat& q = actor->_local.rotation;
    EXPECT_EQ(ePoint3(c.x, 20, 500), p) << lines;
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) << lines;
    EXPECT_EQ("targetReached@0", actor->joined({"targetReached"}));
  }
}

using BombTargetTest = BombFireflyTest;

TEST_F(BombTargetTest, TheHerosPredictedPlaceIsShortWhenHeStands) {
  // Points 40 and 400 along -y (his frame's forward), all seen by a camera
  // at y 1000 looking along -y.
  makeEye(ePoint3(0, 1000, 0), 180);
  makeYard({ePoint3(0, -40, 0), ePoint3(0, -400, 0)});
  const struct {
    float moved;
    int32_t point;
  } cases[] = {{0, 0}, {4.9f, 0}, {5, 1}, {10, 1}};
  for (const auto& c : cases) {
    standHero(ePoint3(), c.moved);
    ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500));
    tell(actor, "eagle", eagle);
    EXPECT_EQ(1, tell(actor, "flyToNavi"));
    EXPECT_EQ(c.point == 0 ? ePoint3(0, -40, 0) : ePoint3(0, -400, 0), bomb->_target) << c.moved;
    EXPECT_TRUE(bomb->_flying);
  }
  // A turned hero predicts in his own frame: a quarter turn about +z takes
  // his +y to +x, where the prediction property, here 90, reaches.
  makeYard({ePoint3(-100, 0, 0), ePoint3(100, 0, 0)});
  standHero(ePoint3(), 10);
  shotHero->_world.rotation = eQuat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
  ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500), "  prop bomb.predictionDist = 90\n");
  tell(actor, "eagle", eagle);
  tell(actor, "flyToNavi");
  EXPECT_EQ(ePoint3(100, 0, 0), bomb->_target);
}

TEST_F(BombTargetTest, AnUnseenFirstPointBoundsWhichSeenPointMayWin) {
  // The standing hero at the origin predicts (0, -32, 0); the camera at
  // y 1000 looking along -y sees points below y 872.
  const struct {
    ePoint3 p0, p1;
    bool camera;
    int32_t chosen;
  } cases[] = {
      // Point 0 unseen, point 1 seen and nearer: point 1.
      {{0, 900, 0}, {0, -500, 0}, true, 1},
      // Point 1 seen but farther than point 0: the nearest, point 0.
      {{0, 900, 0}, {0, -1200, 0}, true, 0},
      // Neither seen: the nearest.
      {{0, 900, 0}, {0, 880, 0}, true, 1},
      // Both seen: the nearer.
      {{0, -100, 0}, {0, -40, 0}, true, 1},
      {{0, -40, 0}, {0, -100, 0}, true, 0},
      // Seen point 0 against a nearer unseen point 1.
      {{0, 300, 0}, {0, 890, 0}, true, 0},
      // Without a camera nothing is seen.
      {{0, -500, 0}, {0, 880, 0}, false, 0},
  };
  standHero(ePoint3());
  for (const auto& c : cases) {
    theEye = nullptr;
    if (c.camera) makeEye(ePoint3(0, 1000, 0), 180);
    makeYard({c.p0, c.p1});
    ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500));
    tell(actor, "eagle", eagle);
    tell(actor, "flyToNavi");
    EXPECT_EQ(c.chosen == 0 ? c.p0 : c.p1, bomb->_target) << c.p0.y << " " << c.p1.y;
  }
}

TEST_F(BombTargetTest, WithoutAHeroTheNaviFlightsGoToTheOrigin) {
  makeYard({ePoint3(100, 100, 0)});
  for (const char* command : {"flyToNavi", "flyToNamedNavi"}) {
    ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500));
    tell(actor, "eagle", eagle);
    bomb->_target = ePoint3(5, 5, 5);
    tell(actor, command);
    EXPECT_EQ(ePoint3(), bomb->_target) << command;
    EXPECT_TRUE(bomb->_flying);
  }
}

TEST_F(BombTargetTest, AMapFlightTakesTheWalkableCellAheadThenTheOneUnderTheHero) {
  // The standing hero at the origin predicts (0, -32): cell (10, 9); he
  // stands on cell (10, 10); a moving one predicts (0, -300): cell (10, 5).
  const struct {
    float moved;
    int32_t wallAhead, wallUnder;  // 0 open, 1 wall, 2 marked
    ePoint3 target;
  } cases[] = {
      {0, 0, 0, {0, -32, 40}},
      {0, 1, 0, {0, 0, -20}},
      {0, 2, 0, {0, 0, -20}},
      {0, 1, 1, {}},
      {0, 2, 2, {}},
      {10, 0, 0, {0, -300, 70}},
  };
  standHero(ePoint3());
  for (const auto& c : cases) {
    frame = 0;
    makeYard({});
    yard->getCell(10, 9).height = 20;
    yard->getCell(10, 10).height = -10;
    yard->getCell(10, 5).height = 35;
    eMapCell& ahead = yard->getCell(10, c.moved > 0 ? 5 : 9);
    eMapCell& under = yard->getCell(10, 10);
    if (c.wallAhead == 1) ahead.setCost(eMapCell::kWall);
    if (c.wallAhead == 2) ahead.setMark(true);
    if (c.wallUnder == 1) under.setCost(eMapCell::kWall);
    if (c.wallUnder == 2) under.setMark(true);
    standHero(ePoint3(), c.moved);
    ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500));
    tell(actor, "eagle", eagle);
    EXPECT_EQ(1, tell(actor, "flyToMap"));
    const bool flies = c.wallUnder == 0;
    EXPECT_EQ(flies, bomb->_flying) << c.wallAhead << c.wallUnder;
    EXPECT_EQ(flies ? "" : "cantFly@0", actor->joined({"cantFly"}));
    if (flies) {
      EXPECT_EQ(c.target, bomb->_target) << c.wallAhead << c.wallUnder;
    }
  }
  // A map given with the message: the thrower need not stand in one. The
  // hero off it: no cell.
  eNPCMap* given = makeYard({});
  given->getCell(10, 9).height = 5;
  eagle->detachFromParent();
  standHero(ePoint3());
  ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500));
  tell(actor, "eagle", makeSpot(ePoint3()));
  tell(actor, "flyToMap", given);
  EXPECT_EQ(ePoint3(0, -32, 10), bomb->_target);
  standHero(ePoint3(5000, 0, 0));
  tell(actor, "flyToMap", given);
  EXPECT_EQ("cantFly@0", actor->joined({"cantFly"}));
}

TEST_F(BombTargetTest, IsNearBombMeasuresFromTheFlightsTarget) {
  ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500));
  tell(actor, "eagle", makeSpot(ePoint3()));
  tell(actor, "flyTo", makeSpot(ePoint3(1000, 0, 0)));
  const struct {
    ePoint3 at;
    bool near;
  } cases[] = {{{1000, 511.9f, 0}, true}, {{1000, 512, 0}, false}, {{1000, 0, 0}, true}, {{0, 0, 500}, false}};
  for (const auto& c : cases) EXPECT_EQ(c.near, bomb->status(eString("isNearBomb"), makeSpot(c.at))) << c.at.y;
  EXPECT_FALSE(bomb->status(eString("isNearBomb"), nullptr));
}

using BombRestTest = BombFireflyTest;

TEST_F(BombRestTest, AlignLaysTheRestingRotationOnTheGroundAndTheBombEasesIntoIt) {
  // On the flat floor, on the 20-degree ramp rising toward -x, and over the
  // void beyond x 2000.
  ThrowMailbox* actor = makeBomb(ePoint3(0, -50, 10));
  bomb->_requiredRotation = eQuat(1, 0, 0, 0);
  EXPECT_EQ(1, tell(actor, "align"));
  EXPECT_TRUE(bombQuatNear(bomb->_requiredRotation, eQuat::identity(), 1e-6f));
  makeBomb(ePoint3(2500, 0, 10));
  bomb->_requiredRotation = eQuat(1, 0, 0, 0);
  tell(bomb->_owner, "align");
  EXPECT_EQ(eQuat::identity(), bomb->_requiredRotation);
  makeBomb(ePoint3(-400, 0, 100));
  tell(bomb->_owner, "align");
  // The ground's normal leans 20 degrees toward +x.
  const ePoint3 up = bomb->_requiredRotation.rotate(ePoint3(0, 0, 1));
  EXPECT_NEAR(std::sin(20 * 3.14159265f / 180), up.x, 2e-3f) << up.x << " " << up.z;
  EXPECT_NEAR(0, up.y, 1e-5f);

  // At rest each tick turns a tenth of the way from the world rotation.
  Actor* resting = bomb->_owner;
  const eQuat required = bomb->_requiredRotation;
  resting->_local.rotation = resting->_world.rotation = eQuat::identity();
  step();
  EXPECT_TRUE(bombQuatNear(resting->_local.rotation, eQuat::slerp(eQuat::identity(), required, 0.1f), 1e-6f));
  bomb->_allowRequiredRot = false;
  resting->_local.rotation = eQuat::identity();
  step();
  EXPECT_EQ(eQuat::identity(), resting->_local.rotation);
  // The restart takes the actor's initial rotation for the resting one.
  bomb->restart();
  EXPECT_EQ(resting->getInitialSRP().rotation, bomb->_requiredRotation);
}

TEST_F(BombRestTest, OrientationPlacesTheBombStopsItAndSetsTheFollowFrame) {
  ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500), "  prop bomb.enableFollow = true\n  prop bomb.enableRotation = false\n");
  tell(actor, "eagle", makeSpot(ePoint3()));
  tell(actor, "flyTo", makeSpot(ePoint3(1200, 0, 500)));
  eTransform* launch = makeSpot(ePoint3(-50, 60, 70), "launch");
  launch->_world.rotation = eQuat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
  EXPECT_EQ(1, tell(actor, "orientation", launch));
  EXPECT_FALSE(bomb->_flying);
  EXPECT_EQ(ePoint3(-50, 60, 70), actor->_local.position);
  EXPECT_EQ(launch->_world.rotation, bomb->_launchRotation);
  step();
  // Straight up (or not moving: the launch frame's +z, here up as well) the
  // look rotation is the identity, and the bomb turns 0.7 of the way from
  // the launch frame to it: a quarter turn about +z becomes 27 degrees.
  tell(actor, "flyTo", makeSpot(ePoint3(-50, 60, 1270)));
  bomb->_arcHeight = 0;
  for (int32_t tick = 0; tick < 3; ++tick) {
    step();
    const eQuat expected = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(27)}.toQuat();
    EXPECT_TRUE(bombQuatNear(actor->_local.rotation, expected, 1e-3f)) << tick;
  }
}

using BombFaultTest = BombFireflyTest;

TEST_F(BombFaultTest, WithoutAThrowerNothingFliesAndADestroyedOneCountsAsNone) {
  standHero(ePoint3());
  ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500));
  for (const char* command : {"flyToNavi", "flyToNamedNavi", "flyToMap"}) {
    EXPECT_EQ(1, tell(actor, command)) << command;
    EXPECT_FALSE(bomb->_flying) << command;
  }
  EXPECT_EQ(1, tell(actor, "flyTo", makeSpot(ePoint3(100, 0, 0))));
  EXPECT_FALSE(bomb->_flying);
  EXPECT_EQ("cantFly@0", actor->joined({"cantFly"}));
  // Never aimed: nothing is near it, not even at the origin.
  EXPECT_FALSE(bomb->status(eString("isNearBomb"), makeSpot(ePoint3())));
  // The map and its thrower go while the bomb still names them.
  makeYard({ePoint3(0, -40, 0)});
  tell(actor, "eagle", eagle);
  tell(actor, "flyToMap", yard);
  EXPECT_TRUE(bomb->_flying);
  yard->detachFromParent();
  yard = nullptr;
  eagle = nullptr;
  EXPECT_EQ(nullptr, bomb->_thrower.get());
  EXPECT_EQ(nullptr, bomb->_map.get());
  tell(actor, "flyToNavi");
  EXPECT_EQ("cantFly@0", actor->joined({"cantFly"}));
  step(30);
}

TEST_F(BombFaultTest, AThrowerOutsideAMapOrAMapWithoutTheNamedPointIsFatal) {
  standHero(ePoint3());
  ThrowMailbox* actor = makeBomb(ePoint3(0, 0, 500));
  tell(actor, "eagle", makeSpot(ePoint3()));
  EXPECT_DEATH(tell(actor, "flyToNavi"), "no npc map for baloon bomb!!!");
  EXPECT_DEATH(tell(actor, "flyToMap"), "No npc map");
  makeYard({});
  tell(actor, "eagle", eagle);
  EXPECT_DEATH(tell(actor, "flyToNamedNavi"), "No navi points for baloon bomb !");
  makeYard({ePoint3()});
  tell(actor, "eagle", eagle);
  tellText(actor, "setNaviTargetName", "gate");
  EXPECT_DEATH(tell(actor, "flyToNamedNavi"), "no navi point gate found");
}

}  // namespace
