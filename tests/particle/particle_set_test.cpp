// Particle sets: spawning across the frame, ageing and removal, the limits
// a loaded record must keep, the low-quality counts, and the particles
// drawn by a test emitter read back from the test window.
#include "particle/ParticleSet.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/lang/Cloner.h"
#include "core/math/Random.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "scene/Group.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// An emitter group of one point: particles are born at _place, still.
class ParticleSetEmitter : public eGroup, public eParticleSource {
 public:
  // The emitter owns its clock through a reference; advance moves it forward and beginPrewarm
  // clears it, so a prewarm always starts from time zero on the clock the test reads back.
  ParticleSetEmitter() : _clock(new eGlobalCtrl) {}
  eGlobalCtrl* getGlobalCtrl() override { return _clock; }
  bool hasAdvanced() const override { return _advanced; }
  float distanceFade() const override { return _fade; }
  // Every particle is placed at _place with no direction, so drawn particles stay where they were
  // born; the weight the set passes is recorded so a test can check how births spread over one
  // frame.
  void shape(eParticle& particle, float, float w) override {
    particle.birthPosition = _place;
    particle.direction = ePoint3(0, 0, 0);
    _weights.append(w);
  }
  // Counts each call and clears the clock before answering; setting _canPrewarm to false makes the
  // set refuse the prewarm, and RestartPrewarmsOnlyLoopingSets expects the set to end empty then.
  bool beginPrewarm() override {
    ++_prewarms;
    _clock->clear();
    return _canPrewarm;
  }
  float worldScale() const override { return 1; }
  // One frame: the clock moves by step and the set spawns.
  void advance(eParticleSet& set, float step) {
    _clock->advance(step);
    // hasAdvanced reports true to the set from the first frame driven this way on.
    _advanced = true;
    set.spawn(*this, _clock->getOutputs());
  }
  // Builds outputs for any time without touching the clock; size, alpha and speed are fixed at 1
  // so only time and step change from call to call.
  eGlobalCtrlOutputs at(float time, float step = 1) const {
    eGlobalCtrlOutputs o;
    o.time = time;
    o.step = step;
    o.size = o.alpha = o.speed = 1;
    return o;
  }

  eRef<eGlobalCtrl> _clock;
  bool _advanced = false;
  bool _canPrewarm = true;
  int32_t _prewarms = 0;
  float _fade = 0;
  ePoint3 _place;
  TArray<float> _weights;
};

// Drops every key and puts the same value at 0 and 1, so the curve gives that value across the
// range; setConstant(size, 4) is what gives the drawn squares their half edge of 4.
void setConstant(eLinearCtrl& curve, float value) {
  curve._keys.clear();
  curve.addKey(0, value);
  curve.addKey(1, value);
}

// The shared state every test here leaves as it found it.
class ParticleSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests reseed the global generator, so its seed is saved here and restored in TearDown.
    savedSeed = g_randomSeed;
    emitter = new ParticleSetEmitter;
    set = new eParticleSet;
    // The emitter holds the set from here on, which is why the fixture keeps only a raw pointer to
    // it.
    emitter->attachChild(set, -1);
  }
  void TearDown() override {
    g_randomSeed = savedSeed;
    // Low quality and the age keys are global, so they are reset for the next test whatever this
    // one left.
    setLowQualityParticles(false);
    for (int32_t& key : particleAgeKeys) key = 0;
  }
  // A set of the given rule, emptied and baked.
  void configure(float rate, int32_t max, float life, bool loop) {
    set->_rate = rate;
    set->_maxCount = max;
    set->_life = life;
    set->_loop = loop;
    // resetParticles(false) empties the set without a prewarm (true would prewarm a looping set),
    // and the controllers are baked after the rule and any curve edits are in place.
    set->resetParticles(false);
    set->bakeControllers();
  }

  uint32_t savedSeed = 0;
  eRef<ParticleSetEmitter> emitter;
  eParticleSet* set = nullptr;  // owned by the emitter
};

