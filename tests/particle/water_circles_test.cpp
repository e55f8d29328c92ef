// Water circles: the scene's five splash slots, the ring sets' growth, spin
// and fading, the trail under a still and a moving bone, the splash and wave
// bursts, the sixth splash, the sound's floor, sharing and tearing down the
// slots, and level changes.
#include "particle/WaterCircles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "anim/Track.h"
#include "app/GameServices.h"
#include "audio/Emitter.h"
#include "audio/EmitterKinds.h"
#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "particle/ParticleEmiter.h"
#include "particle/ParticleSet.h"
#include "scene/Cache.h"
#include "scene/ProcGeo.h"
#include "scene/proxies.h"
#include "tests/audio/emitter_fixture.h"
#include "tests/support/death_output.h"

namespace {

// The three files the slots copy, in the cache as if loaded.
void cacheWaterFiles() {
  // The ring pattern the ring sets copy: a group holding one 4 x 4 plane, cached under the name
  // that eWaterCircle::init is given in the ring test.
  eRef<eGroup> drop = new eGroup(eString("drop"), nullptr);
  new egeo::Plane(eString("ring"), drop, nullptr, 4, 4, false, 1, 2);
  Cache::add(eString("rainDrop.ar"), drop, loadSceneArchive);
  eRef<ePointEmiter> splash = new ePointEmiter;
  eParticleSet* drops = new eParticleSet;
  // The splash's particle set has a cap of 8 and is reset and baked before caching; each slot's
  // splash carries this emitter as its first child, as the slot test checks.
  drops->_maxCount = 8;
  drops->resetParticles(false);
  drops->bakeControllers();
  splash->attachChild(drops, -1);
  Cache::add(eString("particle/waterSplash.ar"), splash, loadSceneArchive);
  eRef<eTransform> crown = new eTransform(eString("crown"), nullptr);
  Cache::add(eString("water_splash.ar"), crown, loadSceneArchive);
}

// A scene with a hero, and actors "duck<i>" with a bone "foot" each.
class WaterWorld {
 public:
  // The hero hook is saved first so the destructor can put it back; everything after runs with
  // this scene current, so the gadget finds its pools under this scene.
  WaterWorld() {
    savedGetHero = theGameFlowHooks.getHero;
    scene = new eScene;
    eScene::setCurrent(scene);
    waterHero = new eTransform(eString("hero"), scene);
    // getHero is a plain function pointer, so the lambda cannot capture and reads the static
    // waterHero instead.
    theGameFlowHooks.getHero = [] { return static_cast<eNode*>(waterHero); };
    cacheWaterFiles();
  }
  ~WaterWorld() {
    // The _owner check skips gadgets that a test has already ended, so none is ended twice; ending
    // the last owner is what tears the pools down.
    for (size_t i = 0; i < gadgets.size(); ++i)
      if (gadgets[i]->_owner) gadgets[i]->end(actors[i], nullptr);
    gadgets.clear();
    // The hero is cleared and the hook restored before the scene is released, and the cache is
    // emptied last so the next world caches the three files afresh.
    waterHero = nullptr;
    theGameFlowHooks.getHero = savedGetHero;
    scene = nullptr;
    Cache::clear();
  }
  // A new actor's gadget, begun and restarted.
  eWaterCircles* add(int32_t circles = 4) {
    // Actor i is named duck<i> and placed 100 apart on x; for example, the third is duck2 at x
    // 200, with its foot 10 below it at (200, 0, -10) in the world.
    Actor* actor = new Actor(eString::format("duck%i", int32_t(actors.size())), scene);
    actor->_local.position = ePoint3(100 * float(actors.size()), 0, 0);
    eTransform* foot = new eTransform(eString("foot"), actor);
    foot->_local.position = ePoint3(0, 0, -10);
    // One scene update before begin gives the actor and its foot world transforms before the
    // gadget starts.
    scene->update(1, time);
    eRef<eWaterCircles> gadget = new eWaterCircles;
    gadget->setName(eString("ripples"));
    // begin dies if this bone is missing from the actor, as the death test shows.
    gadget->_boneName = eString("foot");
    // Allowed range is 0 to 256; a slot's trail gets numCircles + 1 rings, so 6 gives 7.
    gadget->_numCircles = circles;
    gadget->begin(actor, nullptr);
    // restart hands every slot back, so a new world starts with all five free.
    gadget->restart();
    actors.push_back(actor);
    gadgets.push_back(gadget);
    return gadget;
  }
  eWaterCirclesPools* pools() {
    // Returns null once the last gadget has torn the group down, as the teardown test checks.
    return dynamic_cast<eWaterCirclesPools*>(scene->findChild(eString("waterCirclesGroup")));
  }
  // One tick of every gadget (time in ticks, 1 a tick).
  void tick() {
    // Time starts at 100 and rises by one a tick; the scene is updated before the gadgets, so a
    // bone moved just before tick() is read at its new world place.
    time += 1;
    scene->update(1, time);
    for (size_t i = 0; i < gadgets.size(); ++i) {
      actors[i]->_lastStep = 1;
      actors[i]->_time = time;
      gadgets[i]->update(*actors[i]);
    }
  }
  // Returns what handleMessage gives; the tests expect 1 for each handled name, "on", "splash" and
  // "off" included.
  static int32_t say(eObject* to, const char* name) { return to->handleMessage(eRef<eMsg>(new eMsg(eString(name)))); }

