/*
 * Exercises eApplication through TestApplication, a subclass that records each sub-step's length
 * and time and counts draws. The fixture supplies a test GL window, a fake platform service and
 * audio hooks that log every sound-device call to audioLog. SetUp installs all of these before
 * constructing the application, so the constructor's device call is logged. TearDown deletes the
 * application before resetting the hooks, so shutdown is logged too. The tests cover lifetime, the
 * observer, splitting a frame into sub-steps, freezing and the overlay, input, pausing, restart,
 * post-draw callbacks, drawing, mouse and wheel control, archives and the command-line option
 * walk, some of these run in death-test children.
 */
#include "app/Application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "app/AudioServices.h"
#include "app/Pad.h"
#include "app/SteamAccess.h"
#include "app/WindowServices.h"
#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Gadget.h"
#include "jix/ScriptLibrary.h"
#include "jix/StaticPool.h"
#include "platform/inputFake.h"
#include "platform/steamFake.h"
#include "render/Bitmap.h"
#include "render/CameraCtrl.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "render/Observer.h"
#include "render/Texture.h"
#include "render/TrashManager.h"
#include "scene/Cache.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"
#include "scene/prepare.h"
#include "tests/app/program_receivers.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"
#include "tests/support/stream_capture.h"

namespace {

// What the sound device was asked, in order; each entry notes whether the
// application was still set and its scene still alive at that moment.
std::vector<std::string> audioLog;
// Set in SetUp to the scene the new application made, so liveState can tell whether that scene is
// still current.
eScene* appScene = nullptr;

std::string liveState() {
  // Each logged entry gets a suffix telling whether theApplication was still set and the
  // application's scene was still current at that moment.
  return std::string(theApplication ? " app" : " noapp") + (eScene::getCurrent() == appScene ? " scene" : " noscene");
}

void installRecordingAudio() {
  // The handle is logged in decimal, so the 0x400001 set in SetUp appears as 4194305.
  theAudioHooks.initSoundDevice = [](eWindowHandle window, int32_t rate, int32_t bits, int32_t channels) {
    audioLog.push_back("init " + std::to_string(uintptr_t(window)) + " " + std::to_string(rate) + " " +
                       std::to_string(bits) + " " + std::to_string(channels));
  };
  theAudioHooks.markVoicesForUpdate = [] { audioLog.push_back("mark"); };
  theAudioHooks.updateVoices = [](float step, float time) {
    char text[64];
    std::snprintf(text, sizeof text, "voices %g %g", step, time);
    audioLog.push_back(text);
  };
  // The lifecycle test reads these two suffixes to fix the order of teardown steps.
  theAudioHooks.releaseAllSamples = [] { audioLog.push_back("release" + liveState()); };
  theAudioHooks.shutdownSoundDevice = [] { audioLog.push_back("shutdown" + liveState()); };
}

// Records every sub-step and every draw.
class TestApplication : public eApplication {
 public:
  // Records the sub-step before running it, so the last entry's time can be compared with
  // _gameTime after update.
  void tick(float step, float time) override {
    ticks.push_back({step, time});
    eApplication::tick(step, time);
  }
  void draw() override {
    ++draws;
    eApplication::draw();
  }
  struct Tick {
    float step, time;
  };
  std::vector<Tick> ticks;
  int32_t draws = 0;
};

// What the scene's player holds after each scene update.
class SceneClock : public ePostUpdateCallback {
 public:
  // Reads the current scene, not a stored one, so it follows whichever scene is current at each
  // update.
  void postUpdate() override {
    eScene* scene = eScene::getCurrent();
    steps.push_back(scene->_lastStep);
    times.push_back(scene->_time);
  }
  std::vector<float> steps, times;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window, handle and platform service must exist before the application is built, since
    // its constructor opens the sound device on that window.
    glwin::begin();
    setWindowHandle(eWindowHandle(0x400001));
    setSteamService(&steam);
    steamInit();
    installRecordingAudio();
    audioLog.clear();
    app = new TestApplication;
    // Kept for liveState, which runs after the application is gone.
    appScene = app->_scene;
  }
  void TearDown() override {
    // Deleted before the audio hooks are reset, so the release and shutdown calls still reach the
    // log.
    delete app;
    theAudioHooks = eAudioHooks();
    unregisterProgramReceivers();
    setSteamService(nullptr);
    setWindowHandle(eWindowHandle::none);
    eScene::setCurrent(previous);
  }
  // The overlay as the platform service reports it at the next update.
  void showOverlay(bool shown) { steam.queue({kGameOverlayActivated, kSteamGameId, 0, uint8_t(shown)}); }

