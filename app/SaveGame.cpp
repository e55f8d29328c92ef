/*
 * Checks, reads and writes the single save record through the platform service's remote storage,
 * logging each outcome. Each entry point first fetches the storage object and stops with a log
 * line when there is none.
 */
#include "app/SaveGame.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/steam.h"

namespace {

SteamRemoteStorage* remoteStorage() {
  SteamRemoteStorage* storage = steamRemoteStorage();
  if (!storage) std::clog << "Error Steamworks not initialized." << std::endl;
  return storage;
}

void logSave(const char* what) { std::clog << "Savegame " << kSaveGameName << what << std::endl; }

}  // namespace

bool fileExist() {
  SteamRemoteStorage* storage = remoteStorage();
  if (!storage || !storage->FileExists(kSaveGameName)) return false;
  const int32_t size = storage->GetFileSize(kSaveGameName);
  // The size is checked against the static buffer before any read into it.
  if (size < 1 || size > kMaxSaveGameSize) return false;
  // Static, to keep 2560 bytes off the stack. The whole file is read only to prove that it reads.
  static uint8_t buffer[kMaxSaveGameSize];
  return storage->FileRead(kSaveGameName, buffer, size) == size;
}

int32_t steamReadSaveGame(void* buffer, int32_t capacity) {
  SteamRemoteStorage* storage = remoteStorage();
  if (!storage) return 0;
  if (!storage->FileExists(kSaveGameName)) {
    logSave(" not exist");
    return 0;
  }
  const int32_t size = storage->GetFileSize(kSaveGameName);
  if (size < 1) {
    logSave(" has zero size");
    return 0;
  }
  // size is at least 1 here. capacity bounds the read into the caller's buffer.
  if (size > capacity) {
    logSave(" too large");
    return 0;
  }
  if (storage->FileRead(kSaveGameName, buffer, size) != size) {
    std::clog << "Error reading file " << kSaveGameName << std::endl;
    return 0;
  }
  logSave(" read okay");
  return size;
}

bool steamWriteSaveGame(const void* data, int32_t size) {
  SteamRemoteStorage* storage = remoteStorage();
  if (!storage) return false;
  if (size > kMaxSaveGameSize) {
    logSave(" too large");
    return false;
  }
  // Cleared so that a nonzero errno after the write comes from this write; otherwise the message
  // says "refused".
  errno = 0;
  const bool ok = storage->FileWrite(kSaveGameName, data, size);
  if (ok) {
    logSave(" saved okay.");
  } else {
    // The player's save is lost: said where it is seen, with the reason.
    const int error = errno;
    std::fprintf(stderr, "Error writing %s to the Steam userdata directory. (%s)\n",
                 storage->FilePath(kSaveGameName).c_str(),
                 error ? std::strerror(error) : "refused");
  }
  return ok;
}
