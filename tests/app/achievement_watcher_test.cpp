/*
 * Drives eAchievementWatcher through the global game-flow, presentation and race hook tables,
 * which installHooks points at lambdas reading the one World record, so a test sets up progress by
 * writing fields of g_world. Boss and race actors are built in the fixture's own scene, each with
 * a Namespace script whose child States are entered by hand through _activePath. check() gives the
 * watcher a fresh eSteamAccess and returns the slots it asked to unlock. The hook tables and the
 * current scene are copied when the fixture is built, before SetUp installs the hooks, and are put
 * back in TearDown.
 */
#include "app/AchievementWatcher.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "app/GameServices.h"
#include "app/SteamAccess.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "platform/steamFake.h"
#include "scene/Scene.h"

namespace {

using Counts = std::array<int32_t, 3>;  // medals, crystals, stars

// The progress record, energy bar and race the hooks below report.
struct World {
  // Indexed by kind as Counts lists them: getCounter reads counters and sumItems reads totals, so
  // slot 8 needs each counter equal to its total.
  Counts counters{};
  Counts totals{};
  // Returned only for persistent float 9; every other index reports 1.
  float persistent9 = 0;
  // One Counts per level. The level count comes from available alone, so collected needs at least
  // as many entries or the collected hook reads past its end.
  std::vector<Counts> available, collected;
  int32_t level = 0;
  // Starts full at 100; the hit test lowers it to 99 to register a hit.
  float bar = 100;
};
World g_world;

class RaceOpponent : public Gadget {
 public:
  // The time getRaceTime reports. The same type also stands in for the energy-bar gadget.
  float raceTime = 0;
};
// Returned by findRaceOpponent whatever actor is asked; null means the level has no race.
RaceOpponent* g_opponent = nullptr;

void installHooks() {
  // None of these lambdas checks its index: kinds must be 0 to 2 and levels below
  // available.size().
  theGameFlowHooks.getCounter = [](int32_t kind) { return g_world.counters[size_t(kind)]; };
  theGameFlowHooks.sumItems = [](int32_t kind) { return g_world.totals[size_t(kind)]; };
  theGameFlowHooks.getPersistentFloat = [](int32_t i) { return i == 9 ? g_world.persistent9 : 1.0f; };
  theGameFlowHooks.getLevelCount = [] { return int32_t(g_world.available.size()); };
  theGameFlowHooks.getLevelAvailable = [](int32_t l, int32_t k) { return g_world.available[size_t(l)][size_t(k)]; };
  theGameFlowHooks.getLevelCollected = [](int32_t l, int32_t k) { return g_world.collected[size_t(l)][size_t(k)]; };
  theGameFlowHooks.getCurrentLevel = [] { return g_world.level; };
  thePresentationHooks.getEnergyBarValue = [](eObject*) { return g_world.bar; };
  theRaceHooks.findRaceOpponent = [](Actor*) -> Gadget* { return g_opponent; };
  // Casts blindly, so only RaceOpponent gadgets may ever reach getRaceTime.
  theRaceHooks.getRaceTime = [](Gadget* g) { return static_cast<RaceOpponent*>(g)->raceTime; };
}

// Each test builds its level in a scene of its own and watches it with its
// own watcher; the hooks and the current scene are put back afterwards.
class AchievementWatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fresh World per test, since the hooks read this global and earlier tests leave their
    // values behind.
    g_world = World{};
    g_world.totals = {1, 1, 1};  // the whole game stays incomplete
    installHooks();
    scene = new eScene;
  }
  void TearDown() override {
    // Restores the tables saved when the fixture was constructed, so the next test starts from the
    // real hooks.
    theGameFlowHooks = _flow;
    thePresentationHooks = _presentation;
    theRaceHooks = _race;
    g_opponent = nullptr;
    // The fixture lets go of its scene before the previous current scene is restored.
    scene = nullptr;
    eScene::setCurrent(_previous);
  }

  // An actor of the scene whose script has the given child states of its root.
  Actor* addActor(const char* name, std::initializer_list<const char*> states) {
    Actor* actor = new Actor(eString(name), scene);
    actor->_script = new Namespace(eString(name));
    // States become root children in list order, so the index given to enter is a position in this
    // list.
    for (const char* s : states) actor->_script->addChild(new State(eString(s), nullptr));
    // Actors start with only the root active, so no end state counts until a test enters one.
    enter(actor, -1);
    return actor;
  }
  // Makes the root's child `index` the active state (-1: only the root).
  static void enter(Actor* actor, int32_t index) {
    // The path is rewritten from scratch: count 1 holds only the root, and count 2 adds the chosen
    // child.
    actor->_activePath.count = 1;
    actor->_activePath.states[0] = actor->_script;
    if (index >= 0) {
      actor->_activePath.states[1] = actor->_script->_children[index];
      actor->_activePath.count = 2;
    }
  }

  std::vector<int32_t> check() {
    // A new access object per call, so unlockRequested shows only what this one check asked for.
    eSteamAccess steam;
    watcher.check(steam);
    std::vector<int32_t> slots;
    // Scanned in slot order, so the result is ascending and compares directly with the Slots lists
    // the tests write.
    for (int32_t n = 0; n < kAchievementSlots; ++n)
      if (steam.unlockRequested[n]) slots.push_back(n);
    return slots;
  }

  eRef<eScene> scene;
  eAchievementWatcher watcher;
  eRef<Gadget> bar = new RaceOpponent;  // any gadget stands for the energy bar

 private:
  eScene* _previous = eScene::getCurrent();
  eGameFlowHooks _flow = theGameFlowHooks;
  ePresentationHooks _presentation = thePresentationHooks;
  eRaceHooks _race = theRaceHooks;
};

