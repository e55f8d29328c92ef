/*
 * Tests the save-game calls against a fake service that the fixture installs and initialises
 * before each test. Each test puts bytes under kSaveGameName in the fake's file map, then calls
 * fileExist, steamReadSaveGame or steamWriteSaveGame. It checks the return value, the map and the
 * one log line each call writes to std::clog, or to standard error for failed writes. The folder
 * tests instead use the offline service on a scratch folder from SearchFolders. Every test sets
 * the service back to null so that later tests start without one.
 */
#include "app/SaveGame.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/SteamOffline.h"
#include "platform/steamFake.h"
#include "tests/support/search_folders.h"
#include "tests/support/stream_capture.h"

namespace {

class SaveGameTest : public testing::Test {
 protected:
  void SetUp() override {
    // The service must be in place before steamInit, which every save call below depends on.
    setSteamService(&fake);
    ASSERT_TRUE(steamInit());
  }
  void TearDown() override { setSteamService(nullptr); }

  // Stores a record of size bytes, all 'x', replacing whatever the fake held under the save's
  // name.
  void store(size_t size) { fake.files[kSaveGameName] = std::string(size, 'x'); }

  eSteamFake fake;
};

// The cases put the largest accepted size between 2560 and 2561 bytes; an empty record counts as
// no save, like an oversized one.
TEST_F(SaveGameTest, StoredSizesDecideWhetherASaveExistsAndLoads) {
  const struct {
    size_t size;
    bool exists;
    const char* line;
  } cases[] = {
      {1, true, "Savegame Zib2.SG read okay\n"},
      {2560, true, "Savegame Zib2.SG read okay\n"},
      {2561, false, "Savegame Zib2.SG too large\n"},
      {0, false, "Savegame Zib2.SG has zero size\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    store(c.size);
    EXPECT_EQ(fileExist(), c.exists);
    // Zero-filled, so the first byte stays 0 when the read refuses and turns to 'x' only when
    // bytes were copied.
    std::vector<uint8_t> buffer(kMaxSaveGameSize, 0);
    // Made anew on each pass, so each capture holds only that case's line.
    StreamCapture log(std::clog);
    // A read returns the number of bytes copied on success and 0 otherwise.
    EXPECT_EQ(steamReadSaveGame(buffer.data(), kMaxSaveGameSize), c.exists ? int32_t(c.size) : 0);
    EXPECT_EQ(log.text(), c.line);
    EXPECT_EQ(buffer[0], c.exists ? 'x' : 0);
  }
}

TEST_F(SaveGameTest, MissingAndUnreadableSavesCountAsNone) {
  std::vector<uint8_t> buffer(kMaxSaveGameSize);
  {
    StreamCapture log(std::clog);
    EXPECT_FALSE(fileExist());
    EXPECT_EQ(steamReadSaveGame(buffer.data(), kMaxSaveGameSize), 0);
    EXPECT_EQ(log.text(), "Savegame Zib2.SG not exist\n");
  }
  store(100);
  // With short reads set, both the existence check and the read count a stored save as absent, and
  // the read logs an error instead of a size.
  fake.shortReads = true;
  StreamCapture log(std::clog);
  EXPECT_FALSE(fileExist());
  EXPECT_EQ(steamReadSaveGame(buffer.data(), kMaxSaveGameSize), 0);
  EXPECT_EQ(log.text(), "Error reading file Zib2.SG\n");
}

TEST_F(SaveGameTest, WritesReplaceTheOneFile) {
  const std::string first(2560, 'a'), second(7, 'b');
  StreamCapture log(std::clog);
  EXPECT_TRUE(steamWriteSaveGame(first.data(), int32_t(first.size())));
  EXPECT_TRUE(steamWriteSaveGame(second.data(), int32_t(second.size())));
  EXPECT_EQ(log.text(), "Savegame Zib2.SG saved okay.\nSavegame Zib2.SG saved okay.\n");
  // Two writes leave one entry: the second replaced the first rather than adding a file.
  ASSERT_EQ(fake.files.size(), 1u);
  EXPECT_EQ(fake.files[kSaveGameName], second);
}

// A record no read would accept is never stored; a failing write says so.
TEST_F(SaveGameTest, RefusedAndFailedWritesReturnFalse) {
  store(10);
  const std::string record(2561, 'r');
  {
    StreamCapture log(std::clog);
    EXPECT_FALSE(steamWriteSaveGame(record.data(), int32_t(record.size())));
    EXPECT_EQ(log.text(), "Savegame Zib2.SG too large\n");
  }
  // The refused write never reached the fake's FileWrite.
  EXPECT_EQ(fake.countCalls("FileWrite"), 0);
  fake.failWrites = true;
  // A failed write reports on standard error rather than on std::clog.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(steamWriteSaveGame(record.data(), 100));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error writing Zib2.SG to the Steam userdata directory. (refused)\n");
  // The earlier 10-byte save is left as it was after both failures.
  EXPECT_EQ(fake.files[kSaveGameName], std::string(10, 'x'));
}

// The save folder's store cannot hold the file (a plain file where its folder
// belongs): standard error gives the system's reason.
TEST(SaveGameFolderTest, AFailedWriteGivesTheSystemsReason) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("savegame"));
  // A plain file named remote takes the place where the save folder belongs.
  std::ofstream(folders.root() + "remote") << "in the way";
  eSteamOffline offline;
  setSteamService(&offline);
  ASSERT_TRUE(steamInit());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(steamWriteSaveGame("save", 4));
  // The message names the file by its full path.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error writing " + folders.root() + "remote/Zib2.SG to the Steam userdata directory. (Not a directory)\n");
  // Later tests must not find this stack-held service still installed.
  setSteamService(nullptr);
  folders.leave();
}

