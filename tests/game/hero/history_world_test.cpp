// The history in the test level: its vertical trace, putting the hero on the
// ground, its box request at begin, "setPos", what it remembers of the ground
// stood on (the carrier's motion, the actor, a ground node that goes away),
// the slope timer, the water point, restart, and the hull settings it gives
// the hero query.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "collision/ALBox.h"
#include "collision/CollisionMgr.h"
#include "collision/HeroServices.h"
#include "collision/HullShapes.h"
#include "collision/TovikIA.h"
#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "core/lang/Exception.h"
#include "core/lang/TypedMsg.h"
#include "game/hero/History.h"
#include "render/SurfaceInfo.h"
#include "scene/Cache.h"
#include "scene/Pivot.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "tests/game/support/hero_world.h"
#include "tests/support/death_output.h"
#include "tests/support/search_folders.h"

namespace {

using HistoryWorldTest = HeroWorldTest;

// Gives "-" for a null node, so a missing ground or ceiling compares equal to the "-" entries in
// the case table below.
std::string nodeNameOf(eNode* node) { return node ? node->getName().c_str() : "-"; }

TEST_F(HistoryWorldTest, TheVerticalTraceSplitsCeilingFromGroundAtCeilingHeight) {
  makeHero();
  eHeroVerticalTrace trace;
  // Tracing from z 10 spans 2500 below to 600 above the asked point (-2490 to 610), and the
  // default hero has both limits at 80.
  history()->traceVertical(ePoint3(-800, 1100, 10), nullptr, trace);
  EXPECT_EQ(ePoint3(-800, 1100, -2490), trace._from);
  EXPECT_EQ(ePoint3(-800, 1100, 610), trace._to);
  EXPECT_EQ(80, trace._groundLimit);
  EXPECT_EQ(80, trace._ceilingLimit);
  // The corridor ceiling at z 100 is a ceiling from z 29 but ground from z 31, so the split lies
  // between them. Ignoring the ceiling node leaves the floor and no ceiling. At x 1250, clearing
  // _skipWater makes the kill water at z 50 the ground instead of the floor. At x 2500 nothing is
  // found.
  struct Case {
    ePoint3 at;
    const char* ignored;
    bool skipWater;
    const char* ground;  // "-": none
    float groundZ;
    const char* ceiling;
    float ceilingZ;
  } cases[] = {
      {{-800, 1100, 10}, nullptr, true, "floor", 0, "corridorCeiling", 100},
      {{-800, 1100, 29}, nullptr, true, "floor", 0, "corridorCeiling", 100},
      {{-800, 1100, 31}, nullptr, true, "corridorCeiling", 100, "-", 0},
      {{-800, 1100, 10}, "corridorCeiling", true, "floor", 0, "-", 0},
      {{1250, 0, 60}, nullptr, true, "floor", 0, "-", 0},
      {{1250, 0, 60}, nullptr, false, "killWater", 50, "-", 0},
      {{2500, 0, 60}, nullptr, true, "-", 0, "-", 0},
  };
  for (const Case& c : cases) {
    // Names x, z and any ignored node, so a failing row can be told apart from the others.
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z << (c.ignored ? c.ignored : ""));
    placeHero(c.at);
    history()->_skipWater = c.skipWater;
    eNode* ignored = c.ignored ? findNode(scene, eString(c.ignored)) : nullptr;
    history()->traceVertical(c.at, ignored, trace);
    // The same trace object is reused for every case, so its nodes are read only when hasGround or
    // hasCeiling reports them.
    EXPECT_EQ(c.ground, nodeNameOf(trace.hasGround() ? trace._groundNode : nullptr));
    EXPECT_EQ(c.ceiling, nodeNameOf(trace.hasCeiling() ? trace._ceilingNode : nullptr));
    if (trace.hasGround()) {
      EXPECT_EQ(ePoint3(c.at.x, c.at.y, c.groundZ), trace._groundPoint);
    }
    if (trace.hasCeiling()) {
      EXPECT_EQ(ePoint3(c.at.x, c.at.y, c.ceilingZ), trace._ceilingPoint);
      // Multiplying the normal by its own z turns both (0,0,1) and (0,0,-1) into (0,0,1), so only
      // horizontality is checked, not which way it faces.
      EXPECT_EQ(ePoint3(0, 0, 1), trace._ceilingNormal * trace._ceilingNormal.z) << "a horizontal surface";
    }
  }
}

