/*
 * Provides the platform service locally, without a client. RequestCurrentStats reads the
 * achievements file once over the built-in definitions and queues a stats-received record.
 * SetAchievement changes only memory; StoreStats writes the whole file and queues the stored
 * records, which takeCallbacks hands out at the next callback run. A file the reader rejects is
 * renamed aside and replaced with a fresh one. When the rename fails, the file is left as it is
 * and is never written for the rest of the run. Remote storage maps names through mapDataName to
 * paths under the save folder's remote directory and writes each file whole with replaceFile.
 */
#include "app/SteamOffline.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/SaveGame.h"
#include "app/SteamAccess.h"
#include "core/IniFile.h"
#include "core/error.h"
#include "core/io/Directories.h"
#include "core/lang/Exception.h"
#include "platform/files.h"
#include "platform/names.h"
#include "platform/text16.h"
#include "platform/writepaths.h"

namespace {

struct Definition {
  int32_t slot;
  const char* title;
  const char* description;
};
// What the service shows of each achievement.
constexpr Definition kDefinitions[] = {
    {0, "Medal Hunter", "Collect 500 medals."},
    {1, "Medal Collector", "Collect 1000 medals."},
    {2, "Medal Hoard", "Collect 3000 medals."},
    {3, "Untouched by the Bee", "Knock the arena's bee back without losing energy."},
    {4, "Snowman's Friend", "Find the snowman's crystals in time without losing energy."},
    {6, "Ring Runner", "Pass through the forest guide's rings without losing energy."},
    {7, "Clean Sweep", "Collect every medal, crystal and star of a level."},
    {8, "Collector Supreme", "Collect every medal, crystal and star of the game."},
    {9, "Speedboat Champion", "Win the motor-boat race within three minutes."},
};

struct LocaleLanguage {
  const char* code;
  const char* language;
};
// Two-letter locale codes paired with the service's language names, the same six pairs as the
// language table in SteamAccess.cpp.
constexpr LocaleLanguage kLocaleLanguages[] = {
    {"pl", "polish"}, {"en", "english"}, {"fr", "french"}, {"de", "german"}, {"it", "italian"}, {"es", "spanish"},
};

// A quoted value the reader gives back unchanged: quotes escaped; line
// breaks and a closing backslash, which no value read can hold, left out.
void appendQuoted(eString& out, const eString& value) {
  // Trailing backslashes are cut first: a value `ab\\` becomes `ab`, since a backslash before the
  // closing quote would escape it.
  int32_t end = value.length();
  while (end > 0 && value[end - 1] == '\\') --end;
  out += '"';
  for (int32_t i = 0; i < end; ++i) {
    const char c = value[i];
    if (c == '"')
      out += "\\\"";
    else if (c != '\n' && c != '\r')
      out += c;
  }
  out += "\"\n";
}

std::string saveFolder() { return utf16ToUtf8(getSaveDir().c_str()); }

}  // namespace

const char* steamLanguageOfLocale(const char* locale) {
  // Only an exact two-letter code, or one followed by '_' or '.', matches: "de" and "de_DE.UTF-8"
  // give "german", while "deu" and "C" give "english". strlen is checked first, so locale[2] is at
  // worst the terminator.
  if (locale && std::strlen(locale) >= 2 && (locale[2] == '\0' || locale[2] == '_' || locale[2] == '.'))
    for (const LocaleLanguage& entry : kLocaleLanguages)
      if (std::strncmp(locale, entry.code, 2) == 0) return entry.language;
  return "english";
}

// The definitions are loaded before any file is read, so find works when there is no file.
eSteamOffline::eSteamOffline() { resetAchievements(); }

void eSteamOffline::resetAchievements() {
  // Clearing first means a reset also discards the values of a partly read file.
  _achievements.clear();
  for (const Definition& d : kDefinitions)
    _achievements.push_back({achievementApiName(d.slot), d.title, d.description, false, false});
}

std::vector<SteamCallbackRecord> eSteamOffline::takeCallbacks() {
  std::vector<SteamCallbackRecord> due;
  // The swap hands out every queued record and leaves the queue empty, so each record is delivered
  // once.
  due.swap(_due);
  return due;
}

