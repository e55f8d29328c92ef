// Particle emitters: the clock's step, the distance fade, where each shape
// places and aims its particles, the script commands, the archive record
// and the clocks it refuses, cloning, the hooks the hero's movement code
// calls, and the particles an emitter draws, read back from the test window.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "audio/EmitterKinds.h"
#include "core/lang/Cloner.h"
#include "core/math/AxisAngle.h"
#include "game/hero/EffectsSeam.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "scene/DebugKeys.h"
#include "tests/particle/emit_fixture.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/stream_capture.h"

namespace {

// The emitter written alone (a record holds no parent) and read back.
template <class T>
eRef<T> reloaded(T* fx, int32_t version = 137) {
  // fx is saved detached and reattached afterwards, so the record carries no parent link and the
  // copy read back has none.
  eRef<eGroup> parent = fx->getParent();
  // keep holds a reference while fx has no parent, so the detach cannot drop its last one.
  eRef<T> keep = fx;
  fx->detachFromParent();
  const ArchiveBytes bytes = saved(fx, version);
  if (parent) parent->attachChild(fx, -1);
  return loadedRef<T>(bytes, 70);
}

// Each coordinate is compared on its own within the tolerance, so a failure names the axis that is
// off.
void expectNear(const ePoint3& want, const ePoint3& got, float tolerance = 1e-4f) {
  EXPECT_NEAR(want.x, got.x, tolerance);
  EXPECT_NEAR(want.y, got.y, tolerance);
  EXPECT_NEAR(want.z, got.z, tolerance);
}

TEST_F(EmitTest, StepsAreClampedAndAKillForgetsThePreviousTime) {
  ePointEmiter* fx = makeEmitter<ePointEmiter>();
  struct Advance {
    float time;
    float step;
    const char* why;
  };
  // Worked steps: 100.25 - 100 gives 0.25; 600 - 100.25 is 499.75, clamped to 1; a repeated or
  // earlier time gives the floor of 0.001 rather than a zero or negative step; the first advance,
  // with no previous time, uses 0.5.
  const Advance advances[] = {
      {100, 0.5f, "the first advance after construction"},
      {100.25f, 0.25f, "an ordinary frame"},
      {600, 1, "a long pause"},
      {600, 0.001f, "the same time again"},
      {599, 0.001f, "time running back"},
  };
  for (const Advance& a : advances) {
    fx->advance(a.time, place);
    EXPECT_FLOAT_EQ(a.step, fx->_step) << a.why;
    EXPECT_EQ(a.time, fx->_previousTime) << a.why;
  }
  // A kill sets the previous time to -1, so the next advance counts as a first one and the clock
  // restarts from its 0.5 step.
  fx->kill(false);
  EXPECT_EQ(-1, fx->_previousTime);
  fx->advance(2000, place);
  EXPECT_FLOAT_EQ(0.5f, fx->_step) << "the first advance after a kill";
  EXPECT_FLOAT_EQ(0.5f, fx->_ctrl._time);

  // Paused: the time moves on, but no place is copied, no clock advances
  // and nothing spawns.
  fx->setPaused(true);
  const int32_t live = setOf(fx)->_numParticles;
  // The place moves to (5, 5, 5), yet the emitter's position must stay at the origin.
  place->_world.position = ePoint3(5, 5, 5);
  fx->advance(2000.5f, place);
  EXPECT_EQ(2000.5f, fx->_previousTime);
  EXPECT_FLOAT_EQ(0.5f, fx->_ctrl._time);
  EXPECT_EQ(ePoint3(0, 0, 0), fx->_position);
  EXPECT_EQ(live, setOf(fx)->_numParticles);
}

TEST_F(EmitTest, DistantEffectsSpawnAtTheirSetsDensity) {
  struct Case {
    float distance;
    float scale;
    float fade;
    int32_t spawned;  // of 5 wanted, density 0.5
  };
  // At rate 10 the first step of 0.5 wants 5 births, and at full fade a density of 0.5 keeps 3.
  // The threshold is 32000 times the size of the scale: 31999 keeps all, 32000 fades fully, scale
  // 2 moves the threshold to 64000, and scale -2 acts as 2.
  const Case cases[] = {
      {31999, 1, 0, 5},
      {32000, 1, 1, 3},
      {100000, 1, 1, 3},
      {63999, 2, 0, 5},
      {64000, 2, 1, 3},
      {64000, -2, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " at scale " << c.scale);
    eRef<eTransform> at = new eTransform(eString("at"), nullptr);
    // The current and previous places match, so the emitter stands still and only the distance
    // along z and the scale vary between cases.
    at->_world.position = at->_prevWorld.position = ePoint3(1, 2, 3);
    at->_world.scale = c.scale;
    observeFrom(ePoint3(1, 2, 3 + c.distance));
    ePointEmiter* fx = makeEmitter<ePointEmiter>(true, 10, 64, 100, at);
    fx->advance(0, at);
    EXPECT_EQ(c.fade, fx->_distanceFade);
    EXPECT_EQ(0, fx->_lodLevel);
    EXPECT_EQ(c.spawned, setOf(fx)->_numParticles);
  }
  // Without an observer nothing is thinned.
  testObserver = nullptr;
  ePointEmiter* fx = makeEmitter<ePointEmiter>();
  // The fade is forced to 1 first, so the advance must clear it back to 0.
  fx->_distanceFade = 1;
  fx->advance(0, place);
  EXPECT_EQ(0, fx->_distanceFade);
}

TEST_F(EmitTest, AnEmptyFadeRampFadesFullyFromTheNearDistanceOn) {
  // Between near and far the fade rises linearly: 1500 is half way from 1000 to 2000, so it gives
  // 0.5. When near equals far the ramp is empty, and the fade jumps from 0 below near to 1 at near
  // and beyond.
  const struct {
    float nearDistance, farDistance, distance, scale, fade;
  } cases[] = {
      {1000, 1000, 999, 1, 0}, {1000, 1000, 1000, 1, 1}, {1000, 1000, 1001, 1, 1},
      {1000, 2000, 1000, 1, 0}, {1000, 2000, 1500, 1, 0.5f},
      // Scale 0 at the observer's own place: the ramp is empty too.
      {1000, 2000, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nearDistance << ".." << c.farDistance << " at " << c.distance);
    observeFrom(ePoint3(1, 2, 3 + c.distance));
    ePointEmiter* fx = makeEmitter<ePointEmiter>();
    fx->_nearDistance = c.nearDistance;
    fx->_farDistance = c.farDistance;
    // updateLOD is called directly with the emitter's place and scale, so no advance or spawn
    // takes part.
    fx->updateLOD(ePoint3(1, 2, 3), c.scale);
    EXPECT_EQ(c.fade, fx->_distanceFade);
  }
}

TEST_F(EmitTest, APointSpawnsAlongItsPathWithTheOldestBirthFirst) {
  ePointEmiter* fx = makeEmitter<ePointEmiter>();
  place->_prevWorld.position = ePoint3(0, 0, 0);
  place->_world.position = ePoint3(8, 0, 0);
  fx->advance(10, place);  // a step of 0.5 at rate 8: four births
  const eParticleSet* set = setOf(fx);
  ASSERT_EQ(4, set->_numParticles);
  const float x[] = {6, 4, 2, 0};  // weights 0.75, 0.5, 0.25, 0 from A toward B
  const float born[] = {0, 0.125f, 0.25f, 0.375f};
  // The pool holds the births in slot order: each slot is 0.125 later than the one before (a step
  // of 0.5 shared by four births) and 2 units nearer the old place A, and the last one is born at
  // A.
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ePoint3(x[i], 0, 0), set->_pool[i].birthPosition) << i;
    EXPECT_EQ(born[i], set->_pool[i].birthTime) << i;
    // Directions drawn from the point's cone are unit length whatever the draw.
    EXPECT_NEAR(1, set->_pool[i].direction.length(), 1e-5f);
  }
}

