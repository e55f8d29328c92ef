/*
 * Checks eSteamAccess, the per-frame link between the game and the statistics service, against
 * eSteamFake, which records each call as text and queues callbacks for update() to deliver. SetUp
 * installs the fake and starts it. TearDown uninstalls it and sets the language back to English.
 * Most tests follow one order: requestStats() asks for statistics, unlockAchievement marks slots,
 * and update() delivers callbacks and then sends SetAchievement and StoreStats calls, which sets()
 * and stores() count. A store's outcome only arrives on a later update, and slot five is never
 * named to the service.
 */
#include "app/SteamAccess.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Lang.h"
#include "platform/steamFake.h"
#include "tests/support/stream_capture.h"

namespace {

// Each test drives its own eSteamAccess against a scripted service.
class SteamAccessTest : public testing::Test {
 protected:
  void SetUp() override {
    setSteamService(&fake);
    // ASSERT here skips the test body if the fake cannot be started.
    ASSERT_TRUE(steamInit());
  }
  void TearDown() override {
    // Uninstalling keeps later code from reaching this fixture's fake after it is destroyed, and
    // the language reset undoes what initSteamLanguage chose.
    setSteamService(nullptr);
    theLang.setLanguage("en");
  }

  // The statistics arrive at the next update.
  void requestStats() { steamUserStats()->RequestCurrentStats(); }
  // Counts the fake's recorded SetAchievement calls that name this slot's API name.
  int32_t sets(int32_t slot) const { return fake.countCalls("SetAchievement " + apiName(slot)); }
  int32_t stores() const { return fake.countCalls("StoreStats"); }
  // Converting to std::string lets the helpers build call and log text by concatenation.
  static std::string apiName(int32_t slot) { return achievementApiName(slot).c_str(); }