const char* eSteamOffline::GetCurrentGameLanguage() {
  // The first non-empty variable decides even when its locale is unknown: LC_ALL=C gives "english"
  // without looking at LANG.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return steamLanguageOfLocale(value);
  }
  return steamLanguageOfLocale(nullptr);
}

eSteamOffline::Achievement* eSteamOffline::find(const char* apiName) {
  for (Achievement& a : _achievements)
    if (a.apiName.equalsText(apiName)) return &a;
  return nullptr;
}

void eSteamOffline::readAchievements() {
  const std::string path = saveFolder() + kAchievementsFileName;
  FileStatus status;
  // No file, or an empty one: nothing earned yet.
  if (!statusOf(path, status) || status.isFolder || status.size <= 0) return;
  try {
    eFatalTrap trap;
    eIniFile file(kAchievementsFileName);
    for (Achievement& a : _achievements) {
      // Sections for unknown names are ignored; an achievement without a section keeps its
      // definition's text and stays not earned.
      if (!file.hasSection(a.apiName.c_str())) continue;
      eIniSection* section = file.getSection(a.apiName.c_str());
      for (const IniPair& pair : section->pairs()) {
        // Other keys are ignored. The achieved key also sets stored, so a flag already in the file
        // raises no stored callback again.
        if (pair.key.equalsText("name"))
          a.title = pair.value;
        else if (pair.key.equalsText("desc"))
          a.description = pair.value;
        else if (pair.key.equalsText("achieved"))
          a.achieved = a.stored = section->getInt("achieved") != 0;
      }
    }
  } catch (const eTrappedFatal& damaged) {
    // A throw part-way may leave some achievements read; setAsideDamaged resets them all.
    setAsideDamaged(path, damaged.message);
  } catch (const eException& damaged) {
    // A file the reader could not open, such as an include that is not there.
    setAsideDamaged(path, damaged.message().c_str());
  }
}

void eSteamOffline::setAsideDamaged(const std::string& path, const std::string& reason) {
  // Starts from nothing earned, whatever was read before the failure.
  resetAchievements();
  const std::string kept = keepAside(path, ".damaged");
  // With no copy aside, a write would destroy the only record, so writes stay blocked for the rest
  // of the run.
  if (kept.empty()) {
    _keepDamagedFile = true;
    std::fprintf(stderr, "%s is damaged and cannot be kept aside (%s); it stays as it is, nothing earned is stored.\n%s\n",
                 path.c_str(), std::strerror(errno), reason.c_str());
    return;
  }
  std::fprintf(stderr, "%s is damaged; it is kept as %s, and the game starts with nothing earned.\n%s\n", path.c_str(),
               kept.c_str(), reason.c_str());
  // Puts a valid file with nothing earned under the original name, so the next start reads
  // cleanly.
  writeAchievements();
}

bool eSteamOffline::RequestCurrentStats() {
  // Later requests do not read the file again; they only queue another answer from memory.
  if (!_statsRead) readAchievements();
  _statsRead = true;
  // Reports success even after a damaged file, because the in-memory list is usable.
  _due.push_back({kUserStatsReceived, kSteamGameId, kSteamResultOK, 0});
  return true;
}

bool eSteamOffline::GetAchievement(const char* name, bool* achieved) {
  const Achievement* a = find(name);
  *achieved = a && a->achieved;
  // An unknown name sets *achieved to false and returns false; achieved must point to a bool.
  return a != nullptr;
}

const char* eSteamOffline::GetAchievementDisplayAttribute(const char* name, const char* key) {
  const Achievement* a = find(name);
  // Unknown names and unknown keys give "", never null.
  if (!a) return "";
  if (std::strcmp(key, "name") == 0) return a->title.c_str();
  if (std::strcmp(key, "desc") == 0) return a->description.c_str();
  return "";
}

bool eSteamOffline::SetAchievement(const char* name) {
  Achievement* a = find(name);
  if (!a) return false;
  // Only memory changes here; StoreStats writes the change.
  a->achieved = true;
  return true;
}

eString eSteamOffline::formatAchievements() const {
  // After this heading line comes one section per achievement, in definition order, with name,
  // desc and achieved.
  eString text = "// Achievements of the offline game service: title, description, earned.\n";
  for (const Achievement& a : _achievements) {
    text += "[";
    text += a.apiName;
    text += "]\nname = ";
    appendQuoted(text, a.title);
    text += "desc = ";
    appendQuoted(text, a.description);
    text += a.achieved ? "achieved = 1\n" : "achieved = 0\n";
  }
  return text;
}

