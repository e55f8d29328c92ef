/*
 * Tests eGameApplication through LoggingGameApplication. The subclass writes tick and restart into
 * the global frameLog, builds a new hero after each loadScene when heroScript is set, and counts
 * failed saves instead of showing them. The fixture brings up a GL window, a window handle and a
 * fake Steam service, and blanks theCameraHooks so the hero gets a plain observer; TearDown undoes
 * each step. The tests cover choosing the player start, placing the hero, ordering a frame's
 * restart and snapshot requests, checkpoints, the camera seam and debug keys, and quick saves and
 * level archives in a search folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "app/SteamAccess.h"
#include "app/WindowServices.h"
#include "audio/Emitter.h"
#include "collision/ALBox.h"
#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "core/math/MathText.h"
#include "hud/Credits.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "jix/State.h"
#include "platform/steamFake.h"
#include "render/Observer.h"
#include "scene/Cache.h"
#include "scene/DebugKeys.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "tests/app/program_receivers.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"
#include "tests/support/stream_capture.h"
#include "tests/support/test_folder.h"
#include "zib2/game/CameraHooks.h"
#include "zib2/game/GameApplication.h"

namespace {

// A node that notes the names of the messages it is sent.
class RecordingPivot : public ePivot {
 public:
  RecordingPivot(const char* name, eGroup* parent) : ePivot(eString(name), parent) {}
  // Records the name first and then hands the message to ePivot, so a test sees which messages
  // reached the node and in what order.
  int32_t handleMessage(eMsg* message) override {
    received.push_back(message->getName().c_str());
    return ePivot::handleMessage(message);
  }
  std::vector<std::string> received;
};

// The order in which a frame's work ran.
std::vector<std::string> frameLog;

// Logs "commit" each time the scene commits it. In the request test that entry marks the frame
// that took a checkpoint snapshot.
class FrameRecorder : public eCommitable {
 public:
  void commit() override { frameLog.push_back("commit"); }
};

class LoggingGameApplication : public eGameApplication {
 public:
  // Logged before the base tick, so frameLog shows whether a request's work ran before or after
  // the frame's tick.
  void tick(float step, float time) override {
    frameLog.push_back("tick");
    eGameApplication::tick(step, time);
  }
  void restart() override {
    frameLog.push_back("restart");
    eGameApplication::restart();
  }
  // As the product does: a loaded level gets a new hero with its camera.
  void loadScene(const char* name) override {
    eGameApplication::loadScene(name);
    if (heroScript) createHero(heroScript, true);
  }
  // The base call is replaced by a counter, so a test can check exactly one call per save that
  // failed.
  void saveFailed() override { ++failedSaves; }
  const char* heroScript = nullptr;
  int32_t failedSaves = 0;
};

// Formats with ePoint3's own stream operator, so expected log lines match however the engine
// prints a point.
std::string text(const ePoint3& p) {
  std::ostringstream os;
  os << p;
  return os.str();
}

class GameApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    setWindowHandle(eWindowHandle(0x400001));
    setSteamService(&steam);
    // The fake is registered first, so steamInit initializes the fake and not a real service.
    steamInit();
    // Without the camera library's seam: the hero gets a plain observer.
    savedCameraHooks = theCameraHooks;
    // A default eCameraHooks sets no functions; the copy saved above is restored in TearDown.
    theCameraHooks = eCameraHooks();
    app = new LoggingGameApplication;
    // frameLog is global, so it is cleared for each test.
    frameLog.clear();
  }
  void TearDown() override {
    // The app is deleted while the hooks and services it was made with are still in place, and
    // only then are they restored.
    delete app;
    theCameraHooks = savedCameraHooks;
    unregisterProgramReceivers();
    setSteamService(nullptr);
    setWindowHandle(eWindowHandle::none);
    // previous was read when the fixture was built, before SetUp made any scene current.
    eScene::setCurrent(previous);
  }
  // A hero in the scene, with the game camera made for it.
  RecordingPivot* addHero() {
    RecordingPivot* hero = new RecordingPivot("$hero", nullptr);
    // Attached at index 0 so the hero is the scene's first child, as later checks expect. setHero
    // then makes the camera.
    app->_scene->attachChild(hero, 0);
    app->setHero(hero);
    return hero;
  }
  eProxy* addProxy(const char* name, int32_t category, const ePoint3& at = ePoint3()) {
    eProxy* proxy = new eProxy;
    proxy->setName(eString(name));
    proxy->_category = category;
    proxy->_world.position = at;
    // Appended at the end. The start search reads _world.position, which is set directly here
    // without going through a transform.
    app->_scene->attachChild(proxy, -1);
    return proxy;
  }
  Actor* addActor(const char* name, const char* script) {
    Actor* actor = new Actor(eString(name), app->_scene);
    // The start search reads the script's name: a "Checkpoint" actor is a candidate, while a
    // "Door" actor is passed over.
    actor->_script = new Namespace(eString(script));
    return actor;
  }

  eScene* previous = eScene::getCurrent();
  eSteamFake steam;
  eCameraHooks savedCameraHooks;
  LoggingGameApplication* app = nullptr;
};

TEST_F(GameApplicationTest, ThePlayerStartIsTheLowestZibCandidateBelowTheBound) {
  enum Kind { kHeroProxy, kPlainProxy, kCheckpoint, kOtherActor };
  struct Candidate {
    const char* name;
    Kind kind;
  };
  const struct {
    const char* title;
    std::vector<Candidate> candidates;
    // The rows show that candidates compare as strings: the bare "zib" is below "zib00", and
    // "zibX" is taken while "zibY" and "zibZ" are refused. Proxies of another category,
    // non-checkpoint actors and names without the zib prefix are never chosen.
    const char* start;  // null: none found
  } cases[] = {
      {"two proxies", {{"zib02", kHeroProxy}, {"zib01", kHeroProxy}}, "zib01"},
      {"above the bound", {{"zibZ", kHeroProxy}}, nullptr},
      {"just above the bound", {{"zibY", kHeroProxy}}, nullptr},
      {"a prefix of the bound", {{"zibX", kHeroProxy}}, "zibX"},
      {"the bare word", {{"zibZ", kHeroProxy}, {"zib", kHeroProxy}}, "zib"},
      {"a checkpoint actor", {{"zib01", kHeroProxy}, {"zib00", kCheckpoint}}, "zib00"},
      {"a category-0 proxy", {{"zib00", kPlainProxy}, {"zib05", kHeroProxy}}, "zib05"},
      {"another actor", {{"zib00", kOtherActor}, {"zib05", kHeroProxy}}, "zib05"},
      {"not a hero name", {{"abc01", kHeroProxy}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case gets a fresh scene, replacing the previous case's scene and its candidates.
    app->_scene = new eScene;
    RecordingPivot* hero = addHero();
    // (7,8,9) is the position that must stay when no start is found.
    hero->setInitialSRP(eSRP{eQuat::identity(), ePoint3(7, 8, 9), 1});
    for (const Candidate& candidate : c.candidates) {
      if (candidate.kind == kHeroProxy || candidate.kind == kPlainProxy)
        addProxy(candidate.name, candidate.kind == kHeroProxy ? eProxy::HERO : eProxy::PARTICLE, ePoint3(1, 2, 3));
      else
        addActor(candidate.name, candidate.kind == kCheckpoint ? "Checkpoint" : "Door")->_world.position =
            ePoint3(1, 2, 3);
    }
    StreamCapture out(std::cout);
    app->putHeroAtHeroProxy();
    if (c.start) {
      // A found start is logged with its name and world position. It becomes startName, and the
      // hero's initial position moves to (1,2,3).
      EXPECT_EQ(out.text(), std::string("PlayerStart <") + c.start + "> found at " + text(ePoint3(1, 2, 3)) + "\n");
      EXPECT_STREQ(app->startName().c_str(), c.start);
      EXPECT_EQ(hero->getInitialSRP().position, ePoint3(1, 2, 3));
    } else {
      EXPECT_EQ(out.text(), "no PlayerStart found.\n");
      EXPECT_EQ(hero->getInitialSRP().position, ePoint3(7, 8, 9)) << "the hero stays";
    }
  }
}

TEST_F(GameApplicationTest, TheHeroTakesTheStartsPlaceWithItsOwnScale) {
  RecordingPivot* hero = addHero();
  // The hero's scale is 2 and the start's is 3. The hero takes the start's rotation and position
  // but keeps scale 2, in both its initial and world SRP.
  hero->setLocal(eSRP{eQuat::identity(), ePoint3(), 2});
  eProxy* start = addProxy("zib01", eProxy::HERO);
  const eQuat turn{0, 0, 0.6f, 0.8f};
  start->_world = eSRP{turn, ePoint3(10, 20, 30), 3};
  StreamCapture out(std::cout);
  app->placeHeroAt(start);
  EXPECT_EQ(out.text(), "PlayerStart <zib01> found at " + text(ePoint3(10, 20, 30)) + "\n");
  for (const eSRP& srp : {hero->getInitialSRP(), hero->getWorld()}) {
    EXPECT_EQ(srp.rotation, turn);
    EXPECT_EQ(srp.position, ePoint3(10, 20, 30));
    EXPECT_EQ(srp.scale, 2);
  }
  // Placing the hero sends it exactly one message, reset_gravity.
  EXPECT_EQ(hero->received, std::vector<std::string>{"reset_gravity"});
}

TEST_F(GameApplicationTest, TheFirstRequestOfAFrameStandsAndRunsBeforeItsSubSteps) {
  ASSERT_TRUE(app->init());
  FrameRecorder recorder;
  app->_scene->addCommitable(&recorder);
  eNode* door = new eNode(eString("door"), app->_scene);
  door->_flags |= NF_ENABLED;

  // Restart first, then snapshot: the first request of the frame stands, so the snapshot is
  // dropped and pending reads as restart.
  app->requestRestart();
  app->requestCheckpointSnapshot();
  EXPECT_EQ(app->pendingRequest(), eGameApplication::kRestartRequest);
  {
    StreamCapture out(std::cout), log(std::clog);
    // The frame runs the pending restart before its tick. Afterwards no request is pending.
    app->update(0.01f);
    const std::string line =
        "  "
        "-------------------------------.restart.---------"
        "----------------------\n";
    EXPECT_EQ(out.text(), line);
    // The static gadgets restart too: the music manager logs its own.
    EXPECT_EQ(log.text(), line + "eMusicManager::restart\n");
  }
  EXPECT_EQ(frameLog, (std::vector<std::string>{"restart", "tick"})) << "the snapshot was lost";
  EXPECT_EQ(app->pendingRequest(), eGameApplication::kNoRequest);

  // A snapshot stores the enabled flags a restart brings back.
  frameLog.clear();
  // Reversed order: the snapshot stands, its commit runs before the tick, and the later restart is
  // dropped.
  app->requestCheckpointSnapshot();
  app->requestRestart();
  app->update(0.01f);
  EXPECT_EQ(frameLog, (std::vector<std::string>{"commit", "tick"}));
  // The door is disabled after the snapshot, so only the snapshot can turn it back on when the
  // next restart runs.
  door->_flags &= ~NF_ENABLED;
  app->requestRestart();
  {
    StreamCapture out(std::cout), log(std::clog);
    app->update(0.01f);
  }
  EXPECT_TRUE(door->_flags & NF_ENABLED);
  // recorder is a stack object, so it leaves the scene's list before the test returns.
  app->_scene->removeCommitable(&recorder);
}

// Credits that roll have closed the level: a restart asked for under them
// (a fall, energy run out) is dropped; once they stop, one is taken again.
TEST_F(GameApplicationTest, WhileCreditsRollNoRestartIsTaken) {
  ASSERT_TRUE(app->init());
  eRef<eCredits> credits = new eCredits;
  credits->start();
  app->requestRestart();
  EXPECT_EQ(app->pendingRequest(), eGameApplication::kNoRequest);
  // Once credits->restart() has run, a new restart request is kept again.
  credits->restart();
  app->requestRestart();
  EXPECT_EQ(app->pendingRequest(), eGameApplication::kRestartRequest);
}

TEST_F(GameApplicationTest, ANewCheckpointActivatesTheOldAndDeactivatesItself) {
  RecordingPivot* first = new RecordingPivot("first", app->_scene);
  RecordingPivot* second = new RecordingPivot("second", app->_scene);
  // A newly set checkpoint is told "deactivate" and the one it replaces "activate". Setting the
  // current one again sends nothing, and nullptr only reactivates the old one.
  app->setCheckpoint(first);
  EXPECT_EQ(first->received, std::vector<std::string>{"deactivate"});
  app->setCheckpoint(first);
  EXPECT_EQ(first->received, std::vector<std::string>{"deactivate"}) << "the current one is told nothing";
  app->setCheckpoint(second);
  EXPECT_EQ(first->received, (std::vector<std::string>{"deactivate", "activate"}));
  EXPECT_EQ(second->received, std::vector<std::string>{"deactivate"});
  EXPECT_EQ(app->getCheckpoint(), second);
  app->setCheckpoint(nullptr);
  EXPECT_EQ(second->received, (std::vector<std::string>{"deactivate", "activate"}));

  // Without a hero a restart at the checkpoint moves nothing.
  app->setCheckpoint(first);
  first->received.clear();
  {
    StreamCapture out(std::cout), log(std::clog);
    // With a checkpoint set but no hero, restart still logs its line and sends the checkpoint no
    // message.
    app->restart();
    EXPECT_EQ(out.text(), "  -------------------------------.restart.-------------------------------\n");
  }
  EXPECT_TRUE(first->received.empty());

  // A restart puts the hero at the checkpoint, not at the start.
  RecordingPivot* hero = addHero();
  // A start proxy exists at (1,1,1), yet the restart places the hero at the checkpoint's (5,5,5).
  addProxy("zib01", eProxy::HERO, ePoint3(1, 1, 1));
  first->_world.position = ePoint3(5, 5, 5);
  StreamCapture out(std::cout), log(std::clog);
  app->restart();
  EXPECT_EQ(hero->getInitialSRP().position, ePoint3(5, 5, 5));
  EXPECT_EQ(hero->received, std::vector<std::string>{"reset_gravity"});
}

TEST_F(GameApplicationTest, WithAHeroTheObserverIsACameraThatCollidesWithNothing) {
  ASSERT_TRUE(app->init());
  // The plain observer is held by reference, so it can still be compared and inspected after
  // addHero replaces it.
  eRef<eObserver> plain = app->getObserver();
  addHero();
  eObserver* camera = app->getObserver();
  ASSERT_NE(camera, plain.get());
  EXPECT_EQ(plain->_parent, nullptr);
  EXPECT_STREQ(camera->getName().c_str(), "$observer");
  // The new camera is the scene's last child, while the hero stays first.
  EXPECT_EQ(app->_scene->childAt(app->_scene->childCount() - 1), camera);
  EXPECT_EQ(app->_scene->childAt(0), app->getHero());
  ASSERT_TRUE(camera->getALBox());
  const ePoint3 at = camera->getLocal().position;
  // The camera's box reaches 50 each way from its local position, and _noCollide is 255.
  EXPECT_EQ(camera->getALBox()->getMin(), at - ePoint3(50, 50, 50));
  EXPECT_EQ(camera->getALBox()->getMax(), at + ePoint3(50, 50, 50));
  EXPECT_EQ(camera->_noCollide, 255);
  EXPECT_EQ(theGameFlowHooks.getHero(), app->getHero()) << "the hero seam reads the application's hero";
}

// What the game camera was asked, through a recording camera seam.
std::vector<std::string> cameraCalls;

TEST_F(GameApplicationTest, TheCameraSeamIsAskedForTheCameraAndAtTheDebugKeysAndRestarts) {
  const eCameraHooks saved = theCameraHooks;
  cameraCalls.clear();
  // The lambdas capture nothing and write to the global cameraCalls. The camera is created as
  // "camera", and the application renames it "$observer".
  theCameraHooks.createGameCamera = [](const char* name) {
    cameraCalls.push_back(std::string("create ") + name);
    eObserver* camera = new eObserver;
    camera->setName(eString(name));
    return camera;
  };
  theCameraHooks.reset = [](eObserver* camera) {
    cameraCalls.push_back("reset " + std::string(camera->getName().c_str()));
  };
  theCameraHooks.debugCameraOn = [](eObserver*) { cameraCalls.push_back("on"); };
  theCameraHooks.debugCameraOff = [](eObserver*, int32_t mode) {
    cameraCalls.push_back("off " + std::to_string(mode));
  };

  addHero();
  EXPECT_STREQ(app->getObserver()->getName().c_str(), "$observer");
  // addHero asks the seam once to create the camera and then switches its debug view off with mode
  // 0.
  EXPECT_EQ(cameraCalls, (std::vector<std::string>{"create camera", "off 0"}));
  cameraCalls.clear();
  {
    StreamCapture out(std::cout), log(std::clog);
    // With no start in the scene, restart only resets the camera and makes no cut.
    app->restart();
  }
  EXPECT_EQ(cameraCalls, (std::vector<std::string>{"reset $observer"})) << "no start: the hero stays, no cut";

  cameraCalls.clear();
  app->_frozen = true;
  app->_singleSteps = 3;
  // While frozen, '!' switches the debug camera on and keeps the freeze. '@' lifts the freeze,
  // clears pending single steps and switches the debug camera off with mode 0.
  app->onKey('!');
  EXPECT_TRUE(app->_frozen);
  app->onKey('@');
  EXPECT_FALSE(app->_frozen);
  EXPECT_EQ(app->_singleSteps, 0);
  EXPECT_EQ(cameraCalls, (std::vector<std::string>{"on", "off 0"}));
  // Both keys are handled by the application, so the base's debug key counts stay at 0.
  EXPECT_EQ(getDebugKeyCount('!'), 0) << "neither key reaches the base's debug keys";
  EXPECT_EQ(getDebugKeyCount('@'), 0);
  theCameraHooks = saved;
}

class GameApplicationFileTest : public GameApplicationTest {
 protected:
  void SetUp() override {
    GameApplicationTest::SetUp();
    ASSERT_TRUE(folders.enter("game-application"));
  }
  void TearDown() override {
    // Cached scripts are cleared before leaving the folder, so the next test starts with an empty
    // cache.
    Cache::clear();
    folders.leave();
    GameApplicationTest::TearDown();
  }
  SearchFolders folders;
};

TEST_F(GameApplicationFileTest, AQuickSaveKeepsObserverAndHero) {
  // A level group is in the scene before init.
  app->_scene->attachChild(new eGroup(eString("level"), nullptr), -1);
  ASSERT_TRUE(app->init());
  RecordingPivot* hero = addHero();
  hero->_local.position = ePoint3(1, 2, 3);
  app->getObserver()->_local.position = ePoint3(4, 5, 6);
  {
    StreamCapture log(std::clog);
    // Loading with no save on disk logs "not found" and leaves hero and observer as they were.
    app->quickLoad();
    EXPECT_EQ(log.text(), "archive 'build/win32/.qs' not found.\n");
  }
  EXPECT_EQ(hero->_local.position, ePoint3(1, 2, 3)) << "a missing file changes nothing";
  EXPECT_TRUE(hero->received.empty());
  {
    StreamCapture log(std::clog);
    app->quickSave();
    // A save logs the full media path, while a load logs the path relative to it.
    EXPECT_EQ(log.text(), "archive '" + std::string(getMediaPath().c_str()) + "build/win32/.qs' saved.\n");
  }
  EXPECT_FALSE(readTestFile(folders.root() + "build/win32/.qs").empty()) << "written to the save folder";
  hero->_local.position = ePoint3(-1, -1, -1);
  app->getObserver()->_local.position = ePoint3(-2, -2, -2);
  const int32_t children = app->_scene->childCount();
  const eCameraHooks saved = theCameraHooks;
  cameraCalls.clear();
  // A quick load asks the seam to cut to the game camera exactly once.
  theCameraHooks.cutToGameCamera = [](eObserver*) { cameraCalls.push_back("cut"); };
  {
    StreamCapture log(std::clog);
    app->quickLoad();
    EXPECT_EQ(log.text(), "archive 'build/win32/.qs' loaded.\n");
  }
  theCameraHooks = saved;
  EXPECT_EQ(cameraCalls, std::vector<std::string>{"cut"});
  EXPECT_EQ(hero->_local.position, ePoint3(1, 2, 3));
  EXPECT_EQ(app->getObserver()->_local.position, ePoint3(4, 5, 6));
  // The archive is loaded into the live scene: the hero keeps its parent, the child count is
  // unchanged, and the hero gets "quickLoadNotification".
  EXPECT_EQ(hero->_parent, app->_scene.get()) << "the live scene, not a second one";
  EXPECT_EQ(app->_scene->childCount(), children);
  EXPECT_EQ(hero->received, std::vector<std::string>{"quickLoadNotification"});

  // With '*' on both take the observer file.
  setDebugKeyCount('*', 1);
  {
    StreamCapture log(std::clog);
    // With '*' counted, both calls use observer.ar instead of the .qs file.
    app->quickSave();
    app->quickLoad();
    EXPECT_EQ(log.text(), "archive 'observer.ar' saved.\narchive 'observer.ar' loaded.\n");
  }
  setDebugKeyCount('*', 0);

  // The observer of a quick save is held to the observer file's checks.
  app->getObserver()->_fov = std::nanf("");
  // The save still succeeds with a NaN field of view; only the load checks the value and ends the
  // program with exit code 1.
  app->quickSave();
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        app->quickLoad();
      },
      testing::ExitedWithCode(1), "\\.qs: observer field of view nan is not between 0 and 180 degrees\\.");
}

// A quick save the save folder cannot take (a folder where the file would be:
// folder modes would not stop a test run as root) is reported and lost; the
// game goes on, and the next quick save that can be written is.
TEST_F(GameApplicationFileTest, AQuickSaveThatCannotBeWrittenIsReportedAndTheGameGoesOn) {
  app->_scene->attachChild(new eGroup(eString("level"), nullptr), -1);
  ASSERT_TRUE(app->init());
  addHero();
  const std::string path = folders.root() + "build/win32/.qs";
  // A directory where the file should go makes the write fail with "Is a directory", whatever the
  // folder's permissions.
  std::filesystem::create_directories(path + "/x");
  StreamCapture log(std::clog);
  // The failure is a warning on stderr; clog stays empty and saveFailed runs once.
  testing::internal::CaptureStderr();
  app->quickSave();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: could not write the quick save: cannot save file '" +
                                                        path + "' (Is a directory); the game goes on.\n");
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(app->failedSaves, 1) << "the product is told, to say so on screen";
  std::filesystem::remove_all(path);
  // With the directory gone the next save is written and logged, and failedSaves stays at 1.
  app->quickSave();
  EXPECT_EQ(app->failedSaves, 1);
  EXPECT_EQ(log.text(), "archive '" + std::string(getMediaPath().c_str()) + "build/win32/.qs' saved.\n");
  EXPECT_FALSE(readTestFile(path).empty());
}

TEST_F(GameApplicationFileTest, ALevelArchivePutsTheScriptedHeroFirstAtItsStartAndAQuickSaveKeepsIt) {
  {
    eKeepCurrentScene keep;
    eRef<eScene> level = new eScene;
    eProxy* start = new eProxy;
    start->setName(eString("zib01"));
    start->_category = eProxy::HERO;
    start->_local.position = ePoint3(10, 20, 30);
    // The start search reads _world, so the saved proxy carries its world placement as well as its
    // local one.
    start->_world = start->_local;
    level->attachChild(start, -1);
    ASSERT_TRUE(eArchive::saveObject((getBuildPath() + "level.ar").c_str(), level, 137, false));
  }
  eRef<Namespace> script = new Namespace(eString("Hero"));
  State* idle = new State(eString("Idle"), nullptr);
  script->addChild(idle);
  idle->_depth = 1;
  idle->_default = true;
  // The script is put in the cache under "hero.def" with compileScript, so createHero finds it
  // without a file on disk. Its one state, Idle, is the default.
  Cache::add(eString("hero.def"), script, compileScript);

  ASSERT_TRUE(app->init());
  // The created hero is an Actor named "$hero", profiled as the hero, whose last child is a
  // "$listener" eListener.
  app->createHero("hero.def", true);
  eRef<eNode> first = app->getHero();
  ASSERT_TRUE(first);
  EXPECT_STREQ(first->getName().c_str(), "$hero");
  // Its script's time is the profiler's "tovik" line.
  ASSERT_TRUE(eKindCast<Actor>(first.get()));
  EXPECT_TRUE(eKindCast<Actor>(first.get())->_profiledAsHero);
  const eGroup* firstHero = eKindCast<eGroup>(first.get());
  ASSERT_TRUE(firstHero);
  const eNode* ear = firstHero->childAt(firstHero->childCount() - 1);
  EXPECT_STREQ(ear->getName().c_str(), "$listener");
  EXPECT_EQ(ear->getTypeInfo(), &eListener::typeInfo);
  // From here on, each loadScene call builds a new hero from this script.
  app->heroScript = "hero.def";
  {
    StreamCapture out(std::cout);
    app->loadLevelArchive("level", false);
    // The old hero is deleted, and the new hero is placed at the archive's start proxy.
    EXPECT_EQ(out.text(),
              "eGameApplication::deleteHero\nhero refCount is "
              "2\n Warning ! More than one listener attached !\nPlayerStart <zib01> found at " +
                  text(ePoint3(10, 20, 30)) + "\n");
  }
  // The old hero is detached. The new one is the first child at (10,20,30), and the observer is
  // the last child.
  EXPECT_EQ(first->_parent, nullptr);
  eNode* hero = app->getHero();
  EXPECT_STREQ(app->levelName().c_str(), "level");
  EXPECT_EQ(app->_scene->childAt(0), hero);
  EXPECT_EQ(eKindCast<ePivot>(hero)->getWorld().position, ePoint3(10, 20, 30));
  ASSERT_TRUE(app->getObserver());
  EXPECT_EQ(app->_scene->childAt(app->_scene->childCount() - 1), app->getObserver());

  // A quick save of the level brings the scripted hero back where it was.
  eKindCast<ePivot>(hero)->_local.position = ePoint3(-5, 6, 7);
  {
    StreamCapture log(std::clog);
    app->quickSave();
    // The position is cleared between save and load, so the load alone must bring back (-5,6,7).
    eKindCast<ePivot>(hero)->_local.position = ePoint3();
    app->quickLoad();
    EXPECT_EQ(log.text(), "archive '" + std::string(getMediaPath().c_str()) +
                              "build/win32/level.qs' saved.\n Warning ! More than one listener attached !\n"
                              "archive 'build/win32/level.qs' loaded.\n");
  }
  EXPECT_EQ(eKindCast<ePivot>(hero)->_local.position, ePoint3(-5, 6, 7));
  // The quick load keeps the same hero object, still first in the scene.
  EXPECT_EQ(app->getHero(), hero);
  EXPECT_EQ(app->_scene->childAt(0), hero);

  // The build folder may hold an archive of anything under the hero's name.
  {
    // The archive holds an eString2, not a node, so createHero on it ends the program with "is no
    // node".
    eRef<eString2> text = new eString2(eString("not a hero"));
    ASSERT_TRUE(eArchive::saveObject((getBuildPath() + "text.ea").c_str(), text, 137, false));
  }
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        app->createHero("text.ea", false);
      },
      testing::ExitedWithCode(1), "hero 'text.ea' is no node");

  StreamCapture out(std::cout);
  app->deleteHero();
  // After deletion getHero returns null.
  EXPECT_EQ(out.text(), "eGameApplication::deleteHero\nhero refCount is 3\n");
  EXPECT_EQ(app->getHero(), nullptr);
}

}  // namespace
