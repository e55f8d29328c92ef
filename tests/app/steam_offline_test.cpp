/*
 * Tests eSteamOffline, which keeps achievements in an achievements.ini file and remote files in a
 * remote folder, inside a folder that SearchFolders gives each test. The fixture enters that
 * folder in SetUp. TearDown uninstalls any service and leaves the folder. LocaleVariables saves
 * and restores the locale environment variables for tests that change them. Callbacks are never
 * delivered by themselves: due() drains the records that RequestCurrentStats and StoreStats queue.
 * Later tests cover damaged files, which are kept under numbered .damaged names, and the whole
 * start-up path through eSteamAccess.
 */
#include "app/SteamOffline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "app/SaveGame.h"
#include "app/SteamAccess.h"
#include "core/Lang.h"
#include "tests/support/search_folders.h"
#include "tests/support/stream_capture.h"

namespace {

// An offline service over a save folder of the test's own.
class SteamOfflineTest : public testing::Test {
 protected:
  void SetUp() override {
    // ASSERT stops the test if the folder cannot be entered, before anything writes into it.
    ASSERT_TRUE(_folders.enter("steam-offline"));
    folder = _folders.root();
  }
  void TearDown() override {
    setSteamService(nullptr);
    _folders.leave();
  }

  void writeText(const std::string& name, const std::string& text) {
    // Binary mode hands the text's bytes to the file unchanged, line ends included.
    std::ofstream(folder + name, std::ios::binary) << text;
  }
  // Takes the queued callback records; a later call returns only records queued since then.
  static std::vector<SteamCallbackRecord> due(eSteamOffline& steam) { return steam.takeCallbacks(); }

  std::string folder;