  // Captured at construction, before SetUp makes the application's scene current.
  eScene* previous = eScene::getCurrent();
  eSteamFake steam;
  TestApplication* app = nullptr;
};

TEST_F(ApplicationTest, TheObjectOwnsItsFrameStateAndTalksToTheSoundDeviceInOrder) {
  EXPECT_EQ(theApplication, app);
  EXPECT_EQ(eApplication::IC, 1);
  EXPECT_EQ(theDrawContext, app->_drawContext.get());
  EXPECT_EQ(eScene::getCurrent(), app->_scene.get());
  EXPECT_EQ(app->_minFps, 999);
  EXPECT_EQ(app->_passiveX, -1000);
  EXPECT_EQ(audioLog, (std::vector<std::string>{"init 4194305 44100 16 2"}));
  // The message handler is eObject's.
  eMsg anything(eString("altF4"));
  EXPECT_EQ(app->handleMessage(&anything), -1);

  delete app;
  app = nullptr;
  EXPECT_EQ(theApplication, nullptr);
  EXPECT_EQ(eApplication::IC, 0);
  // Sound release and shutdown run after theApplication is cleared but while its scene is still
  // current.
  EXPECT_EQ(audioLog, (std::vector<std::string>{"init 4194305 44100 16 2", "release noapp scene",
                                                "shutdown noapp scene"}));
  EXPECT_EQ(eScene::getCurrent(), nullptr) << "the scene goes after the sound device";
  EXPECT_EQ(theDrawContext, nullptr);
}

TEST_F(ApplicationTest, TheObserverIsTheLastChildOfTheSceneAtItsPreset) {
  new eGroup(eString("level"), app->_scene);
  ASSERT_TRUE(app->init());
  eObserver* observer = app->getObserver();
  ASSERT_TRUE(observer);
  EXPECT_STREQ(observer->getName().c_str(), "$observer");
  EXPECT_EQ(app->_scene->childAt(1), observer);
  EXPECT_FALSE(observer->_ortho);
  EXPECT_EQ(observer->_fov, 75);
  EXPECT_EQ(observer->_near, 16);
  EXPECT_EQ(observer->_far, 220000);
  EXPECT_EQ(observer->_local.position, ePoint3(0, -300, 0));
  EXPECT_EQ(observer->_pitch, 0);
  // Billboards face it.
  ASSERT_TRUE(getApplicationObserver);
  EXPECT_EQ(getApplicationObserver(), observer);

  // A second one replaces the first in the scene.
  eRef<eObserver> first = observer;
  // Creating an observer again detaches the old one, so the scene keeps two children with the new
  // observer last.
  app->createObserver();
  EXPECT_EQ(first->_parent, nullptr);
  EXPECT_EQ(app->_scene->childCount(), 2);
  EXPECT_EQ(app->_scene->childAt(1), app->getObserver());

  // Orthographic mode gives near -6000, far 6000 and a top bound of 200.
  app->makeObserverOrthographic();
  EXPECT_TRUE(app->getObserver()->_ortho);
  EXPECT_EQ(app->getObserver()->_near, -6000);
  EXPECT_EQ(app->getObserver()->_far, 6000);
  EXPECT_EQ(app->getObserver()->_topBound, 200);
}