TEST_F(EmitTest, SpheresAimAtOrAwayFromTheirCentre) {
  for (const bool inward : {true, false}) {
    SCOPED_TRACE(inward ? "inward" : "outward");
    eRef<eTransform> at = new eTransform(eString("at"), nullptr);
    at->_world.position = at->_prevWorld.position = ePoint3(100, 50, 0);
    at->_world.scale = 0.5f;
    at->_world.rotation = eAxisAngle{ePoint3(0, 0, 1), 10000}.toQuat();  // spheres are not turned
    eSphereEmiter* fx = makeEmitter<eSphereEmiter>(true, 40, 64, 100, at);
    fx->setInward(inward);
    fx->advance(0, at);
    const eParticleSet* set = setOf(fx);
    // Rate 40 over the first 0.5 step gives 20 births.
    ASSERT_EQ(20, set->_numParticles);
    for (int32_t i = 0; i < set->_numParticles; ++i) {
      // The sphere's default radius of 256 at scale 0.5 puts each birth 128 from the centre, so
      // dividing by 128 gives the unit outward direction; inward spheres aim along its negation.
      const ePoint3 out = (set->_pool[i].birthPosition - ePoint3(100, 50, 0)) * (1 / 128.0f);
      expectNear(inward ? out * -1.0f : out, set->_pool[i].direction);
      EXPECT_NEAR(1, out.length(), 1e-4f);
    }
  }
}

