/*
 * Decides which Steam achievements to unlock from game state read through hook tables: collection
 * totals and per-level completion, plus a boss fight or a timed race chosen per level. beginLevel
 * picks the current level's boss (by actor name and the state that ends the fight) and the race
 * object. check is then polled and unlocks whatever currently holds, and reset drops the level's
 * references. registerAchievementHooks registers the race hooks by name. A null hook skips the
 * check that needs it or, for the current level, falls back to 0.
 */
#include "app/AchievementWatcher.h"

#include "app/GameServices.h"
#include "app/SteamAccess.h"
#include "core/lang/Hooks.h"
#include "jix/Actor.h"
#include "scene/Scene.h"
#include "scene/actions.h"

eRaceHooks theRaceHooks;
eAchievementWatcher theAchievementWatcher;

namespace {

// The progress record's collectable kinds.
constexpr int32_t kMedals = 0, kCrystals = 1, kStars = 2, kKinds = 3;
// The persistent value that, at 1, counts 3000 medals more.
constexpr int32_t kMedalBonusValue = 9;
constexpr int32_t kMedalBonus = 3000;
// The longest race that earns the race achievement: 180 s in 1/30 s.
constexpr float kRaceTimeLimit = 5400;
constexpr int32_t kRaceAchievement = 9;

struct BossFight {
  int32_t level;
  const char* name;
  const char* endState;
  int32_t achievement;
};
// The game's own levels: the snow (3), the forest (5) and the arena (6),
// and the lake's boat race (4).
constexpr BossFight kBossFights[] = {
    {6, "bee", "Knocked", 3},
    {3, "snowman", "Thanks", 4},
    {5, "guide", "Done", 6},
};
constexpr int32_t kRaceLevel = 4;
constexpr const char* kRaceOpponentName = "bosman1";

Actor* findActor(const eString& name) {
  eScene* scene = eScene::getCurrent();
  return scene ? eKindCast<Actor>(findNodeByNameAndType(scene, name, &Actor::typeInfo)) : nullptr;
}

// Medals at 500, 1000 and 3000, and everything of the game collected.
void checkTotals(eSteamAccess& steam) {
  const eGameFlowHooks& game = theGameFlowHooks;
  if (!game.getCounter || !game.sumItems || !game.getPersistentFloat) return;
  int32_t medals = game.getCounter(kMedals);
  // Example: 2800 counted medals with the persistent value at exactly 1 make 5800, which unlocks
  // all three medal achievements.
  if (game.getPersistentFloat(kMedalBonusValue) == 1) medals += kMedalBonus;
  if (medals >= 500) steam.unlockAchievement(0);
  if (medals >= 1000) steam.unlockAchievement(1);
  if (medals >= 3000) steam.unlockAchievement(2);
  // Achievement 8 needs every kind's counter to reach that kind's item total, and the bonus-raised
  // medal count is the one compared here.
  if (medals >= game.sumItems(kMedals) && game.getCounter(kCrystals) >= game.sumItems(kCrystals) &&
      game.getCounter(kStars) >= game.sumItems(kStars))
    steam.unlockAchievement(8);
}

// The first level that has all three kinds and all of them collected.
void checkLevels(eSteamAccess& steam) {
  const eGameFlowHooks& game = theGameFlowHooks;
  if (!game.getLevelCount || !game.getLevelAvailable || !game.getLevelCollected) return;
  const int32_t levels = game.getLevelCount();
  for (int32_t level = 0; level < levels; ++level) {
    bool complete = true;
    for (int32_t kind = 0; kind < kKinds && complete; ++kind) {
      const int32_t available = game.getLevelAvailable(level, kind);
      // A kind with none available makes the level incomplete, and the kind loop stops at the
      // first incomplete kind.
      complete = available > 0 && game.getLevelCollected(level, kind) >= available;
    }
    if (complete) {
      steam.unlockAchievement(7);
      return;
    }
  }
}

}  // namespace

void registerAchievementHooks() {
  static const eHookInfo hooks[] = {
      E_HOOK(theRaceHooks.findRaceOpponent, "eMotorowki"),
      E_HOOK(theRaceHooks.getRaceTime, "eMotorowki"),
  };
  registerHooks(hooks);
}

void eAchievementWatcher::check(eSteamAccess& steam) {
  checkTotals(steam);
  checkLevels(steam);
  // hit latches once the bar shows anything but 100, and only beginLevel clears it. The boss
  // achievement therefore needs the end state reached while the bar has never left 100.
  if (energyBar && boss && thePresentationHooks.getEnergyBarValue) {
    if (thePresentationHooks.getEnergyBarValue(energyBar) != 100) hit = true;
    if (!hit && boss->isInState(bossState.c_str())) steam.unlockAchievement(bossAchievement);
  }
  if (race && theRaceHooks.getRaceTime) {
    const Actor* opponent = race->_owner;
    // A null owner skips the race test, as does a race time above the limit.
    if (opponent && opponent->isInState("win") && theRaceHooks.getRaceTime(race) <= kRaceTimeLimit)
      steam.unlockAchievement(kRaceAchievement);
  }
}

void eAchievementWatcher::beginLevel() {
  hit = false;
  boss = nullptr;
  bossName.clear();
  bossState.clear();
  bossAchievement = 0;
  race = nullptr;
  // Level 0 matches no boss fight and is not the race level, so without this hook nothing is
  // chosen.
  const int32_t level = theGameFlowHooks.getCurrentLevel ? theGameFlowHooks.getCurrentLevel() : 0;
  for (const BossFight& fight : kBossFights) {
    if (fight.level != level) continue;
    bossName = fight.name;
    bossState = fight.endState;
    bossAchievement = fight.achievement;
  }
  if (level == kRaceLevel && theRaceHooks.findRaceOpponent)
    if (Actor* opponent = findActor(kRaceOpponentName)) race = theRaceHooks.findRaceOpponent(opponent);
  // Both actors are searched in the current scene, so beginLevel has to run once that scene is
  // current. If no actor has the name, boss stays null and check skips the boss test.
  if (!bossName.isEmpty()) boss = findActor(bossName);
}

// Unlike beginLevel, this clears energyBar and leaves hit as it is.
void eAchievementWatcher::reset() {
  energyBar = nullptr;
  boss = nullptr;
  bossName.clear();
  bossState.clear();
  bossAchievement = 0;
  race = nullptr;
}