TEST_F(HistoryWorldTest, PuttingTheHeroOnTheTracePointMovesItAndItsBoxOntoTheGround) {
  makeHero("", ePoint3(0, 0, 40));
  // This velocity is set before the landing, so the zero checked after it shows that landing
  // clears it.
  history()->setVelocity(ePoint3(1, 2, -3));
  placeHero(ePoint3(250, 0, 60));
  // The centre is only 0.5 off the position in y, which is within 1, so the box is left where it
  // is.
  hero->getALBox()->setCentre(ePoint3(250, 0.5f, 60));
  history()->putMeOnTracePoint();
  EXPECT_EQ(ePoint3(250, 0.5f, 60), hero->getALBox()->getMin() * 0.5f + hero->getALBox()->getMax() * 0.5f)
      << "a box within 1 of the position stays";
  EXPECT_EQ(ePoint3(250, 0, 1), hero->_local.position) << "on the ice strip";
  EXPECT_EQ(ePoint3(250, 0, 1), hero->_world.position);
  EXPECT_EQ(ePoint3(), history()->getVelocity());
  // A box farther away is brought to the position first; over the void the
  // hero stays where it is.
  hero->_local.position = ePoint3(2500, 0, 60);
  history()->setVelocity(ePoint3(0, 0, -3));
  history()->putMeOnTracePoint();
  EXPECT_EQ(ePoint3(2500, 0, 60), hero->getALBox()->getMin() * 0.5f + hero->getALBox()->getMax() * 0.5f);
  EXPECT_EQ(ePoint3(2500, 0, 60), hero->_local.position);
  EXPECT_EQ(ePoint3(0, 0, -3), history()->getVelocity());
  // Disabled by the script until the restart.
  placeHero(ePoint3(0, 0, 40));
  const eRef<eMsg> disable = new eMsg(eString("disablePuttingOnTracePoint"));
  // A return of 1 means the hero handled the message.
  EXPECT_EQ(1, hero->handleMessage(disable));
  history()->putMeOnTracePoint();
  EXPECT_EQ(ePoint3(0, 0, 40), hero->_local.position);
  // The reset turns putting on the trace point back on after the script disabled it.
  hero->reset(nullptr);
  EXPECT_TRUE(history()->putOnTracePointEnabled);
}

TEST_F(HistoryWorldTest, BeginAsksTheCollisionManagerForTheHerosEntryBox) {
  makeHero("", ePoint3(10, 20, 30));
  eCollisionMgr& mgr = scene->getCollisionMgr();
  EXPECT_EQ(0, mgr._requests.count) << "taken by the level's box pass";
  eALBox* box = hero->getALBox();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(eALBox::ENTRY, box->_kind);
  // Around the hero at (10,20,30), the bounds reach 75 either side in x and y (10-75 = -65, 10+75
  // = 85) and 230 either side in z (30-230 = -200).
  EXPECT_EQ(ePoint3(-65, -55, -200), box->getMin()) << "the script's box around the hero";
  EXPECT_EQ(ePoint3(85, 95, 260), box->getMax());
  // One begin, one request; the manager's answer is taken.
  history()->begin(hero, nullptr);
  // The count was 0 just before, so this single request comes from begin alone.
  ASSERT_EQ(1, mgr._requests.count);
  const AxisListEntryRequest* request = mgr._requests[0];
  EXPECT_EQ(history(), request->_gadget);
  EXPECT_EQ(hero, request->_node);
  const float expected[6] = {-65, -55, -200, 85, 95, 260};
  // The bounds array holds min x, y, z and then max x, y, z, matching the box above.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], request->_bounds[i]) << i;
  EXPECT_EQ(0, request->_extraNodes.count);
  const eRef<eMsg> created = new eMsg(eString("axis_list_entry_created"));
  // The manager's answer comes back as this message, and the history handles it.
  EXPECT_EQ(1, history()->handleMessage(created));
}