  static inline eTransform* waterHero = nullptr;
  eNode* (*savedGetHero)() = nullptr;
  eRef<eScene> scene;
  std::vector<Actor*> actors;
  std::vector<eRef<eWaterCircles>> gadgets;
  float time = 100;
};

class WaterCirclesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = eScene::getCurrent();
    savedSeed = g_randomSeed;
    // With a fixed seed the ring scatter repeats from run to run; TearDown restores the old seed
    // after the world is gone.
    g_randomSeed = 0;  // ring scatter draws from the shared numbers
    world = std::make_unique<WaterWorld>();
  }
  void TearDown() override {
    // The world goes first, while the seed and scene it was built under are still in place.
    world.reset();
    g_randomSeed = savedSeed;
    eScene::setCurrent(previous);
  }
  eScene* previous = nullptr;
  uint32_t savedSeed = 0;
  std::unique_ptr<WaterWorld> world;
};
using WaterCirclesDeathTest = WaterCirclesTest;

// The first gadget's begin builds the shared slots, and the trail size comes from its 6 circles.
TEST_F(WaterCirclesTest, BeginBuildsFiveIdleSlotsUnderTheSceneGroup) {
  eWaterCircles* first = world->add(6);
  eWaterCirclesPools* pools = world->pools();
  ASSERT_TRUE(pools);
  EXPECT_EQ(pools, first->_circlesGroup.get());
  EXPECT_EQ(5, pools->childCount());
  EXPECT_EQ(5, pools->_freeSlots.count) << "the restart freed every slot";
  // The free list is taken from its end, which is why the first splash in the other tests lands in
  // slot 4.
  EXPECT_EQ(4, pools->_freeSlots[4]);
  EXPECT_TRUE(eKindCast<eSndEmiter>(pools->_ambientEmitter.get())) << "the scene's ambient emitter";
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const eWaterCirclesPools::Slot& slot = pools->_slots[i];
    EXPECT_STREQ(eString::format("wc%i", i).c_str(), slot.group->getName().c_str());
    EXPECT_FALSE(slot.group->_flags & (NF_ENABLED | NF_INIT_ENABLED));
    EXPECT_EQ(7, slot.trail->_rings.count) << "numCircles + 1";
    EXPECT_EQ(17, slot.splashRings->_rings.count);
    EXPECT_EQ(11, slot.waves->_rings.count);
    EXPECT_EQ(0.1f, slot.splashRings->_baseScale);
    EXPECT_EQ(1.3f, slot.splashRings->_growth);
    EXPECT_EQ(40, slot.splashRings->_lifetime);
    EXPECT_EQ(0.5f, slot.splashRings->_spawnInterval);
    EXPECT_EQ(1, slot.waves->_baseScale);
    EXPECT_EQ(8, slot.waves->_growth);
    EXPECT_EQ(80, slot.waves->_lifetime);
    EXPECT_EQ(8, slot.waves->_spawnInterval);
    EXPECT_STREQ("waterCircle", slot.trail->_rings[0]->getName().c_str());
    // 7 trail rings, 17 splash rings and 11 waves make 35, and the splash makes 36.
    EXPECT_EQ(36, slot.group->childCount()) << "the rings and the splash";
    EXPECT_FALSE(slot.splash->_flags & NF_ENABLED);
    EXPECT_TRUE(eKindCast<eParticleEmiter>(slot.splash->childAt(0)));
    ASSERT_EQ(1, slot.pivot->_tracks.count);
    EXPECT_STREQ("default", slot.pivot->_tracks[0]->_name.c_str());
    // The pivot's track runs to 16, matching the 15 ticks the splash mesh shows in the splash
    // test.
    EXPECT_EQ(16, slot.pivot->_tracks[0]->_interval[1]);
    EXPECT_TRUE(slot.pivot->_paused);
  }
  // The next gadget of the scene uses the same slots.
  eWaterCircles* second = world->add(9);
  EXPECT_EQ(pools, second->_circlesGroup.get());
  EXPECT_EQ(2, pools->_users);
  EXPECT_EQ(5, pools->_freeSlots.count);
}

