#pragma once
// A scripted game platform service for tests: what it answers, which calls
// fail, and which callbacks it delivers are set by the test; every call it
// receives is written to a log ("SetAchievement ZIB2_ACHIEVEMENT_1_3").
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/steam.h"

class eSteamFake final : public SteamService, public SteamApps, public SteamUserStats, public SteamRemoteStorage {
 public:
  // What init answers and which interfaces exist.
  bool running = true;
  bool hasApps = true;
  bool hasUserStats = true;
  bool hasRemoteStorage = true;

  std::string language = "english";

  // RequestCurrentStats queues a received callback with this result.
  int32_t statsResult = kSteamResultOK;
  // The game id of the callbacks the fake queues by itself.
  uint64_t gameId = kSteamGameId;
  // What StoreStats answers; when true it queues a stored callback with
  // storedResult, or keeps it back until releaseStored while holdStored is set.
  bool storeStatsAnswer = true;
  int32_t storedResult = kSteamResultOK;
  bool holdStored = false;
  // What the service reports as achieved; display attributes are
  // "<key>:<achievement name>".
  std::map<std::string, bool> achieved;

  // The remote files; reads then give fewer bytes than asked with shortReads,
  // and writes fail with failWrites.
  std::map<std::string, std::string> files;
  bool shortReads = false;
  bool failWrites = false;

  std::vector<std::string> calls;

  // A callback delivered at the next run of callbacks.
  void queue(const SteamCallbackRecord& record) { _due.push_back(record); }
  // The stored callbacks kept back, due at the next run.
  void releaseStored();
  // How many logged calls begin with the text.
  int32_t countCalls(const std::string& prefix) const;

  bool init() override { return running; }
  SteamApps* apps() override { return hasApps ? this : nullptr; }
  SteamUserStats* userStats() override { return hasUserStats ? this : nullptr; }
  SteamRemoteStorage* remoteStorage() override { return hasRemoteStorage ? this : nullptr; }
  std::vector<SteamCallbackRecord> takeCallbacks() override;

  const char* GetCurrentGameLanguage() override;

  bool RequestCurrentStats() override;
  bool GetAchievement(const char* name, bool* flag) override;
  const char* GetAchievementDisplayAttribute(const char* name, const char* key) override;
  bool SetAchievement(const char* name) override;
  bool StoreStats() override;

  bool FileExists(const char* name) override;
  int32_t GetFileSize(const char* name) override;
  int32_t FileRead(const char* name, void* data, int32_t size) override;
  bool FileWrite(const char* name, const void* data, int32_t size) override;

 private:
  std::vector<SteamCallbackRecord> _due;
  std::vector<SteamCallbackRecord> _held;
  std::deque<std::string> _attributes;  // keeps answered texts alive
};