TEST_F(ParticleSetTest, LoopingSetsFillToTheMaximumAndOneShotsStopAfterIt) {
  for (const bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "looping" : "one-shot");
    configure(2, 10, 100, loop);
    int32_t live[7] = {};
    // Ageing runs before spawning in each tick, so a particle retired in a tick frees its place
    // for a birth in the same tick.
    for (int32_t t = 1; t <= 300; ++t) {
      const eGlobalCtrlOutputs o = emitter->at(float(t));
      set->ageParticles(o);
      // The first births are at times 0 and 0.5 with a life of 100, so no expiry is expected
      // before tick 100.
      if (t < 100) {
        EXPECT_EQ(set->_expiredCount, 0) << "time " << t;
      }
      set->spawn(*emitter, o);
      if (t <= 6) live[t] = set->_numParticles;
    }
    // At rate 2 a tick the set holds 2, 4, 6 and 8 after ticks 1 to 4, then stays capped at 10
    // from tick 5.
    EXPECT_EQ(live[1], 2);
    EXPECT_EQ(live[4], 8);
    EXPECT_EQ(live[5], 10);
    EXPECT_EQ(live[6], 10);
    // Looping: each retired particle is replaced, three lives and a bit.
    EXPECT_EQ(set->_spawnedCount, loop ? 33 : 10);
    // A one-shot set never replaces what it lost, so once its 10 have aged out nothing is left
    // alive.
    EXPECT_EQ(set->_numParticles, loop ? 10 : 0);
  }
  // Births spread across the frame: weights run 1 - 1/K, ... , 0.
  configure(2, 10, 100, true);
  emitter->_weights.clear();
  // Rate 2 at time 1 with step 1 gives two births: birth times 0 and 0.5 spread from the frame's
  // start across the step, while the weights handed to shape count down from 0.5 to 0.
  set->spawn(*emitter, emitter->at(1));
  ASSERT_EQ(emitter->_weights.count, 2);
  EXPECT_EQ(emitter->_weights[0], 0.5f);
  EXPECT_EQ(emitter->_weights[1], 0.0f);
  EXPECT_EQ(set->_pool[0].birthTime, 0.0f);
  EXPECT_EQ(set->_pool[1].birthTime, 0.5f);
}

TEST_F(ParticleSetTest, StartEmitAndDensityCountFromTheirBase) {
  configure(2, 10, 100, true);
  set->finishEmit();
  set->spawn(*emitter, emitter->at(299));
  EXPECT_EQ(set->_numParticles, 0) << "stopped";
  // Restarting at time 300 moves the base to 600, rate 2 times time 300, so nothing is owed at 300
  // and the next tick owes 2.
  set->startEmit(emitter->at(300));
  EXPECT_EQ(set->_expiredCount, 600);
  set->spawn(*emitter, emitter->at(300));
  EXPECT_EQ(set->_numParticles, 0);
  set->spawn(*emitter, emitter->at(301));
  EXPECT_EQ(set->_numParticles, 2);

  // Density 0.5 far away: of 10 wanted with 4 alive, one more.
  configure(1, 20, 100, true);
  set->_numParticles = 4;
  // A fade of 1 is the far case: density 0.5, so rate 1 at time 10 wants 10, half of which is 5,
  // and with 4 alive one more is born.
  emitter->_fade = 1;
  set->spawn(*emitter, emitter->at(10));
  EXPECT_EQ(set->_numParticles, 5);
  set->_density = 7;  // out of range: all are kept
  set->spawn(*emitter, emitter->at(10));
  EXPECT_EQ(set->_numParticles, 10);
  // The out-of-range density is written back as 1, not only ignored for that frame.
  EXPECT_EQ(set->_density, 1.0f);
}