// A set made with 2 circles has 3 rings, the pattern included; the pattern joins the free list
// only at reset.
TEST(WaterCircleRingTest, ARingGrowsSpinsAndFadesAfterHalfItsLife) {
  eScene* previous = eScene::getCurrent();
  {
    WaterWorld world;
    eRef<eGroup> group = new eGroup(eString("g"), nullptr);
    eRef<eWaterCircle> set = new eWaterCircle;
    ASSERT_TRUE(set->init("rainDrop.ar", 2, group));
    EXPECT_EQ(3, group->childCount());
    EXPECT_EQ(2, set->_freeRings.count) << "the pattern is not free until a reset";
    set->reset(0);
    EXPECT_EQ(3, set->_freeRings.count);
    // The last argument asks for a spawn; the new ring takes the last free index, 2, and sits at
    // the given place.
    set->update(1.5f, 1, ePoint3(1, 2, 3), eQuat(), true);
    ASSERT_EQ(1, set->_activeRings.count);
    const int32_t k = set->_activeRings[0];
    EXPECT_EQ(2, k) << "taken from the end of the free list";
    eTransform* ring = set->_rings[k];
    EXPECT_EQ(ePoint3(1, 2, 3), ring->_local.position);
    EXPECT_TRUE(ring->_flags & NF_ENABLED);
    // Ring life here is 30 ticks: scale goes from 0.5 by 2.5 over the life, and alpha stays 1 for
    // the first half, then falls to 0; at age 16 scale is 0.5 + 2.5 * 16 / 30, about 1.83, and
    // alpha is 1 - 2 * (16 / 30 - 0.5), about 0.93.
    const struct {
      int32_t age;
      float scale, alpha;
    } rows[] = {{1, 0.5f + 2.5f / 30, 1}, {15, 1.75f, 1}, {16, 0.5f + 2.5f * 16 / 30, 1 - 2 * (16.0f / 30 - 0.5f)},
                {30, 3, 0}};
    int32_t age = 1;
    for (const auto& row : rows) {
      SCOPED_TRACE(row.age);
      // Updates without a spawn only age the ring, one tick each, until the row's age.
      for (; age < row.age; ++age) set->update(1.5f, 1, ePoint3(), eQuat(), false);
      EXPECT_FLOAT_EQ(row.scale, ring->_local.scale);
      EXPECT_NEAR(row.alpha, ring->childAt(0)->_alpha, 1e-6f);
      // Angles are in 65536ths of a turn, 182.04445 to a degree; ring index 2 starts at 40
      // degrees.
      const eQuat spin = eAxisAngle{ePoint3(0, 0, 1), int32_t((40 + row.age) * 182.04445)}.toQuat();
      EXPECT_NEAR(spin.z, ring->_local.rotation.z, 1e-6f) << "20 degrees a pool index plus a degree a tick";
      EXPECT_NEAR(spin.w, ring->_local.rotation.w, 1e-6f);
    }
    // The 31st update ends the ring: its scale drops to 0, it is disabled, and its index returns,
    // so all 3 are free again.
    set->update(1.5f, 1, ePoint3(), eQuat(), false);
    EXPECT_EQ(0, set->_activeRings.count) << "past its life at 31";
    EXPECT_EQ(0, ring->_local.scale);
    EXPECT_FALSE(ring->_flags & NF_ENABLED);
    EXPECT_EQ(3, set->_freeRings.count);
  }
  eScene::setCurrent(previous);
}