TEST_F(ApplicationTest, FramesRunInSubStepsOfAtMostOneTwentyFifthOfASecond) {
  // Worked cases: 0.1 s at scale 1 is 2.5 steps of 1/25, so 3 sub-steps of 1/30. At scale 2 it is
  // 0.2 s, exactly 5. At scale 0 there are no sub-steps but still one draw. 0.04 takes one
  // sub-step and 0.041 takes two.
  const struct {
    float dt, scale;
    int32_t ticks;
  } cases[] = {{0.1f, 1, 3}, {0.0001f, 1, 1}, {0.1f, 2, 5}, {0.1f, 0, 0}, {0.04f, 1, 1}, {0.041f, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dt << " at scale " << c.scale);
    app->ticks.clear();
    app->draws = 0;
    app->_timeScale = c.scale;
    const float before = app->_gameTime;
    app->update(c.dt);
    // The frame time is kept unscaled, whatever the time scale.
    EXPECT_EQ(lastFrameTime, c.dt);
    ASSERT_EQ(int32_t(app->ticks.size()), c.ticks);
    EXPECT_EQ(app->draws, 1);
    const float scaled = c.dt * c.scale;
    EXPECT_NEAR(app->_gameTime, before + scaled, 1e-5);
    EXPECT_FALSE(std::isnan(app->_stepLength));
    for (int32_t i = 0; i < c.ticks; ++i) {
      EXPECT_FLOAT_EQ(app->ticks[i].step, scaled / float(c.ticks));
      EXPECT_LE(app->ticks[i].step, 1.0f / 25);
    }
    if (c.ticks > 0) {
      EXPECT_EQ(app->ticks.back().time, app->_gameTime);
    }
  }
}

// Thirty presses of '+' stop at a time scale of 1024: the longest frame the
// shell measures runs 2560 sub-steps, their count converted in range.
TEST_F(ApplicationTest, TheFastestGameSpeedKeepsTheSubStepCountInRange) {
  for (int32_t i = 0; i < 30; ++i) app->onKey('+');
  EXPECT_EQ(app->_timeScale, 1024);
  // 0.1 s at scale 1024 is 102.4 s of game time, which at 1/25 s per sub-step is 2560 sub-steps of
  // exactly 1/25.
  app->update(0.1f);
  EXPECT_EQ(app->ticks.size(), 2560u);
  EXPECT_FLOAT_EQ(app->_stepLength, 1.0f / 25);
}

TEST_F(ApplicationTest, TheSceneCountsInThirtiethsOfASecond) {
  SceneClock clock;
  app->_scene->addPostUpdateCallback(&clock);
  // 0.1 s makes three sub-steps of 1/30 s, and the scene sees each as a step of 1 with its time
  // reaching 1, 2 and 3.
  app->update(0.1f);
  ASSERT_EQ(clock.steps.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(clock.steps[i], 1.0f, 1e-5);
    EXPECT_NEAR(clock.times[i], float(i + 1), 1e-5);
  }
  EXPECT_NEAR(app->_drawContext->_animTime, 3.0f, 1e-5);
  app->_scene->removePostUpdateCallback(&clock);

  // The sound voices get the current scene's clock, then the frame is shown.
  app->beginFrame();
  app->present();
  // The voices get step 1 and time 3, the scene's values after the update above.
  EXPECT_EQ(audioLog, (std::vector<std::string>{"init 4194305 44100 16 2", "mark", "voices 1 3"}));
}

TEST_F(ApplicationTest, FrozenFramesAdvanceOnlyBySingleStepsAndTheOverlayTakesOneStep) {
  // Each frame: whether it advanced, and the single steps left after it.
  struct Frame {
    bool advanced;
    int32_t stepsLeft;
  };
  auto frame = [&] {
    const size_t before = app->ticks.size();
    app->update(0.1f);
    return Frame{app->ticks.size() > before, app->_singleSteps};
  };

  app->toggleFreeze();
  app->_singleSteps = 2;
  // With two single steps pending, a frozen game advances one frame per step and then stands
  // still, counting down 1, then 0.
  for (const Frame want : {Frame{true, 1}, Frame{true, 0}, Frame{false, 0}}) {
    const Frame got = frame();
    EXPECT_EQ(got.advanced, want.advanced);
    EXPECT_EQ(got.stepsLeft, want.stepsLeft);
  }
  EXPECT_EQ(app->draws, 3) << "a frozen game is still drawn";
  // Unfreezing drops steps still pending at the next frame.
  app->_singleSteps = 4;
  app->toggleFreeze();
  EXPECT_TRUE(frame().advanced);
  EXPECT_EQ(app->_singleSteps, 0);

  // The overlay alone: no step pending stands still, two pending run once.
  showOverlay(true);
  // Overlay shown with no steps pending: nothing advances, as when frozen.
  Frame got = frame();
  EXPECT_TRUE(theSteamAccess.overlayActive);
  EXPECT_FALSE(got.advanced);
  EXPECT_EQ(got.stepsLeft, 0);
  app->_singleSteps = 2;
  // Two steps pending under the overlay run one frame and leave none.
  got = frame();
  EXPECT_TRUE(got.advanced);
  EXPECT_EQ(got.stepsLeft, 0);
  EXPECT_FALSE(frame().advanced);
  showOverlay(false);
  EXPECT_TRUE(frame().advanced);
  // Every frame draws: 3 frozen, 1 unfrozen and 4 with the overlay make 8.
  EXPECT_EQ(app->draws, 8);
}