bool eSteamOffline::writeAchievements() {
  // Once a damaged file could not be set aside, nothing is written and the store reports failure.
  if (_keepDamagedFile) return false;
  const eString text = formatAchievements();
  const std::string path = writeTarget(getSaveDir().c_str(), kAchievementsFileName, true);
  int error = 0;
  return replaceFile(path, text.c_str(), size_t(text.length()), &error) == WriteOutcome::written;
}

bool eSteamOffline::StoreStats() {
  // Before RequestCurrentStats the store is refused and no record is queued.
  if (!_statsRead) return false;
  const bool ok = writeAchievements();
  // The stored record is queued even when the write fails, so eSteamAccess sees the failed result
  // and rolls back.
  _due.push_back({kUserStatsStored, kSteamGameId, ok ? kSteamResultOK : kSteamResultFail, 0});
  if (ok) {
    for (Achievement& a : _achievements) {
      // Queues one achievement-stored record per newly earned achievement; stored then matches
      // achieved, so each is reported once.
      if (a.achieved && !a.stored) _due.push_back({kUserAchievementStored, kSteamGameId, kSteamResultOK, 0});
      a.stored = a.achieved;
    }
  }
  // True means the request was accepted; the write's outcome travels in the queued record.
  return true;
}

bool eSteamOffline::init() {
  const std::string remote = writeTarget(getSaveDir().c_str(), "remote", false);
  if (remote.empty()) return true;
  const std::string folder = remote + "/";
  // The game keeps only its save file there, each write through a temporary;
  // other names are not the game's to remove.
  const auto isSaveFile = [](std::string_view name) { return equalsNoCase(std::string(name).c_str(), kSaveGameName); };
  // Each removed temporary file's name is printed.
  for (const std::string& name : removeLeftTemporaries(folder, isSaveFile))
    std::printf("Removed %s%s, left by a stopped save.\n", folder.c_str(), name.c_str());
  return true;
}

std::string eSteamOffline::remotePath(const char* name) const {
  std::string rel;
  // A name that mapDataName refuses gives "", which callers treat as absent.
  if (!mapDataName(name, rel)) return {};
  return writeTarget(getSaveDir().c_str(), "remote/" + rel, false);
}

bool eSteamOffline::FileExists(const char* name) {
  FileStatus status;
  const std::string path = remotePath(name);
  return !path.empty() && statusOf(path, status) && !status.isFolder;
}

int32_t eSteamOffline::GetFileSize(const char* name) {
  FileStatus status;
  // A missing or unreadable file sizes as 0.
  if (!FileExists(name) || !statusOf(remotePath(name), status)) return 0;
  // A file too large for the count still reads as too large.
  return status.size > INT32_MAX ? INT32_MAX : int32_t(status.size);
}

int32_t eSteamOffline::FileRead(const char* name, void* data, int32_t size) {
  // Reads at most size bytes from the start of the file; a missing file, an open failure or a read
  // error gives 0.
  if (size <= 0 || !FileExists(name)) return 0;
  const int fd = openForReading(remotePath(name));
  if (fd < 0) return 0;
  const int64_t got = readAt(fd, data, size_t(size), 0);
  closeFd(fd);
  return got < 0 ? 0 : int32_t(got);
}

bool eSteamOffline::FileWrite(const char* name, const void* data, int32_t size) {
  std::string rel;
  // An empty write or a refused name fails without touching the disk.
  if (size <= 0 || !mapDataName(name, rel)) return false;
  const std::string path = writeTarget(getSaveDir().c_str(), "remote/" + rel, true);
  if (path.empty()) return false;
  int error = 0;
  if (replaceFile(path, data, size_t(size), &error) == WriteOutcome::written) return true;
  errno = error;  // the caller's message gives the reason
  return false;
}

std::string eSteamOffline::FilePath(const char* name) {
  const std::string path = remotePath(name);
  // A refused name comes back unchanged, so messages can still show it.
  return path.empty() ? std::string(name) : path;
}