TEST_F(ParticleSetTest, AgeingKeepsKeysInRangeAndLivesAtLeastOneTick) {
  configure(5, 64, 30, true);
  // A variation of 1.5 on a life of 30 with seed 18 draws some lives below one tick, and steps of
  // 0.75 make ages fractional.
  set->_lifeVariation = 1.5f;
  g_randomSeed = 18;
  int32_t shortLived = 0;
  for (int32_t t = 1; t <= 120; ++t) {
    const eGlobalCtrlOutputs o = emitter->at(float(t) * 0.75f, 0.75f);
    set->ageParticles(o);
    for (int32_t i = 0; i < set->_numParticles; ++i) {
      // Keys are the particle's age scaled to 0 to 65534 of its life: age 15 of a life of 30 gives
      // 32767.
      ASSERT_GE(particleAgeKeys[i], 0);
      ASSERT_LT(particleAgeKeys[i], 65535) << "particle " << i << " at " << o.time;
      // The key belongs to the compacted record at the same place.
      const eParticle& p = set->_pool[i];
      EXPECT_EQ(particleAgeKeys[i], int32_t((o.time - p.birthTime) * 65535 / p.life));
    }
    const int32_t before = set->_numParticles;
    set->spawn(*emitter, o);
    for (int32_t i = before; i < set->_numParticles; ++i) {
      // Any life drawn below one tick is raised to exactly 1, which shortLived counts.
      ASSERT_GE(set->_pool[i].life, 1.0f);
      shortLived += set->_pool[i].life == 1.0f;
    }
  }
  EXPECT_GT(shortLived, 0) << "a third of the draws give a life below 1";
  EXPECT_GT(set->_expiredCount, 0);
}

TEST_F(ParticleSetTest, ArchivesKeepTheRuleAndLowQualityLowersTheCounts) {
  // Rate 40 at time 1 spawns 40 on the first frame, well under the maximum of 200.
  configure(40, 200, 90, true);
  set->_sizeVariation = 0.25f;
  set->_reservedWords[2] = 0xABCD;
  set->_density = 0.75f;
  set->spawn(*emitter, emitter->at(1));
  ASSERT_EQ(set->_numParticles, 40);
  // Saved on its own: a parented node takes its parent along.
  eRef<eParticleSet> held = set;
  emitter->detachChild(set);
  const ArchiveBytes bytes = saved(set);
  EXPECT_EQ(set->getName(), eString("Particle Set"));
  // Saving changes the live set too: its density reads 0.5 afterwards.
  EXPECT_EQ(set->_density, 0.5f);

  eRef<eParticleSet> copy = loadedRef<eParticleSet>(bytes);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->_maxCount, 200);
  EXPECT_EQ(copy->_numParticles, 40);
  // The loaded pool is sized to the maximum, not to the 40 live records.
  EXPECT_EQ(copy->_pool.count, 200);
  EXPECT_EQ(copy->_pool[39].birthTime, set->_pool[39].birthTime);
  EXPECT_EQ(copy->_pool[39].life, 90.0f);
  EXPECT_EQ(copy->_pool[40].life, 1.0f) << "records past the live count are zero, read as one tick";
  EXPECT_EQ(copy->_reservedWords[2], 0xABCDu);
  EXPECT_EQ(copy->_sizeVariation, 0.25f);
  // A loaded set has no frame updated yet, the same -1 a clone starts with.
  EXPECT_EQ(copy->_lastUpdateFrame, -1);
  EXPECT_TRUE(copy->hasFlag(NF_NO_VFC));

  const struct {
    float rate;
    int32_t max, live;
    float wantRate;
    int32_t wantMax, wantLive;
  } rows[] = {{40, 200, 40, 10, 50, 40}, {40, 200, 120, 10, 50, 50}, {8, 100, 3, 4, 50, 3},
              {4, 128, 0, 2, 64, 0},     {4, 129, 0, 1, 32, 0},      {3, 8, 8, 3, 8, 8}};
  setLowQualityParticles(true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.max);
    configure(row.rate, row.max, 90, true);
    set->_numParticles = row.live;
    // Every row is saved and loaded again with low quality switched on.
    eRef<eParticleSet> low = loadedRef<eParticleSet>(saved(set));
    EXPECT_EQ(low->_rate, row.wantRate);
    EXPECT_EQ(low->_maxCount, row.wantMax);
    EXPECT_EQ(low->_numParticles, row.wantLive);
    EXPECT_EQ(low->_pool.count, row.wantMax);
    EXPECT_EQ(low->capacity(), row.wantMax);
  }
}