TEST_F(ApplicationTest, TheLoopHooksOpenAndPollTheInputAndQuitGivesBackTextures) {
  eRef<eBitmap> bitmap = new eBitmap(2, 2, eBitmap::RGBA8);
  eRef<eMaterial> material = new eMaterial(nullptr);
  material->addTexture(new eTexture(bitmap));
  new egeo::Plane(eString("quad"), app->_scene, material, 1, 1, false, 1, 1);
  eFakeInput input;
  // Opened with the fake input in place, so its call counts include the device reads below.
  app->openInput();
  app->prepareDraw();
  ASSERT_TRUE(bitmap->_uploaded);

  const int32_t reads = input.count("keyboard getDeviceState");
  app->update(0.01f);
  app->update(0.01f);
  // Each update reads the keyboard state once.
  EXPECT_EQ(input.count("keyboard getDeviceState"), reads + 2);

  app->onQuit();
  EXPECT_EQ(input.count("keyboard unacquire"), 1);
  // Quitting releases the texture uploaded by prepareDraw and zeroes its name.
  EXPECT_FALSE(bitmap->_uploaded);
  EXPECT_EQ(bitmap->_glName, 0u);
  unloadMaterials(nullptr);
}

TEST_F(ApplicationTest, PauseReachesEveryNodeAndTheScenePlayerOnce) {
  struct Pausable : public eNode {
    using eNode::eNode;
    void pause() override { ++pauses; }
    void resume() override { ++resumes; }
    int32_t pauses = 0, resumes = 0;
  };
  eGroup* group = new eGroup(eString("g"), app->_scene);
  Pausable* node = new Pausable(eString("n"), group);
  app->pause();
  app->pause();
  // A second pause while paused does not reach the node again.
  EXPECT_TRUE(app->_paused);
  EXPECT_TRUE(app->_scene->_paused);
  EXPECT_EQ(node->pauses, 1);
  // From paused, togglePause resumes, so the resume after it finds nothing to do and the node
  // counts one resume.
  app->togglePause();
  app->resume();
  EXPECT_FALSE(app->_paused);
  EXPECT_FALSE(app->_scene->_paused);
  EXPECT_EQ(node->resumes, 1);
  app->togglePause();
  EXPECT_EQ(node->pauses, 2);
  // Pausing leaves game time running.
  app->update(0.1f);
  // Game time still advances the full 0.1 s while paused.
  EXPECT_NEAR(app->_gameTime, 0.1f, 1e-6);
}

TEST_F(ApplicationTest, RestartEmptiesTheShapesRestartsStaticGadgetsAndResetsTheScene) {
  struct Counting : public Gadget {
    void restart() override { ++restarts; }
    int32_t restarts = 0;
  };
  // The pool is emptied first so the restart below reaches only this gadget.
  StaticPool::clear();
  Counting* gadget = new Counting;
  gadget->_name = "counting";
  StaticPool::add(gadget);
  trashManager.add(new eTrashLine);
  app->update(0.1f);
  ASSERT_GT(app->_scene->_time, 0);

  app->restart();
  // Restart empties the trash shapes, restarts the pooled gadget once and puts game and scene time
  // back to 0.
  EXPECT_EQ(trashManager.getShapes().count, 0);
  EXPECT_EQ(gadget->restarts, 1);
  EXPECT_EQ(app->_gameTime, 0);
  EXPECT_EQ(app->_scene->_time, 0);
  // Emptied from the pool before the gadget is deleted here, and the script library is linked
  // again.
  StaticPool::clear();
  linkScriptLibrary();
  delete gadget;
}

class Recorder : public ePostDrawCallback {
 public:
  explicit Recorder(std::string* log, const char* name) : log(log), name(name) {}
  void postDraw(eDrawContext* context) override {
    *log += name;
    contexts.push_back(context);
    // Reads the window's centre pixel at callback time, after the frame has been drawn.
    centre = glwin::centre();
  }
  std::string* log;
  const char* name;
  std::vector<eDrawContext*> contexts;
  uint32_t centre = 0;
};

