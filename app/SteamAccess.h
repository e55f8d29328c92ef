#pragma once
// The game's side of the platform service: start-up (initSteam installs the
// offline service when none is and prints "hasSteamClient=%i"), the game
// language (initSteamLanguage: the service's language mapped to the game's,
// theLang, the statistics request), achievementApiName, and the one object that
// receives statistics and overlay callbacks and sends earned achievements
// (eSteamAccess and theSteamAccess: callbacks registered at first use; the
// per-frame callbacks and store; a store the service refuses or reports failed
// is sent again once another slot is earned, never every frame). Without a
// running service everything is skipped: the language is English and earned
// achievements are only remembered.
#include <cstdint>

#include "core/lang/String.h"
#include "platform/steam.h"

// Achievement slots 0 to 9; slot 5 does not exist and is never named.
constexpr int32_t kAchievementSlots = 10;
constexpr int32_t kMissingAchievementSlot = 5;

// "ZIB2_ACHIEVEMENT_1_<n>", the service's name of slot n.
eString achievementApiName(int32_t n);

// Starts the installed service (the offline one when none is installed) and
// prints "hasSteamClient=%i\n" with the outcome on standard output.
void initSteam();
// Takes the game language from the service ("en" without one), hands it to
// the language table and asks for the statistics.
void initSteamLanguage();

class eSteamAccess {
 public:
  eSteamAccess();
  eSteamAccess(const eSteamAccess&) = delete;
  eSteamAccess& operator=(const eSteamAccess&) = delete;

  // Once per frame: the service's callbacks, the achievement watchers, then
  // the store of what was earned.
  void update();
  // Records that slot n is earned; sent by the next store.
  void unlockAchievement(int32_t n);

  // The callbacks are registered on first use (update or unlock), never
  // during static construction.
  void registerCallbacks();

  void onUserStatsReceived(const SteamCallbackRecord& record);
  void onUserStatsStored(const SteamCallbackRecord& record);
  void onUserAchievementStored(const SteamCallbackRecord& record);
  void onGameOverlayActivated(const SteamCallbackRecord& record);

  SteamCallback<eSteamAccess> _statsReceived{kUserStatsReceived, this, &eSteamAccess::onUserStatsReceived};
  SteamCallback<eSteamAccess> _statsStored{kUserStatsStored, this, &eSteamAccess::onUserStatsStored};
  SteamCallback<eSteamAccess> _achievementStored{kUserAchievementStored, this,
                                                 &eSteamAccess::onUserAchievementStored};
  SteamCallback<eSteamAccess> _overlayActivated{kGameOverlayActivated, this, &eSteamAccess::onGameOverlayActivated};
  bool statsReceived = false;
  bool storePending = false;
  bool unlockRequested[kAchievementSlots] = {};
  bool achieved[kAchievementSlots] = {};
  bool overlayActive = false;

 private:
  bool hasUnstoredAchievement() const;
  void storeAchievements();
  // A store that failed: its slots are sent again by the next store, which
  // waits until another slot is earned (the watchers unlock what holds every
  // frame, and a full disk failed every frame).
  void storeFailed();

  // The slots the store under way marked achieved.
  bool _storing[kAchievementSlots] = {};
  // False from a failed store until a slot is newly earned.
  bool _retryFailedStore = true;
};

extern eSteamAccess theSteamAccess;
