// libFuzzer target: the achievements file of the offline game service, which
// lives in the user's save folder. Bad input must be set aside as damaged
// (nothing earned) and never end in a fatal error or a sanitizer report; a
// file that reads is written back on the next store, and what is written
// must read back to the same achievements.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "app/SteamAccess.h"
#include "app/SteamOffline.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/steam_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    layDown(kAchievementsFileName, data, size);
    eSteamOffline first;
    try {
      first.RequestCurrentStats();
    } catch (const eFuzzRejected&) {
      std::abort();  // a damaged file is set aside, never fatal
    }
    // The next input's damaged file takes the same name again.
    std::filesystem::remove(scratchSaveFolder() + kAchievementsFileName + ".damaged");
    for (int32_t n = 0; n < kAchievementSlots; ++n) {
      const eString name = achievementApiName(n);
      bool flag = false;
      first.GetAchievement(name.c_str(), &flag);
      first.GetAchievementDisplayAttribute(name.c_str(), "name");
      first.GetAchievementDisplayAttribute(name.c_str(), "desc");
    }
    first.SetAchievement(achievementApiName(0).c_str());
    if (!first.StoreStats()) std::abort();
    eSteamOffline second;
    try {
      second.RequestCurrentStats();
    } catch (const eFuzzRejected&) {
      std::abort();  // the service's own file must always read
    }
    if (second.formatAchievements() != first.formatAchievements()) std::abort();
  });
}