using Slots = std::vector<int32_t>;

TEST_F(AchievementWatcherTest, TotalsEarnTheMedalAndWholeGameSlots) {
  // The cases bracket the thresholds: 499 medals earn nothing and 500 earn slot 0; 1000, and still
  // 2999, earn slots 0 and 1 but not 2. Slot 8 needs every counter at its total, and one crystal
  // or star short loses it.
  const struct {
    Counts counters, totals;
    float persistent9;
    Slots expected;
  } cases[] = {
      {{0, 0, 0}, {5000, 10, 10}, 1, {0, 1, 2}},
      {{499, 0, 0}, {5000, 10, 10}, 0, {}},
      {{500, 0, 0}, {5000, 10, 10}, 0, {0}},
      {{1000, 0, 0}, {5000, 10, 10}, 0.5f, {0, 1}},
      {{2999, 0, 0}, {5000, 10, 10}, 0, {0, 1}},
      {{100, 10, 10}, {100, 10, 10}, 0, {8}},
      {{100, 9, 10}, {100, 10, 10}, 0, {}},
      {{100, 10, 9}, {100, 10, 10}, 0, {}},
      // The bonus counts toward the whole game's medals too.
      {{0, 4, 4}, {3000, 4, 4}, 1, {0, 1, 2, 8}},
  };
  for (const auto& c : cases) {
    g_world.counters = c.counters;
    g_world.totals = c.totals;
    g_world.persistent9 = c.persistent9;
    EXPECT_EQ(check(), c.expected) << c.counters[0] << " medals, value 9 = " << c.persistent9;
  }
}

// The fourth case earns slot 7 from its second level, whose collected counts reach or pass what is
// available, even though the first level has nothing collected.
TEST_F(AchievementWatcherTest, TheFirstCompleteLevelWithEveryKindEarnsSlotSeven) {
  const struct {
    std::vector<Counts> available, collected;
    bool earned;
  } cases[] = {
      {{{5, 3, 0}}, {{5, 3, 9}}, false},  // a level without stars never counts
      {{{5, 3, 2}}, {{5, 3, 2}}, true},
      {{{5, 3, 2}}, {{5, 2, 2}}, false},
      {{{5, 3, 2}, {1, 1, 1}}, {{0, 0, 0}, {2, 1, 1}}, true},
      {{}, {}, false},
  };
  for (const auto& c : cases) {
    g_world.available = c.available;
    g_world.collected = c.collected;
    EXPECT_EQ(check(), c.earned ? Slots{7} : Slots{}) << c.available.size() << " levels";
  }
}

// Each fight pairs a level number with a boss name: beginLevel finds that actor, the energy bar is
// set after it, and only entering the second state earns the slot. The boss is detached afterwards
// so the next fight's beginLevel cannot find it.
TEST_F(AchievementWatcherTest, EachBossFightIsWonWithoutLosingEnergy) {
  const struct {
    int32_t level;
    const char* boss;
    const char* endState;
    int32_t slot;
  } fights[] = {{6, "bee", "Knocked", 3}, {3, "snowman", "Thanks", 4}, {5, "guide", "Done", 6}};
  for (const auto& f : fights) {
    SCOPED_TRACE(f.boss);
    Actor* boss = addActor(f.boss, {"fight", f.endState});
    g_world.level = f.level;
    watcher.beginLevel();
    EXPECT_EQ(watcher.boss, boss);
    watcher.setEnergyBar(bar);
    enter(boss, 0);
    EXPECT_EQ(check(), Slots{});
    enter(boss, 1);
    EXPECT_EQ(check(), Slots{f.slot});
    scene->detachChild(boss);
  }
}

