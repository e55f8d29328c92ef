/*
 * Records every call to the scripted service in calls and answers from the public fields a test
 * sets. RequestCurrentStats and StoreStats put callback records on _due, which takeCallbacks hands
 * over and empties; a stored record made while holdStored is set waits in _held until
 * releaseStored moves it to _due. Remote files live in the files map and are read and written
 * whole.
 */
#include "platform/steamFake.h"

#include <algorithm>
#include <cstring>

void eSteamFake::releaseStored() {
  // Held records go after those already due, in the order they were held.
  _due.insert(_due.end(), _held.begin(), _held.end());
  _held.clear();
}

int32_t eSteamFake::countCalls(const std::string& prefix) const {
  // An empty prefix counts every call; a logged call shorter than the prefix never matches.
  return int32_t(std::count_if(calls.begin(), calls.end(),
                               [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; }));
}

std::vector<SteamCallbackRecord> eSteamFake::takeCallbacks() {
  std::vector<SteamCallbackRecord> due;
  // The swap leaves _due empty, so records queued while the caller handles these wait for the next
  // take.
  due.swap(_due);
  return due;
}

const char* eSteamFake::GetCurrentGameLanguage() {
  calls.push_back("GetCurrentGameLanguage");
  return language.c_str();
}

bool eSteamFake::RequestCurrentStats() {
  calls.push_back("RequestCurrentStats");
  queue({kUserStatsReceived, gameId, statsResult, 0});
  return true;
}

bool eSteamFake::GetAchievement(const char* name, bool* flag) {
  calls.push_back(std::string("GetAchievement ") + name);
  const auto it = achieved.find(name);
  *flag = it != achieved.end() && it->second;
  return true;
}

const char* eSteamFake::GetAchievementDisplayAttribute(const char* name, const char* key) {
  calls.push_back(std::string("GetAchievementDisplayAttribute ") + name + " " + key);
  // Key "name" for "ACH_1" answers "name:ACH_1"; a deque that only grows at its end keeps earlier
  // answers' texts where they are, so pointers already handed out stay usable.
  _attributes.push_back(std::string(key) + ":" + name);
  return _attributes.back().c_str();
}

bool eSteamFake::SetAchievement(const char* name) {
  calls.push_back(std::string("SetAchievement ") + name);
  achieved[name] = true;
  return true;
}

bool eSteamFake::StoreStats() {
  calls.push_back("StoreStats");
  if (!storeStatsAnswer) return false;
  const SteamCallbackRecord stored{kUserStatsStored, gameId, storedResult, 0};
  if (holdStored)
    _held.push_back(stored);
  else
    queue(stored);
  return true;
}

bool eSteamFake::FileExists(const char* name) {
  calls.push_back(std::string("FileExists ") + name);
  return files.count(name) != 0;
}

int32_t eSteamFake::GetFileSize(const char* name) {
  calls.push_back(std::string("GetFileSize ") + name);
  const auto it = files.find(name);
  return it == files.end() ? 0 : int32_t(it->second.size());
}

int32_t eSteamFake::FileRead(const char* name, void* data, int32_t size) {
  calls.push_back(std::string("FileRead ") + name);
  const auto it = files.find(name);
  if (it == files.end() || size <= 0) return 0;
  int32_t n = std::min(size, int32_t(it->second.size()));
  // With shortReads, a 4-byte file read into a 10-byte buffer gives 3 bytes.
  if (shortReads && n > 0) --n;
  std::memcpy(data, it->second.data(), size_t(n));
  return n;
}

bool eSteamFake::FileWrite(const char* name, const void* data, int32_t size) {
  calls.push_back(std::string("FileWrite ") + name);
  if (failWrites || size <= 0) return false;
  files[name].assign(static_cast<const char*>(data), size_t(size));
  return true;
}
