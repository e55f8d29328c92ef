/*
 * Connects the game to the platform service. initSteam installs the offline service when none is
 * installed, and initSteamLanguage maps the service's language to the game's and asks for
 * statistics. eSteamAccess turns the statistics callbacks into per-slot flags. Each update runs
 * the callbacks, lets theAchievementWatcher request slots, then stores them. A requested slot
 * becomes achieved when a store is sent, and _storing remembers which slots that store newly
 * marked so a failed store can unmark them. Stores wait for the statistics, and while storePending
 * is set no second store is sent.
 */
#include "app/SteamAccess.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/AchievementWatcher.h"
#include "app/SteamOffline.h"
#include "core/Lang.h"

// The one object the game drives; its callbacks are registered from update or unlockAchievement,
// not while this object is constructed.
eSteamAccess theSteamAccess;

namespace {

struct LanguagePair {
  const char* steam;
  const char* id;
};
constexpr LanguagePair kLanguages[] = {
    {"polish", "pl"}, {"english", "en"}, {"french", "fr"}, {"german", "de"}, {"italian", "it"}, {"spanish", "es"},
};

// Searches by exact, case-sensitive name; an unknown or empty language such as "russian" or ""
// falls back to "en".
const char* gameLanguageOf(const char* steamLanguage) {
  for (const LanguagePair& pair : kLanguages)
    if (std::strcmp(pair.steam, steamLanguage) == 0) return pair.id;
  return "en";
}

const char* orEmpty(const char* text) { return text ? text : ""; }

}  // namespace

eString achievementApiName(int32_t n) { return eString::format("ZIB2_ACHIEVEMENT_1_%d", n); }

void initSteam() {
  if (!installedSteamService()) {
    // A function-local static lives until the program ends, so the pointer given to
    // setSteamService stays valid.
    static eSteamOffline offline;
    setSteamService(&offline);
  }
  std::printf("hasSteamClient=%i\n", steamInit() ? 1 : 0);
}

void initSteamLanguage() {
  const char* id = "en";
  if (SteamApps* apps = steamApps()) {
    // A null language from the service becomes "", which then maps to "en".
    const char* language = orEmpty(apps->GetCurrentGameLanguage());
    id = gameLanguageOf(language);
    std::printf("steamLanguage=%s, id=%s\n", language, id);
  } else {
    std::printf("no steamApps\n");
  }
  theLang.setLanguage(id);
  // The answer comes later as a stats-received callback, which update runs.
  if (SteamUserStats* stats = steamUserStats()) stats->RequestCurrentStats();
}

eSteamAccess::eSteamAccess() = default;

void eSteamAccess::registerCallbacks() {
  steamRegisterCallback(&_statsReceived);
  steamRegisterCallback(&_statsStored);
  steamRegisterCallback(&_achievementStored);
  steamRegisterCallback(&_overlayActivated);
}

void eSteamAccess::update() {
  // Runs every frame, so the callbacks are in place before the first run whichever of update and
  // unlockAchievement comes first.
  registerCallbacks();
  steamRunCallbacks();
  // The watchers may call unlockAchievement here, so the store below sends what they requested in
  // the same frame.
  theAchievementWatcher.check(*this);
  storeAchievements();
}

void eSteamAccess::unlockAchievement(int32_t n) {
  registerCallbacks();
  // Slots out of range and repeated requests are ignored; only a new request allows a store again
  // after a failure.
  if (n < 0 || n >= kAchievementSlots || unlockRequested[n]) return;
  unlockRequested[n] = true;
  _retryFailedStore = true;
}

bool eSteamAccess::hasUnstoredAchievement() const {
  for (int32_t n = 0; n < kAchievementSlots; ++n)
    if (unlockRequested[n] && !achieved[n]) return true;
  return false;
}

void eSteamAccess::storeAchievements() {
  // Sends nothing before the statistics have arrived, while a store awaits its answer, after a
  // failure until a new request, or when every requested slot is already achieved.
  if (!statsReceived || storePending || !_retryFailedStore || !hasUnstoredAchievement()) return;
  SteamUserStats* stats = steamUserStats();
  if (!stats) return;
  for (int32_t n = 0; n < kAchievementSlots; ++n) {
    // Slot 5 has no service name; every other requested slot is set again, not only the new ones.
    if (n == kMissingAchievementSlot || !unlockRequested[n]) continue;
    stats->SetAchievement(achievementApiName(n).c_str());
    // Only newly marked slots are remembered: with slot 2 already achieved and slot 3 newly
    // requested, _storing[2] is false and _storing[3] is true, so a failure unmarks only slot 3.
    _storing[n] = !achieved[n];
    achieved[n] = true;
  }
  // A refused store is rolled back at once, and storePending stays false.
  if (stats->StoreStats())
    storePending = true;
  else
    storeFailed();
}

void eSteamAccess::storeFailed() {
  // Stores stay blocked until unlockAchievement records a new slot.
  _retryFailedStore = false;
  for (int32_t n = 0; n < kAchievementSlots; ++n) {
    if (_storing[n]) achieved[n] = false;
    _storing[n] = false;
  }
}

void eSteamAccess::onUserStatsReceived(const SteamCallbackRecord& record) {
  // A record for another game or a failed request leaves statsReceived false, so no store is sent
  // yet.
  if (record.gameId != kSteamGameId || record.result != kSteamResultOK) return;
  statsReceived = true;
  SteamUserStats* stats = steamUserStats();
  if (!stats) return;
  for (int32_t n = 0; n < kAchievementSlots; ++n) {
    bool flag = false;
    if (n != kMissingAchievementSlot) {
      const eString name = achievementApiName(n);
      stats->GetAchievement(name.c_str(), &flag);
      const char* description = orEmpty(stats->GetAchievementDisplayAttribute(name.c_str(), "desc"));
      const char* title = orEmpty(stats->GetAchievementDisplayAttribute(name.c_str(), "name"));
      std::clog << name.c_str() << ": achieved=" << (flag ? 1 : 0) << ", " << title << " " << description
                << std::endl;
    }
    // Replaces achieved with the service's state; slot 5 is always false.
    achieved[n] = flag;
  }
}

void eSteamAccess::onUserStatsStored(const SteamCallbackRecord& record) {
  if (record.gameId != kSteamGameId) return;
  // Either result ends the wait, so the next update may store again.
  storePending = false;
  if (record.result == kSteamResultOK) {
    // On success the marked slots stay achieved and nothing is left to roll back.
    for (bool& slot : _storing) slot = false;
  } else {
    storeFailed();
  }
}

void eSteamAccess::onUserAchievementStored(const SteamCallbackRecord&) {}

void eSteamAccess::onGameOverlayActivated(const SteamCallbackRecord& record) {
  if (record.gameId != kSteamGameId) return;
  // The record's active field is 1 while the overlay is shown.
  overlayActive = record.active == 1;
}
