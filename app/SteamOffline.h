#pragma once
// The program's own form of the game platform service (eSteamOffline), working
// without any client: the language comes from the user's locale; achievements
// (titles, descriptions, earned flags) live in "achievements.ini" of the save
// folder (getSaveDir), read with eIniFile under an eFatalTrap (a damaged file,
// or one that includes a file that is not there, reads as nothing earned, is
// kept beside as "achievements.ini.damaged[-N]" with a new file written, and
// standard error says why; one that cannot be kept aside is never written
// over); remote files live in the folder "remote/" below it (<save>/remote/),
// each written whole with replaceFile. Results are queued for the next run of
// callbacks, as from a real service; the overlay never shows.
#include <cstdint>
#include <string>
#include <vector>

#include "core/lang/String.h"
#include "platform/steam.h"

// The platform language name of a locale ("de_DE.UTF-8" -> "german"): the
// game's six languages by their two-letter code, anything else "english".
const char* steamLanguageOfLocale(const char* locale);

// The achievements file's name in the save folder.
constexpr const char* kAchievementsFileName = "achievements.ini";

class eSteamOffline final : public SteamService,
                            public SteamApps,
                            public SteamUserStats,
                            public SteamRemoteStorage {
 public:
  struct Achievement {
    eString apiName;
    eString title;
    eString description;
    bool achieved = false;
    bool stored = false;  // the achieved flag is in the file
  };

  eSteamOffline();

  const std::vector<Achievement>& achievements() const { return _achievements; }
  // The achievements file as the next store writes it.
  eString formatAchievements() const;

  // Removes the temporary files that writes of the save file stopped
  // part-way (a killed game) left in the remote store, one line each; the
  // file they were to replace is whole. Other files there stay.
  bool init() override;
  SteamApps* apps() override { return this; }
  SteamUserStats* userStats() override { return this; }
  SteamRemoteStorage* remoteStorage() override { return this; }
  std::vector<SteamCallbackRecord> takeCallbacks() override;

  // The locale of LC_ALL, else LC_MESSAGES, else LANG.
  const char* GetCurrentGameLanguage() override;

  // Reads the achievements file (once). The file is the service's own record,
  // so a damaged one is read as nothing earned rather than stopping the game:
  // it is kept beside under the name "achievements.ini.damaged" (or with
  // "-2", "-3", ... added when that is taken), a new file with nothing earned
  // is written, and standard error says so with the reader's message. A
  // damaged file that cannot be kept aside is never replaced.
  bool RequestCurrentStats() override;
  bool GetAchievement(const char* name, bool* achieved) override;
  const char* GetAchievementDisplayAttribute(const char* name, const char* key) override;
  bool SetAchievement(const char* name) override;
  // Writes the achievements file; false before the statistics were requested.
  // The stored callback reports a failed write.
  bool StoreStats() override;

  bool FileExists(const char* name) override;
  int32_t GetFileSize(const char* name) override;
  int32_t FileRead(const char* name, void* data, int32_t size) override;
  bool FileWrite(const char* name, const void* data, int32_t size) override;
  // The real path below <save>/remote/, or the name when it is refused.
  std::string FilePath(const char* name) override;

 private:
  Achievement* find(const char* apiName);
  // Every achievement with its own title and description, none earned.
  void resetAchievements();
  void readAchievements();
  void setAsideDamaged(const std::string& path, const std::string& reason);
  bool writeAchievements();
  // The real path of a remote file; "" for a refused name.
  std::string remotePath(const char* name) const;

  std::vector<Achievement> _achievements;
  bool _statsRead = false;
  bool _keepDamagedFile = false;  // it could not be set aside: never written over
  std::vector<SteamCallbackRecord> _due;
};
