// libFuzzer target: the achievements file of the offline game service, which
// lives in the user's save folder. Bad input must end in the reader's fatal
// routine (here an exception) and never in a sanitizer report; a file that
// reads is written back on the next store, and what is written must read
// back to the same achievements.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/SteamAccess.h"
#include "app/SteamOffline.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/steam_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    layDown(kAchievementsFileName, data, size);
    eSteamOffline first;
    first.RequestCurrentStats();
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