TEST_F(HistoryWorldTest, SetPosPlacesTheHeroAtANodeAndAsksForTheTracePoint) {
  makeHero();
  eTransform* spot = new eTransform(eString("spot"), scene);
  // z = sin(0.25) and w = cos(0.25) make a turn of 0.5 radians about z, since the half angle is
  // 0.25.
  const eQuat turn(0, 0, std::sin(0.25f), std::cos(0.25f));
  spot->_world.position = ePoint3(100, 200, 50);
  spot->_world.rotation = turn;
  const eRef<eRefMsg> setPos = new eRefMsg(eString("setPos"), spot);
  EXPECT_EQ(1, hero->handleMessage(setPos));
  EXPECT_EQ(ePoint3(100, 200, 50), hero->_local.position);
  EXPECT_EQ(ePoint3(100, 200, 50), hero->_world.position);
  EXPECT_EQ(turn, hero->_local.rotation);
  EXPECT_EQ(turn, hero->_world.rotation);
  // setPos is followed, in this order, by a request to be put on the trace point and a forced
  // standby, all recorded at frame 0.
  EXPECT_EQ("setPos@0 put_me_on_trace_point@0 forceStandbyState@0", events());
  clearEvents();
  const eRef<eRefMsg> nowhere = new eRefMsg(eString("setPos"), nullptr);
  // A null node is still reported as handled; only the position change and the follow-up events
  // are skipped.
  EXPECT_EQ(1, hero->handleMessage(nowhere));
  EXPECT_EQ("setPos@0", events()) << "without a node nothing happens";
}

TEST_F(HistoryWorldTest, TheGroundStoodOnGivesItsMotionAndItsActor) {
  makeHero("", ePoint3(-1200, -1200, 10));
  eHistory* h = history();
  // The carrier plate moves 5 along x per frame, so after one step the parent motion is (5, 0).
  h->setGeoParent(level->carrierPlate);
  EXPECT_EQ(nullptr, h->getStandOnActor()) << "the carrier is no actor";
  step();
  EXPECT_NEAR(5, h->getParentMotion().x, 1e-4f);
  EXPECT_NEAR(0, h->getParentMotion().y, 1e-4f);
  h->setGeoParent(nullptr);
  step();
  // Each airborne step scales the remembered motion by exp(-0.02).
  EXPECT_NEAR(5 * std::exp(-0.02f), h->getParentMotion().x, 1e-5f) << "decays while airborne";

  // A raft actor: its mesh names it; ground below no actor keeps it.
  Actor* raft = new Actor(eString("raft"), scene);
  eNode* deck = new eGroup(eString("deck"), raft);
  // The deck's parent, the raft actor, is reported as the actor stood on.
  h->setGeoParent(deck);
  EXPECT_EQ(raft, h->getStandOnActor());
  eNode* floor = findNode(scene, eString("floor"));
  // The floor has no actor above it, so the geo parent changes but the raft stays the actor stood
  // on.
  h->setGeoParent(floor);
  EXPECT_EQ(raft, h->getStandOnActor());
  EXPECT_EQ(floor, h->getGeoParent());
  h->setGeoParent(deck);
  // This copies the current ground and its actor into the previous-ground fields read below.
  h->rememberGround(deck);
  EXPECT_EQ(deck, h->getPrevGeoParent());
  EXPECT_EQ(raft, h->getPrevStandOnActor());
  // The raft goes while the hero stands on it: the history forgets it.
  scene->detachChild(raft);
  EXPECT_EQ(nullptr, h->getGeoParent());
  EXPECT_EQ(nullptr, h->getStandOnActor());
  EXPECT_EQ(nullptr, h->getPrevGeoParent());
  EXPECT_EQ(nullptr, h->getPrevStandOnActor());
  step();
  // The hero has been off the ground since the step at 160, so this is the second airborne step:
  // exp(-0.02) twice gives exp(-0.04).
  EXPECT_NEAR(5 * std::exp(-0.04f), h->getParentMotion().x, 1e-5f);
}