TEST_F(EmitTest, PlanesAndLinesEmitFromTheirTurnedShape) {
  // A quarter turn about x: local +z becomes world +y, local y world -z.
  place->_world.rotation = eAxisAngle{ePoint3(1, 0, 0), 16384}.toQuat();
  place->_world.position = place->_prevWorld.position = ePoint3(10, 0, 0);
  place->_world.scale = 2;
  // Rate 8 over the first 0.5 step gives four births for each shape.
  ePlaneEmiter* plane = makeEmitter<ePlaneEmiter>();
  plane->setWidth(10);
  plane->setHeight(4);
  eLineEmiter* line = makeEmitter<eLineEmiter>();
  // A cone of 0 makes every line particle leave along the normal.
  line->setConeAngle(0);
  line->reset(nullptr);  // the ends from the parent's turn and scale
  // The line lies along x, the axis of the turn, so its ends stay on x.
  expectNear(ePoint3(-128, 0, 0), line->_endA);
  expectNear(ePoint3(128, 0, 0), line->_endB);
  line->kill(false);  // without the particles of the restart's prewarm
  plane->advance(0, place);
  line->advance(0, place);
  // Local +z turned a quarter about x is world +y, so both shapes aim along it.
  const ePoint3 normal(0, 1, 0);
  for (eParticleEmiter* fx : {static_cast<eParticleEmiter*>(plane), static_cast<eParticleEmiter*>(line)}) {
    const eParticleSet* set = setOf(fx);
    ASSERT_EQ(4, set->_numParticles);
    for (int32_t i = 0; i < set->_numParticles; ++i) {
      const eParticle& p = set->_pool[i];
      expectNear(normal, p.direction);
      const ePoint3 d = p.birthPosition - ePoint3(10, 0, 0);
      if (fx == plane) {
        // The rectangle spans local x (world x) and local y (world z), both doubled.
        EXPECT_NEAR(0, d.y, 1e-4f);
        // A width of 10 and a height of 4, halved and then doubled by the scale, give half extents
        // of 10 and 4.
        EXPECT_LE(std::abs(d.x), 10);
        EXPECT_LE(std::abs(d.z), 4);
      } else {
        EXPECT_NEAR(0, d.y, 1e-4f);
        EXPECT_NEAR(0, d.z, 1e-4f);
        EXPECT_LE(std::abs(d.x), 128);
      }
    }
  }
}

TEST_F(EmitTest, AnglesStayWithinTheSineTable) {
  ePointEmiter* fx = makeEmitter<ePointEmiter>(true, 2000, 2048);
  // Cones above 360 clamp to 360, and negative or NaN azimuth ranges clamp to 0.
  fx->setConeAngle(400);
  fx->setAzimuthRange(-10);
  EXPECT_EQ(360, fx->getConeAngle());
  EXPECT_EQ(0, fx->getAzimuthRange());
  fx->setAzimuthRange(NAN);
  EXPECT_EQ(0, fx->getAzimuthRange());
  fx->setAzimuthRange(360);
  fx->advance(0, place);  // a thousand draws over the whole range
  // 2000 per tick over the first 0.5 step is 1000, below the maximum of 2048, so no birth is
  // refused.
  EXPECT_EQ(1000, setOf(fx)->_numParticles);

  // Stored angles out of range are clamped as they load.
  fx->_coneAngle = 400;
  fx->_azimuthRange = -10;
  eRef<ePointEmiter> back = reloaded(fx);
  ASSERT_TRUE(back);
  EXPECT_EQ(360, back->getConeAngle());
  EXPECT_EQ(0, back->getAzimuthRange());
}