TEST_F(ApplicationTest, PostDrawCallbacksRunInOrderAndAnEmptyListGivesItsStorageBack) {
  std::string log;
  Recorder a(&log, "a"), b(&log, "b"), c(&log, "c");
  app->addPostDrawCallback(&a);
  app->addPostDrawCallback(&b);
  // The same callback can be added twice and then runs twice, in the order added.
  app->addPostDrawCallback(&a);
  app->draw();
  EXPECT_EQ(log, "aba");
  EXPECT_EQ(a.contexts[0], app->_drawContext.get());

  app->removePostDrawCallback(&c);
  // Removing a callback that was never added changes nothing. Removing a drops only its first
  // entry, leaving b then a.
  app->removePostDrawCallback(&a);
  log.clear();
  app->draw();
  EXPECT_EQ(log, "ba");
  app->removePostDrawCallback(&b);
  app->removePostDrawCallback(&a);
  EXPECT_EQ(app->getPostDrawCallbacks().count, 0);
  // Once the list is empty its storage is released, items is null, and a further remove or a new
  // add still works.
  EXPECT_EQ(app->getPostDrawCallbacks().items, nullptr);
  app->removePostDrawCallback(&a);
  app->addPostDrawCallback(&c);
  log.clear();
  app->draw();
  EXPECT_EQ(log, "c");
}

TEST_F(ApplicationTest, OneUpdateDrawsTheSceneThroughTheObserver) {
  ASSERT_TRUE(app->init());
  // An unlit blue quad across the view, 300 units ahead.
  eTriMesh* quad = new egeo::Plane(eString("quad"), app->_scene, nullptr, 100, 100, false, 0, 1);
  setConstantVertexColors(quad, ePoint4(0, 0, 1, 1));
  app->prepareDraw();
  std::string log;
  Recorder after(&log, "after");
  app->addPostDrawCallback(&after);
  app->update(0.01f);
  // The quad's colour is blue, so the centre pixel reads 0x0000FF.
  EXPECT_EQ(glwin::centre(), 0x0000FFu);
  EXPECT_EQ(after.centre, 0x0000FFu) << "the callback sees the frame just drawn";
  app->removePostDrawCallback(&after);
}

// Draws after the scene with one of the scene's materials, as a HUD of the
// level would.
class LevelHud : public ePostDrawCallback {
 public:
  void postDraw(eDrawContext* context) override { context->setMaterial(material, 0); }
  eMaterial* material = nullptr;  // not held: it goes with its scene
};

// The frame after a scene change: the old scene took the material, state and
// texture the last frame sent along with it, and the draw context reads
// nothing of them (AddressSanitizer watches); the new scene's quad is drawn
// with its own texture.
TEST_F(ApplicationTest, TheFrameAfterASceneChangeReadsNothingOfTheOldScene) {
  ASSERT_TRUE(app->init());
  LevelHud hud;
  app->addPostDrawCallback(&hud);
  for (int32_t scene = 0; scene < 2; ++scene) {
    if (scene > 0) {
      // As a scene load does: the new scene takes the observer, the old one goes.
      eRef<eScene> next = new eScene;
      next->attachChild(app->getObserver(), -1);
      app->_scene = next;
    }
    eRef<eBitmap> red = new eBitmap(4, 4, eBitmap::RGBA8);
    red->clear(0xFF0000FFu);
    eMaterial* material = new eMaterial(red.get());
    material->_state = new eMaterialState;
    material->_state->_lit = false;
    material->_state->_emissive = ePoint4(1, 1, 1, 1);
    new egeo::Plane(eString("quad"), app->_scene, material, 100, 100, false, 1, 1);
    // The HUD now points at a material of the current scene only.
    hud.material = material;
    app->prepareDraw();
    app->update(0.01f);
    // Both scenes' quads show their red texture at the centre.
    EXPECT_EQ(glwin::centre(), 0xFF0000u) << scene;
  }
  app->removePostDrawCallback(&hud);
}