TEST_F(HistoryWorldTest, TheSlopeTimerCountsDownOnlyWhileStarted) {
  makeHero("  prop history.maxSlopeTime = 20\n");
  eHistory* h = history();
  // The ratio is the timer over maxSlopeTime. Idle sets the timer to 40 (checked at the end), and
  // 40 / 20 gives 2.
  EXPECT_EQ(2, h->getSlopeTimeRatio()) << "idle after begin";
  step(5);
  EXPECT_EQ(2, h->getSlopeTimeRatio());
  h->startSlopeTimer();
  step(5);
  // Starting sets the timer to 20 and each step removes 1, so after 5 steps it is 15, and 15 / 20
  // = 0.75.
  EXPECT_EQ(0.75f, h->getSlopeTimeRatio());
  step(15);
  EXPECT_EQ(0, h->_slopeTimer);
  step();
  EXPECT_EQ(-1, h->_slopeTimer) << "below zero it stays at -1";
  step(3);
  EXPECT_EQ(-1, h->_slopeTimer);
  h->idleSlopeTimer();
  EXPECT_EQ(40, h->_slopeTimer);
}

TEST_F(HistoryWorldTest, TheWaterPointIsPlacedInTheHerosScale) {
  eTransform* top = nullptr;
  makeHero("  prop history.waterPointName = \"waterTop\"\n", ePoint3(), false, [&](RecordingHero* h) {
    // The hidden point is made under the hero before the script looks it up by name.
    top = new eTransform(eString("waterTop"), h);
    top->clearFlag(NF_VISIBLE);
  });
  hero->_world.scale = 2;
  history()->placeWaterPoint(ePoint3(10, 20, 30));
  // The world point is divided by the hero's scale of 2, and the point is shown again.
  EXPECT_EQ(ePoint3(5, 10, 15), top->_local.position);
  EXPECT_TRUE(top->hasFlag(NF_VISIBLE));
}

TEST_F(HistoryWorldTest, AMissingWaterPointIsFatal) {
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  prop history.waterPointName = \"x\"\n");
      },
      escaped(" no water top xform named : 'x'"));
}

TEST_F(HistoryWorldTest, RestartClearsTheMemory) {
  makeHero();
  eHistory* h = history();
  h->setGroundType(1);
  // Together with the next line, this leaves values that the reset must clear in both the current
  // and the previous ground type.
  h->notifyEvents();
  h->setGroundType(kNoGround);
  h->setFlags(HF_EDGE);
  h->_prevFlags = HF_IN_WATER;
  h->setGeoParent(level->carrierPlate);
  h->rememberGround(level->carrierPlate);
  h->setVelocity(ePoint3(1, 1, 1));
  h->_jumpBlocked = h->_wallBlocked = h->_pushingIntoSlope = true;
  h->putOnTracePointEnabled = false;
  hero->reset(nullptr);
  EXPECT_EQ(0, h->getGroundType());
  EXPECT_EQ(0, h->_prevGroundType);
  // OR-ing the two flag words checks that each of them is zero.
  EXPECT_EQ(0u, h->_flags | h->_prevFlags);
  EXPECT_EQ(nullptr, h->getGeoParent());
  EXPECT_EQ(nullptr, h->getPrevGeoParent());
  EXPECT_EQ(ePoint3(), h->getVelocity());
  EXPECT_FALSE(h->_jumpBlocked || h->_wallBlocked || h->_pushingIntoSlope);
  EXPECT_TRUE(h->putOnTracePointEnabled);
}

// The hero query attached to the test hero, run where it stands.
int32_t queryGroundType(Actor* hero) {
  // A new query is made, attached to the hero and run once at its world position over the
  // colliders in its box, with _findAll set first.
  eTovikIA query;
  query.attach(hero);
  query._findAll = 1;
  const ePoint3 p = hero->_world.position;
  query.setPosition(p.x, p.y, p.z);
  query.beginQuery();
  query.iterateColliders(hero->getALBox());
  query.endQuery();
  return query.getGroundType();
}