TEST_F(EmitTest, StopEmitEmptiesAndDisablesAndPlayResumesFromTimeZero) {
  ePointEmiter* fx = makeEmitter<ePointEmiter>();
  for (int32_t t = 0; t < 5; ++t) fx->advance(float(t), place);
  // Advances at 0 to 4 give 0.5 for the first and then 1 each, a clock of 4.5, and 8 x 4.5 = 36
  // births.
  ASSERT_EQ(36, setOf(fx)->_numParticles);
  // tell returns 1 when the emitter handles the command; stopEmit empties the sets and pauses at
  // once, but the disabling waits for an update.
  EXPECT_EQ(1, tell(fx, "stopEmit"));
  EXPECT_EQ(0, setOf(fx)->_numParticles);
  EXPECT_TRUE(fx->isPaused());
  place->update(nullptr, 1, 5, nullptr, false);
  EXPECT_FALSE(fx->hasFlag(NF_ENABLED)) << "at the next update";
  EXPECT_FALSE(place->hasFlag(NF_ENABLED)) << "the emitter is its parent's only child";

  EXPECT_EQ(1, tell(fx, "play"));
  EXPECT_FALSE(fx->isPaused());
  EXPECT_TRUE(fx->hasFlag(NF_ENABLED));
  EXPECT_TRUE(place->hasFlag(NF_ENABLED));
  fx->advance(9, place);
  EXPECT_FLOAT_EQ(0.5f, fx->_ctrl._time) << "from time 0";
  EXPECT_EQ(4, setOf(fx)->_numParticles) << "no prewarm";

  // The scene's reset is a restart: a looping set runs ahead 450 ticks.
  fx->reset(nullptr);
  EXPECT_FLOAT_EQ(450, fx->_ctrl._time);
  // The prewarm fills the set to its maximum of 64.
  EXPECT_EQ(64, setOf(fx)->_numParticles);
  EXPECT_EQ(1, tell(fx, "kill"));
  EXPECT_EQ(0, setOf(fx)->_numParticles);
  EXPECT_FALSE(fx->isPaused()) << "not stopped";
}

TEST_F(EmitTest, CommandsReachTheSetsAndOtherMessagesTheGroup) {
  ePointEmiter* fx = makeEmitter<ePointEmiter>();
  eParticleSet* set = setOf(fx);
  fx->advance(0, place);  // the clock at 0.5
  fx->setPaused(true);
  EXPECT_EQ(1, tell(fx, "finishEmit"));
  EXPECT_EQ(1, set->_stopped);
  EXPECT_TRUE(fx->isPaused()) << "finishing does not unpause";
  EXPECT_EQ(1, tell(fx, "startEmit"));
  EXPECT_EQ(0, set->_stopped);
  EXPECT_FALSE(fx->isPaused());
  EXPECT_EQ(4, set->_expiredCount) << "counted from the clock's time: 8 x 0.5";
  fx->setPaused(true);
  // restartThenPlay both unpauses and sets the clock back to 0.
  EXPECT_EQ(1, tell(fx, "restartThenPlay"));
  EXPECT_FALSE(fx->isPaused());
  EXPECT_EQ(0, fx->_ctrl._time);
  eRef<eGroup> plain = new eGroup;
  // A message the emitter does not take as a command falls through to the group's handling, so the
  // answer matches a plain group's.
  EXPECT_EQ(tell(plain, "hide"), tell(fx, "hide"));

  // The re-anchoring: the parent's world from its local transform, and no
  // trail from the old place.
  place->_local.position = ePoint3(7, 0, 0);
  place->_prevWorld.position = ePoint3(-50, 0, 0);
  tell(fx, "startEmit");
  // The two checks show that startEmit rebuilt the world from the local (7, 0, 0) and set the
  // previous world equal to it, leaving no path back to -50.
  EXPECT_EQ(ePoint3(7, 0, 0), place->_world.position);
  EXPECT_EQ(ePoint3(7, 0, 0), place->_prevWorld.position);
}