TEST_F(ParticleSetTest, ClonesShareTheControllersAndStartEmpty) {
  configure(2, 10, 100, true);
  set->_oscVariation1 = 0.5f;
  set->spawn(*emitter, emitter->at(3));
  eCloner cloner(0);
  // The clone shares the controller objects by pointer and copies settings such as _oscVariation1,
  // but starts with no live or spawned particles in a pool of the maximum.
  eRef<eParticleSet> twin = static_cast<eParticleSet*>(set->clone(cloner));
  EXPECT_EQ(twin->_posCtrl.get(), set->_posCtrl.get());
  EXPECT_EQ(twin->_colorCtrl.get(), set->_colorCtrl.get());
  EXPECT_EQ(twin->_numParticles, 0);
  EXPECT_EQ(twin->_spawnedCount, 0);
  EXPECT_EQ(twin->_pool.count, 10);
  EXPECT_EQ(twin->_oscVariation1, 0.5f);
  EXPECT_EQ(twin->_lastUpdateFrame, -1);
}

TEST_F(ParticleSetTest, RestartPrewarmsOnlyLoopingSets) {
  configure(2, 10, 100, false);
  set->resetParticles(true);
  // A one-shot set is reset without a call to beginPrewarm.
  EXPECT_EQ(emitter->_prewarms, 0);
  set->_loop = 1;
  set->resetParticles(true);
  EXPECT_EQ(emitter->_prewarms, 1);
  // The prewarm drives the emitter's own clock, which beginPrewarm cleared, so the time it reached
  // is read straight from _clock.
  EXPECT_EQ(emitter->_clock->_time, 450.0f);
  EXPECT_EQ(set->_numParticles, 10);
  // Full from tick 5 on, each particle replaced when its 100 ticks are up.
  EXPECT_EQ(set->_expiredCount, 40);
  EXPECT_EQ(set->_spawnedCount, 50);
  emitter->_canPrewarm = false;
  set->resetParticles(true);
  // A refused prewarm leaves the set empty rather than partly filled.
  EXPECT_EQ(set->_numParticles, 0);
}

using ParticleSetDeathTest = ParticleSetTest;

TEST_F(ParticleSetDeathTest, RecordsBeyondTheirLimitsAreRefused) {
  const struct {
    int32_t live, max, pool;
    float life;
    const char* message;
  } rows[] = {
      {3000, 10, 10, 1, "<memory image>: particle set \"spray\" holds 3000 live particles, maximum 10, in a pool "
                        "of 10; at most 2048\\."},
      {11, 10, 10, 1, "holds 11 live particles, maximum 10, in a pool of 10"},
      {2, 10, 12, 1, "holds 2 live particles, maximum 10, in a pool of 12"},
      {0, 3000, 3000, 1, "<memory image>: particle set \"spray\" has a pool of 3000 particles; at most 2048\\."},
      {0, 10, 10, 0, "<memory image>: particle set \"spray\" has a life of 0 ticks\\."},
      {0, 10, 10, 65536, "<memory image>: particle set \"spray\" has a life of 65536 ticks; at most 65535\\."},
      {0, 10, 10, 1e9f, "has a life of 1e\\+09 ticks; at most 65535\\."},
      {0, 10, 10, std::numeric_limits<float>::infinity(), "has a life of inf ticks; at most 65535\\."},
  };
  // Each row breaks one limit the loader checks: at most 2048 live or pooled, live no more than
  // the maximum, a pool exactly the maximum, and a life from 1 to 65535 ticks, infinity included.
  for (const auto& row : rows) {
    eRef<eParticleSet> lone = new eParticleSet;
    lone->setName(eString("spray"));
    // The fields are written directly, past configure, so the archive carries values the loader
    // must reject.
    lone->_pool.setCount(row.pool);
    lone->_maxCount = row.max;
    lone->_numParticles = row.live;
    lone->_life = row.life;
    const ArchiveBytes bytes = saved(lone);
    // The load runs in a child process that must die with a message matching the row, where dots
    // and plus signs are escaped for the regular expression.
    EXPECT_DEATH(loaded(bytes), row.message);
  }
  // The longest life loads, a sample a tick in its tables.
  eRef<eParticleSet> longest = new eParticleSet;
  longest->_life = 65535;
  longest = loadedRef<eParticleSet>(saved(longest));
  ASSERT_TRUE(longest);
  // At the largest allowed life the travel table holds one sample for each of the 65535 ticks.
  EXPECT_EQ(65535, longest->_posCtrl->_travelCurve._tableSize);
}