TEST_F(HistoryWorldTest, TheHeroQueryTakesItsWaterRuleFromTheHistory) {
  makeHero("", ePoint3(1250, 0, 60), false, [](RecordingHero* h) {
    eHShape* hull = new eHShape;
    hull->beginEdit();
    hull->setBottom(15, 0);
    hull->setSection(0, 30, 25);
    hull->setSection(1, 30, 55);
    hull->setSection(2, 0, 20);
    hull->endEdit();
    h->attachChild(hull, -1);
  });
  // These hooks find the history as the hero's hull settings, which is how the query reads its
  // water rule.
  ASSERT_EQ(history(), theHeroQueryHooks.findHullSettings(hero));
  EXPECT_EQ(int32_t(PP_KILL_WATER), [&] {
    // At x 1250 the kill water lies at z 50 above the floor, as in the vertical trace cases.
    history()->_skipWater = false;
    return queryGroundType(hero);
  }()) << "killing water is ground";
  history()->_skipWater = true;
  EXPECT_EQ(0, queryGroundType(hero)) << "the floor under the water";
  history()->_detectWaterStart = -5;
  history()->_detectWaterEnd = 7;
  // The history is read through its hull-settings base, which returns the values just set.
  eHullSettings* settings = history();
  EXPECT_EQ(-5, settings->detectWaterStart());
  EXPECT_EQ(7, settings->detectWaterEnd());
  EXPECT_FALSE(settings->skipHurtObject());
}

TEST_F(HeroWorldTest, TheTestLevelWritesItselfAsASceneArchive) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("hero-level", "save/", "media/"));
  // The archive is written into the build path, inside the folders entered above.
  const eString path = getBuildPath() + "level.ar";
  ASSERT_TRUE(TestLevel::writeScene(path.c_str()));
  {
    eKeepCurrentScene keep;
    eRef<eRefCounter> loaded;
    try {
      // A load error is turned into a test failure, and the null check below then stops the test.
      loaded = loadSceneFile(path.c_str());
    } catch (const eException& e) {
      ADD_FAILURE() << e.message().c_str();
    }
    eScene* copy = eKindCast<eScene>(loaded.get());
    ASSERT_NE(nullptr, copy);
    // The copy's root is compared with the level root, so the two trees must have the same size.
    EXPECT_EQ(countNodes(level->root), countNodes(copy)) << "a root and the same nodes below it";
    const char* names[] = {"floor",  "ice",      "hurtGround",    "lava",            "killWater",
                           "ramp20", "slope40",  "wall",          "step20",          "step40",
                           "platform", "corridorWalls", "corridorCeiling", "carrierPlate"};
    for (const char* name : names) {
      eTriMesh* mesh = eKindCast<eTriMesh>(findNode(copy, eString(name)));
      eTriMesh* original = eKindCast<eTriMesh>(findNode(level->root, eString(name)));
      ASSERT_NE(nullptr, mesh) << name;
      // Each mesh keeps its surface property and its axis-list box through the write and the load.
      EXPECT_EQ(original->getMaterial()->_surface.pp, mesh->getMaterial()->_surface.pp) << name;
      EXPECT_NE(nullptr, mesh->getALBox()) << name;
    }
    // The carrier comes back as a pivot.
    EXPECT_NE(nullptr, eKindCast<ePivot>(findNode(copy, eString("carrier"))));
  }
  folders.leave();
}

TEST_F(HeroWorldTest, TheCarrierTurnsAndMovesEveryFrame) {
  step(90);
  const eSRP& world = level->carrier->getWorld();
  // At 5 per frame, 90 frames move the carrier 450 along x from -1200.
  EXPECT_NEAR(-1200 + 450, world.position.x, 1e-3f);
  EXPECT_NEAR(std::sin(0.25f * 3.14159265f), world.rotation.z, 1e-4f) << "a quarter turn, half angle π/4";
  // Frame and time both reach 90, so each step advances the time by 1.
  EXPECT_EQ(90, frame);
  EXPECT_EQ(90, time);
}

}  // namespace