TEST_F(ApplicationTest, TheMouseTurnsMovesAndPansAFreeObserver) {
  ASSERT_TRUE(app->init());
  eObserver* observer = app->getObserver();
  // Motion with no button only records the position.
  app->onPassiveMotion(5, 6);
  EXPECT_EQ(app->_passiveX, 5);
  EXPECT_EQ(app->_passiveY, 6);

  // Left: 100 pixels down and 200 right turn by 90 and 180 degrees.
  app->onButtonDown(0, 10, 10);
  // Left drag: 100 pixels down turns the pitch by 90 and 200 right turns the yaw by 180, 0.9
  // degrees per pixel.
  app->onMotion(210, 110);
  EXPECT_FLOAT_EQ(observer->_pitch, 90);
  EXPECT_FLOAT_EQ(observer->_yaw, 180);
  EXPECT_EQ(app->_mouseX, 210);
  app->onMotion(210, 310);
  EXPECT_FLOAT_EQ(observer->_pitch, 90) << "clamped";
  app->onButtonUp(0, 0, 0);
  EXPECT_EQ(app->_mouseButtons, 0);

  const struct {
    int32_t button;
    ePoint3 expected;
  } cases[] = {
      // Right: forward by 10 per pixel down, left by 10 per pixel right.
      {2, ePoint3(-30, -300 + 20, 0)},
      // Middle: up by 10 per pixel down.
      {1, ePoint3(-30, -300, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    app->resetObserver();
    app->onButtonDown(c.button, 0, 0);
    // Motion of 3 right and 2 down gives x -30, then y +20 for the right button or z +20 for the
    // middle.
    app->onMotion(3, 2);
    app->onButtonUp(c.button, 0, 0);
    EXPECT_NEAR(observer->_local.position.x, c.expected.x, 1e-3);
    EXPECT_NEAR(observer->_local.position.y, c.expected.y, 1e-3);
    EXPECT_NEAR(observer->_local.position.z, c.expected.z, 1e-3);
  }

  // A camera controller owns the observer: the mouse leaves it alone.
  app->resetObserver();
  struct StillCamera : public eCameraCtrl {
    void updateObserver(eObserver*, float, float) override {}
  };
  observer->setController(new StillCamera);
  app->onButtonDown(0, 0, 0);
  app->onMotion(100, 100);
  app->onWheel(1);
  // With a controller attached, mouse and wheel leave the observer's angles, position and stored
  // mouse position as they were.
  EXPECT_EQ(observer->_yaw, 0);
  EXPECT_EQ(observer->_local.position, ePoint3(0, -300, 0));
  EXPECT_EQ(app->_mouseX, 0);
}

TEST_F(ApplicationTest, TheWheelZoomsAlongTheViewOrNarrowsTheOrthographicBounds) {
  ASSERT_TRUE(app->init());
  eObserver* observer = app->getObserver();
  // Two notches move the observer from y -300 to y +300, 300 per notch along the view.
  app->onWheel(2);
  EXPECT_EQ(observer->_local.position, ePoint3(0, 300, 0));

  // In orthographic mode the wheel changes all four bounds together: 12 becomes 10 for one notch
  // and 17 for minus one, 200 becomes 190 for two, and zero notches leave 11.
  const struct {
    float half;
    int32_t notches;
    float expected;
  } cases[] = {{12, 1, 10}, {12, -1, 17}, {200, 2, 190}, {11, 0, 11}};
  for (const auto& c : cases) {
    observer->setOrtho(-c.half, c.half, -c.half, c.half);
    app->onWheel(c.notches);
    EXPECT_TRUE(observer->_ortho);
    EXPECT_EQ(observer->_rightBound, c.expected) << c.half << " by " << c.notches;
    EXPECT_EQ(observer->_leftBound, -c.expected);
    EXPECT_EQ(observer->_topBound, c.expected);
    EXPECT_EQ(observer->_bottomBound, -c.expected);
  }
}

TEST(AudioServicesTest, MasterVolumesAreKeptUntilTheMusicManagerTakesThem) {
  // These are the values kept while no music-manager hook is set.
  setMasterMusicVolume(0.5f);
  setMasterSFXVolume(0.75f);
  EXPECT_EQ(getMasterMusicVolume(), 0.5f);
  EXPECT_EQ(getMasterSFXVolume(), 0.75f);

  static float managerMusic = 0, managerSFX = 0;
  theAudioHooks.setMasterMusicVolume = [](float v) { managerMusic = v; };
  theAudioHooks.getMasterMusicVolume = [] { return managerMusic; };
  theAudioHooks.setMasterSFXVolume = [](float v) { managerSFX = v; };
  theAudioHooks.getMasterSFXVolume = [] { return managerSFX; };
  setMasterMusicVolume(0.25f);
  setMasterSFXVolume(0.125f);
  EXPECT_EQ(getMasterMusicVolume(), 0.25f);
  EXPECT_EQ(getMasterSFXVolume(), 0.125f);
  // Clearing the hooks goes back to the kept 0.5, which the hooked setters never wrote.
  theAudioHooks = eAudioHooks();
  EXPECT_EQ(getMasterMusicVolume(), 0.5f) << "the kept value was not touched";
  setMasterMusicVolume(1);
  // Restored to 1 for later tests.
  setMasterSFXVolume(1);
}

class ApplicationFileTest : public ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    // Files written or read below go in this test's own folders.
    ASSERT_TRUE(folders.enter("application"));
  }
  void TearDown() override {
    // Cleared before the folders go, with the fixture's own teardown last.
    Cache::clear();
    folders.leave();
    ApplicationTest::TearDown();
  }
  // A scene archive with one group, below the build folder.
  static void writeScene(const char* name) {
    // The throwaway scene is built inside this keeper's scope, so the fixture's current scene is
    // not left replaced.
    eKeepCurrentScene keep;
    eRef<eScene> scene = new eScene;
    new eGroup(eString("level"), scene);
    ASSERT_TRUE(eArchive::saveObject((getBuildPath() + name).c_str(), scene, 137, false));
  }
  SearchFolders folders;
};