TEST_F(WaterCirclesTest, TheTrailSpawnsSlowlyUnderAStillBoneAndEveryOtherTickUnderAMovingOne) {
  eWaterCircles* gadget = world->add(32);
  eWaterCircle& trail = *world->pools()->_slots[4].trail;
  EXPECT_EQ(1, WaterWorld::say(gadget, "on"));
  world->tick();
  // "on" alone sets no slot, so the trail has nowhere to put rings until a splash.
  EXPECT_EQ(0, trail._activeRings.count) << "on before a splash: no slot, no rings";
  EXPECT_EQ(1, WaterWorld::say(gadget, "splash"));
  EXPECT_EQ(4, gadget->_slot);
  eTransform* foot = eKindCast<eTransform>(world->actors[0]->findNodeByName(eString("foot")));
  // This tick sets the bone's first place, so later movement is measured from it.
  world->tick();  // the bone's first place
  // The ticks at which a trail ring spawned, over a run of ticks.
  auto spawnTicks = [&](int32_t ticks, float step) {
    std::vector<float> at;
    for (int32_t t = 0; t < ticks; ++t) {
      const float last = trail._lastSpawn;
      foot->_local.position.x += step;
      world->tick();
      // A spawn shows as a change of _lastSpawn; the place checks below run only on those ticks.
      if (trail._lastSpawn != last) at.push_back(world->time);
      if (trail._lastSpawn == last) continue;
      // The newest ring is the youngest: an expiring ring's removal moves
      // the last entry of the active list into its place.
      int32_t newest = trail._activeRings[0];
      // The smallest timer marks the newest ring, since the active list is not kept in spawn
      // order.
      for (int32_t k : trail._activeRings)
        if (trail._timers[k] < trail._timers[newest]) newest = k;
      const ePoint3 ring = trail._rings[newest]->_local.position;
      // A trail ring lands within 16 of the bone in x and y and at its height.
      EXPECT_LE(std::fabs(ring.x - foot->_world.position.x), 16);
      EXPECT_LE(std::fabs(ring.y - foot->_world.position.y), 16);
      EXPECT_EQ(foot->_world.position.z, ring.z);
    }
    return at;
  };
  // Still: once more than 4 ticks have passed since the last ring.
  const std::vector<float> still = spawnTicks(20, 0);
  // 20 still ticks with a ring every 5 give 4 rings.
  ASSERT_EQ(4u, still.size());
  for (size_t i = 1; i < still.size(); ++i) EXPECT_EQ(5, still[i] - still[i - 1]);
  // Moving 3 a tick (2 or more): once more than a tick has passed.
  const std::vector<float> moving = spawnTicks(10, 3);
  // At 3 a tick the gap is 2, so 10 ticks give 5 rings.
  ASSERT_EQ(5u, moving.size());
  for (size_t i = 1; i < moving.size(); ++i) EXPECT_EQ(2, moving[i] - moving[i - 1]);
  // Moving 1.9 a tick counts as still.
  const std::vector<float> creeping = spawnTicks(10, 1.9f);
  // 1.9 is under the threshold of 2, so the still gap of 5 holds, and 10 ticks give 2 rings.
  EXPECT_EQ(2u, creeping.size());
  EXPECT_EQ(1, WaterWorld::say(gadget, "off"));
  EXPECT_FALSE(gadget->_trailOn);
}

