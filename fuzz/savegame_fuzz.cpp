// libFuzzer target: the save file as the offline game service finds it in the
// user's save folder. Whatever the stored bytes, the existence test and the
// read must agree with the size rule, a save that loads must be the stored
// bytes, and writing it back must store the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/SaveGame.h"
#include "app/SteamOffline.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/steam_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    layDown(std::string("remote/") + kSaveGameName, data, size);
    eSteamOffline steam;
    setSteamService(&steam);
    if (!steamInit()) std::abort();
    const bool usable = size >= 1 && size <= size_t(kMaxSaveGameSize);
    std::vector<uint8_t> buffer(kMaxSaveGameSize);
    const int32_t got = steamReadSaveGame(buffer.data(), kMaxSaveGameSize);
    if (fileExist() != usable || got != (usable ? int32_t(size) : 0)) std::abort();
    if (usable) {
      if (std::memcmp(buffer.data(), data, size) != 0) std::abort();
      if (!steamWriteSaveGame(buffer.data(), got)) std::abort();
      std::vector<uint8_t> again(kMaxSaveGameSize);
      if (steamReadSaveGame(again.data(), kMaxSaveGameSize) != got || again != buffer) std::abort();
    } else if (size <= 0x7FFFFFFF && steamWriteSaveGame(data, int32_t(size))) {
      std::abort();  // an empty or oversized record is never stored
    }
    setSteamService(nullptr);
  });
}