TEST_F(ApplicationFileTest, ALoadedSceneTakesTheObserverAlong) {
  writeScene("one.ar");
  // Without an observer the new scene has no observer child.
  app->loadScene("one.ar");
  ASSERT_EQ(app->_scene->childCount(), 1);
  EXPECT_EQ(eScene::getCurrent(), app->_scene.get());

  ASSERT_TRUE(app->init());
  eRef<eScene> old = app->_scene;
  app->loadScene("one.ar");
  EXPECT_NE(app->_scene.get(), old.get());
  EXPECT_EQ(eScene::getCurrent(), app->_scene.get());
  ASSERT_EQ(app->_scene->childCount(), 2);
  EXPECT_STREQ(app->_scene->childAt(0)->getName().c_str(), "level");
  EXPECT_EQ(app->_scene->childAt(1), app->getObserver());
  EXPECT_EQ(old->childCount(), 1);
  // Only the local reference is left, so the application no longer holds the old scene.
  EXPECT_EQ(old->refCount(), 1) << "the application let go of the old scene";

  // The level loader's form drops the observer and reports the load.
  testing::internal::CaptureStdout();
  // The level-loading form prints a divider and the file name and leaves no observer.
  app->loadLevelScene("one.ar", 0, false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "-----------------------------------------------------------\nloading one.ar\n");
  EXPECT_EQ(app->getObserver(), nullptr);
  EXPECT_EQ(app->_scene->childCount(), 1);
}

TEST_F(ApplicationFileTest, AnArchiveWithoutASceneIsRefused) {
  {
    eRef<eGroup> group = new eGroup(eString("g"), nullptr);
    ASSERT_TRUE(eArchive::saveObject((getBuildPath() + "group.ar").c_str(), group, 137, false));
  }
  // Runs in a child process: stdout is joined to stderr so the exit message is matched there, and
  // the child must exit with code 1.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        app->loadScene("group.ar");
      },
      testing::ExitedWithCode(1), "archive 'build/win32/group.ar' holds no scene");
}