// One hit anywhere before the end loses the fight's achievement until the
// level restarts.
TEST_F(AchievementWatcherTest, AHitLastsUntilTheLevelRestarts) {
  Actor* boss = addActor("bee", {"fight", "Knocked"});
  g_world.level = 6;
  watcher.beginLevel();
  EXPECT_EQ(check(), Slots{}) << "no energy bar yet";
  watcher.setEnergyBar(bar);
  g_world.bar = 99;
  EXPECT_EQ(check(), Slots{});
  // Refilling the bar does not undo the hit; only clearHitFlag does.
  g_world.bar = 100;
  enter(boss, 1);
  EXPECT_EQ(check(), Slots{});
  EXPECT_TRUE(watcher.hit);
  watcher.clearHitFlag();
  EXPECT_EQ(check(), Slots{3});
}

TEST_F(AchievementWatcherTest, TheRaceIsWonInTimeOrNotAtAll) {
  // The race needs the actor named bosman1 and an opponent owned by it. In the cases, 5400 earns
  // slot 9, 5401 does not, and state 0 never earns it whatever the time.
  Actor* bosman = addActor("bosman1", {"race", "win"});
  eRef<RaceOpponent> opponent = new RaceOpponent;
  opponent->_owner = bosman;
  g_opponent = opponent;
  g_world.level = 4;
  watcher.beginLevel();
  EXPECT_EQ(watcher.race, opponent.get());
  const struct {
    int32_t state;
    float time;
    bool earned;
  } cases[] = {{0, 100, false}, {1, 5400, true}, {1, 5401, false}, {1, 0, true}};
  for (const auto& c : cases) {
    enter(bosman, c.state);
    opponent->raceTime = c.time;
    EXPECT_EQ(check(), c.earned ? Slots{9} : Slots{}) << c.time;
  }
  // With its owner cleared the opponent no longer counts, even though the hook still returns it.
  opponent->_owner = nullptr;
  EXPECT_EQ(check(), Slots{}) << "an opponent that has left its actor";
}

TEST_F(AchievementWatcherTest, LevelsWithoutTheirActorsWatchNothing) {
  g_opponent = new RaceOpponent;
  eRef<Gadget> keep = g_opponent;
  // Levels 3 to 6 pick watched actors, but none exist here, so both stay null. The boss name set
  // by level 6 stays afterwards.
  for (int32_t level : {3, 4, 5, 6}) {
    g_world.level = level;
    watcher.beginLevel();
    EXPECT_EQ(watcher.boss, nullptr) << level;
    EXPECT_EQ(watcher.race, nullptr) << level;
  }
  EXPECT_STREQ(watcher.bossName.c_str(), "bee");
  g_world.level = 1;
  watcher.beginLevel();
  EXPECT_TRUE(watcher.bossName.isEmpty());
  EXPECT_EQ(watcher.bossAchievement, 0);
}

TEST_F(AchievementWatcherTest, AfterAResetOnlyTheTotalsRun) {
  // The boss starts in its end state, so the first check already earns slot 3.
  Actor* boss = addActor("bee", {"Knocked"});
  g_world.level = 6;
  watcher.beginLevel();
  watcher.setEnergyBar(bar);
  enter(boss, 0);
  ASSERT_EQ(check(), Slots{3});
  watcher.reset();
  EXPECT_EQ(watcher.energyBar, nullptr);
  EXPECT_EQ(check(), Slots{});
  g_world.counters = {600, 0, 0};
  g_world.totals = {1000, 1, 1};
  // 600 of 1000 medals passes the 500 threshold, so the totals still earn slot 0 after the reset.
  EXPECT_EQ(check(), Slots{0});
}

// The frame's order: the callbacks, the watchers, then the store, so what a
// frame earns goes out in that frame.
TEST_F(AchievementWatcherTest, TheFrameRunsTheProgramsWatcher) {
  eSteamFake fake;
  setSteamService(&fake);
  ASSERT_TRUE(steamInit());
  // Stats are requested first so the fake accepts the SetAchievement call that access.update sends
  // in the same frame.
  fake.RequestCurrentStats();
  g_world.counters = {500, 0, 0};
  g_world.totals = {1000, 1, 1};
  eSteamAccess access;
  access.update();
  EXPECT_EQ(fake.countCalls("SetAchievement "), 1);
  EXPECT_EQ(fake.countCalls("SetAchievement " + std::string(achievementApiName(0).c_str())), 1);
  // Unhooked before the fake on the stack goes away.
  setSteamService(nullptr);
}

TEST_F(AchievementWatcherTest, WithoutTheProgressRecordNothingIsEarned) {
  // Every game-flow hook is empty; the check must then earn nothing rather than call through a
  // missing hook.
  theGameFlowHooks = eGameFlowHooks{};
  EXPECT_EQ(check(), Slots{});
}

}  // namespace