 private:
  SearchFolders _folders;
};

class LocaleVariables {
 public:
  LocaleVariables() {
    // Only variables that are set are remembered; an unset one stays empty, so the destructor
    // unsets it instead of setting it to an empty string.
    for (int i = 0; i < 3; ++i)
      if (const char* v = std::getenv(kNames[i])) _saved[i] = v;
  }
  ~LocaleVariables() {
    for (int i = 0; i < 3; ++i) {
      if (_saved[i])
        setenv(kNames[i], _saved[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};

 private:
  std::optional<std::string> _saved[3];
};

TEST(SteamOfflineLanguage, LocalesMapOntoTheServiceLanguages) {
  const struct {
    const char* locale;
    const char* language;
  } cases[] = {{"de_DE.UTF-8", "german"}, {"pl_PL", "polish"}, {"fr", "french"},     {"it_IT.UTF-8", "italian"},
               {"es_ES", "spanish"},      {"en_GB", "english"}, {"ru_RU", "english"}, {"C.UTF-8", "english"},
               {"deu", "english"},        {"", "english"},      {nullptr, "english"}};
  // Only the language part counts: de_DE.UTF-8 and a bare fr both map. C.UTF-8, the three-letter
  // deu, an empty string, null and unsupported languages such as ru all fall back to english.
  for (const auto& c : cases) EXPECT_STREQ(steamLanguageOfLocale(c.locale), c.language) << (c.locale ? c.locale : "-");
}

TEST_F(SteamOfflineTest, TheGameLanguageComesFromTheFirstLocaleVariableSet) {
  LocaleVariables keep;
  eSteamOffline steam;
  setSteamService(&steam);
  ASSERT_TRUE(steamInit());
  // An empty LC_MESSAGES is passed over, so LANG decides. Setting LC_ALL afterwards changes the
  // reported language at once, so it is not fixed when the language is first read.
  unsetenv("LC_ALL");
  setenv("LC_MESSAGES", "", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  testing::internal::CaptureStdout();
  initSteamLanguage();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "steamLanguage=german, id=de\n");
  EXPECT_STREQ(theLang.getLanguage().c_str(), "de");
  setenv("LC_ALL", "pl_PL.UTF-8", 1);
  EXPECT_STREQ(steam.GetCurrentGameLanguage(), "polish");
  // Resets the global language, since this fixture's TearDown does not.
  theLang.setLanguage("en");
}

TEST_F(SteamOfflineTest, StatisticsArriveWithTheNextRunAndStoresPersist) {
  eSteamOffline steam;
  // StoreStats fails until RequestCurrentStats has read the file. The request then queues one
  // received record for kSteamGameId.
  EXPECT_FALSE(steam.StoreStats()) << "nothing to store before the statistics were read";
  EXPECT_TRUE(steam.RequestCurrentStats());
  auto records = due(steam);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, kUserStatsReceived);
  EXPECT_EQ(records[0].gameId, kSteamGameId);
  EXPECT_EQ(records[0].result, kSteamResultOK);

  bool flag = true;
  EXPECT_TRUE(steam.GetAchievement("ZIB2_ACHIEVEMENT_1_3", &flag));
  EXPECT_FALSE(flag);
  // Slot 5 has no entry, so reading it, setting it and its attributes all fail or come back empty.
  EXPECT_FALSE(steam.GetAchievement("ZIB2_ACHIEVEMENT_1_5", &flag));
  EXPECT_FALSE(steam.SetAchievement("ZIB2_ACHIEVEMENT_1_5"));
  EXPECT_STREQ(steam.GetAchievementDisplayAttribute("ZIB2_ACHIEVEMENT_1_5", "name"), "");
  EXPECT_STRNE(steam.GetAchievementDisplayAttribute("ZIB2_ACHIEVEMENT_1_3", "name"), "");
  EXPECT_STRNE(steam.GetAchievementDisplayAttribute("ZIB2_ACHIEVEMENT_1_3", "desc"), "");
  EXPECT_EQ(steam.achievements().size(), 9u);

  EXPECT_TRUE(steam.SetAchievement("ZIB2_ACHIEVEMENT_1_3"));
  EXPECT_TRUE(steam.StoreStats());
  records = due(steam);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, kUserStatsStored);
  EXPECT_EQ(records[0].result, kSteamResultOK);
  EXPECT_EQ(records[1].id, kUserAchievementStored);
  // Stored once, not announced again.
  EXPECT_TRUE(steam.StoreStats());
  EXPECT_EQ(due(steam).size(), 1u);

  // A new instance reading the same folder sees slot 3 earned and slot 4 not, and the file holds
  // exactly what formatAchievements writes.
  eSteamOffline later;
  later.RequestCurrentStats();
  EXPECT_TRUE(later.GetAchievement("ZIB2_ACHIEVEMENT_1_3", &flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(later.GetAchievement("ZIB2_ACHIEVEMENT_1_4", &flag));
  EXPECT_FALSE(flag);
  EXPECT_EQ(std::string(later.formatAchievements().c_str()), readTestFile(folder + kAchievementsFileName));
}

TEST_F(SteamOfflineTest, EditedTextsSurviveTheNextStore) {
  // The text covers escaped quotes, a backslash not followed by a quote, an unquoted value, a
  // section for the missing slot 5 and an unknown section. The next store drops the unknown
  // section, while the edited name and the earned flag survive.
  writeText(kAchievementsFileName,
            "[ZIB2_ACHIEVEMENT_1_0]\nname = \"Say \\\"hi\\\" \\o/\"\ndesc = plain\nachieved = 1\n"
            "[ZIB2_ACHIEVEMENT_1_5] name = \"no such slot\"\n[other] achieved = 1\n");
  eSteamOffline steam;
  steam.RequestCurrentStats();
  EXPECT_STREQ(steam.GetAchievementDisplayAttribute("ZIB2_ACHIEVEMENT_1_0", "name"), "Say \"hi\" \\o/");
  EXPECT_STREQ(steam.GetAchievementDisplayAttribute("ZIB2_ACHIEVEMENT_1_0", "desc"), "plain");
  ASSERT_TRUE(steam.StoreStats());
  EXPECT_EQ(readTestFile(folder + kAchievementsFileName).find("other"), std::string::npos);

  eSteamOffline later;
  later.RequestCurrentStats();
  EXPECT_STREQ(later.GetAchievementDisplayAttribute("ZIB2_ACHIEVEMENT_1_0", "name"), "Say \"hi\" \\o/");
  bool flag = false;
  later.GetAchievement("ZIB2_ACHIEVEMENT_1_0", &flag);
  EXPECT_TRUE(flag);
}

TEST_F(SteamOfflineTest, AnEmptyAchievementsFileIsNone) {
  // An empty file reads as nothing earned.
  writeText(kAchievementsFileName, "");
  eSteamOffline empty;
  empty.RequestCurrentStats();
  bool flag = true;
  empty.GetAchievement("ZIB2_ACHIEVEMENT_1_0", &flag);
  EXPECT_FALSE(flag);
}

// The file is the service's own record: a damaged one used to stop every
// start. It now reads as nothing earned, is kept beside the new file under
// another name (an earlier one is never replaced), and standard error says so.
TEST_F(SteamOfflineTest, ADamagedAchievementsFileIsKeptAsideAndNothingIsEarned) {
  // What a service that has read nothing writes out. Every damaged case must end with this, both
  // in memory and on disk.
  const eString fresh = eSteamOffline().formatAchievements();
  const std::string file = folder + kAchievementsFileName;
  const struct {
    const char* text;
    const char* reason;
    const char* keptAs;
  } cases[] = {
      // Damaged after an earned slot and an edited title: neither survives.
      {"[ZIB2_ACHIEVEMENT_1_0]\nname = \"Mine\"\nachieved = 1\n[ZIB2_ACHIEVEMENT_1_2]\nachieved = yes\n",
       "invalid number: achieved = yes\nin achievements.ini(5)\n", ".damaged"},
      {"[ZIB2_ACHIEVEMENT_1_0\nachieved = 1\n", "PPTokenizer error: achievements.ini(2): identifier or delimiter expected",
       ".damaged-2"},
      {"[ZIB2_ACHIEVEMENT_1_0]\nachieved = 99999999999\n",
       "invalid number: achieved = 99999999999 (beyond 32 bits)\nin achievements.ini(2)\n", ".damaged-3"},
      // An include of a file that is not there: no fatal error, a missing file.
      {"#include \"missing.ini\"\n", "File not found: missing.ini\n", ".damaged-4"},
  };
  // Each case takes the next free name: .damaged, then -2, -3 and -4. A kept file is never
  // replaced, as the check after the loop confirms.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeText(kAchievementsFileName, c.text);
    eSteamOffline steam;
    testing::internal::CaptureStderr();
    steam.RequestCurrentStats();
    const std::string said = testing::internal::GetCapturedStderr();
    // rfind from position 0 can only match at the start, so the message must begin with this text
    // and the parser's reason.
    EXPECT_EQ(said.rfind(file + " is damaged; it is kept as " + file + c.keptAs +
                             ", and the game starts with nothing earned.\n" + c.reason,
                         0),
              0u)
        << said;
    EXPECT_EQ(steam.formatAchievements(), fresh);
    EXPECT_EQ(readTestFile(file + c.keptAs), c.text);
    EXPECT_EQ(readTestFile(file), fresh.c_str());
  }
  EXPECT_EQ(readTestFile(file + ".damaged"), cases[0].text);

  // With every name taken the damaged file stays where it is, and no store replaces it.
  writeText(kAchievementsFileName, cases[0].text);
  // Fills .damaged-5 to .damaged-999; together with the names taken above, no name is free, and
  // keeping the file aside fails with File exists.
  for (int n = 5; n < 1000; ++n) writeText(std::string(kAchievementsFileName) + ".damaged-" + std::to_string(n), "");
  eSteamOffline steam;
  testing::internal::CaptureStderr();
  steam.RequestCurrentStats();
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(file + " is damaged and cannot be kept aside (File exists)", 0),
            0u);
  // Drops the received record, so the next due() holds only the store's outcome.
  due(steam);
  EXPECT_TRUE(steam.SetAchievement("ZIB2_ACHIEVEMENT_1_3"));
  EXPECT_TRUE(steam.StoreStats());
  const auto records = due(steam);
  ASSERT_EQ(records.size(), 1u);
  // StoreStats itself returns true; the failure shows only in the queued record, and the damaged
  // file is left unchanged.
  EXPECT_EQ(records[0].result, kSteamResultFail);
  EXPECT_EQ(readTestFile(file), cases[0].text);
}

TEST_F(SteamOfflineTest, RemoteFilesKeepTheirBytesAcrossInstancesAndFailedWrites) {
  // A repeating byte pattern of the full save size, starting with a zero byte, so any cut at a
  // null byte would show.
  std::string record(kMaxSaveGameSize, '\0');
  for (size_t i = 0; i < record.size(); ++i) record[i] = char(i * 7);
  {
    eSteamOffline steam;
    EXPECT_FALSE(steam.FileExists(kSaveGameName));
    EXPECT_EQ(steam.GetFileSize(kSaveGameName), 0);
    EXPECT_TRUE(steam.FileWrite(kSaveGameName, record.data(), int32_t(record.size())));
  }
  // A second instance, installed as the service, reads back through the game's own save helpers
  // what the first one wrote.
  eSteamOffline steam;
  setSteamService(&steam);
  ASSERT_TRUE(steamInit());
  EXPECT_TRUE(fileExist());
  std::string back(kMaxSaveGameSize, 'x');
  EXPECT_EQ(steamReadSaveGame(back.data(), kMaxSaveGameSize), kMaxSaveGameSize);
  EXPECT_EQ(back, record);
  EXPECT_EQ(readTestFile(folder + "remote/" + kSaveGameName), record);

  // An empty write fails and leaves the stored file whole; so does one
  // whose folder is taken by a file.
  EXPECT_FALSE(steam.FileWrite(kSaveGameName, record.data(), 0));
  EXPECT_EQ(readTestFile(folder + "remote/" + kSaveGameName), record);
  // remote/sub is a plain file, so writing sub/file cannot create a folder there.
  writeText("remote/sub", "a file");
  EXPECT_FALSE(steam.FileWrite("sub/file", record.data(), 4));
  EXPECT_EQ(readTestFile(folder + "remote/sub"), "a file");

  // Names cannot leave the remote folder.
  for (const char* name : {"../achievements.ini", "/etc/x", "C:\\x"}) {
    EXPECT_FALSE(steam.FileWrite(name, record.data(), 4)) << name;
    EXPECT_FALSE(steam.FileExists(name)) << name;
  }
}

// The program's whole path: start-up, language, statistics, an earned
// achievement stored in the file.
TEST_F(SteamOfflineTest, AnEarnedAchievementReachesTheFile) {
  LocaleVariables keep;
  // LC_ALL=C maps to english. No service is installed beforehand, yet initSteam reports a client,
  // and the file later read from this folder shows that the offline service is in use.
  setenv("LC_ALL", "C", 1);
  ASSERT_EQ(installedSteamService(), nullptr);
  testing::internal::CaptureStdout();
  initSteam();
  initSteamLanguage();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hasSteamClient=1\nsteamLanguage=english, id=en\n");
  eSteamAccess access;
  access.unlockAchievement(8);
  StreamCapture log(std::clog);
  // The first update delivers the statistics, logging slot 8 as not yet earned, and stores slot 8.
  // The second update delivers the stored callback.
  access.update();
  EXPECT_TRUE(access.storePending);
  access.update();
  EXPECT_FALSE(access.storePending);
  EXPECT_NE(log.text().find("ZIB2_ACHIEVEMENT_1_8: achieved=0, "), std::string::npos);
  const std::string file = readTestFile(folder + kAchievementsFileName);
  EXPECT_NE(file.find("[ZIB2_ACHIEVEMENT_1_8]\nname = "), std::string::npos) << file;
  // find and rfind agree only if "achieved = 1" appears exactly once, so only slot 8 is earned.
  EXPECT_EQ(file.find("achieved = 1"), file.rfind("achieved = 1")) << file;
}

}  // namespace