TEST_F(EmitTest, OneShotEffectsLoadPausedAndSwitchOffWhenFinished) {
  // The emitter does not loop and has rate 1, at most 8 particles of life 3, and a cycle of 4
  // ticks.
  ePointEmiter* fx = makeEmitter<ePointEmiter>(false, 1, 8, 3);
  fx->_ctrl._duration = 4;
  // holder sits above place, so updating it reaches the emitter and shows place being switched off
  // with it.
  eRef<eGroup> holder = new eGroup(eString("holder"), nullptr);
  holder->attachChild(place, -1);
  eRef<ePointEmiter> loaded = reloaded(fx);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->isPaused());
  EXPECT_TRUE(loaded->isStopped());
  EXPECT_TRUE(fx->isPaused()) << "writing applies the same";

  // The original was paused by the write too, so it is unstopped and played before the run.
  fx->setStopped(false);
  tell(fx, "play");
  float time = 0;
  for (; time < 10 && fx->hasFlag(NF_ENABLED); ++time) holder->update(nullptr, 1, time, nullptr, false);
  EXPECT_EQ(5, time) << "0.5, then 1 per update, up to the duration of 4";
  EXPECT_TRUE(fx->_ctrl.isFinished());
  // The emitter is place's only child, so place is switched off with it.
  EXPECT_FALSE(place->hasFlag(NF_ENABLED));
  tell(fx, "play");
  holder->update(nullptr, 1, time, nullptr, false);
  EXPECT_FALSE(fx->hasFlag(NF_ENABLED)) << "play alone does not restart a finished effect";
  tell(fx, "restartThenPlay");
  // The restart takes effect at the next update, which again opens with the 0.5 step.
  holder->update(nullptr, 1, ++time, nullptr, false);
  EXPECT_TRUE(fx->hasFlag(NF_ENABLED));
  EXPECT_FLOAT_EQ(0.5f, fx->_ctrl._time);
}

TEST_F(EmitTest, RecordsKeepTheirFieldsAcrossVersions) {
  eLineEmiter* fx = makeEmitter<eLineEmiter>();
  fx->setConeAngle(12);
  fx->setAzimuthRange(90);
  fx->_nearDistance = 100;
  fx->_farDistance = 200;
  fx->_frameCounter = 77;
  fx->setLength(33);
  fx->_soundName = eString("fx.wav");
  // attachSoundEmiter makes a sound node that is both a child of the emitter and linked to it, and
  // the record keeps the link.
  fx->attachSoundEmiter();
  // A sound node nobody links is dropped as it loads.
  eRef<eSphereEmiter> sphere = makeEmitter<eSphereEmiter>();
  sphere->setRadius(9);
  sphere->setInward(false);
  sphere->attachChild(new eSndEmiterOmni(1, 2), -1);

  eRef<eLineEmiter> back = reloaded(fx);
  ASSERT_TRUE(back);
  EXPECT_EQ(12, back->getConeAngle());
  EXPECT_EQ(90, back->getAzimuthRange());
  EXPECT_EQ(100, back->_nearDistance);
  EXPECT_EQ(200, back->_farDistance);
  EXPECT_EQ(77, back->_frameCounter);
  EXPECT_EQ(33, back->getLength());
  EXPECT_FALSE(back->isPaused());
  EXPECT_STREQ("fx.wav", back->_soundName.c_str());
  EXPECT_TRUE(back->_ownsSoundEmiter);
  ASSERT_TRUE(back->_soundEmiter);
  EXPECT_EQ(back.get(), back->_soundEmiter->getParent());
  eRef<eSphereEmiter> sphereBack = reloaded(sphere.get());
  ASSERT_TRUE(sphereBack);
  EXPECT_EQ(9, sphereBack->getRadius());
  EXPECT_FALSE(sphereBack->isInward());
  EXPECT_EQ(1, sphereBack->childCount()) << "only the set";

  // Only a child is linked: anything else would hold the tree in a cycle.
  eRef<ePointEmiter> odd = new ePointEmiter;
  // This sound node is linked but never attached, so the load finds that it is no child.
  odd->_soundEmiter = new eSndEmiterOmni;
  std::string warned;
  eRef<ePointEmiter> oddBack;
  {
    StreamCapture capture(std::clog);
    oddBack = reloaded(odd.get());
    warned = capture.text();
  }
  ASSERT_TRUE(oddBack);
  EXPECT_FALSE(oddBack->_soundEmiter);
  // The warning names the emitter, here with an empty name.
  EXPECT_EQ("eParticleEmiter \"\": the linked sound emitter is no child; dropped\n", warned);

  // Version 104: no sound fields. (Records before 71 lack the paused byte,
  // but no node record before 86 loads.)
  fx->_paused = true;
  eRef<eLineEmiter> old = reloaded(fx, 104);
  ASSERT_TRUE(old);
  EXPECT_EQ(12, old->getConeAngle());
  EXPECT_EQ(33, old->getLength());
  EXPECT_FALSE(old->isPaused()) << "the stopped byte decides";
  EXPECT_TRUE(old->_soundName.isEmpty());
  EXPECT_FALSE(old->_soundEmiter);
  // The count holds the set and the sound node attached above; with no link in this version the
  // node stays a plain child.
  EXPECT_EQ(2, old->childCount()) << "an unlinked sound node of an old record stays";

  // A stored frame count at its limit wraps round at the next advance.
  eRef<ePointEmiter> counted = makeEmitter<ePointEmiter>();
  counted->_frameCounter = std::numeric_limits<int32_t>::max();
  eRef<ePointEmiter> countedBack = reloaded(counted.get());
  ASSERT_TRUE(countedBack);
  EXPECT_EQ(std::numeric_limits<int32_t>::max(), countedBack->_frameCounter);
  countedBack->advance(0, place);
  // One advance adds one to the count, which wraps from the largest int32_t to the smallest.
  EXPECT_EQ(std::numeric_limits<int32_t>::min(), countedBack->_frameCounter);
}