TEST_F(WaterCirclesTest, ASplashThrowsRingsForFourteenTicksAndAtMostTwoWaves) {
  eWaterCircles* gadget = world->add();
  // The tick records the actor's new place before the offset is set.
  world->actors[0]->_local.position = ePoint3(10, 20, 30);
  world->tick();
  gadget->_zOffset = 2;
  WaterWorld::say(gadget, "splash");
  const eWaterCirclesPools::Slot& slot = world->pools()->_slots[4];
  // The actor's z of 30, plus 8 and the offset of 2, gives 40.
  EXPECT_EQ(ePoint3(10, 20, 40), gadget->_splashPosition) << "8 above the actor, and the offset";
  EXPECT_EQ(ePoint3(10, 20, 40), slot.splash->_local.position);
  EXPECT_TRUE(slot.splash->_flags & NF_ENABLED);
  EXPECT_TRUE(slot.pivot->_flags & NF_ENABLED);
  EXPECT_FALSE(slot.pivot->_paused);
  EXPECT_TRUE(slot.group->_flags & NF_ENABLED);
  int32_t splashRings = 0, waves = 0;
  for (int32_t t = 1; t <= 40; ++t) {
    const int32_t ringsBefore = slot.splashRings->_activeRings.count, wavesBefore = slot.waves->_activeRings.count;
    world->tick();
    EXPECT_LE(slot.splashRings->_activeRings.count - ringsBefore, 1) << t;
    splashRings += slot.splashRings->_activeRings.count > ringsBefore ? 1 : 0;
    waves += slot.waves->_activeRings.count - wavesBefore;
    if (t == 15) {
      EXPECT_TRUE(slot.pivot->_flags & NF_ENABLED) << "the splash mesh shows 15 ticks";
    }
    if (t == 16) {
      EXPECT_FALSE(slot.pivot->_flags & NF_ENABLED);
    }
  }
  // A 14-tick countdown spawning once a tick, until it goes below 0, gives 15 splash rings within
  // the 40 ticks.
  EXPECT_EQ(15, splashRings) << "one a tick while 14 ticks count down to below 0";
  EXPECT_EQ(2, waves) << "at once and 9 ticks later";
  for (int32_t i = 0; i < slot.splashRings->_activeRings.count; ++i) {
    const ePoint3 p = slot.splashRings->_rings[slot.splashRings->_activeRings[i]]->_local.position;
    // Splash rings scatter within 96 of the splash in x and y.
    EXPECT_LE(std::fabs(p.x - 10), 96);
    EXPECT_LE(std::fabs(p.y - 20), 96);
  }
  // The slot goes back once the last wave (80 ticks) has died.
  for (int32_t t = 0; t < 60 && gadget->_slot >= 0; ++t) world->tick();
  EXPECT_EQ(-1, gadget->_slot);
  EXPECT_EQ(5, world->pools()->_freeSlots.count);
  EXPECT_FALSE(slot.group->_flags & NF_ENABLED);
}

TEST_F(WaterCirclesTest, ASixthSplashFindsNoSlotAndIsStillHandled) {
  // There are six gadgets but only five slots, so the first five splashes take every slot.
  for (int32_t i = 0; i < 6; ++i) world->add();
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(1, WaterWorld::say(world->gadgets[i], "splash"));
  eWaterCircles* sixth = world->gadgets[5];
  // The sixth splash is still handled (returns 1), but no slot is taken.
  EXPECT_EQ(1, WaterWorld::say(sixth, "splash"));
  EXPECT_EQ(-1, sixth->_slot);
  EXPECT_EQ(0, world->pools()->_freeSlots.count);
  world->tick();
  EXPECT_EQ(-1, sixth->_slot);
  // Its actor keeps its own splash place: it never splashed.
  EXPECT_EQ(ePoint3(0, 0, 0), sixth->_splashPosition);
}