// A game killed while writing the save file left its temporary beside it:
// the service's start removes it with one line each. Names of that form for
// another file, or with other letters than mkstemp's, are not the game's:
// they stay byte for byte, as the save does.
TEST(SaveGameFolderTest, TheStartRemovesTheTemporariesOfStoppedSavesOnly) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("savegame"));
  const std::string remote = folders.root() + "remote/";
  ASSERT_EQ(mkdir(remote.c_str(), 0700), 0);
  const char* leftovers[] = {".Zib2.SG.tmp-Ab12Cd", ".Zib2.SG.tmp-zZ09aA"};
  // Each kept name misses the pattern one way: the save itself, another file's temporary, an extra
  // letter in the file name, a hyphen in the suffix, five letters instead of six, or no leading
  // dot.
  const char* kept[] = {"Zib2.SG",          ".notes.txt.tmp-v2copy", ".Zib2.SGx.tmp-abc123", ".Zib2.SG.tmp-ab-12c",
                        ".Zib2.SG.tmp-abc12", "Zib2.SG.tmp-abc123"};
  for (const char* name : leftovers) std::ofstream(remote + name) << "half";
  for (const char* name : kept) std::ofstream(remote + name) << "whole " << name;
  eSteamOffline offline;
  setSteamService(&offline);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(steamInit());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Removed " + remote + leftovers[0] + ", left by a stopped save.\nRemoved " + remote + leftovers[1] +
                ", left by a stopped save.\n");
  // access returns nonzero once the file is gone.
  for (const char* name : leftovers) EXPECT_NE(access((remote + name).c_str(), F_OK), 0) << name;
  for (const char* name : kept) {
    std::ifstream in(remote + name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("whole ") + name);
  }
  setSteamService(nullptr);
  folders.leave();
}

TEST_F(SaveGameTest, WithoutTheServiceEveryOperationFails) {
  store(10);
  // Replaces the fake that SetUp installed; this steamInit's result is not checked because the
  // absent service is expected to fail.
  setSteamService(&absentSteamService());
  steamInit();
  uint8_t buffer[16] = {};
  StreamCapture log(std::clog);
  EXPECT_FALSE(fileExist());
  EXPECT_EQ(steamReadSaveGame(buffer, 16), 0);
  EXPECT_FALSE(steamWriteSaveGame(buffer, 16));
  const std::string line = "Error Steamworks not initialized.\n";
  // One identical line for each of the three calls.
  EXPECT_EQ(log.text(), line + line + line);
}

}  // namespace