using EmitDeathTest = EmitTest;

TEST_F(EmitDeathTest, AClockOutsideAFiniteCycleIsRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float time, duration;
    const char* message;
  } rows[] = {
      {0, 0, "<memory image>: particle emitter \"fx\" has a clock at 0 ticks in a cycle of 0 ticks\\."},
      {0, -5, "has a clock at 0 ticks in a cycle of -5 ticks\\."},
      {0, inf, "has a clock at 0 ticks in a cycle of inf ticks\\."},
      {0, std::numeric_limits<float>::quiet_NaN(), "has a clock at 0 ticks in a cycle of nan ticks\\."},
      {inf, 1000, "has a clock at inf ticks in a cycle of 1000 ticks\\."},
  };
  // Each row stores an unusable cycle (zero, negative, infinite or NaN) or an infinite time, and
  // the load must end the process with the row's message; the period is escaped because the
  // pattern is a regular expression.
  for (const auto& row : rows) {
    ePointEmiter* fx = makeEmitter<ePointEmiter>();
    fx->_ctrl._time = row.time;
    fx->_ctrl._duration = row.duration;
    EXPECT_DEATH(reloaded(fx), row.message);
  }
}

TEST_F(EmitTest, ClonesCopyTheSettingsAndTheirOwnSoundLink) {
  ePlaneEmiter* fx = makeEmitter<ePlaneEmiter>();
  fx->setWidth(3);
  fx->setConeAngle(20);
  fx->_ctrl._duration = 77;
  fx->_soundName = eString("fx.wav");
  fx->attachSoundEmiter();
  fx->advance(0, place);
  eCloner cloner(1);
  eRef<ePlaneEmiter> copy = cloner.cloneAs(fx);
  EXPECT_EQ(3, copy->getWidth());
  EXPECT_EQ(20, copy->getConeAngle());
  EXPECT_EQ(77, copy->_ctrl._duration);
  // The copy takes the settings and the cycle but starts with no previous time, no step and no
  // particles, though fx has already advanced and spawned.
  EXPECT_EQ(-1, copy->_previousTime);
  EXPECT_EQ(0, copy->_step);
  EXPECT_STREQ("fx.wav", copy->_soundName.c_str());
  ASSERT_TRUE(copy->_soundEmiter);
  // The copy gets a sound node of its own, parented to the copy, rather than sharing fx's.
  EXPECT_NE(fx->_soundEmiter, copy->_soundEmiter);
  EXPECT_EQ(copy.get(), copy->_soundEmiter->getParent());
  EXPECT_EQ(0, setOf(copy)->_numParticles);

  // Settings alone, onto another shape.
  fx->_nearDistance = 5;
  fx->setPaused(true);
  eRef<eSphereEmiter> other = new eSphereEmiter;
  // copySettings carries the shared emitter settings across shapes, pause and sound name included,
  // while the sphere keeps its own default radius of 256.
  other->copySettings(*fx);
  EXPECT_EQ(20, other->getConeAngle());
  EXPECT_EQ(77, other->_ctrl._duration);
  EXPECT_EQ(5, other->_nearDistance);
  EXPECT_TRUE(other->isPaused());
  EXPECT_STREQ("fx.wav", other->_soundName.c_str());
  EXPECT_FALSE(other->_soundEmiter) << "the link is not a setting";
  EXPECT_EQ(256, other->getRadius());

  // The bound: the box's centre and half its diagonal; none for an empty box.
  EXPECT_EQ(128, other->getBoundSphere().radius) << "the default";
  // For the box from (0, 0, 0) to (2, 4, 4), the centre is (1, 2, 2), the diagonal is sqrt(4 + 16
  // + 16) = 6, and half of that is 3.
  other->setBoundFromBox(eBox3{ePoint3(0, 0, 0), ePoint3(2, 4, 4)});
  EXPECT_EQ(ePoint3(1, 2, 2), other->getBoundSphere().centre);
  EXPECT_EQ(3, other->getBoundSphere().radius);
  other->setBoundFromBox(eBox3::emptyBox());
  // A radius of -1 marks that there is no bound.
  EXPECT_EQ(-1, other->getBoundSphere().radius);
}