TEST_F(ApplicationFileTest, TheObserverFileKeepsTheViewpoint) {
  ASSERT_TRUE(app->init());
  eObserver* observer = app->getObserver();
  {
    StreamCapture log(std::clog);
    app->loadObserver();
    // A missing file logs a not-found line and leaves the viewpoint as it was.
    EXPECT_EQ(log.text(), "archive 'observer.ar' not found.\n");
  }
  EXPECT_EQ(observer->_local.position, ePoint3(0, -300, 0));

  observer->_local.position = ePoint3(1, 2, 3);
  observer->setAngles(10, 20);
  {
    StreamCapture log(std::clog);
    app->saveObserver();
    EXPECT_EQ(log.text(), "archive 'observer.ar' saved.\n");
  }
  // The saved file lands in the root of the test folders.
  EXPECT_FALSE(readTestFile(folders.root() + "observer.ar").empty()) << "written to the save folder";
  app->resetObserver();
  {
    StreamCapture log(std::clog);
    app->loadObserver();
    EXPECT_EQ(log.text(), "archive 'observer.ar' loaded.\n");
  }
  // Loading brings back the saved position and both angles after the reset.
  EXPECT_EQ(observer->_local.position, ePoint3(1, 2, 3));
  EXPECT_FLOAT_EQ(observer->_pitch, 10);
  EXPECT_FLOAT_EQ(observer->_yaw, 20);
}

// Class records that take part in the option walk; registered in a death-test
// child only, after every real class.
std::string seenOptions;
// Cleared by the first parseOption message whose sender is not theApplication.
bool senderWasApplication = true;

const char* optionText(eMsg* message) {
  // The option text comes from an eRefMsg whose argument is an eString2; anything else gives an
  // empty string.
  eRefMsg* m = eKindCast<eRefMsg>(message);
  eString2* text = m ? eKindCast<eString2>(m->_arg.get()) : nullptr;
  return text ? text->_value.c_str() : "";
}

int32_t sharingDispatcher(eObject*, eMsg* message) {
  // Returns 1 for -share and 0 for -stop. In the expected output the recording class still sees
  // -share but never -stop, so a 0 ends that option's walk and a 1 lets it go on.
  if (!message->is("parseOption")) return -1;
  const std::string option = optionText(message);
  if (option == "-share") return 1;
  if (option == "-stop") return 0;
  return -1;
}

// Never claims an option, so every option reaching it goes on to the classes after it.
int32_t recordingDispatcher(eObject*, eMsg* message) {
  if (!message->is("parseOption")) return -1;
  seenOptions += std::string(optionText(message)) + " ";
  senderWasApplication = senderWasApplication && message->_sender == theApplication;
  return -1;
}

// Both records are abstract children of eObject with only a dispatcher, and sharingClass is
// registered first so it sees each option before recordingClass.
const eTypeInfo sharingClass("OptionSharingTestClass", 0x7E570A01, &eObject::typeInfo, nullptr, sharingDispatcher,
                             false, eCreation::abstract);
const eTypeInfo recordingClass("OptionRecordingTestClass", 0x7E570A02, &eObject::typeInfo, nullptr,
                               recordingDispatcher, false, eCreation::abstract);

class OwnOptions : public TestApplication {
 public:
  // The application claims -mine itself, so no class ever sees it.
  bool parseOwnOption(eString option) override { return option.equalsText("-mine"); }
};

// The child's walk: reports what the recording class saw and whether the
// warning line was exact, then ends.
void parseTestOptions() {
  Object::registerTypeInfo(&sharingClass);
  Object::registerTypeInfo(&recordingClass);
  OwnOptions own;
  const char* args[] = {"zib2", "-mine", "-share", "-stop", "-fluffy", "-nomx", "-nobody"};
  char* argv[7];
  for (int i = 0; i < 7; ++i) argv[i] = const_cast<char*>(args[i]);
  testing::internal::CaptureStdout();
  own.parseOptions(7, argv);
  const std::string out = testing::internal::GetCapturedStdout();
  // Of these options only -nobody should draw the not-recognized warning.
  const bool exact = out == "WARNING: option \"-nobody\" not recognized by any class.\n";
  std::fprintf(stderr, "seen: %s| sender %d | warning exact %d\n", seenOptions.c_str(), senderWasApplication, exact);
  // Ends the child at once, with exit code 0, after its report to stderr.
  std::exit(0);
}

// Expected: the recording class saw every option except -mine and -stop, each sent by the
// application, and the warning line was exact.
TEST_F(ApplicationTest, OptionsGoToTheApplicationThenToEveryClassInTurn) {
  // "-nomx" is a real class's option that it shares with the others.
  EXPECT_EXIT(parseTestOptions(), testing::ExitedWithCode(0),
              "seen: -share -fluffy -nomx -nobody \\| sender 1 \\| warning exact 1");
}

}  // namespace
