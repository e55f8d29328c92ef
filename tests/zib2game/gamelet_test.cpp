/*
 * Tests of the game application eZib2Gamelet, each built through the shared GameletTest fixture,
 * whose make() creates the gamelet before any call on it. They cover the factory, the option
 * parser, init() from the level table and key.ini, the Enter key, updates while frozen, script
 * messages, the menu listener, cheat flags and the per-frame menu flags. The global level list
 * theGame and the hook tables are shared by all tests, so tests that swap a hook, volume or
 * developer flag restore it before returning, and tests that set cheats clear them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AudioServices.h"
#include "app/DeveloperMode.h"
#include "audio/MusicManager.h"
#include "app/GameServices.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "scene/Transform.h"
#include "tests/app/input_session.h"
#include "tests/support/stream_capture.h"
#include "tests/zib2game/gamelet_fixture.h"
#include "zib2/game/CameraHooks.h"

namespace {

// Runs f with C stdio captured; returns what it printed.
template <class F>
std::string gameletStdout(F f) {
  // Only stdout is captured here; std::clog and std::cout output in the callers is swallowed
  // separately by StreamCapture.
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// held keeps a reference for the whole send, so a message created with new in the argument list is
// released when this returns; the gamelet is passed as both target and sender.
int32_t sendToGamelet(eZib2Gamelet* gamelet, eMsg* message) {
  const eRef<eMsg> held = message;
  return gamelet->send(gamelet, message);
}

// A freshly made application has neither a loaded level nor a start level, both -1.
TEST_F(GameletTest, TheFactoryMakesTheProductApplication) {
  ASSERT_NE(theGameFlowHooks.createApplication, nullptr);
  gamelet = eKindCast<eZib2Gamelet>(theGameFlowHooks.createApplication());
  ASSERT_NE(gamelet, nullptr);
  EXPECT_STREQ(gamelet->getTypeInfo()->name, "eZib2Gamelet");
  EXPECT_EQ(gamelet->_loadedLevel, -1);
  EXPECT_EQ(gamelet->_startLevel, -1);
}

TEST_F(GameletTest, TakesTheLoadTestLowQualityLoaderAndDumpOptionsOnly) {
  make();
  // parseOwnOption returns true for an option it takes; -loadtest also turns on item counting in
  // theGame.
  EXPECT_TRUE(gamelet->parseOwnOption(eString("-loadtest")));
  EXPECT_TRUE(gamelet->_loadTest);
  EXPECT_TRUE(theGame.countsItems());
  EXPECT_FALSE(gamelet->_lowQualityTextures);
  EXPECT_TRUE(gamelet->parseOwnOption(eString("-lqt")));
  EXPECT_TRUE(gamelet->_lowQualityTextures);
  // The level loader's switches.
  const struct {
    const char* option;
    // A member pointer lets one loop check that each loader switch starts false and that its
    // option sets it.
    bool eZib2Gamelet::*flag;
  } loader[] = {{"-novs", &eZib2Gamelet::_noVS},
                {"-norem", &eZib2Gamelet::_noRem},
                {"-ms", &eZib2Gamelet::_levelLoadedHook},
                {"-wx", &eZib2Gamelet::_scriptWarningsFatal}};
  for (const auto& l : loader) {
    EXPECT_FALSE(gamelet->*l.flag) << l.option;
    EXPECT_TRUE(gamelet->parseOwnOption(eString(l.option)));
    EXPECT_TRUE(gamelet->*l.flag) << l.option;
  }
  // "-pp=": the preprocessed text on the program's log ("?" names text in place).
  const std::string rule = " // " + std::string(75, '-') + "\n";
  // The text after "?" is preprocessed in place: V is replaced by 3, so "a = V" prints as "a = 3"
  // between two rules, followed by the token and line count.
  EXPECT_EQ(gameletStdout([&] { EXPECT_TRUE(gamelet->parseOwnOption(eString("-pp=?#define V 3\na = V"))); }),
            rule + "\na = 3" + rule + "4 tokens and 1 lines.\n");
  // Then the render harness's switches.
  EXPECT_FALSE(gamelet->_benchmark.greyBackground);
  EXPECT_TRUE(gamelet->parseOwnOption(eString("-bgg")));
  EXPECT_TRUE(gamelet->_benchmark.greyBackground);
  EXPECT_TRUE(gamelet->parseOwnOption(eString("-benchmark=7")));
  EXPECT_EQ(gamelet->_benchmark.benchmarkCount, 7);
  // The level table's own options come first.
  EXPECT_TRUE(gamelet->parseOwnOption(eString("+level:\"l1\"")));
  EXPECT_EQ(theGame.levelCount(), 1);
  // Anything else goes to the classes, which report it.
  char program[] = "zib2", nohero[] = "-nohero", build[] = "-build";
  char* argv[] = {program, nohero, build};
  // argv[0] is the program name and is not parsed; each of the two unknown options gets its own
  // warning, in argument order.
  const std::string out = gameletStdout([&] { gamelet->parseOptions(3, argv); });
  EXPECT_EQ(out,
            "WARNING: option \"-nohero\" not recognized by any class.\n"
            "WARNING: option \"-build\" not recognized by any class.\n");
}

TEST_F(GameletTest, InitialisesFromTheLevelTable) {
  // In the expected values, the hub flag and return level 2 come only with six levels whose first
  // name is lowercase "21_ladownia"; a capital L gives 1 and no hub. The few-levels flag is set
  // for the two- and zero-level tables.
  const struct {
    std::initializer_list<const char*> levels;
    int32_t returnLevel;
    bool hub;
    bool few;
  } cases[] = {
      {{"21_ladownia", "22_b", "23_c", "24_d", "25_e", "26_f"}, 2, true, false},
      {{"21_Ladownia", "22_b", "23_c", "24_d", "25_e", "26_f"}, 1, false, false},
      {{"10_x", "21_ladownia"}, 1, false, true},
      {{}, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels.size());
    // The global table is emptied before each case's levels are written, and make() runs after
    // that so the new gamelet sees them.
    theGame = eLevelList();
    writeLevels(c.levels);
    make();
    std::string out;
    {
      StreamCapture log(std::clog), cout(std::cout);
      out = gameletStdout([&] { EXPECT_TRUE(gamelet->init()); });
    }
    // init prints the memory-card sizes in bytes and kb, e.g. 138240 / 1024 = 135.
    EXPECT_NE(out.find("MC_SAVE_SIZE  : 4096b 4kb\nMC_FREE_SPACE : 138240b 135kb\n"), std::string::npos) << out;
    EXPECT_EQ(gamelet->_returnLevel, c.returnLevel);
    EXPECT_EQ(gamelet->_firstLevelIsHub, c.hub);
    EXPECT_EQ(gamelet->_fewLevels, c.few);
    EXPECT_EQ(gamelet->_startLevel, 1);
    EXPECT_FALSE(theGame.sessionsDisabled());
    EXPECT_TRUE(gamelet->_memoryCardTexts.saveSucceeded == eWString("save_succes"));
    if (c.levels.size() > 0) {
      EXPECT_TRUE(theGame.level(0)->_title == eWString("level_1"));
    }
    // Each case deletes its gamelet and releases the question items, so the next make() starts
    // fresh.
    delete gamelet;
    gamelet = nullptr;
    question::releaseTempItems(questionItems);
  }
}

TEST_F(GameletTest, InitReadsTheVolumesOfKeyIni) {
  writeLevels({"l1"});
  std::ofstream(folders.root() + "key.ini") << "[music]\nmusicVolume = 0.25\nsfxVolume = 0.75\n";
  // The master volumes are global, so they are read here and restored after init has changed them
  // from key.ini.
  const float music = getMasterMusicVolume(), sfx = getMasterSFXVolume();
  make();
  {
    StreamCapture log(std::clog), cout(std::cout);
    gameletStdout([&] { gamelet->init(); });
  }
  EXPECT_EQ(getMasterMusicVolume(), 0.25f);
  EXPECT_EQ(getMasterSFXVolume(), 0.75f);
  setMasterMusicVolume(music);
  setMasterSFXVolume(sfx);
}

// Enter freezes the game when it reaches the game application's keys.
TEST_F(GameletTest, OnlyTheDevelopersCameraKeysPass) {
  // A static local lets the captureless lambda installed as the hook read the value each case
  // sets.
  static bool cameraDebug = false;
  const auto savedHook = theCameraHooks.isCameraDebugOn;
  theCameraHooks.isCameraDebugOn = [] { return cameraDebug; };
  const bool savedDeveloper = developerMode;
  make();
  const struct {
    bool developer;
    bool camera;
    bool freezes;
  } cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.developer << c.camera);
    developerMode = c.developer;
    cameraDebug = c.camera;
    gamelet->_frozen = false;
    StreamCapture log(std::clog);
    // Key 13 freezes only in the developer-mode and camera-debug case.
    gamelet->onKey(13);
    EXPECT_EQ(gamelet->_frozen, c.freezes);
  }
  developerMode = savedDeveloper;
  theCameraHooks.isCameraDebugOn = savedHook;
}

TEST_F(GameletTest, FrozenFramesTypeCheatsAndOthersCountPlayTime) {
  InputSession input;
  make();
  gamelet->_legalScreensShown = true;
  StreamCapture log(std::clog), cout(std::cout);
  // Unfrozen, a 0.5 s update adds 0.5 s of play time.
  gamelet->update(0.5f);
  EXPECT_FLOAT_EQ(theGame.getPlayTime(), 0.5f);

  gamelet->_frozen = true;
  // R1 held, the letters of the hero-position cheat released in turn.
  enum : int { kCross = 0, kSquare = 1, kCircle = 2, kTriangle = 3, kR1 = 4 };
  // Each letter is pressed together with R1 and then released with R1 kept held: t is triangle, x
  // cross, q square, o circle. The fourteen frozen updates must add no play time.
  for (char letter : std::string("txqoqxo")) {
    const int button = letter == 'x' ? kCross : letter == 'o' ? kCircle : letter == 'q' ? kSquare : kTriangle;
    input.holdPadButtons({kR1, button});
    gamelet->update(0.5f);
    input.holdPadButtons({kR1});
    gamelet->update(0.5f);
  }
  EXPECT_TRUE(theGame._cheats.cheatOn[eCheatCode::SHOW_HERO_POS]);
  EXPECT_FLOAT_EQ(theGame.getPlayTime(), 0.5f) << "frozen time is no play time";
  // The cheat flags live in the global theGame and would leak into later tests.
  theGame._cheats.clearCheats();
}

TEST_F(GameletTest, ScriptMessages) {
  make();
  theGame.parseOption("+level:\"l1\"");
  for (int32_t i = 2; i <= 31; ++i) theGame.parseOption(eString::format("+level:\"l%d\"", i));
  const auto accessible = [](int32_t index) { return theGame.level(index)->_accessible; };

  // With an int message, getCurrentLevel writes the loaded level into its argument, replacing 7
  // with -1, and returns 1. A plain message returns -1, as an unknown one does.
  eRef<eIntMsg> current = new eIntMsg(eString("getCurrentLevel"), 7);
  EXPECT_EQ(sendToGamelet(gamelet, current.get()), 1);
  EXPECT_EQ(current->_arg, -1) << "no level loaded";
  EXPECT_EQ(sendToGamelet(gamelet, new eMsg(eString("getCurrentLevel"))), -1);
  EXPECT_EQ(sendToGamelet(gamelet, new eMsg(eString("enableSteering"))), 1);
  EXPECT_EQ(sendToGamelet(gamelet, new eMsg(eString("noSuchMessage"))), -1);

  // The pause menu's way back to the hub.
  EXPECT_EQ(sendToGamelet(gamelet, new eIntMsg(eString("setBackToHubItem"), 0)), 1);
  EXPECT_FALSE(gamelet->_backToHubItem._visible);
  // setBackToHubItem is taken only as an int message; a float in a ref message returns -1 and
  // changes nothing.
  EXPECT_EQ(sendToGamelet(gamelet, new eRefMsg(eString("setBackToHubItem"), new eFloat(1))), -1);
  EXPECT_FALSE(gamelet->_backToHubItem._visible) << "a float message is not taken";
  EXPECT_EQ(sendToGamelet(gamelet, new eMsg(eString("enableBackToHubInMenu"))), 1);
  EXPECT_TRUE(gamelet->_backToHubItem._visible);

  // A level to load waits for the end of the frame and unfreezes.
  gamelet->_frozen = true;
  // loadLevel stores the level as the pending command and clears the freeze; a float argument of
  // 3.7 becomes 3.
  EXPECT_EQ(sendToGamelet(gamelet, new eIntMsg(eString("loadLevel"), 5)), 1);
  EXPECT_EQ(gamelet->_pendingCommand, 5);
  EXPECT_FALSE(gamelet->_frozen);
  sendToGamelet(gamelet, new eRefMsg(eString("loadLevel"), new eFloat(3.7f)));
  EXPECT_EQ(gamelet->_pendingCommand, 3);
  // A number no int holds converts as the engine's checked conversion gives it.
  const struct {
    float level;
    int32_t pending;
  } numbers[] = {{std::nanf(""), 0}, {3e9f, 0xffff}, {-3e9f, 0}, {-2.5f, 0xfffe}, {65537.9f, 1}};
  for (const auto& n : numbers) {
    gamelet->_pendingCommand = 7;
    sendToGamelet(gamelet, new eRefMsg(eString("loadLevel"), new eFloat(n.level)));
    EXPECT_EQ(gamelet->_pendingCommand, n.pending) << n.level;
  }
  sendToGamelet(gamelet, new eMsg(eString("loadLevel")));
  EXPECT_EQ(gamelet->_pendingCommand, 65535) << "-1 kept to 16 bits";

  // The level after the zero-based index opens, within the table.
  EXPECT_EQ(sendToGamelet(gamelet, new eIntMsg(eString("activateLevelByIdx"), 0)), 1);
  EXPECT_TRUE(accessible(1));
  sendToGamelet(gamelet, new eIntMsg(eString("activateLevelByIdx"), 29));
  EXPECT_TRUE(accessible(30));
  sendToGamelet(gamelet, new eIntMsg(eString("activateLevelByIdx"), 30));
  sendToGamelet(gamelet, new eIntMsg(eString("activateLevelByIdx"), -2));
  int32_t open = 0;
  for (int32_t i = 0; i < 31; ++i) open += accessible(i);
  EXPECT_EQ(open, 2);

  // The statistics wait for the next sub-step.
  sendToGamelet(gamelet, new eIntMsg(eString("showLevelStatistic"), 4));
  EXPECT_TRUE(gamelet->_statisticsPending);
  EXPECT_EQ(gamelet->_statisticsArgument, 4);
}

TEST_F(GameletTest, ActivatingTheNextLevelStopsAtLevel23) {
  // In these cases, loaded level 22 opens zero-based index 22 and loaded 1 opens index 1. A loaded
  // level of 23 or -1, or a 22-level table, opens nothing, and only the index line is missing from
  // the printout.
  const struct {
    int32_t levels;
    int32_t loaded;
    int32_t opened;  // zero-based; -1: none
    const char* out;
  } cases[] = {
      {31, 22, 22, "_loadedLevel: 22\nzeroBasedLevelIndex: 21\n"},
      {31, 1, 1, "_loadedLevel: 1\nzeroBasedLevelIndex: 0\n"},
      {31, 23, -1, "_loadedLevel: 23\n"},
      {22, 5, -1, "_loadedLevel: 5\n"},
      {23, 22, 22, "_loadedLevel: 22\nzeroBasedLevelIndex: 21\n"},
      {31, -1, -1, "_loadedLevel: -1\n"},
  };
  make();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " " << c.loaded);
    theGame = eLevelList();
    for (int32_t i = 1; i <= c.levels; ++i) theGame.parseOption(eString::format("+level:\"l%d\"", i));
    gamelet->_loadedLevel = c.loaded;
    EXPECT_EQ(gameletStdout([&] { sendToGamelet(gamelet, new eMsg(eString("activateNextLevel"))); }), c.out);
    // Level 0 is not checked; every other level must be closed except the expected one.
    for (int32_t i = 1; i < c.levels; ++i) EXPECT_EQ(theGame.level(i)->_accessible, i == c.opened) << i;
  }
}

TEST_F(GameletTest, ActivatingByIndexNeedsAnIntMessage) {
  make();
  // A plain message aborts with this text; EXPECT_DEATH runs the send in a child process.
  EXPECT_DEATH(sendToGamelet(gamelet, new eMsg(eString("activateLevelByIdx"))), "activateLevelByIdx requires int msg !");
}

TEST_F(GameletTest, TheListenerFreezesAtOnceAndKeepsOneCommand) {
  InputSession input;
  make();
  // The freeze code acts at once, printing the new state and leaving no pending command.
  EXPECT_EQ(gameletStdout([&] { EXPECT_TRUE(gamelet->menuCallback(eZib2Gamelet::kFreezeCode)); }),
            "frozen = true;\n");
  EXPECT_TRUE(gamelet->_frozen);
  EXPECT_EQ(gamelet->_pendingCommand, 0);
  // The music mutes with the freeze and stays muted when the window gets the focus back.
  EXPECT_TRUE(musicMuted);
  theMusicManager()->focusRegained();
  EXPECT_TRUE(musicMuted);
  EXPECT_EQ(gameletStdout([&] { gamelet->menuCallback(eZib2Gamelet::kUnfreezeCode); }), "frozen = false;\n");
  EXPECT_FALSE(gamelet->_frozen);
  EXPECT_FALSE(musicMuted);
  streamRestartRequested = false;
  // Two commands in one frame keep only the later, and 770 + 0x10000 is masked to 770.
  gamelet->menuCallback(768);
  gamelet->menuCallback(770 + 0x10000);
  EXPECT_EQ(gamelet->_pendingCommand, 770) << "the later command, kept to 16 bits";

  // A new game at once, also above 16 bits.
  theGame.parseOption("+level:\"l1\"");
  theGame.parseOption("+level:\"l2\"");
  theGame.setCounter(0, 9);
  // The new-game command acts at once even above 16 bits: counter 0 goes from 9 back to 0, and the
  // pending command stays untouched.
  gamelet->menuCallback(eZib2Gamelet::kNewGameCommand + 0x10000);
  EXPECT_EQ(theGame.getCounter(0), 0);
  EXPECT_EQ(gamelet->_pendingCommand, 770);
}

TEST_F(GameletTest, CheatFlagsStoreTheNextLevelFirstThenOpenAll) {
  make();
  for (int32_t i = 1; i <= 3; ++i) theGame.parseOption(eString::format("+level:\"l%d\"", i));
  gamelet->_loadedLevel = 2;
  bool* flags = theGame._cheats.cheatOn;
  // OPEN_NEXT_LEVEL prints the loaded level and queues the next-level command, OPEN_ALL_LEVELS
  // opens all three, LOADTEST sets the load-test flag, and every flag is cleared afterwards.
  flags[eCheatCode::OPEN_NEXT_LEVEL] = flags[eCheatCode::OPEN_ALL_LEVELS] = flags[eCheatCode::LOADTEST] = true;
  EXPECT_EQ(gameletStdout([&] { gamelet->checkCheatFlags(); }), "OPEN_NEXT_LEVEL: _loadedLevel: 2");
  EXPECT_EQ(gamelet->_pendingCommand, eZib2Gamelet::kNextLevelCommand);
  EXPECT_TRUE(gamelet->_loadTest);
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(theGame.level(i)->_accessible);
  for (bool flag : theGame._cheats.cheatOn) EXPECT_FALSE(flag);
}

TEST_F(GameletTest, TheMenuFlagsFollowTheMenuFrameByFrame) {
  static bool active = false;
  const auto savedHook = theGameFlowHooks.isMenuActive;
  theGameFlowHooks.isMenuActive = [] { return active; };
  make();
  active = true;
  // Each endFrame moves menuIsActive into menuWasActive and reads the hook into menuIsActive;
  // restart clears both flags.
  gamelet->endFrame();
  EXPECT_TRUE(menuIsActive);
  EXPECT_FALSE(menuWasActive);
  active = false;
  gamelet->endFrame();
  EXPECT_FALSE(menuIsActive);
  EXPECT_TRUE(menuWasActive);
  active = true;
  gamelet->endFrame();
  {
    StreamCapture log(std::clog), cout(std::cout);
    gamelet->restart();
  }
  EXPECT_FALSE(menuIsActive);
  EXPECT_FALSE(menuWasActive);
  theGameFlowHooks.isMenuActive = savedHook;
}

}  // namespace