TEST_F(EmitTest, TheHeroesHooksDimStartAndFinishRealEmitters) {
  ePointEmiter* fx = makeEmitter<ePointEmiter>();
  EXPECT_EQ(&eParticleEmiter::typeInfo, particleEmitterClass());
  // The hooks write the factors to the emitter's clock; finishEmit and startEmit set and clear
  // each set's stopped flag.
  theEffectsHooks.setEmitterAlphaFactor(fx, 0.25f);
  theEffectsHooks.setEmitterSizeFactor(fx, 2);
  EXPECT_EQ(0.25f, fx->_ctrl._alphaFactor);
  EXPECT_EQ(2, fx->_ctrl._sizeFactor);
  theEffectsHooks.finishEmit(fx);
  EXPECT_EQ(1, setOf(fx)->_stopped);
  fx->setPaused(true);
  theEffectsHooks.startEmit(fx);
  EXPECT_EQ(0, setOf(fx)->_stopped);
  EXPECT_TRUE(fx->isPaused()) << "starting does not unpause";
}

TEST_F(EmitTest, AnEmitterWithoutTransformWarnsAndEmitsAtTheOrigin) {
  eRef<ePointEmiter> fx = new ePointEmiter;
  fx->setName(eString("loose"));
  addSet(fx, 8, 8, 100, true);
  std::string text;
  {
    StreamCapture capture(std::clog);
    // begin looks for a transform above the emitter and warns on clog when it finds none.
    fx->begin();
    text = capture.text();
  }
  EXPECT_EQ("eParticleEmiter \"loose\": no transform above it; it emits at the origin\n", text);
  // With a null transform, births come at the origin, and rate 8 over the first 0.5 step gives 4.
  fx->advance(0, nullptr);
  EXPECT_EQ(ePoint3(0, 0, 0), setOf(fx)->_pool[0].birthPosition);
  EXPECT_EQ(4, setOf(fx)->_numParticles);
}

