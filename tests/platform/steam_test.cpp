/*
 * Tests a global Steam service switch: the interface getters return the installed service only
 * after steamInit succeeds, and return null when no service is installed, the absent service is
 * installed, or the fake is not running. Callback objects registered with steamRegisterCallback
 * may be registered before any service exists. They get queued records for their id when
 * steamRunCallbacks runs after a successful start.
 */
#include "platform/steam.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/steamFake.h"

namespace {

struct Recorder {
  std::vector<int32_t> seen;
  // Packs id and flag into one number, id times ten plus active, so one vector shows both which
  // record arrived and its flag.
  void onRecord(const SteamCallbackRecord& r) { seen.push_back(r.id * 10 + r.active); }
};

class SteamServiceTest : public testing::Test {
 protected:
  void TearDown() override { setSteamService(nullptr); }
  eSteamFake fake;
};

TEST_F(SteamServiceTest, InterfacesExistOnlyAfterASuccessfulStart) {
  // Only a service installed with setSteamService can start, and the fixture's TearDown uninstalls
  // it after every test.
  EXPECT_FALSE(steamInit()) << "nothing installed";
  setSteamService(&fake);
  EXPECT_EQ(steamUserStats(), nullptr) << "not started yet";
  ASSERT_TRUE(steamInit());
  EXPECT_EQ(steamApps(), &fake);
  EXPECT_EQ(steamUserStats(), &fake);
  EXPECT_EQ(steamRemoteStorage(), &fake);
  fake.hasUserStats = false;
  EXPECT_EQ(steamUserStats(), nullptr);

  setSteamService(&absentSteamService());
  EXPECT_FALSE(steamInit());
  EXPECT_EQ(steamApps(), nullptr);
  EXPECT_EQ(steamUserStats(), nullptr);
  EXPECT_EQ(steamRemoteStorage(), nullptr);

  fake.running = false;
  setSteamService(&fake);
  EXPECT_FALSE(steamInit());
  EXPECT_EQ(steamApps(), nullptr);
}

TEST_F(SteamServiceTest, RecordsReachTheReceiversOfTheirIdInOrder) {
  Recorder a, b;
  SteamCallback<Recorder> overlayA(kGameOverlayActivated, &a, &Recorder::onRecord);
  SteamCallback<Recorder> statsB(kUserStatsReceived, &b, &Recorder::onRecord);
  steamRegisterCallback(&overlayA);
  // Registering the same object twice still delivers each record to it once, as the expectations
  // below show.
  steamRegisterCallback(&overlayA);
  steamRegisterCallback(&statsB);
  setSteamService(&fake);

  fake.queue({kGameOverlayActivated, kSteamGameId, 0, 1});
  steamRunCallbacks();
  EXPECT_TRUE(a.seen.empty()) << "nothing runs before the start";
  ASSERT_TRUE(steamInit());
  fake.queue({kUserStatsReceived, kSteamGameId, 1, 0});
  fake.queue({kGameOverlayActivated, kSteamGameId, 0, 0});
  fake.queue({kUserStatsStored, kSteamGameId, 1, 0});
  steamRunCallbacks();
  // The record queued before the start was held, not dropped, and arrives first; the stats-stored
  // record reaches neither receiver, since none is registered for its id.
  EXPECT_EQ(a.seen, (std::vector<int32_t>{3311, 3310}));
  EXPECT_EQ(b.seen, (std::vector<int32_t>{11010}));

  // Delivered records are gone; an unregistered receiver hears nothing.
  steamUnregisterCallback(&overlayA);
  // A second unregister of the same object is harmless.
  steamUnregisterCallback(&overlayA);
  EXPECT_FALSE(overlayA.isRegistered());
  fake.queue({kGameOverlayActivated, kSteamGameId, 0, 1});
  steamRunCallbacks();
  EXPECT_EQ(a.seen.size(), 2u);
  EXPECT_EQ(b.seen.size(), 1u);
}

TEST_F(SteamServiceTest, AReceiverThatDiesLeavesTheList) {
  Recorder r;
  SteamCallback<Recorder> kept(kUserStatsStored, &r, &Recorder::onRecord);
  steamRegisterCallback(&kept);
  {
    Recorder gone;
    SteamCallback<Recorder> temporary(kUserStatsStored, &gone, &Recorder::onRecord);
    steamRegisterCallback(&temporary);
  }
  setSteamService(&fake);
  ASSERT_TRUE(steamInit());
  fake.queue({kUserStatsStored, kSteamGameId, 1, 0});
  // Had temporary's destruction left it registered, this run would call into a dead receiver.
  steamRunCallbacks();
  EXPECT_EQ(r.seen.size(), 1u);
}

}  // namespace
