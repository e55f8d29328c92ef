// The level changer with a game application that notes the messages it
// gets and answers "getCurrentLevel", over a level table of three levels,
// both reached through the game flow's hooks.
#include "hud/LevelChanger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/GameServices.h"
#include "app/WindowServices.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "scene/Scene.h"
#include "tests/support/death_output.h"
#include "tests/support/gl/GlWindow.h"
#include "zib2/game/GameApplication.h"
#include "zib2/game/LevelList.h"

namespace {

// Notes each message's name and int argument (-1 without one).
class LevelChangerApp : public eGameApplication {
 public:
  // Every message is noted first, with its int argument as sent, so "getCurrentLevel" appears in
  // heard with the caller's argument (0 in the nextLevel case), not with the answer. Only an int
  // message named "getCurrentLevel" is then answered, by writing current into its argument. Every
  // message returns 1.
  int32_t handleMessage(eMsg* message) override {
    const eIntMsg* intMsg = eKindCast<eIntMsg>(message);
    heard.emplace_back(message->getName().c_str(), intMsg ? intMsg->_arg : -1);
    if (message->is("getCurrentLevel") && intMsg) {
      static_cast<eIntMsg*>(message)->_arg = current;
      return 1;
    }
    return 1;
  }
  std::vector<std::pair<std::string, int32_t>> heard;
  // The level the application reports as current. Tests set it before each request.
  int32_t current = 1;
};

using LevelChangerHeard = std::vector<std::pair<std::string, int32_t>>;

class LevelChangerTest : public ::testing::Test {
 protected:
  // The global level table and game-flow hooks are saved before anything is changed, so TearDown
  // can restore them for later tests. The hooks are registered before the table is rebuilt from
  // three "+level" options, l1 to l3. The application exists before the changer begins.
  void SetUp() override {
    savedGame = theGame;
    savedHooks = theGameFlowHooks;
    registerProgressHooks();
    installGameApplicationHooks();
    theGame = eLevelList();
    // ASSERT_TRUE in SetUp returns from SetUp at the first option that fails to parse, leaving the
    // fixture half built.
    for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(theGame.parseOption(eString::format("+level:\"l%d\"", i + 1)));
    glwin::begin();
    setWindowHandle(eWindowHandle(0x400001));
    app = new LevelChangerApp;
    changer->begin(owner, nullptr);
  }
  // Undoes SetUp in reverse: the changer ends while the application still exists, then the window
  // handle and the saved globals are put back.
  void TearDown() override {
    changer->end(owner, nullptr);
    delete app;
    setWindowHandle(eWindowHandle::none);
    theGame = savedGame;
    theGameFlowHooks = savedHooks;
  }
  // A message without an argument. The NaN rows of the table below take this path.
  int32_t tell(const char* name) {
    eMsg m{eString(name)};
    return changer->handleMessage(&m);
  }
  // A message whose argument is a referenced float, as a script would send it.
  int32_t tell(const char* name, float n) {
    eRefMsg m(eString(name), new eFloat(n));
    return changer->handleMessage(&m);
  }
  // Asks a named condition of the changer, always passing a float argument (0 unless given).
  bool status(const char* name, float a = 0) {
    eRef<eFloat> argument = new eFloat(a);
    return changer->status(eString(name), argument);
  }