// A point emitter under a transform at (-10, 6) in the orthographic view
// of one unit per pixel: one still particle of half edge 4 in the set's colour.
TEST_F(EmitTest, ADrawnEmitterLightsItsSetsColourWhereItStands) {
  glwin::begin();
  // The view is one unit per pixel over a 64-pixel window, with the origin at its centre.
  glMatrixMode(GL_PROJECTION);
  glOrtho(-32, 32, -32, 32, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  eRef<eDrawContext> context = new eDrawContext;
  glEnable(GL_CULL_FACE);
  eRef<eObserver> observer = new eObserver;
  observer->setLocal(eSRP::identity());
  context->_observer = observer;
  place->_local.position = ePoint3(-10, 6, 0);
  place->computeWorld();
  place->_prevWorld = place->_world;  // standing still
  ePointEmiter* fx = makeEmitter<ePointEmiter>(true, 1, 1, 100);
  eParticleSet* set = setOf(fx);
  eRef<eMaterial> additive = new eMaterial(nullptr);
  additive->_flags = eMaterial::TM_ADDITIVE << 1;
  set->setMaterial(additive);
  set->_colorCtrl->_colorCurve._keys.clear();
  set->_colorCtrl->_colorCurve.addKey(0, ePoint3(0.25f, 0.5f, 0.75f));
  set->_colorCtrl->_colorCurve.addKey(1, ePoint3(0.25f, 0.5f, 0.75f));
  // Size 4 and zero rise and travel at both ends keep the particle still, with a half edge of 4.
  for (eLinearCtrl* curve : {&set->_posCtrl->_sizeCurve, &set->_posCtrl->_riseCurve, &set->_posCtrl->_travelCurve}) {
    const float value = curve == &set->_posCtrl->_sizeCurve ? 4 : 0;
    curve->_keys.clear();
    curve->addKey(0, value);
    curve->addKey(1, value);
  }
  // The set is rebaked so that the edited curves take effect.
  set->bakeControllers();
  context->setTransform(place);  // looping effects advance under the draw's transform
  // Rate 1 with a maximum of 1 keeps a single particle across the three frames; each frame is
  // cleared, so only the last draw is read.
  for (int32_t frame = 1; frame <= 3; ++frame) {
    context->_frame = frame;
    context->_animTime = float(frame);
    glClear(GL_COLOR_BUFFER_BIT);
    fx->innerDraw(*context);
  }
  EXPECT_EQ(1, set->_numParticles);
  const glwin::Bounds b = glwin::litBounds();
  // The centre (-10, 6) lands at pixel (22, 38), and a half edge of 4 spans pixels 18 to 25 and 34
  // to 41, an 8 by 8 square of 64 pixels.
  EXPECT_EQ(64, glwin::litPixels());
  EXPECT_EQ(18, b.x0);
  EXPECT_EQ(25, b.x1);
  EXPECT_EQ(34, b.y0);
  EXPECT_EQ(41, b.y1);
  // 0.25, 0.5 and 0.75 of 255 are 63.75, 127.5 and 191.25, read back as 0x40, 0x80 and 0xBF.
  EXPECT_EQ(0x4080BFu, glwin::pixel(21, 37)) << "(0.25, 0.5, 0.75) of 255";
  // Paused: neither advanced nor drawn.
  fx->setPaused(true);
  glClear(GL_COLOR_BUFFER_BIT);
  context->_frame = 4;
  fx->innerDraw(*context);
  EXPECT_EQ(0, glwin::litPixels());
  // The context's material, transform and observer and the cull state set for this test are put
  // back.
  context->setMaterial(nullptr, 0);
  glDisable(GL_CULL_FACE);
  context->setTransform(nullptr);
  context->_observer = nullptr;
}

// The debug key '?' outlines the plane's rectangle in white in its frame.
TEST_F(EmitTest, TheDebugKeyOutlinesTheShape) {
  glwin::begin();
  glMatrixMode(GL_PROJECTION);
  glOrtho(-32, 32, -32, 32, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  eRef<eDrawContext> context = new eDrawContext;
  eRef<ePlaneEmiter> fx = new ePlaneEmiter;
  fx->setWidth(20);
  fx->setHeight(10);
  fx->innerDraw(*context);
  EXPECT_EQ(0, glwin::litPixels()) << "off";
  // The key's count is saved and put back, so the setting does not outlast this draw.
  const uint8_t saved = getDebugKeyCount('?');
  setDebugKeyCount('?', 1);
  fx->innerDraw(*context);
  setDebugKeyCount('?', saved);
  EXPECT_TRUE(glwin::colourNear(22, 32, 0xFFFFFF)) << "the left edge";
  EXPECT_TRUE(glwin::colourNear(32, 37, 0xFFFFFF)) << "the top edge";
  // The edges at -10, 10, -5 and 5 lie on pixel boundaries.
  const glwin::Bounds b = glwin::litBounds();
  EXPECT_EQ(21, b.x0);
  EXPECT_EQ(41, b.x1);
  EXPECT_EQ(26, b.y0);
  EXPECT_EQ(37, b.y1);
  context->setMaterial(nullptr, 0);
}

}  // namespace
