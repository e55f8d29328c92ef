#pragma once
// The game's single save file "Zib2.SG", kept in the platform service's remote
// storage: a test for a usable save (fileExist), the read into the caller's
// buffer (steamReadSaveGame) and the write (steamWriteSaveGame); at most 2560
// bytes, a larger record is refused. What the record holds belongs to the game
// flow. Every outcome is reported on the log stream, a failed write on standard
// error with the system's reason; nothing here is fatal.
// Fuzz targets savegame_fuzz and achievements_fuzz (fuzz/steam_fuzz.h: a
// scratch save folder): fuzz/run.sh [seconds] savegame|achievements; their
// corpora, written by tools/steamseeds DIR with the service's writers, are
// replayed by SaveGameCorpusReplay and AchievementsCorpusReplay.
#include <cstdint>

constexpr const char* kSaveGameName = "Zib2.SG";
// A stored file larger than this, or empty, counts as no save.
constexpr int32_t kMaxSaveGameSize = 2560;

// True when the save exists with 1 to kMaxSaveGameSize bytes and reads whole.
bool fileExist();
// The file's size after reading it into buffer, or 0 on any failure.
int32_t steamReadSaveGame(void* buffer, int32_t capacity);
// True when the service stored the record; a record larger than
// kMaxSaveGameSize is refused, since no read would accept it.
bool steamWriteSaveGame(const void* data, int32_t size);