  eLevelList savedGame;
  eGameFlowHooks savedHooks;
  eKeepCurrentScene keepScene;
  LevelChangerApp* app = nullptr;
  eRef<Actor> owner = new Actor(eString("door"), nullptr);
  eRef<eLevelChanger> changer = new eLevelChanger;
};

// Each row gives the script message, its argument, the application messages it must cause and the
// console text. loadLevelByIdx adds one to the index: 4.9 is logged as index 4 and loads level 5.
// nextLevel asks for the current level (3) and loads 4. showLevelStatistic activates the next
// level before passing its own message on.
TEST_F(LevelChangerTest, ScriptMessagesBecomeTheApplicationsMessages) {
  app->current = 3;
  const struct Case {
    const char* message;
    float n;  // NaN: no argument
    LevelChangerHeard heard;
    const char* console;
  } cases[] = {
      {"loadLevelByIdx", 0, {{"loadLevel", 1}}, "Load level by index 0\n"},
      {"loadLevelByIdx", 4.9f, {{"loadLevel", 5}}, "Load level by index 4\n"},
      {"nextLevel", NAN, {{"getCurrentLevel", 0}, {"loadLevel", 4}}, "Curent level3\n"},
      {"activateNextWorldAndBackToHub", NAN, {{"activateNextLevel", -1}, {"loadLevel", 2}}, ""},
      {"showLevelPanel", 1, {{"showLevelPanel", 1}}, ""},
      {"activateLevelByIdx", 3.5f, {{"activateLevelByIdx", 3}}, ""},
      {"setBackToHubItem", 0, {{"setBackToHubItem", 0}}, ""},
      {"showLevelStatistic", 2, {{"activateNextLevel", -1}, {"showLevelStatistic", 2}}, ""},
  };
  for (const Case& c : cases) {
    app->heard.clear();
    // The program's log, where its other lines go: the engine's std::cout is silent.
    testing::internal::CaptureStdout();
    // A NaN argument picks the no-argument overload, since a scripted nextLevel carries no value.
    EXPECT_EQ(std::isnan(c.n) ? tell(c.message) : tell(c.message, c.n), 1) << c.message;
    // The changer's printf output may still be buffered, so it is flushed before the capture is
    // read.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console) << c.message;
    EXPECT_EQ(app->heard, c.heard) << c.message;
  }
  // restartScene goes through the game-flow hook, not a message, so heard stays empty and only the
  // pending request changes. An unknown message returns -1.
  EXPECT_EQ(app->pendingRequest(), eGameApplication::kNoRequest);
  app->heard.clear();
  EXPECT_EQ(tell("restartScene"), 1);
  EXPECT_EQ(app->pendingRequest(), eGameApplication::kRestartRequest);
  EXPECT_TRUE(app->heard.empty());
  EXPECT_EQ(tell("unknown"), -1);
}

// isNextLevelAccessible reads the table at the current level's number. Current 1 reads level(1)
// (true), current 2 reads level(2) (false), and 3 and -1 fall outside the table and give false.
TEST_F(LevelChangerTest, ConditionsReadTheProgress) {
  theGame.level(1)->_accessible = true;
  theGame.level(2)->_accessible = false;
  const struct Case {
    int32_t current;
    bool accessible;
  } cases[] = {{1, true}, {2, false}, {3, false}, {-1, false}};
  for (const Case& c : cases) {
    app->current = c.current;
    EXPECT_EQ(status("isNextLevelAccessible"), c.accessible) << c.current;
  }
  // Counter 0 backs the medal condition and counter 1 the crystal condition. The comparison keeps
  // the fraction: 0 crystals meet 0 but not 0.5.
  theGame.setCounter(0, 7);
  theGame.setCounter(1, 0);
  EXPECT_TRUE(status("isNumCristalsGE", 0));
  EXPECT_FALSE(status("isNumCristalsGE", 0.5f));
  theGame.setCounter(1, 5);
  EXPECT_TRUE(status("isNumCristalsGE", 5));
  EXPECT_FALSE(status("isNumCristalsGE", 5.5f));
  EXPECT_TRUE(status("isNumMedalGE", 7));
  EXPECT_FALSE(status("isNumMedalGE", 8));
  // A condition name the changer does not know is fatal and is named in the message.
  EXPECT_DEATH(
      {
        prepareToDie();
        status("isLevelDone");
      },
      "Undefined status isLevelDone");
}

// Without the game flow there is no restart and no progress to read: fatal,
// naming the hook, rather than a door that silently does nothing.
TEST_F(LevelChangerTest, WithoutTheGameFlowTheChangerStopsNamingTheHook) {
  // Empty hooks: each path must name the exact hook it needed. The dots are escaped because the
  // death message is matched as a regular expression.
  theGameFlowHooks = eGameFlowHooks{};
  EXPECT_DEATH((prepareToDie(), tell("restartScene")), "hook theGameFlowHooks\\.requestRestart is not installed\\.");
  EXPECT_DEATH((prepareToDie(), status("isNextLevelAccessible")),
               "hook theGameFlowHooks\\.isLevelAccessible is not installed\\.");
  EXPECT_DEATH((prepareToDie(), status("isNumMedalGE", 1)), "hook theGameFlowHooks\\.getCounter is not installed\\.");
}

}  // namespace
