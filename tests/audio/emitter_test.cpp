/*
 * Tests the positional sound emitters in the EmitterSoundTest setting. It covers how each emitter
 * kind turns the listener's place into volume and pan, how emitters start, stop, resume and drop
 * their sounds from one update to the next, and how sound keys and jitter choose what plays. It
 * also checks the inert sound handed out when nothing can play, the listener's single-instance
 * warning, animation tracks firing sound controllers, the frame-level voice update, cloning and
 * the saved record. The helpers set an emitter's world transform directly and update it without
 * animation or parent, so each result depends only on that transform and the listener.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "anim/AnimState.h"
#include "anim/Animate.h"
#include "app/AudioServices.h"
#include "core/lang/Cloner.h"
#include "core/math/AxisAngle.h"
#include "scene/LevelHooks.h"
#include "scene/Scene.h"
#include "scene/actions.h"
#include "scene/SceneHooks.h"
#include "tests/audio/emitter_fixture.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/stream_capture.h"

namespace {

// The camera that emitterCameraHook hands out once the pan test installs it as
// getApplicationObserver.
eObserver* emitterCamera = nullptr;
eObserver* emitterCameraHook() { return emitterCamera; }

// Places the emitter (local and world) and updates it without animation.
void placeEmitter(eSndEmiter* emitter, const ePoint3& at, const eQuat& rotation = eQuat::identity()) {
  eSRP srp = eSRP::identity();
  srp.position = at;
  srp.rotation = rotation;
  emitter->setLocal(srp);
  // Writing _world directly gives the emitter its world transform without an update pass from a
  // parent.
  emitter->_world = srp;
}

// A single update with no animation and no parent world; this is enough for an emitter to start,
// stop or drop its sounds.
void updateEmitter(eSndEmiter* emitter) { emitter->update(nullptr, 1, 0, nullptr, false); }

eQuat emitterTurn(float x, float y, float z, float degrees) {
  // Builds the rotation from an axis and an angle given in degrees, converted to a binary angle.
  return eAxisAngle{ePoint3(x, y, z), binaryAngleOfDegrees(degrees)}.toQuat();
}

}  // namespace

TEST_F(EmitterSoundTest, EmitterKindsTurnTheListenersPlaceIntoPanAndVolume) {
  eRef<eSndEmiterOmni> omni = new eSndEmiterOmni(512, 2048);
  eRef<eSndEmiterDir> dir = new eSndEmiterDir(512, 7, 2048, 9);
  eRef<eSndEmiterBox> box = new eSndEmiterBox(10, 10, 10, 20, 20, 20);
  eRef<eSndEmiterBox> turnedBox = new eSndEmiterBox(10, 1, 1, 20, 2, 2);
  eRef<eSndEmiterBox> thinBox = new eSndEmiterBox(10, 10, 10, 10.6f, 20, 20);
  eRef<eSndEmiterAmb> amb = new eSndEmiterAmb;
  eRef<eSndEmiter> nowhere = new eSndEmiter;
  placeEmitter(turnedBox, ePoint3(), emitterTurn(0, 0, 1, 90));
  const struct {
    eSndEmiter* emitter;
    ePoint3 listener;
    bool audible;
    float volume, pan;
  } cases[] = {
      {omni, {-200, 0, 0}, true, 1, -0.3f * 400 / 512},   // the emitter 200 along +x
      {omni, {-256, 0, 0}, true, 1, -0.3f},                 // d = 512: no longer drawn in
      {omni, {-640, 0, 0}, true, 0.5f, -0.3f},
      {omni, {0, 640, 0}, true, 0.5f, 0},                   // straight ahead: centred
      {omni, {-1024, 0, 0}, true, 0, -0.3f},
      {omni, {-1100, 0, 0}, false, 0, 0},
      {dir, {-640, 0, 0}, true, 0.5f, -0.3f},
      {box, {15, 0, 0}, true, 0.5f, 0.1f},
      {box, {5, -5, 5}, true, 1, 0},
      {box, {20, 20, 20}, true, 0, 0.2f / 3 / std::sqrt(3.0f)},  // on the outer corner
      {box, {25, 0, 0}, false, 0, 0},
      {turnedBox, {0, 15, 0}, true, 1 - 5.0f / 7, 0},  // 5 from the inner, 2 from the outer's side
      {turnedBox, {15, 0, 0}, false, 0, 0},
      // Less than 1 between the boxes: silent, however near the inner one.
      {thinBox, {10.3f, 0, 0}, true, 0, 0.2f},
      {amb, {5000, 0, 0}, true, 1, 0},
      {nowhere, {0, 0, 0}, false, 0, 0},
  };
  for (int mono = 0; mono < 2; ++mono) {
    // Forced mono output must zero the pan in every row while leaving the volume unchanged.
    forceMonoOutput = uint8_t(mono);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.emitter->getTypeInfo()->name << " listener " << c.listener.x << ", "
                                      << c.listener.y << ", " << c.listener.z << " mono " << mono);
      eListener::transform.position = c.listener;
      // Every field starts at 5 to show that computePanVolume overwrites all three, even for
      // silent emitters.
      eSoundPan record{5, 5, 5};
      EXPECT_EQ(c.audible, c.emitter->computePanVolume(record, 1));
      EXPECT_NEAR(c.volume, record.volume, 1e-6f);
      EXPECT_NEAR(mono ? 0 : c.pan, record.pan, 1e-6f);
      EXPECT_EQ(1, record.third);
    }
  }

  // The pan is taken in the camera's frame: turned half round, +x is the left.
  forceMonoOutput = 0;
  eRef<eObserver> camera = new eObserver;
  // A camera turned 180° about z flips the side, so the same listener position yields +0.3 instead
  // of −0.3.
  camera->_world.rotation = emitterTurn(0, 0, 1, 180);
  emitterCamera = camera;
  getApplicationObserver = emitterCameraHook;
  eListener::transform.position = ePoint3(-640, 0, 0);
  eSoundPan record;
  EXPECT_TRUE(omni->computePanVolume(record, 1));
  EXPECT_NEAR(0.3f, record.pan, 1e-6f);
  // The fixture's TearDown restores getApplicationObserver; only the camera pointer is cleared
  // here.
  emitterCamera = nullptr;
}

TEST_F(EmitterSoundTest, EmitterRendersItsPanAsTheDeviceLowersTheLeft) {
  eSndEmiterOmni* emitter = keep(new eSndEmiterOmni(512, 2048));
  placeEmitter(emitter, ePoint3(100, 0, 0));
  // Playing a one-shot gives back no handle; the sound is reached through soundAt.
  EXPECT_EQ(nullptr, emitter->play(sample("hum.wav")));
  updateEmitter(emitter);
  eSound* sound = emitter->soundAt(0);
  ASSERT_TRUE(sound->isStarted());
  // The emitter is 100 away, a doubled distance of 200, so the pan is −0.3 × 200 / 512 ≈ −0.1172.
  EXPECT_NEAR(-0.1172f, sound->getPanRecord().pan, 0.0001f);
  EXPECT_EQ(1171, panOf(sound->getVoice()));
  EXPECT_EQ(-31, volumeOf(sound->getVoice()));
  const std::vector<int16_t> out = render(64);
  // Every rendered frame has its left sample at about 0.26 of its right, which is the negative pan
  // lowering the left.
  for (size_t f = 0; f < 64; ++f) EXPECT_NEAR(0.260, double(out[2 * f]) / out[2 * f + 1], 0.002) << f;
}

TEST_F(EmitterSoundTest, EmitterStartsSoundsOnlyWhileAudibleAndDropsOrStopsThemOutOfRange) {
  eSndEmiterOmni* emitter = keep(new eSndEmiterOmni(512, 2048));
  // At 5000 the doubled distance is far beyond the outer 2048.
  placeEmitter(emitter, ePoint3(5000, 0, 0));
  // A one-shot started out of range is gone after one update, never played.
  EXPECT_EQ(nullptr, emitter->play(sample("shot.wav")));
  EXPECT_EQ(1, emitter->soundCount());
  EXPECT_FALSE(emitter->soundAt(0)->isStarted()) << "nothing starts before the emitter's update";
  updateEmitter(emitter);
  EXPECT_EQ(0, emitter->soundCount());
  EXPECT_EQ(0, VirtualSound::playingCount());
  eSndEmiterBox* box = keep(new eSndEmiterBox(10, 10, 10, 20, 20, 20));
  // z = 21 is just beyond the box's outer extent of 20.
  placeEmitter(box, ePoint3(0, 0, 21));
  EXPECT_EQ(nullptr, box->play(sample("shot.wav")));
  updateEmitter(box);
  EXPECT_EQ(0, box->soundCount()) << "outside the outer box";

  // A looped sound leaving the range stops, and goes on from its cursor on return.
  placeEmitter(emitter, ePoint3(100, 0, 0));
  eSound* loop = emitter->play(sample("loop.wav", true));
  ASSERT_NE(nullptr, loop);
  updateEmitter(emitter);
  ASSERT_TRUE(loop->isStarted());
  render(441);
  uint32_t left = 0, back = 0;
  // The cursor is noted so that the position after returning into range can be compared with it.
  loop->getVoice()->getBuffer()->getCurrentPosition(&left, nullptr);
  EXPECT_EQ(440u, left);
  eListener::transform.position = ePoint3(5000, 0, 0);
  // Going out of range stops the loop without finishing it, so the emitter keeps it and no voice
  // plays.
  updateEmitter(emitter);
  EXPECT_FALSE(loop->isStarted());
  EXPECT_FALSE(loop->isFinished());
  EXPECT_EQ(1, emitter->soundCount());
  EXPECT_EQ(0, VirtualSound::playingCount());
  // Frames rendered while the loop is stopped must not move its cursor.
  render(441);
  eListener::transform.position = ePoint3();
  updateEmitter(emitter);
  EXPECT_TRUE(loop->isStarted());
  loop->getVoice()->getBuffer()->getCurrentPosition(&back, nullptr);
  EXPECT_EQ(left, back);
  emitter->pause();
  EXPECT_TRUE(loop->isPaused());
  EXPECT_TRUE(loop->getVoice()->isPaused());
  emitter->resume();
  EXPECT_FALSE(loop->getVoice()->isPaused());

  // A one-shot that ended is dropped at the next update.
  EXPECT_EQ(nullptr, emitter->play(sample("short.wav", false, 1000, 10)));
  updateEmitter(emitter);
  EXPECT_EQ(2, emitter->soundCount());
  render(64);
  updateEmitter(emitter);
  EXPECT_EQ(1, emitter->soundCount());
  EXPECT_EQ(loop, emitter->soundAt(0));
  // stop alone does not finish a loop; only after kill does the next update remove it.
  loop->stop();
  EXPECT_FALSE(loop->isFinished()) << "a stopped loop waits for its next update";
  loop->kill();
  updateEmitter(emitter);
  EXPECT_EQ(0, emitter->soundCount());
}

TEST_F(EmitterSoundTest, EmitterKeysOfOneLoopedSampleStartThenEndTheLoopAndJitter) {
  eSndEmiterAmb* emitter = keep(new eSndEmiterAmb);
  eSample* hum = sample("hum.wav", true);
  eSoundKey first, second;
  first.sampleName = second.sampleName = "hum.wav";
  second.time = 10;
  // The first key of a looped sample starts the loop and returns its handle.
  eSound* loop = emitter->playKey(hum, first);
  ASSERT_NE(nullptr, loop);
  EXPECT_EQ(nullptr, emitter->playKey(hum, first)) << "the same key again keeps the loop";
  EXPECT_EQ(1, emitter->soundCount());
  EXPECT_EQ(nullptr, emitter->playKey(hum, second));
  EXPECT_EQ(0, emitter->soundCount()) << "another key of the sample ends the loop";

  // Jitter: two draws of the shared generator for volume and pitch.
  g_randomSeed = 18;
  // The seed is set to 18 and the two draws are taken, then the seed is reset to 18 so the
  // emitter's own draws repeat them. With r1 = 0.5, for example, the volume would be (0.25 + 0.5)
  // × 0.8 = 0.6.
  const float r1 = nextRandom(), r2 = nextRandom();
  g_randomSeed = 18;
  eSoundKey jittered;
  jittered.sampleName = "shot.wav";
  jittered.volume = 0.8f;
  jittered.random = 1;
  EXPECT_EQ(nullptr, emitter->playKey(sample("shot.wav"), jittered));
  // The looped hum was ended above, so the jittered shot is the only sound and sits at index 0.
  EXPECT_FLOAT_EQ((0.5f * r1 + 0.5f) * 0.8f, emitter->soundAt(0)->getVolume());
  EXPECT_FLOAT_EQ(0.4f * r2 + 0.8f, emitter->soundAt(0)->getPitch());
}

TEST_F(EmitterSoundTest, EmitterWithoutSoundHandsOutOneInertSound) {
  eRef<eSndEmiterAmb> emitter = new eSndEmiterAmb;
  sample("other.wav");
  eAudio::releaseAllSamples();
  eSample* skipped = eAudio::getSample("other.wav", false, true);
  ASSERT_NE(nullptr, skipped);
  // eSound::inert() is one shared object. It is handed out for a sample without data and for no
  // sample, and it never joins the emitter's list.
  EXPECT_EQ(eSound::inert(), emitter->play(skipped)) << "a sample without data";
  EXPECT_EQ(eSound::inert(), emitter->play(nullptr)) << "no sample";
  EXPECT_EQ(0, emitter->soundCount());

  eAudio::releaseAllSamples();
  eAudio::shutdownSoundDevice();
  // The device restarts with the "none" back end; the fixture's TearDown restores the variable.
  setenv("ZIB2_SOUND", "none", 1);
  eAudio::initSoundDevice(0);
  ASSERT_TRUE(eAudio::isSoundOff());
  eSample* off = sample("shot.wav");
  ASSERT_NE(nullptr, off);
  eSound* a = emitter->play(off);
  eSound* b = emitter->playWithCallback(off, nullptr);
  eSoundKey key;
  eSound* c = emitter->playKey(off, key);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(eSound::inert(), a);
  // Every control call on the inert sound is accepted, and it still has no voice.
  a->stop();
  a->kill();
  a->setVolume(0.5f);
  a->pause();
  a->resume();
  EXPECT_EQ(nullptr, a->getVoice());
  EXPECT_EQ(0, emitter->soundCount());
}

TEST_F(EmitterSoundTest, ListenerCarriesTheHeroesWorldAndWarnsOfASecond) {
  eRef<eListener> first;
  {
    StreamCapture out(std::cout), log(std::clog);
    first = new eListener;
    EXPECT_EQ("", out.text());
  }
  eSRP hero = eSRP::identity();
  hero.position = ePoint3(1, 2, 3);
  // Updating with a hero transform and true copies that transform into the static
  // eListener::transform.
  first->update(nullptr, 1, 0, &hero, true);
  EXPECT_EQ(hero, eListener::transform);
  {
    StreamCapture out(std::cout), log(std::clog);
    eRef<eListener> second = new eListener;
    // Only the second live listener prints the warning, and it prints it to both cout and clog.
    EXPECT_EQ(" Warning ! More than one listener attached !\n", out.text());
    EXPECT_EQ(" Warning ! More than one listener attached !\n", log.text());
    EXPECT_EQ(2, eListener::liveCount);
  }
  // liveCount drops back to 1 once the second listener goes out of scope.
  EXPECT_EQ(1, eListener::liveCount);
}

TEST_F(EmitterSoundTest, EmitterFiresTheControllerOfTheTrackPlaying) {
  eSndEmiterAmb* emitter = keep(new eSndEmiterAmb);
  sample("step.wav");
  eRef<eSoundCtrl> ctrl = new eSoundCtrl;
  eSoundKey key;
  key.sampleName = "step.wav";
  key.time = 5;
  ctrl->addKey(key);
  ctrl->_end = 30;
  // Track 0 gets a null controller, and track 1 gets the one with the key at time 5.
  emitter->addController(nullptr);  // track 0 has no keys
  emitter->addController(ctrl);
  eAnimate animate;
  eSRP world = eSRP::identity();
  const struct {
    int32_t track;
    bool playing;
    int32_t sounds;
  } cases[] = {{1, true, 1}, {1, false, 0}, {0, true, 0}, {2, true, 0}, {-1, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.track);
    animate.startTrackId(c.track, 0);
    animate._paused = !c.playing;
    animate.newestState()->pitt = 0;
    // The key's time 5 lies between pitt 0 and citt 10.
    animate.newestState()->citt = 10;
    emitter->update(&animate, 1, 0, &world, false);
    EXPECT_EQ(c.sounds, emitter->soundCount());
    // Each case starts from an emitter without sounds.
    emitter->reset(nullptr);
  }
}

TEST_F(EmitterSoundTest, EmitterFrameUpdatesTheSoundsTheSceneMissed) {
  eSndEmiterOmni* emitter = keep(new eSndEmiterOmni(512, 2048));
  eSound* loop = emitter->play(sample("hum.wav", true));
  updateEmitter(emitter);
  EXPECT_EQ(-31, volumeOf(loop->getVoice()));
  // Visited by the scene after the mark: not updated again.
  markVoicesForUpdate();
  updateEmitter(emitter);
  eListener::transform.position = ePoint3(640, 0, 0);
  const int64_t calls = soundCallCount();
  updateVoices(1, 0);
  EXPECT_EQ(calls, soundCallCount());
  // Missed by the scene: updated at present time.
  markVoicesForUpdate();
  // A loop the scene missed is updated at once with the new listener place: 640 away gives a
  // volume of −637.
  updateVoices(1, 0);
  EXPECT_EQ(-637, volumeOf(loop->getVoice()));
  eListener::transform.position = ePoint3(5000, 0, 0);
  markVoicesForUpdate();
  updateVoices(1, 0);
  EXPECT_FALSE(loop->isStarted()) << "out of range, the loop waits";

  // Copies share the controllers, keep the material, start without sounds.
  eRef<eSoundCtrl> ctrl = new eSoundCtrl;
  emitter->addController(ctrl);
  emitter->setMaterial(0x1000);
  eCloner cloner(1);
  // The clone shares the controller object, keeps the material and radius, and starts with no
  // sounds.
  eRef<eSndEmiterOmni> copy = static_cast<eSndEmiterOmni*>(cloner.clone(emitter));
  EXPECT_EQ(0, copy->soundCount());
  EXPECT_EQ(ctrl, copy->_controllers[0]);
  EXPECT_EQ(0x1000, copy->getMaterial());
  EXPECT_EQ(2048, copy->getOuterRadius());
}

TEST_F(EmitterSoundTest, EmitterHooksAndRecordsForTheScene) {
  eRef<eNode> ambient = theSceneHooks.newAmbientSoundEmitter();
  EXPECT_EQ(&eSndEmiterAmb::typeInfo, ambient->getTypeInfo());
  {
    eScene* previous = eScene::getCurrent();
    eRef<eScene> scene = new eScene;
    // The current scene is switched only for the lookup and restored right after it.
    eScene::setCurrent(scene);
    eNode* shared = getSceneAmbientSoundEmitter(scene);
    eScene::setCurrent(previous);
    ASSERT_TRUE(shared);
    EXPECT_EQ(&eSndEmiterAmb::typeInfo, shared->getTypeInfo());
    EXPECT_STREQ("&SceneAmbSndEmtr", shared->getName().c_str());
    // The shared ambient emitter is created as the scene's first child.
    EXPECT_EQ(shared, scene->childAt(0));
  }

  eRef<eSndEmiterDir> dir = new eSndEmiterDir(100, 7, 300, 9);
  dir->setName(eString("dir"));
  eRef<eSoundCtrl> ctrl = new eSoundCtrl;
  dir->addController(ctrl);
  dir->addController(ctrl);
  dir->setMaterial(0x2000);
  // Round trip through the archive. The controller added twice loads as one object in both slots,
  // and the material is not saved.
  eRef<eSndEmiterDir> back = loadedRef<eSndEmiterDir>(saved(dir));
  ASSERT_TRUE(back);
  EXPECT_EQ(100, back->getInnerRadius());
  EXPECT_EQ(300, back->getOuterRadius());
  EXPECT_EQ(7, back->getParameter1());
  EXPECT_EQ(9, back->getParameter2());
  ASSERT_EQ(2, back->_controllers.count);
  EXPECT_EQ(back->_controllers[0], back->_controllers[1]);
  EXPECT_EQ(0, back->getMaterial()) << "the material is no part of the record";
  const eRef<eSndEmiterBox> boxSaved = new eSndEmiterBox(1, 2, 3, 4, 5, 6);
  eRef<eSndEmiterBox> box = loadedRef<eSndEmiterBox>(saved(boxSaved));
  ASSERT_TRUE(box);
  EXPECT_EQ(ePoint3(4, 5, 6), box->getOuter());

  // removeSoundKeys empties the controller list.
  theSceneHooks.removeSoundKeys(back);
  EXPECT_EQ(0, back->_controllers.count);

  // The legacy word after the controllers must be 0.
  const eRef<eSndEmiterOmni> omni = new eSndEmiterOmni(1, 2);
  ArchiveBytes bytes = saved(omni);
  // The byte 12 from the end is the legacy word after the controllers; setting it to 1 must make
  // loading exit.
  bytes[bytes.size() - 12] = 1;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        loaded(bytes);
      },
      testing::ExitedWithCode(1), "eSndEmiterOmni: ar\\.version\\(\\) no longer supported\\. THIS SHOULD NEVER HAPPEN\\.");
}