  // Declared before access, so access is destroyed first while the fake it registered with still
  // exists.
  eSteamFake fake;
  eSteamAccess access;
};

// Returns the one-line report initSteamLanguage prints, so tests can compare it whole.
std::string initLanguage() {
  testing::internal::CaptureStdout();
  initSteamLanguage();
  return testing::internal::GetCapturedStdout();
}

// The call log is cleared in each case, so every language report must come with exactly one
// RequestCurrentStats. Unlisted names such as russian, and the empty string, fall back to en.
TEST_F(SteamAccessTest, TheGameLanguageFollowsTheServiceAndStatisticsAreRequested) {
  const struct {
    const char* steam;
    const char* id;
  } cases[] = {{"polish", "pl"}, {"english", "en"}, {"french", "fr"}, {"german", "de"},
               {"italian", "it"}, {"spanish", "es"}, {"russian", "en"}, {"", "en"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steam);
    fake.language = c.steam;
    fake.calls.clear();
    EXPECT_EQ(initLanguage(), std::string("steamLanguage=") + c.steam + ", id=" + c.id + "\n");
    EXPECT_STREQ(theLang.getLanguage().c_str(), c.id);
    EXPECT_EQ(fake.countCalls("RequestCurrentStats"), 1);
  }
}

// The German preset shows the language is reset to en rather than left as it was. Because
// absentSteamService replaces the fake, an empty fake.calls shows nothing was sent to the fake.
TEST_F(SteamAccessTest, WithoutTheServiceTheLanguageIsEnglishAndNothingIsAsked) {
  theLang.setLanguage("de");
  setSteamService(&absentSteamService());
  testing::internal::CaptureStdout();
  initSteam();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hasSteamClient=0\n");
  EXPECT_EQ(initLanguage(), "no steamApps\n");
  EXPECT_STREQ(theLang.getLanguage().c_str(), "en");

  // Earned achievements are only remembered.
  access.unlockAchievement(0);
  access.update();
  // The request is remembered in unlockRequested, but achieved stays false because nothing
  // confirmed it.
  EXPECT_TRUE(access.unlockRequested[0]);
  EXPECT_FALSE(access.achieved[0]);
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(SteamAccessTest, StartUpReportsARunningService) {
  testing::internal::CaptureStdout();
  initSteam();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hasSteamClient=1\n");
  EXPECT_NE(steamUserStats(), nullptr);
}

// The fake marks slots 2 and 5 as achieved, but slot 5 is never queried. Nine slots are read, each
// with two display attributes, which gives 9 GetAchievement and 18 attribute calls. Only slot 2
// ends up achieved.
TEST_F(SteamAccessTest, ReceivedStatisticsAreLoggedPerSlotAndSkipSlotFive) {
  fake.achieved[apiName(2)] = true;
  fake.achieved[apiName(5)] = true;
  requestStats();
  StreamCapture log(std::clog);
  access.update();
  EXPECT_TRUE(access.statsReceived);
  for (int32_t n = 0; n < kAchievementSlots; ++n) EXPECT_EQ(access.achieved[n], n == 2) << n;
  const std::string first = apiName(0) + ": achieved=0, name:" + apiName(0) + " desc:" + apiName(0) + "\n";
  const std::string third = apiName(2) + ": achieved=1, name:" + apiName(2) + " desc:" + apiName(2) + "\n";
  // Slot 0's line comes first in the log. The fake's display attributes echo the API name, so name
  // and desc repeat it.
  EXPECT_EQ(log.text().find(first), 0u) << log.text();
  EXPECT_NE(log.text().find(third), std::string::npos);
  EXPECT_EQ(log.text().find(apiName(5)), std::string::npos);
  EXPECT_EQ(fake.countCalls("GetAchievement "), 9);
  EXPECT_EQ(fake.countCalls("GetAchievementDisplayAttribute "), 18);
}

// Before the statistics arrive, update holds the unlock back. The update that delivers them sends
// the unlock with one store, and the next update delivers the stored callback that clears
// storePending. A fourth update shows that no second store follows.
TEST_F(SteamAccessTest, AnAchievementEarnedEarlyIsStoredInTheFrameTheStatisticsArrive) {
  access.unlockAchievement(3);
  access.update();
  EXPECT_EQ(sets(3), 0);
  requestStats();
  access.update();
  EXPECT_EQ(sets(3), 1);
  EXPECT_EQ(stores(), 1);
  EXPECT_TRUE(access.achieved[3]);
  EXPECT_TRUE(access.storePending);
  access.update();  // the stored callback
  EXPECT_FALSE(access.storePending);
  access.update();
  EXPECT_EQ(stores(), 1);
}

// Unlocks made between two updates are batched: each slot gets one SetAchievement, and both share
// a single StoreStats.
TEST_F(SteamAccessTest, TwoAchievementsOfOneFrameGoOutWithOneStore) {
  requestStats();
  access.update();
  access.unlockAchievement(0);
  access.unlockAchievement(9);
  access.update();
  EXPECT_EQ(sets(0), 1);
  EXPECT_EQ(sets(9), 1);
  EXPECT_EQ(stores(), 1);
}

// holdStored keeps the stored callback back until releaseStored, so storePending stays set and
// slot 2, earned meanwhile, is not sent. After the release, one update sends slots 1 and 2 with a
// second store, which is why sets(1) reaches 2.
TEST_F(SteamAccessTest, AnAchievementEarnedDuringAStoreWaitsForTheStoredCallback) {
  fake.holdStored = true;
  requestStats();
  access.update();
  access.unlockAchievement(1);
  access.update();
  access.unlockAchievement(2);
  access.update();
  access.update();
  EXPECT_EQ(sets(2), 0);
  EXPECT_EQ(stores(), 1);
  fake.releaseStored();
  access.update();
  EXPECT_EQ(sets(2), 1);
  EXPECT_EQ(stores(), 2);
  // Every requested slot goes out again with the next store.
  EXPECT_EQ(sets(1), 2);
}

TEST_F(SteamAccessTest, NoCallNamesSlotFive) {
  requestStats();
  // Unlocking every slot, slot 5 included, still gives nine SetAchievement calls under a single
  // store.
  for (int32_t n = 0; n < kAchievementSlots; ++n) access.unlockAchievement(n);
  access.update();
  EXPECT_EQ(stores(), 1);
  for (const std::string& call : fake.calls) EXPECT_EQ(call.find(apiName(5)), std::string::npos) << call;
  EXPECT_EQ(fake.countCalls("SetAchievement "), 9);
  EXPECT_FALSE(access.achieved[5]);
}

// Slot 4 is already achieved in the statistics that were fetched, so unlocking it needs no store.
TEST_F(SteamAccessTest, AchievementsTheServiceReportsAreNotStoredAgain) {
  fake.achieved[apiName(4)] = true;
  requestStats();
  access.update();
  access.unlockAchievement(4);
  access.update();
  EXPECT_EQ(stores(), 0);
}

TEST_F(SteamAccessTest, CallbacksOfAnotherGameChangeNothing) {
  // Adding 1<<32 leaves the low 32 bits equal to kSteamGameId, so these callbacks differ from the
  // game's own only in the upper half. Each of them is ignored.
  const uint64_t foreign = kSteamGameId + (uint64_t(1) << 32);
  fake.queue({kUserStatsReceived, foreign, kSteamResultOK, 0});
  fake.queue({kGameOverlayActivated, foreign, 0, 1});
  access.update();
  EXPECT_FALSE(access.statsReceived);
  EXPECT_FALSE(access.overlayActive);

  fake.holdStored = true;
  requestStats();
  access.unlockAchievement(7);
  access.update();
  // The foreign stored callbacks below only mean something while a store is outstanding.
  ASSERT_TRUE(access.storePending);
  fake.queue({kUserStatsStored, foreign, kSteamResultOK, 0});
  fake.queue({kUserAchievementStored, foreign, kSteamResultOK, 0});
  access.update();
  EXPECT_TRUE(access.storePending);
  EXPECT_TRUE(access.achieved[7]);
}

// When the statistics result is a failure, statsReceived stays false, update does not ask again,
// and the pending unlock is never sent.
TEST_F(SteamAccessTest, FailedStatisticsAreNotRequestedAgain) {
  fake.statsResult = kSteamResultFail;
  requestStats();
  access.unlockAchievement(0);
  access.update();
  access.update();
  EXPECT_FALSE(access.statsReceived);
  EXPECT_EQ(fake.countCalls("RequestCurrentStats"), 1);
  EXPECT_EQ(sets(0), 0);
}

// A store the service refuses, or reports as failed, goes out again only once
// another slot is earned: the watchers unlock what holds every frame, and a
// full disk took 99 failed writes in 100 frames. One that succeeded is not
// repeated.
TEST_F(SteamAccessTest, AFailedStoreWaitsForAnotherEarnedSlot) {
  requestStats();
  access.update();
  // Each frame earns slot 6 again, as a watcher would while its condition holds, and then updates.
  const auto frames = [&](int n) {
    for (int frame = 0; frame < n; ++frame) {
      access.unlockAchievement(6);
      access.update();
    }
  };

  // While StoreStats is refused, there is one attempt carrying slot 6. The other 99 frames send
  // nothing, because earning slot 6 again does not count as a new slot.
  fake.storeStatsAnswer = false;
  frames(100);
  EXPECT_EQ(sets(6), 1);
  EXPECT_EQ(stores(), 1);
  EXPECT_FALSE(access.storePending);
  EXPECT_FALSE(access.achieved[6]);

  fake.storeStatsAnswer = true;
  // Now the store is accepted but its callback reports failure. Slot 1 is new, so one store goes
  // out carrying slots 6 and 1, and nothing is retried afterwards.
  fake.storedResult = kSteamResultFail;
  access.unlockAchievement(1);
  frames(100);
  EXPECT_EQ(sets(6), 2);
  EXPECT_EQ(sets(1), 1);
  EXPECT_EQ(stores(), 2);
  EXPECT_FALSE(access.storePending);
  EXPECT_FALSE(access.achieved[6]);
  EXPECT_FALSE(access.achieved[1]);

  fake.storedResult = kSteamResultOK;
  // Once stores succeed, earning slot 2 sends all three requested slots. storePending holds until
  // the next frame's callback marks them achieved.
  access.unlockAchievement(2);
  frames(1);
  EXPECT_EQ(sets(6), 3);
  EXPECT_EQ(sets(1), 2);
  EXPECT_TRUE(access.storePending);
  frames(100);
  EXPECT_FALSE(access.storePending);
  EXPECT_TRUE(access.achieved[6]);
  EXPECT_TRUE(access.achieved[1]);
  EXPECT_TRUE(access.achieved[2]);
  EXPECT_EQ(stores(), 3);
}

TEST_F(SteamAccessTest, TheOverlayFlagFollowsItsCallback) {
  const struct {
    uint8_t active;
    bool shown;
  } steps[] = {{1, true}, {0, false}, {2, false}};
  for (const auto& s : steps) {
    fake.queue({kGameOverlayActivated, kSteamGameId, 0, s.active});
    access.update();
    EXPECT_EQ(access.overlayActive, s.shown) << int(s.active);
  }
}

// A new eSteamAccess registers its receivers only when first used, here through unlockAchievement.
// After it is destroyed, the queued overlay callback reaches only access.
TEST_F(SteamAccessTest, CallbacksRegisterOnFirstUseAndLeaveWithTheirObject) {
  {
    eSteamAccess other;
    EXPECT_FALSE(other._overlayActivated.isRegistered());
    other.unlockAchievement(1);
    EXPECT_TRUE(other._overlayActivated.isRegistered());
  }
  // The dead object's receivers are gone: delivering reaches only the live one.
  fake.queue({kGameOverlayActivated, kSteamGameId, 0, 1});
  access.update();
  EXPECT_TRUE(access.overlayActive);
}

}  // namespace
