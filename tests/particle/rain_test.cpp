// Rain under the manual sound back end: begin's pools, box, group and first
// sound, the update's conditions and sound start, rings and splashes taken
// from and given back to their pools, the ring's turn, the sound callback's
// easing and the reset. The ring and splash files are written by the test
// under the names the rain asks for.
#include "particle/Rain.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/GameServices.h"
#include "collision/ALBox.h"
#include "core/math/Random.h"
#include "particle/ParticleEmiter.h"
#include "render/Environment.h"
#include "render/Observer.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "tests/audio/emitter_fixture.h"
#include "tests/collision/mesh_fixture.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/stream_capture.h"

namespace {

class RainTest : public EmitterSoundTest {
 protected:
  void SetUp() override {
    EmitterSoundTest::SetUp();
    _savedScene = eScene::getCurrent();
    // The hooks are global function pointers; they are saved here and restored in TearDown.
    _savedHeroHook = theGameFlowHooks.getHero;
    _savedObserverHook = getApplicationObserver;
    // A fixed seed makes the drop positions and splash sizes repeatable.
    g_randomSeed = 18;
    glwin::begin();  // preparing the pools for drawing needs a context
    std::filesystem::create_directories(_folders.root() + "particle");
    std::filesystem::create_directories(_folders.root() + "sound/ambients");
    rainSample = sample("ambients//rain.wav", true);
    {
      // Written outside the test's scene: a new scene is made current.
      eKeepCurrentScene keep;
      // rainDrop.ar holds a scene with one 16 by 16 mesh; begin builds each ring from it, named
      // rainDrop with that mesh as its only child.
      eRef<eScene> rings = new eScene;
      new eTriMesh(eString("ring"), rings, nullptr, eBox3{{-8, -8, 0}, {8, 8, 1}});
      write("rainDrop.ar", rings);
      eRef<ePointEmiter> splash = new ePointEmiter;
      splash->setName(eString("splash"));
      // Here the splash file's root is the emitter itself;
      // ASplashFileWithoutAnEmitterFirstGivesRingsOnly writes it again with the emitter one level
      // down.
      write("particle/deszcz_krople.ar", splash);
    }
    scene = new eScene;
    scene->_lastStep = 1;
    hero = new eTransform(eString("hero"), scene);
    // Hero at x 100 and observer at height 50: the box is later centred at x 50, at the observer's
    // height.
    hero->_world.position = ePoint3(100, 0, 0);
    observer = new eObserver;
    observer->_local.position = ePoint3(0, 0, 50);
    heroUnderTest = hero;
    observerUnderTest = observer;
    // The hooks are plain function pointers, so captureless lambdas read the static members
    // instead of fixture fields.
    theGameFlowHooks.getHero = [] { return static_cast<eNode*>(heroUnderTest); };
    getApplicationObserver = [] { return observerUnderTest; };
    rain = new eRain;
    rain->initFlakes(false);
    scene->attachChild(rain, -1);
  }
  void TearDown() override {
    // References are released before the cache is cleared and the previous scene is made current
    // again.
    heroUnderTest = nullptr;
    observerUnderTest = nullptr;
    rain = nullptr;
    hero = nullptr;
    observer = nullptr;
    scene = nullptr;
    Cache::clear();
    eScene::setCurrent(_savedScene);
    theGameFlowHooks.getHero = _savedHeroHook;
    getApplicationObserver = _savedObserverHook;
    EmitterSoundTest::TearDown();
  }
  // Serialises root and writes the bytes under the folder root, where begin looks for its files.
  void write(const char* name, eObject* root) {
    const ArchiveBytes bytes = saved(root);
    std::ofstream(_folders.root() + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The ambient sound emitter is found by its node name in the test's scene.
  eSndEmiter* ambient() { return eKindCast<eSndEmiter>(findNode(scene, eString("&SceneAmbSndEmtr"))); }

  static inline eTransform* heroUnderTest = nullptr;
  static inline eObserver* observerUnderTest = nullptr;
  eSample* rainSample = nullptr;
  eRef<eScene> scene;
  eRef<eTransform> hero;
  eRef<eObserver> observer;
  eRef<eRain> rain;

 private:
  eScene* _savedScene = nullptr;
  eNode* (*_savedHeroHook)() = nullptr;
  eObserver* (*_savedObserverHook)() = nullptr;
};

TEST_F(RainTest, BeginBuildsThePoolsTheBoxTheGroupAndTheFirstSoundOnce) {
  rain->begin();
  // 61 rings and 11 splashes; the free lists hold every index, with index 60 last.
  ASSERT_EQ(rain->_rings.count, 61);
  ASSERT_EQ(rain->_splashes.count, 11);
  EXPECT_EQ(rain->_freeRings.count, 61);
  EXPECT_EQ(rain->_freeRings[60], 60);
  EXPECT_EQ(rain->_freeSplashes.count, 11);
  EXPECT_EQ(rain->_activeRings.count, 0);
  EXPECT_EQ(rain->_activeSplashes.count, 0);
  for (int32_t i : {0, 59, 60}) {
    eTransform* ring = rain->_rings[i];
    EXPECT_EQ(ring->getName(), eString("rainDrop"));
    EXPECT_FALSE(ring->hasFlag(NF_UPDATED));
    ASSERT_EQ(ring->childCount(), 1);
    ASSERT_TRUE(eKindCast<eTriMesh>(ring->childAt(0)));
    EXPECT_EQ(ring->childAt(0)->getALBox(), nullptr) << "rings collide with nothing";
    EXPECT_EQ(ring->_local.scale, i == 60 ? 1.0f : 0.0f);
  }
  EXPECT_NE(rain->_rings[0]->childAt(0), rain->_rings[1]->childAt(0));
  for (int32_t i : {0, 10}) {
    eTransform* splash = rain->_splashes[i];
    EXPECT_EQ(splash->getName(), eString("rainDropParticles"));
    EXPECT_TRUE(splash->hasFlag(NF_UPDATED));
    ASSERT_EQ(splash->childCount(), 1);
    EXPECT_TRUE(eKindCast<eParticleEmiter>(splash->childAt(0)));
  }
  ASSERT_TRUE(rain->getALBox());
  // Before any update the box spans 1124 by 1024, from x -612 to 512, and z -400 to 150.
  EXPECT_EQ(rain->getALBox()->getMin(), ePoint3(-612, -512, -400));
  EXPECT_EQ(rain->getALBox()->getMax(), ePoint3(512, 512, 150));
  EXPECT_EQ(rain->_noCollide, 255);
  EXPECT_EQ(rain->getBox().min, ePoint3(-612, -512, -400));
  ASSERT_TRUE(rain->_rainGroup);
  EXPECT_EQ(rain->_rainGroup->getName(), eString("Rain group"));
  EXPECT_EQ(rain->_rainGroup->getParent(), scene.get());
  eSndEmiter* speaker = ambient();
  ASSERT_TRUE(speaker);
  EXPECT_EQ(speaker, rain->_soundEmiter.get());
  ASSERT_EQ(speaker->soundCount(), 1);
  EXPECT_EQ(speaker->soundAt(0)->getSample(), rainSample);
  EXPECT_EQ(rain->_rainSound, speaker->soundAt(0));
  EXPECT_FALSE(rain->_soundStarted);

  // A second begin leaves the pools and the sound as they were.
  rain->begin();
  EXPECT_EQ(rain->_rings.count, 61);
  EXPECT_EQ(speaker->soundCount(), 1);
}

TEST_F(RainTest, UpdatesWithoutHeroOrObserverDoNothingAndResetRestartsTheSound) {
  rain->begin();
  // One ring is made active first, so the skipped updates can be seen to leave its timer at 0.
  rain->dropLanded(ePoint3(5, 6, 7), ePoint3(0, 0, 1));
  ASSERT_EQ(rain->_activeRings.count, 1);
  const uint32_t seed = g_randomSeed;
  for (int32_t missing = 0; missing < 2; ++missing) {
    SCOPED_TRACE(missing == 0 ? "no hero" : "no observer");
    heroUnderTest = missing == 0 ? nullptr : hero.get();
    observerUnderTest = missing == 1 ? nullptr : observer.get();
    // Without a hero or an observer update returns before ageing rings, drawing random numbers or
    // starting the sound.
    rain->update(nullptr, 1, 1, nullptr, false);
    EXPECT_FALSE(rain->_soundStarted);
    EXPECT_EQ(rain->_ringTimers[60], 0.0f) << "rings do not age";
    EXPECT_EQ(g_randomSeed, seed) << "no drop is drawn";
    EXPECT_EQ(ambient()->soundCount(), 1);
  }
  heroUnderTest = hero;
  observerUnderTest = observer;
  // The rain's alpha becomes the sound callback's target volume.
  rain->_systemAlpha = 0.5f;
  rain->update(nullptr, 1, 1, nullptr, false);
  EXPECT_TRUE(rain->_soundStarted);
  EXPECT_EQ(ambient()->soundCount(), 2);
  EXPECT_EQ(rain->_soundCallback->_targetVolume, 0.5f);
  EXPECT_EQ(rain->_ringTimers[60], 1.0f);
  // The box is centred between the hero and the observer, at the observer's height.
  EXPECT_EQ(rain->getALBox()->getMin(), ePoint3(50 - 562, -512, 50 - 275));
  rain->update(nullptr, 1, 2, nullptr, false);
  EXPECT_EQ(ambient()->soundCount(), 2) << "started once";

  rain->clearFlag(NF_UPDATED);
  // reset marks the rain updated and clears _soundStarted, so the next update adds a third sound.
  rain->reset(nullptr);
  EXPECT_FALSE(rain->_soundStarted);
  EXPECT_TRUE(rain->hasFlag(NF_UPDATED));
  rain->update(nullptr, 1, 3, nullptr, false);
  EXPECT_TRUE(rain->_soundStarted);
  EXPECT_EQ(ambient()->soundCount(), 3);
}

TEST_F(RainTest, EachTickOneDropColumnInTheBoxIsTracedDownToTheGround) {
  // A floor under the whole box, tilted about x: z = 0.5 y.
  const ePoint3 a(-2000, -2000, -1000), b(2000, -2000, -1000), c(-2000, 2000, 1000), d(2000, 2000, 1000);
  // The two triangles lie on the plane z = 0.5 y across the whole box.
  eTriMesh* floor = meshOf("floor", scene, triangleSet({{a, b, c}, {b, d, c}}));
  new eALBox(floor, eBox3{{-2000, -2000, -1000}, {2000, 2000, 1000}});
  rain->begin();
  g_randomSeed = 5;
  // The same two draws the update makes: u1 places y across 1024 and u2 places x across 1124.
  const float u1 = nextRandom();
  const float u2 = nextRandom();
  g_randomSeed = 5;
  rain->update(nullptr, 1, 1, nullptr, false);
  ASSERT_EQ(rain->_activeRings.count, 1);
  ASSERT_EQ(rain->_activeSplashes.count, 1);
  // The box, 1124 by 1024, centred on (50, 0) between the hero and the observer.
  const float x = -512 + 1124 * u2;
  const float y = -512 + 1024 * u1;
  eTransform* ring = rain->_rings[rain->_activeRings[0]];
  EXPECT_NEAR(ring->_local.position.x, x, 1e-3f);
  EXPECT_NEAR(ring->_local.position.y, y, 1e-3f);
  // The ring sits 10 above the hit point, as dropLanded also shows, on the floor's height 0.5 y.
  EXPECT_NEAR(ring->_local.position.z, 0.5f * y + 10, 1e-2f);
  // The floor's normal (0, -0.5, 1) normalised decides the ring's turn.
  EXPECT_EQ(ring->_local.rotation, rainRingRotation(ePoint3(0, -0.5f, 1) / std::sqrt(1.25f)));
  EXPECT_NE(ring->_local.rotation, eQuat::identity());
  EXPECT_FLOAT_EQ(ring->_local.scale, 1 / 15.0f + 0.25f) << "aged in the same tick";
  eTransform* splash = rain->_splashes[rain->_activeSplashes[0]];
  EXPECT_EQ(splash->_local.position, ring->_local.position);
  EXPECT_EQ(rain->_splashTimers[rain->_activeSplashes[0]], 1.0f);

  // Above the reach of the trace nothing is hit.
  observer->_local.position.z = 3000;
  rain->update(nullptr, 1, 2, nullptr, false);
  EXPECT_EQ(rain->_activeRings.count, 1);
}

TEST_F(RainTest, DropsTakeRingsAndSplashesWhileTheyAreFree) {
  rain->begin();
  // A nearly hidden rain starts nothing.
  rain->_systemAlpha = 0.95f;
  rain->dropLanded(ePoint3(), ePoint3(0, 0, 1));
  EXPECT_EQ(rain->_activeRings.count, 0);
  rain->_systemAlpha = 1;

  rain->dropLanded(ePoint3(5, 6, 7), ePoint3(0, 0, 1));
  ASSERT_EQ(rain->_activeRings.count, 1);
  ASSERT_EQ(rain->_activeSplashes.count, 1);
  eTransform* ring = rain->_rings[60];
  EXPECT_EQ(rain->_activeRings[0], 60) << "taken from the end";
  // The landing point is raised by 10 in z.
  EXPECT_EQ(ring->_local.position, ePoint3(5, 6, 17));
  EXPECT_EQ(ring->_local.scale, 1.0f);
  EXPECT_EQ(ring->getParent(), rain->_rainGroup.get());
  eTransform* splash = rain->_splashes[10];
  EXPECT_EQ(splash->_local.position, ePoint3(5, 6, 17));
  // Splash scales are drawn from 0.8 up to 1.1.
  EXPECT_GE(splash->_local.scale, 0.8f);
  EXPECT_LT(splash->_local.scale, 1.1f);
  EXPECT_FALSE(static_cast<eParticleEmiter*>(splash->childAt(0))->isPaused()) << "restarted";

  // Every splash in use: rings only.
  for (int32_t i = 1; i < 11; ++i) rain->dropLanded(ePoint3(), ePoint3(0, 0, 1));
  EXPECT_EQ(rain->_activeSplashes.count, 11);
  // With every splash active a twelfth drop still takes a ring.
  rain->dropLanded(ePoint3(), ePoint3(0, 0, 1));
  EXPECT_EQ(rain->_activeRings.count, 12);
  EXPECT_EQ(rain->_activeSplashes.count, 11);
  // Every ring in use: neither.
  for (int32_t i = 12; i < 61; ++i) rain->dropLanded(ePoint3(), ePoint3(0, 0, 1));
  EXPECT_EQ(rain->_freeRings.count, 0);
  // Ageing 16 ticks at once frees every splash but leaves each ring one tick from expiry.
  rain->ageDrops(16);  // splashes past 15 ticks go back; rings at 16 stay
  EXPECT_EQ(rain->_activeSplashes.count, 0);
  EXPECT_EQ(rain->_activeRings.count, 61);
  // No ring is free, so this drop starts no splash even though all splashes are free again.
  rain->dropLanded(ePoint3(), ePoint3(0, 0, 1));
  EXPECT_EQ(rain->_activeSplashes.count, 0);
  // Reattached drops move to the end of the group.
  rain->ageDrops(1);
  EXPECT_EQ(rain->_activeRings.count, 0);
  rain->dropLanded(ePoint3(), ePoint3(0, 0, 1));
  // A reused ring and its splash are attached again at the end of the group, the splash after the
  // ring.
  const int32_t last = rain->_activeRings[0];
  EXPECT_EQ(rain->_rainGroup->childAt(rain->_rainGroup->childCount() - 1),
            rain->_splashes[rain->_activeSplashes[0]].get());
  EXPECT_EQ(rain->_rainGroup->childAt(rain->_rainGroup->childCount() - 2), rain->_rings[last].get());
}

TEST_F(RainTest, RingsGrowAndFadeForSixteenTicksSplashesLastFifteen) {
  rain->begin();
  rain->dropLanded(ePoint3(), ePoint3(0, 0, 1));
  eTransform* ring = rain->_rings[60];
  for (int32_t tick = 1; tick <= 16; ++tick) {
    rain->ageDrops(1);
    ASSERT_EQ(rain->_activeRings.count, 1) << tick;
    // After n ticks a ring's scale is n / 15 + 0.25 and its alpha 1 - n / 15.
    EXPECT_FLOAT_EQ(ring->_local.scale, float(tick) / 15 + 0.25f) << tick;
    EXPECT_NEAR(ring->_alpha, 1 - float(tick) / 15, 1e-6f) << tick;
    EXPECT_EQ(rain->_activeSplashes.count, tick <= 15 ? 1 : 0) << tick;
  }
  EXPECT_EQ(ring->_alpha, 1 - 16.0f / 15) << "invisible until it expires";
  // The seventeenth tick expires the ring, returns it to the free list and sets its scale back to
  // 0.
  rain->ageDrops(1);
  EXPECT_EQ(rain->_activeRings.count, 0);
  EXPECT_EQ(rain->_freeRings.count, 61);
  EXPECT_EQ(ring->_local.scale, 0.0f);
  // The second active ring grows 0.01 more; the rain's alpha scales the fade.
  rain->dropLanded(ePoint3(), ePoint3(0, 0, 1));
  rain->dropLanded(ePoint3(), ePoint3(0, 0, 1));
  rain->_systemAlpha = 0.96f;
  // After 3 ticks the second ring grows to 3 / 15 + 0.25 + 0.01 = 0.46, and its alpha 0.8 is
  // scaled by 0.96 to 0.768.
  rain->ageDrops(3);
  EXPECT_FLOAT_EQ(rain->_rings[rain->_activeRings[1]]->_local.scale, 0.01f + 0.2f + 0.25f);
  EXPECT_FLOAT_EQ(rain->_rings[rain->_activeRings[1]]->_alpha, 0.8f * 0.96f);
}

TEST_F(RainTest, ASplashFileWithoutAnEmitterFirstGivesRingsOnly) {
  {
    // The emitter one level down, under the file's scene.
    eKeepCurrentScene keep;
    eRef<eScene> file = new eScene;
    file->attachChild(new ePointEmiter, -1);
    write("particle/deszcz_krople.ar", file);
  }
  rain->begin();
  ASSERT_FALSE(eKindCast<eParticleEmiter>(rain->_splashes[10]->childAt(0)));
  StreamCapture log(std::clog);
  // Two drops, but only one log line: the missing emitter is reported once.
  rain->dropLanded(ePoint3(), ePoint3(0, 0, 1));
  rain->dropLanded(ePoint3(), ePoint3(0, 0, 1));
  EXPECT_EQ(rain->_activeRings.count, 2);
  EXPECT_EQ(rain->_activeSplashes.count, 0);
  EXPECT_EQ(rain->_freeSplashes.count, 11);
  EXPECT_EQ(log.text(), "eRain \"Snow\": particle/deszcz_krople.ar holds no particle emitter first; no splashes\n");
}

TEST(RainRing, TurnsFlatOnTheSurfaceWhicheverWayItsNormalPoints) {
  const eQuat flat = rainRingRotation(ePoint3(0, 0, 1));
  EXPECT_EQ(flat, eQuat::identity());
  const ePoint3 slope = ePoint3(0.3f, -0.4f, std::sqrt(0.75f));
  const eQuat up = rainRingRotation(slope);
  const eQuat down = rainRingRotation(-slope);
  // The normal's sign is dropped, so a surface seen from below turns the ring the same way.
  EXPECT_EQ(up, down) << "a downward normal counts as the opposite one";
  // The ring's own up axis ends near the normal: a tilt about y, then one
  // about x, each of its own slope.
  const ePoint3 n = up.rotate(ePoint3(0, 0, 1));
  // The two tilts are composed, so the ring's axis only approaches the slope, within 0.05 here.
  EXPECT_NEAR(n.x, 0.3f, 0.05f) << n.x << " " << n.y << " " << n.z;
  EXPECT_NEAR(n.y, -0.4f, 0.05f);
  EXPECT_GT(n.z, 0.8f);
  // A tilt along x alone is exact.
  const ePoint3 m = rainRingRotation(ePoint3(0.6f, 0, 0.8f)).rotate(ePoint3(0, 0, 1));
  EXPECT_NEAR(m.x, 0.6f, 1e-3f);
  EXPECT_NEAR(m.y, 0, 1e-6f);
  EXPECT_NEAR(m.z, 0.8f, 1e-3f);
}

TEST(RainSound, TheCallbackEasesTowardTheTargetWithASlowWobble) {
  eRef<eRainSoundCallback> callback = new eRainSoundCallback;
  EXPECT_EQ(callback->_targetVolume, 1.0f);
  EXPECT_EQ(callback->_currentVolume, 0.0f);
  // The inert sound is shared, so its volume is kept and set back at the end.
  eSound* sound = eSound::inert();
  const float kept = sound->getVolume();
  // time 45: 2t is 90 degrees, the top of the wobble; time 135 its bottom.
  EXPECT_TRUE(callback->update(sound, nullptr, 1, 45));
  // Each call moves the current volume a tenth of the way to the target: 0, 0.1, 0.19, 0.271.
  EXPECT_FLOAT_EQ(callback->_currentVolume, 0.1f);
  // The played volume is the current one times 0.79 + 0.2 sin 2t: 0.99 at the top of the wobble
  // and 0.59 at its bottom.
  EXPECT_FLOAT_EQ(sound->getVolume(), 0.99f * 0.1f);
  EXPECT_TRUE(callback->update(sound, nullptr, 1, 135));
  EXPECT_FLOAT_EQ(callback->_currentVolume, 0.19f);
  EXPECT_FLOAT_EQ(sound->getVolume(), 0.59f * 0.19f);
  EXPECT_TRUE(callback->update(sound, nullptr, 1, 225));
  EXPECT_FLOAT_EQ(sound->getVolume(), 0.99f * 0.271f);
  // Reached: nothing changes any more.
  callback->_currentVolume = callback->_targetVolume = 0.5f;
  sound->setVolume(0.25f);
  // With the current volume at the target the sound's volume is left as it was.
  EXPECT_TRUE(callback->update(sound, nullptr, 1, 45));
  EXPECT_EQ(callback->_currentVolume, 0.5f);
  EXPECT_EQ(sound->getVolume(), 0.25f);
  sound->setVolume(kept);
}

}  // namespace