// A test emitter at (-10, 6) under the orthographic view of one unit per
// pixel: still particles of half edge 4 and a constant colour, additive.
TEST_F(ParticleSetTest, SeededFramesLightTheEmittersSquare) {
  // glwin::begin opens the test window's context; the orthographic box maps -32 to 32 onto its 64
  // pixels in each axis.
  glwin::begin();
  glMatrixMode(GL_PROJECTION);
  glOrtho(-32, 32, -32, 32, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  eRef<eDrawContext> context = new eDrawContext;
  glEnable(GL_CULL_FACE);
  eRef<eObserver> observer = new eObserver;
  observer->setLocal(eSRP::identity());
  context->_observer = observer;
  eRef<eMaterial> additive = new eMaterial(nullptr);
  additive->_flags = eMaterial::TM_ADDITIVE << 1;
  // The material's additive flag reaches the colour controller through setMaterial, as the next
  // line checks.
  set->setMaterial(additive);
  EXPECT_TRUE(set->_colorCtrl->_additive);
  set->_colorCtrl->_colorCurve._keys.clear();
  // Each particle adds (64, 32, 16); five overlapping give (320, 160, 80), which clamps to
  // 0xFFA050.
  set->_colorCtrl->_colorCurve.addKey(0, ePoint3(64 / 255.0f, 32 / 255.0f, 16 / 255.0f));
  set->_colorCtrl->_colorCurve.addKey(1, ePoint3(64 / 255.0f, 32 / 255.0f, 16 / 255.0f));
  setConstant(set->_posCtrl->_sizeCurve, 4);
  // A zero rise keeps every particle at the emitter's point, so all five draw the same square.
  setConstant(set->_posCtrl->_riseCurve, 0);
  emitter->_place = ePoint3(-10, 6, 0);
  // configure comes after the curve edits because it bakes the controllers.
  configure(1, 16, 100, true);
  g_randomSeed = 18;
  set->innerDraw(*context);
  EXPECT_EQ(context->_particleUpdates, 0) << "nothing alive to update";
  for (int32_t frame = 1; frame <= 5; ++frame) {
    emitter->advance(*set, 1);
    context->resetStatistics();
    // The frame stamp lets the set see the second draw as the same frame and skip a second update.
    context->_frame = frame;
    glClear(GL_COLOR_BUFFER_BIT);
    set->innerDraw(*context);
    set->innerDraw(*context);  // the same frame again: no second update
    EXPECT_EQ(context->_particleUpdates, 1) << frame;
  }
  EXPECT_EQ(set->_numParticles, 5);
  EXPECT_EQ(set->_lastUpdateFrame, 5);
  glClear(GL_COLOR_BUFFER_BIT);
  set->innerDraw(*context);
  const glwin::Bounds b = glwin::litBounds();
  // The emitter at (-10, 6) lands on pixel (22, 38); a half edge of 4 covers x 18 to 25 and y 34
  // to 41, 8 by 8 or 64 pixels.
  EXPECT_EQ(glwin::litPixels(), 64);
  EXPECT_EQ(b.x0, 18);
  EXPECT_EQ(b.x1, 25);
  EXPECT_EQ(b.y0, 34);
  EXPECT_EQ(b.y1, 41);
  EXPECT_EQ(glwin::pixel(20, 36), 0xFFA050u) << "5 x (64, 32, 16), clamped at 255";
  // The context's material, culling and observer are put back since the GL state outlives this
  // test.
  context->setMaterial(nullptr, 0);
  glDisable(GL_CULL_FACE);
  context->_observer = nullptr;
}

// A one-shot set stops at its maximum inside the frame that reaches it: the
// frame that wants 3 more with 9 spawned adds 1, not 3.
TEST_F(ParticleSetTest, OneShotSetsStopAtExactlyTheirMaximumWithinAFrame) {
  // Rate 3 with a maximum of 10 and a life of 3 ticks: the fourth tick may add only 1.
  configure(3, 10, 3, false);
  std::vector<int32_t> spawned;
  for (int32_t t = 1; t <= 7; ++t) {
    const eGlobalCtrlOutputs o = emitter->at(float(t));
    set->ageParticles(o);
    set->spawn(*emitter, o);
    spawned.push_back(set->_spawnedCount);
  }
  EXPECT_EQ((std::vector<int32_t>{3, 6, 9, 10, 10, 10, 10}), spawned);
}

}  // namespace