TEST_F(WaterCirclesTest, SplashAtBoneMovesTheBoneAndABoneOnlyGadgetWithoutOneMakesNoTrail) {
  eWaterCircles* gadget = world->add();
  eTransform* tail = new eTransform(eString("tail"), world->scene);
  tail->_local.position = ePoint3(7, 8, 9);
  world->tick();
  eRef<eRefMsg> message = new eRefMsg(eString("splashAtBone"), tail);
  // splashAtBone makes the message's node the gadget's bone and splashes at its place, (7, 8, 9),
  // without the 8 added by a plain splash.
  EXPECT_EQ(1, gadget->handleMessage(message));
  EXPECT_EQ(tail, gadget->_bone.get());
  EXPECT_EQ(ePoint3(7, 8, 9), gadget->_splashPosition);

  // No bone looked up; "splash" leaves it without one: no trail ring.
  world->gadgets[0]->end(world->actors[0], nullptr);
  eWaterCircles* boneless = world->add();
  boneless->end(world->actors[1], nullptr);
  // With _splashAtBoneOnly set, begin does not look the bone up, so the missing "nowhere" bone is
  // no death here.
  boneless->_splashAtBoneOnly = true;
  boneless->_boneName = eString("nowhere");
  boneless->begin(world->actors[1], nullptr);
  boneless->restart();
  EXPECT_EQ(nullptr, boneless->_bone.get());
  WaterWorld::say(boneless, "on");
  WaterWorld::say(boneless, "splash");
  for (int32_t t = 0; t < 10; ++t) world->tick();
  EXPECT_EQ(0, world->pools()->_slots[boneless->_slot].trail->_activeRings.count);
}

TEST_F(WaterCirclesTest, TheLastGadgetToEndTearsTheSlotsDown) {
  eWaterCircles* first = world->add();
  eWaterCircles* second = world->add();
  WaterWorld::say(first, "splash");
  WaterWorld::say(second, "splash");
  world->tick();
  // The eRef keeps the pools alive so they can be checked after the last gadget detaches them.
  eRef<eWaterCirclesPools> pools = world->pools();
  first->end(world->actors[0], nullptr);
  // One slot returns, and the second gadget still holds the other.
  EXPECT_EQ(4, pools->_freeSlots.count) << "the ended gadget's slot went back";
  EXPECT_TRUE(pools->_parent) << "still used by the second";
  // 100 ticks outlast the 80-tick waves, so the second slot returns on its own.
  for (int32_t t = 0; t < 100; ++t) world->tick();
  EXPECT_EQ(-1, second->_slot);
  EXPECT_EQ(5, pools->_freeSlots.count);
  // The last user's end detaches the pools from the scene, empties the free list and children, and
  // clears the gadget's reference.
  second->end(world->actors[1], nullptr);
  EXPECT_FALSE(pools->_parent);
  EXPECT_EQ(nullptr, world->scene->findChild(eString("waterCirclesGroup")));
  EXPECT_EQ(0, pools->_freeSlots.count);
  EXPECT_EQ(0, pools->childCount());
  EXPECT_FALSE(second->_circlesGroup);
}

TEST_F(WaterCirclesTest, ANewLevelGetsSlotsOfItsOwnWithOrWithoutTheOldOnesEnd) {
  // Each pass switches levels, once after ending the old gadget and once with it still running.
  for (bool endFirst : {true, false}) {
    SCOPED_TRACE(endFirst);
    auto old = std::make_unique<WaterWorld>();
    eWaterCircles* left = old->add();
    WaterWorld::say(left, "splash");
    old->tick();
    if (endFirst) left->end(old->actors[0], nullptr);
    world.reset();
    // The new world's constructor makes its scene current, so the gadget added next builds pools
    // there.
    world = std::make_unique<WaterWorld>();
    eWaterCircles* fresh = world->add();
    EXPECT_NE(old->pools(), world->pools());
    EXPECT_EQ(5, world->pools()->_freeSlots.count);
    WaterWorld::say(fresh, "splash");
    for (int32_t t = 0; t < 100; ++t) world->tick();
    EXPECT_EQ(-1, fresh->_slot);
    EXPECT_EQ(5, world->pools()->_freeSlots.count);
    // The old level's gadget begun again in the new scene joins its slots.
    if (!endFirst) {
      // begin here uses the current scene, the new one, so the old gadget joins the new pools.
      left->begin(old->actors[0], nullptr);
      EXPECT_EQ(world->pools(), left->_circlesGroup.get());
      left->end(old->actors[0], nullptr);
    }
    old.reset();
    // The new world's scene is made current again for the next pass and for TearDown.
    eScene::setCurrent(world->scene);
  }
}

