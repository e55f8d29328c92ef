#pragma once
// The nine achievements (eAchievementWatcher, theAchievementWatcher) are earned
// by watching the game's state once per frame, run by eSteamAccess::update
// between the callbacks and the store: the collectable counts of the progress
// record (medal totals, where the 3000 bonus of persistent value 9 counts
// toward the whole-game test too, and the first complete level), the three
// no-damage fights with a level's boss (actors found by name in the current
// scene; Actor::isInState) and a timed motor-boat race (theRaceHooks). Every
// condition that holds unlocks its slot again (which only records it); the game
// flow sets the watcher up per level, the hero's energy bar registers itself.
// Without the progress record's hooks nothing of it is tested.
#include <cstdint>

#include "core/lang/String.h"

class Actor;
class Gadget;
class eSteamAccess;

// What the watcher needs of the level actors.
struct eRaceHooks {
  // The actor's motor-boat race opponent gadget, or null. Owner eMotorowki.
  Gadget* (*findRaceOpponent)(Actor* actor) = nullptr;
  // The opponent's race time, in 1/30 s. Owner eMotorowki.
  float (*getRaceTime)(Gadget* opponent) = nullptr;
};
extern eRaceHooks theRaceHooks;

// Records the hooks above with their owner (the application library's registration).
void registerAchievementHooks();

class eAchievementWatcher {
 public:
  // The per-frame test; what holds is unlocked in steam.
  void check(eSteamAccess& steam);
  // At the end of a level's loading, after its scene has started.
  void beginLevel();
  // When the current level restarts.
  void clearHitFlag() { hit = false; }
  // When a level is left.
  void reset();
  // The energy bar gadget attaching itself to the hero.
  void setEnergyBar(Gadget* bar) { energyBar = bar; }

  Gadget* energyBar = nullptr;  // its value is 100 while the hero is unhurt
  bool hit = false;             // the hero lost energy during the watched fight
  Actor* boss = nullptr;
  eString bossName;
  eString bossState;  // the state that ends the fight
  int32_t bossAchievement = 0;
  Gadget* race = nullptr;  // the race opponent
};

extern eAchievementWatcher theAchievementWatcher;