TEST_F(WaterCirclesDeathTest, AMissingBoneAndTooManyCirclesAreTheGadgetsErrors) {
  EXPECT_DEATH(
      {
        prepareToDie();
        Actor* actor = new Actor(eString("goose"), world->scene);
        eRef<eWaterCircles> gadget = new eWaterCircles;
        gadget->_boneName = eString("wing");
        gadget->begin(actor, nullptr);
      },
      "Cannot find bone wing in actor goose");
  EXPECT_DEATH(
      {
        prepareToDie();
        world->add(257);
      },
      "numCircles 257 is outside 0 to 256\\.");
}

// The scene's ambient emitter, recording what it is told to play.
class WaterCirclesSoundLog : public eSndEmiterAmb {
 public:
  struct Play {
    eSample* sample;
    float volume, pitch, pan;
  };
  eSound* play(eSample* sample, float volume, float pitch, float pan) override {
    played.push_back({sample, volume, pitch, pan});
    return nullptr;
  }
  std::vector<Play> played;
};

class WaterCirclesSoundTest : public EmitterSoundTest {
 protected:
  void SetUp() override {
    EmitterSoundTest::SetUp();
    previous = eScene::getCurrent();
    std::filesystem::create_directories(_folders.root() + "sound/zib");
    // Creating splash.wav under sound/zib gives the pools a sample, which the test then requires.
    sample("zib/splash.wav");
  }
  void TearDown() override {
    eScene::setCurrent(previous);
    EmitterSoundTest::TearDown();
  }
  eScene* previous = nullptr;
};

TEST_F(WaterCirclesSoundTest, TheSplashSoundKeepsAFifthOfItsVolumeAtAnyDistance) {
  WaterWorld world;
  WaterCirclesSoundLog* log = new WaterCirclesSoundLog;
  // The pools take the scene's ambient emitter by this name, so naming the log this way routes the
  // splash sound to it.
  log->setName(eString("&SceneAmbSndEmtr"));
  log->attachTo(world.scene, 0);
  eWaterCircles* gadget = world.add();
  EXPECT_EQ(log, world.pools()->_ambientEmitter.get()) << "the scene's own";
  eSample* splash = world.pools()->_sample;
  ASSERT_TRUE(splash);
  WaterWorld::say(gadget, "splash");
  // Sound is off unless _playSound is set, so this first splash plays nothing.
  EXPECT_EQ(0u, log->played.size()) << "\"playSound\" is off";
  gadget->_playSound = true;
  const struct {
    float distance, volume;
  } rows[] = {{0, 0.36f}, {1000, 0.36f}, {5500, 0.18f}, {8200, 0.072f}, {100000, 0.072f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.distance);
    // The gadget's splash is near the origin, so the listener's x sets the distance.
    eListener::transform.position = ePoint3(row.distance, 0, 0);
    log->played.clear();
    WaterWorld::say(gadget, "splash");
    ASSERT_EQ(1u, log->played.size());
    EXPECT_EQ(splash, log->played[0].sample);
    EXPECT_NEAR(row.volume, log->played[0].volume, 1e-6f);
    EXPECT_EQ(1, log->played[0].pitch);
    EXPECT_EQ(0, log->played[0].pan);
  }
}

}  // namespace
