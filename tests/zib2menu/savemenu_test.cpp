// The load and save pages: the progress percentage, slot titles and lines,
// the save and load of the save file in a private save folder, the slot list
// over a storage of the test's, and the answers.
#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "app/AudioServices.h"
#include "app/SaveGame.h"
#include "app/SteamOffline.h"
#include "app/Vibrate.h"
#include "audio/Voice.h"
#include "core/io/Paths.h"
#include "core/io/WritePath.h"
#include "platform/steam.h"
#include "tests/support/search_folders.h"
#include "tests/zib2menu/boot_fixture.h"
#include "tests/zib2menu/menu_fixture.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/SaveRecord.h"
#include "zib2/menu/MenuItem.h"
#include "zib2/menu/Question.h"
#include "zib2/menu/SaveMenu.h"
#include "zib2/menu/ScreenCalibration.h"

namespace {

// Levels "l1" .. "lN" with the first `open` accessible, `total` medals to
// find in level 0 and the three counters.
eLevelList saveMenuLevels(int32_t n, int32_t open, int32_t total, int32_t medals, int32_t crystals = 0,
                          int32_t stars = 0) {
  eLevelList list;
  for (int32_t i = 0; i < n; ++i) list.parseOption(eString::format("+level:\"l%d\"", i + 1));
  for (int32_t i = 0; i < n; ++i) list.level(i)->_accessible = i < open;
  if (n > 0) list.level(0)->_totals[0] = total;
  list.setCounter(0, medals);
  list.setCounter(1, crystals);
  list.setCounter(2, stars);
  return list;
}

// The record with its checksum made right again, as an edited file would be.
std::vector<uint8_t> withChecksum(std::vector<uint8_t> bytes) {
  std::memcpy(theSaveGame.data(), bytes.data(), bytes.size());
  const uint32_t sum = theSaveGame.checksum(int32_t(bytes.size()));
  for (size_t k = 0; k < 4; ++k) bytes[12 + k] = uint8_t(sum >> (8 * k));
  return bytes;
}

// One little-endian word of the body replaced, the checksum made right.
std::vector<uint8_t> withWord(std::vector<uint8_t> bytes, size_t at, uint32_t word) {
  for (size_t k = 0; k < 4; ++k) bytes[at + k] = uint8_t(word >> (8 * k));
  return withChecksum(bytes);
}

}  // namespace

// theGame, the slot tables, the options, the save service and a private
// save folder, all put back after each test.
class SaveMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    savedGame = theGame;
    std::memcpy(savedNames, eSaveMenuGroup::slotNames, sizeof savedNames);
    std::memcpy(savedSizes, eSaveMenuGroup::slotSizes, sizeof savedSizes);
    savedVibration = vibrationEnabled;
    savedSfx = getMasterSFXVolume();
    savedMusic = getMasterMusicVolume();
    savedMono = forceMonoOutput;
    savedOffsets[0] = screenOffsetX;
    savedOffsets[1] = screenOffsetY;
    ASSERT_TRUE(folders.enter("savemenu"));
    setSteamService(&steam);
    ASSERT_TRUE(steamInit());
    texts.emptySlot = u"EMPTY";
    texts.loadFailed = u"LOAD FAILED";
    texts.saveFailed = u"SAVE FAILED";
    texts.saveSucceeded = u"SAVED";
    texts.autoSlot = u"AUTO";
    loadPage._storage = &storage;
    savePage._storage = &storage;
  }
  void TearDown() override {
    setSteamService(nullptr);
    folders.leave();
    theGame = savedGame;
    std::memcpy(eSaveMenuGroup::slotNames, savedNames, sizeof savedNames);
    std::memcpy(eSaveMenuGroup::slotSizes, savedSizes, sizeof savedSizes);
    vibrationEnabled = savedVibration;
    setMasterSFXVolume(savedSfx);
    setMasterMusicVolume(savedMusic);
    forceMonoOutput = savedMono;
    screenOffsetX = savedOffsets[0];
    screenOffsetY = savedOffsets[1];
  }
  std::string savePath() const { return folders.root() + "remote/" + kSaveGameName; }
  // theGame's progress with `medals` as a whole save record's bytes.
  static std::vector<uint8_t> record(int32_t medals) {
    const int32_t kept = theGame.getCounter(0);
    theGame.setCounter(0, medals);
    theSaveGame.beginSave();
    EXPECT_TRUE(theGame.serialize(theSaveGame));
    theSaveGame.finishSave();
    theGame.setCounter(0, kept);
    return std::vector<uint8_t>(theSaveGame.data(), theSaveGame.data() + theSaveGame.size());
  }
  // An entry of the storage, newer than those before it, holding the bytes.
  void putEntry(const std::string& name, const std::vector<uint8_t>& bytes) {
    storage.entries.push_back(name);
    storage.bytes[name] = bytes;
  }
  void writeSaveFile(const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(folders.root() + "remote");
    std::ofstream(savePath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  eLevelList savedGame;
  char savedNames[eSaveMenuGroup::kSlots][eSaveMenuGroup::kSlotNameSize];
  int32_t savedSizes[eSaveMenuGroup::kSlots];
  bool savedVibration = true;
  float savedSfx = 1, savedMusic = 1;
  uint8_t savedMono = 0;
  int32_t savedOffsets[2] = {};
  SearchFolders folders;
  eSteamOffline steam;
  BootTestStorage storage;
  eMemoryCardTexts texts;
  MenuTestListener listener;
  eMenuItem loadItems[eSaveMenuGroup::kSlots];
  eMenuItem saveItems[eSaveMenuGroup::kSlots];
  eSaveMenuGroup loadPage{texts, &listener, loadItems, false};
  eSaveMenuGroup savePage{texts, &listener, saveItems, true};
};

TEST_F(SaveMenuTest, ProgressTermsAndLimits) {
  struct Case {
    const char* what;
    int32_t levels, open, total, medals, crystals;
    float bonus;
    int32_t progress;
  };
  // Levels 0 and 1 are always open in these lists; the others from index 2.
  const Case cases[] = {
      // 11 of levels 2..19 and 2 bonus levels: 13 * 45 / 23 = 25; 480 * 45 / 1200 = 18.
      {"example", 25, 13, 1200, 480, 120, 0, 43},
      {"level 20 is no standard level", 25, 21, 0, 0, 0, 0, 35},  // 18 * 45 / 23
      {"crystals give at most 5 bonus levels", 25, 2, 0, 0, 100000, 0, 9},
      {"49 crystals give none", 25, 2, 0, 0, 49, 0, 0},
      {"deprecated path, two accessible", 7, 2, 0, 0, 0, 0, 0},
      {"deprecated path, four accessible", 7, 4, 0, 0, 0, 0, 18},  // 2 * 45 / 5
      {"one medal in total counts nothing", 25, 2, 1, 1, 0, 0, 0},
      {"two medals in total", 25, 2, 2, 1, 0, 0, 22},
      {"bonus adds 10 and 3000 medals, limited", 25, 2, 1200, 0, 0, 1, 100},
      {"bonus alone", 25, 2, 0, 0, 0, 1, 10},
      {"float 9 other than 1 is no bonus", 25, 2, 0, 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    eLevelList list = saveMenuLevels(c.levels, c.open, c.total, c.medals, c.crystals);
    list.setPersistentFloat(9, c.bonus);
    testing::internal::CaptureStdout();
    EXPECT_EQ(eSaveMenuGroup::computeProgress(list), c.progress) << c.what;
    testing::internal::GetCapturedStdout();
  }

  // The log of the example, in order.
  eLevelList list = saveMenuLevels(25, 13, 1200, 480, 120);
  testing::internal::CaptureStdout();
  eSaveMenuGroup::computeProgress(list);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "-------------------------------\n"
            "     COMPUTE GAME PROGRESS     \n"
            "-------------------------------\n"
            "  num accessible std levels = 11\n"
            "               num cristals = 120\n"
            "num accessible bonus levels = 2\n"
            "    total accessible levels = 13\n"
            "  total levels in game (-2) = 23\n"
            "                     coins = 480 / 1200\n"
            "    level progress term = 25\n"
            "     coin progress term = 18\n"
            "   bosman progress term = 0\n"
            "                        + -----\n"
            "                  total = 43\n"
            "-------------------------------\n");
}

TEST_F(SaveMenuTest, SlotTitlesFitAndParse) {
  struct Case {
    int32_t values[7];
    const char* title;
  };
  const Case cases[] = {
      {{2, 7, 45, 120, 30, 4, 95}, "ZIB2SG2_07_045_0120_030_004_00095"},
      {{0, 99, 100, 9999, 999, 999, 99999}, "ZIB2SG0_99_100_9999_999_999_99999"},
      {{5, 0, 0, 123456, 1000, 5000, 100000}, "ZIB2SG5_00_000_9999_999_999_99999"},
      {{1, 3, 7, -5, -1, 0, 1}, "ZIB2SG1_03_007_0000_000_000_00001"},
  };
  for (const Case& c : cases) {
    char title[eSaveMenuGroup::kSlotNameSize];
    std::memset(title, 'x', sizeof title);
    eSaveMenuGroup::formatSlotTitle(title, c.values);
    EXPECT_STREQ(title, c.title);
    int32_t parsed[7] = {};
    EXPECT_TRUE(eSaveMenuGroup::parseSlotTitle(title, parsed)) << title;
  }
  int32_t parsed[7] = {};
  ASSERT_TRUE(eSaveMenuGroup::parseSlotTitle("ZIB2SG2_07_045_0120_030_004_00095", parsed));
  EXPECT_EQ(std::vector<int32_t>(parsed, parsed + 7), (std::vector<int32_t>{2, 7, 45, 120, 30, 4, 95}));
  EXPECT_FALSE(eSaveMenuGroup::parseSlotTitle("ZIB2SG2_07_045_0120_030_004", parsed));
  EXPECT_FALSE(eSaveMenuGroup::parseSlotTitle("ZIB2SG2", parsed));
  // A name from the save folder with a slot number beyond the int range: no
  // field reads more digits than a title writes.
  EXPECT_FALSE(eSaveMenuGroup::parseSlotTitle("ZIB2SG99999999999_07_045_0120_030_004_00095", parsed));
  EXPECT_TRUE(eSaveMenuGroup::parseSlotTitle("ZIB2SG999999999_07_045_0120_030_004_00095", parsed));
  EXPECT_EQ(parsed[0], 999999999);
}

// The names the start's sweep takes for the game's own: exactly the titles a
// save writes for slots 0 to 5, ASCII case ignored. Look-alikes of other
// programs are no slot's.
TEST_F(SaveMenuTest, OnlyTitlesASaveWritesAreTheGamesEntryNames) {
  const struct {
    const char* name;
    bool own;
  } cases[] = {
      {"ZIB2SG0_99_100_9999_999_999_99999", true},
      {"ZIB2SG5_00_000_0000_000_000_00000", true},
      {"zib2sg2_07_045_0120_030_004_00095", true},
      {"ZIB2SG6_00_000_0000_000_000_00000", false},
      {"ZIB2SG10_00_000_0000_000_000_00000", false},
      {"ZIB2SG2_7_045_0120_030_004_00095", false},
      {"ZIB2SG2_+7_045_0120_030_004_00095", false},
      {"ZIB2SG2_ 7_045_0120_030_004_00095", false},
      {"ZIB2SG2_07_045_0120_030_004_0095", false},
      {"ZIB2SG2_07_045_0120_030_004_00095x", false},
      {"ZIB2SG2_07_045_0120_030_004_00095_", false},
      {"ZIB2SG2_07_045_0120_030_004", false},
      {"ZIB2SGnotes", false},
      {"ZIB2SG", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(eSaveMenuGroup::isSlotTitle(c.name), c.own) << c.name;
}

TEST_F(SaveMenuTest, SaveWritesRecordAndTitleAndLoadRestores) {
  theGame = saveMenuLevels(25, 13, 1200, 480, 120, 4);
  theGame.beginSession(nullptr, 7);
  // Beside the slots, a file of another program under slot 2's prefix: the
  // save removes only the slot's older entry.
  storage.entries = {"ZIB2SG1_03_010_0001_000_000_00001", "ZIB2SG2_03_010_0001_000_000_00001",
                     "ZIB2SG2_backup"};
  theGame.addPlayTime(95 * 60 + 30);
  vibrationEnabled = false;
  setMasterSFXVolume(0.25f);
  setMasterMusicVolume(0.5f);
  forceMonoOutput = 1;
  screenOffsetX = -50;
  screenOffsetY = 40;
  testing::internal::CaptureStdout();
  const bool saved = savePage.saveGame(2);
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(saved);
  EXPECT_NE(log.find("BGN: saveGame( 2 / ZIB2SG2_07_043_0480_120_004_00095 )\n"), std::string::npos);
  EXPECT_STREQ(eSaveMenuGroup::slotNames[2], "ZIB2SG2_07_043_0480_120_004_00095");
  EXPECT_EQ(storage.entries, (std::vector<std::string>{"ZIB2SG1_03_010_0001_000_000_00001", "ZIB2SG2_backup",
                                                       "ZIB2SG2_07_043_0480_120_004_00095"}));
  EXPECT_EQ(eSaveMenuGroup::slotSizes[2], theSaveGame.size());
  EXPECT_FALSE(std::filesystem::exists(savePath())) << "only the game's own save, slot 0, is the save file";
  // The slot's entry in the storage, in place of the slot's older one: the
  // slot lists find the save, and the load reads it.
  EXPECT_EQ(storage.kept, std::vector<std::string>{"ZIB2SG2_07_043_0480_120_004_00095:" +
                                                    std::to_string(theSaveGame.size())});
  EXPECT_EQ(theGame.getPersistentFloat(20), 0.0f);
  EXPECT_EQ(theGame.getPersistentFloat(21), 0.0f) << "mono: not stereo";
  EXPECT_EQ(theGame.getPersistentFloat(22), 0.25f);
  EXPECT_EQ(theGame.getPersistentFloat(23), 0.5f);
  EXPECT_EQ(theGame.getPersistentFloat(24), -50.0f);
  EXPECT_EQ(theGame.getPersistentFloat(25), 40.0f);

  // Other options and progress, then the load puts the saved ones back.
  vibrationEnabled = true;
  setMasterSFXVolume(1);
  setMasterMusicVolume(1);
  forceMonoOutput = 0;
  screenOffsetX = screenOffsetY = 0;
  theGame.setCounter(0, 3);
  theGame.beginSession(nullptr, 1);
  testing::internal::CaptureStdout();
  const bool loaded = loadPage.loadGame(2);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(vibrationEnabled);
  EXPECT_EQ(getMasterSFXVolume(), 0.25f);
  EXPECT_EQ(getMasterMusicVolume(), 0.5f);
  EXPECT_EQ(forceMonoOutput, 1);
  EXPECT_EQ(screenOffsetX, -50);
  EXPECT_EQ(screenOffsetY, 40);
  EXPECT_EQ(theGame.getCounter(0), 480);
  // Offsets no screen offset has, from a damaged record, come back as 0.
  theGame.setPersistentFloat(24, std::numeric_limits<float>::quiet_NaN());
  theGame.setPersistentFloat(25, 3e9f);
  loadPage.applyOptions();
  EXPECT_EQ(screenOffsetX, 0);
  EXPECT_EQ(screenOffsetY, 0);
  EXPECT_EQ(listener.codes, std::vector<int32_t>{8});  // the level's number, index + 1
  EXPECT_EQ(loadPage._state, eSaveMenuGroup::IDLE);
}

// Each slot keeps what was saved into it: a later save into another slot, or
// the game's own save on leaving a level, changes nothing of it.
TEST_F(SaveMenuTest, EachSlotLoadsItsOwnSave) {
  theGame = saveMenuLevels(10, 2, 0, 100);
  theGame.beginSession(nullptr, 3);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(savePage.saveGame(1));
  theGame.setCounter(0, 200);
  ASSERT_TRUE(savePage.saveGame(2));
  EXPECT_FALSE(std::filesystem::exists(savePath()));
  theGame.setCounter(0, 300);
  ASSERT_TRUE(savePage.saveGame(0));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::filesystem::file_size(savePath()), uintmax_t(theSaveGame.size())) << "slot 0 is also the save file";
  EXPECT_EQ(storage.entries,
            (std::vector<std::string>{"ZIB2SG1_03_000_0100_000_000_00001", "ZIB2SG2_03_000_0200_000_000_00001",
                                      "ZIB2SG0_03_000_0300_000_000_00001"}));
  const struct {
    int32_t slot;
    bool loads;
    int32_t medals;
  } cases[] = {{1, true, 100}, {2, true, 200}, {0, true, 300}, {1, true, 100}, {3, false, 7}, {6, false, 7}};
  for (const auto& c : cases) {
    theGame.setCounter(0, 7);
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadPage.loadGame(c.slot), c.loads) << c.slot;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(theGame.getCounter(0), c.medals) << c.slot;
  }
}

TEST_F(SaveMenuTest, SaveEdgesOfTitleValues) {
  // No level played yet, 100000 minutes, medals beyond the field.
  theGame = saveMenuLevels(25, 2, 0, 123456, 2000, 1000);
  theGame.addPlayTime(100000.0f * 60);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(savePage.saveGame(0));
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(eSaveMenuGroup::slotNames[0], "ZIB2SG0_99_009_9999_999_999_99999");
  int32_t parsed[7] = {};
  EXPECT_TRUE(eSaveMenuGroup::parseSlotTitle(eSaveMenuGroup::slotNames[0], parsed));
  EXPECT_EQ(parsed[1], 99);
  EXPECT_EQ(parsed[6], 99999);
}

TEST_F(SaveMenuTest, SaveOfTooManyLevelsFailsAndKeepsTheSlot) {
  theGame = saveMenuLevels(eLevelList::kMaxSavedLevels + 1, 2, 0, 0);
  std::strcpy(eSaveMenuGroup::slotNames[0], "ZIB2SG0_01_000_0000_000_000_00001");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(savePage.saveGame(0));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("The game could not be saved.\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(savePath()));
  EXPECT_STREQ(eSaveMenuGroup::slotNames[0], "ZIB2SG0_01_000_0000_000_000_00001");
  EXPECT_TRUE(storage.kept.empty()) << "no entry for a save not written";
}

TEST_F(SaveMenuTest, BadSaveFilesFailWithoutTouchingProgress) {
  theGame = saveMenuLevels(10, 2, 0, 50);
  theGame.beginSession(nullptr, 3);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(savePage.saveGame(0));
  testing::internal::GetCapturedStdout();
  std::vector<uint8_t> good(theSaveGame.data(), theSaveGame.data() + theSaveGame.size());

  std::vector<uint8_t> badBody = good;
  std::vector<uint8_t> over(size_t(eSaveGame::kCapacity + 1), 0);
  std::memcpy(over.data(), good.data(), good.size());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"empty", {}}, {"2561 bytes", over}};
  // A right checksum over a body of 0xff bytes, which no level table matches.
  for (size_t i = eSaveGame::kHeaderSize; i < badBody.size(); ++i) badBody[i] = 0xff;
  cases.push_back({"right checksum, bad body", withChecksum(badBody)});
  // Right checksums over a play time or a persistent float no play gives.
  const uint32_t nan = 0x7fc00000u, inf = 0x7f800000u, huge = 0x7f61b1e6u;  // 3e38
  cases.push_back({"play time NaN", withWord(good, 24, nan)});
  cases.push_back({"play time infinite", withWord(good, 24, inf)});
  cases.push_back({"play time 3e38", withWord(good, 24, huge)});
  cases.push_back({"persistent float NaN", withWord(good, 32 + 4 * 7, nan)});
  for (const Case& c : cases) {
    writeSaveFile(c.bytes);
    theGame.setCounter(0, 7);
    loadPage._state = eSaveMenuGroup::EXEC_RUN;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadPage.loadGame(0)) << c.what;
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("The saved game could not be loaded.\n"), std::string::npos) << c.what;
    EXPECT_EQ(theGame.getCounter(0), 7) << c.what;
    EXPECT_EQ(theGame.getLastVisitedLevel(), 3) << c.what;
    EXPECT_EQ(loadPage._state, eSaveMenuGroup::FAILED) << c.what;
    EXPECT_TRUE(loadPage._message == texts.loadFailed) << c.what;
    EXPECT_EQ(loadPage._messageTimer, -1.0f) << c.what;
  }
  EXPECT_TRUE(listener.codes.empty());
}

// The last level comes back from the load as a menu command: one outside the
// table (770 quit, 774 a new game over the progress just loaded, 783 a load
// that loads again until the stack overflows) loads as no last level.
TEST_F(SaveMenuTest, LastLevelsOutsideTheTableRunNoMenuCommand) {
  theGame = saveMenuLevels(2, 2, 0, 5);
  theGame.beginSession(nullptr, 1);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(savePage.saveGame(0));
  testing::internal::GetCapturedStdout();
  const std::vector<uint8_t> good(theSaveGame.data(), theSaveGame.data() + theSaveGame.size());
  for (int32_t last : {770, 774, 783, -7, 5}) {
    SCOPED_TRACE(last);
    writeSaveFile(withWord(good, 20, uint32_t(last)));
    theGame.setCounter(0, 0);
    testing::internal::CaptureStdout();
    const bool loaded = loadPage.loadGame(0);
    const bool saved = savePage.saveGame(1);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(theGame.getCounter(0), 5);
    EXPECT_EQ(theGame.getLastVisitedLevel(), -1);
    EXPECT_TRUE(listener.codes.empty());
    EXPECT_EQ(loadPage._state, eSaveMenuGroup::IDLE);
    EXPECT_TRUE(saved);
    EXPECT_STREQ(eSaveMenuGroup::slotNames[1], "ZIB2SG1_99_000_0005_000_000_00001");
  }
  // The level last left, within the table, is still the command.
  writeSaveFile(good);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(loadPage.loadGame(0));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(listener.codes, std::vector<int32_t>{2});
}

TEST_F(SaveMenuTest, SlotListOverTheStorage) {
  theGame = saveMenuLevels(10, 2, 0, 0);
  theGame.level(7)->_title = u"Forest";
  for (const char* name : {"ZIB2SG1_07_045_0120_030_004_00095", "ZIB2SG3_xx", "ZIB2SG4_42_010_0001_002_003_00004"})
    putEntry(name, record(1));
  const int32_t size = int32_t(storage.bytes["ZIB2SG3_xx"].size());
  testing::internal::CaptureStdout();
  loadPage.readSlotList();
  savePage.readSlotList();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(storage.listed, (std::vector<std::string>{"ZIB2SG", "ZIB2SG"}));
  EXPECT_EQ(loadPage._state, eSaveMenuGroup::CHOOSE);
  EXPECT_FALSE(loadPage._wasReplaced);
  EXPECT_STREQ(eSaveMenuGroup::slotNames[1], "ZIB2SG1_07_045_0120_030_004_00095");
  EXPECT_STREQ(eSaveMenuGroup::slotNames[3], "");  // did not parse: cleared
  EXPECT_EQ(eSaveMenuGroup::slotSizes[1], size);
  testing::internal::CaptureStdout();
  eSaveMenuGroup::dumpSlots();
  const std::string blank = "<" + std::string(30, ' ') + "> 0 bytes\n";
  const std::string bytes = "> " + std::to_string(size) + " bytes\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "BGN dumpSlots.\nslot#0: " + blank + "slot#1: <ZIB2SG1_07_045_0120_030_004_00095" + bytes + "slot#2: " +
                blank + "slot#3: " + blank + "slot#4: <ZIB2SG4_42_010_0001_002_003_00004" + bytes + "slot#5: " + blank +
                "END dumpSlots.\n");
  for (int32_t i = 0; i < eSaveMenuGroup::kSlots; ++i) {
    const eWString expected = i == 0   ? eWString(u"AUTO  EMPTY")
                              : i == 1 ? eWString(u" 45%  'Forest'")
                              : i == 4 ? eWString(u" 10%  'unknown'")
                                       : texts.emptySlot;
    EXPECT_TRUE(loadItems[i]._text == expected) << i;
    EXPECT_TRUE(saveItems[i]._text == expected) << i;
    EXPECT_EQ(loadItems[i]._enabled, i == 1 || i == 4) << i;
    // Slot 0 is the game's own save: never the player's choice.
    EXPECT_EQ(saveItems[i]._enabled, i != 0) << i;
    EXPECT_EQ(loadItems[i]._scale, 0.69f);
  }

  // Short of room: empty slots cannot be saved to, on a save page that waits.
  storage.free = 4095;
  savePage.eBootMenu::_state = eBootMenu::kShortOfRoom;
  testing::internal::CaptureStdout();
  savePage.readSlotList();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(saveItems[2]._enabled);
  EXPECT_TRUE(saveItems[1]._enabled);
  EXPECT_EQ(savePage._state, eSaveMenuGroup::LOW_ROOM);
  storage.free = 4096;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(savePage.updateSlot(2, false));
  testing::internal::GetCapturedStdout();
}

// Each slot lists, and loads, the newest entry named for its own number
// whose bytes are a whole save; a newer one that is not is kept aside with a
// message. Entries oldest first; 'w' whole (its medals the row's number), 'c'
// cut short, 'e' empty. Slot 0 lists beside a whole save file only.
TEST_F(SaveMenuTest, EachSlotListsTheNewestWholeEntryOfItsOwnNumber) {
  theGame = saveMenuLevels(10, 2, 0, 0);
  theGame.level(3)->_title = u"Lake";
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, char>> entries;
    int32_t slot;
    std::string name;
    std::u16string line;
    std::vector<std::string> asides;
  };
  const std::string older = "ZIB2SG2_03_010_0001_000_000_00001", newer = "ZIB2SG2_03_041_0002_000_000_00007";
  const Row rows[] = {
      {"other numbers are not slot 1's",
       {{"ZIB2SG1_03_010_0001_000_000_00001", 'w'}, {"ZIB2SG10_03_020_0001_000_000_00001", 'w'},
        {"ZIB2SG1234567890_03_030_0001_000_000_00001", 'w'}, {"ZIB2SG01_03_040_0001_000_000_00001", 'w'}},
       1, "ZIB2SG1_03_010_0001_000_000_00001", u" 10%  'Lake'", {}},
      {"only another number's", {{"ZIB2SG10_03_020_0001_000_000_00001", 'w'}}, 1, "", u"EMPTY", {}},
      {"a newer one cut short", {{older, 'w'}, {newer, 'c'}}, 2, older, u" 10%  'Lake'",
       {newer + ": not a whole save"}},
      {"a newer empty one", {{older, 'w'}, {newer, 'e'}}, 2, older, u" 10%  'Lake'",
       {newer + ": empty, unreadable or too large for a save"}},
      {"the newer whole", {{older, 'w'}, {newer, 'w'}}, 2, newer, u" 41%  'Lake'", {}},
      {"nothing whole", {{older, 'c'}}, 2, "", u"EMPTY", {older + ": not a whole save"}},
      {"a name that is no title", {{"ZIB2SG3_xx", 'w'}}, 3, "", u"EMPTY", {}},
      // Its title parses only past the 33 characters a slot shows: no slot's,
      // so that the load does not give a save the list shows as empty.
      {"a title parsed only past its cut", {{"ZIB2SG3_          03_010_0001_000_000_00001", 'w'}}, 3, "", u"EMPTY", {}},
      {"progress past 100", {{"ZIB2SG4_03_999_0001_000_000_00001", 'w'}}, 4, "ZIB2SG4_03_999_0001_000_000_00001",
       u"100%  'Lake'", {}},
      {"progress below 0", {{"ZIB2SG4_03_-05_0001_000_000_00001", 'w'}}, 4, "ZIB2SG4_03_-05_0001_000_000_00001",
       u"  0%  'Lake'", {}},
      {"any case", {{"zib2sg5_03_050_0001_000_000_00001", 'w'}}, 5, "ZIB2SG5_03_050_0001_000_000_00001",
       u" 50%  'Lake'", {}},
      {"slot 0 without a save file", {{"ZIB2SG0_03_010_0001_000_000_00001", 'w'}}, 0, "", u"AUTO  EMPTY", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    storage = BootTestStorage();
    for (size_t i = 0; i < row.entries.size(); ++i) {
      const auto& [name, kind] = row.entries[i];
      std::vector<uint8_t> bytes = record(int32_t(i) + 1);
      if (kind == 'c') bytes.resize(bytes.size() / 2);
      if (kind == 'e') bytes.clear();
      putEntry(name, bytes);
    }
    testing::internal::CaptureStdout();
    loadPage.readSlotList();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(eSaveMenuGroup::slotNames[row.slot], row.name);
    EXPECT_TRUE(loadItems[row.slot]._text == eWString(row.line.c_str()));
    EXPECT_EQ(storage.asides, row.asides);
    // The load gives what the line shows: the listed entry's medals, or none.
    theGame.setCounter(0, 99);
    testing::internal::CaptureStdout();
    const bool loaded = loadPage.loadGame(row.slot);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(loaded, !row.name.empty());
    int32_t medals = 99;
    for (size_t i = 0; i < row.entries.size(); ++i)
      if (!row.name.empty() && row.entries[i].first.size() == row.name.size() &&
          strncasecmp(row.entries[i].first.c_str(), row.name.c_str(), row.name.size()) == 0)
        medals = int32_t(i) + 1;
    EXPECT_EQ(theGame.getCounter(0), medals);
  }
}

// The save folder's own listing keeps 16 names: names of other programs
// that share the prefix, even a slot's ("ZIB2SG1_"), and titles of numbers
// no slot has (6 the first) take none of them, so five slots beside 16 such
// names are all listed and load, and the listing holds only their entries.
TEST_F(SaveMenuTest, NamesThatAreNoSlotEntryHideNoSlot) {
  theGame = saveMenuLevels(10, 2, 0, 0);
  const std::string folder = realWritePath(getMediaPath().c_str(), true);
  ASSERT_FALSE(folder.empty());
  const auto put = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  const auto title = [](int32_t slot) { return "ZIB2SG" + std::to_string(slot) + "_03_010_0001_000_000_00001"; };
  const struct {
    const char* what;
    const char* format;  // of the 16 names, numbered 10-25
  } rows[] = {{"another program's files", "ZIB2SG0A%02d"},
              {"slot numbers beyond 5", "ZIB2SG%d_03_010_0001_000_000_00001"},
              {"another program's files behind slot 1's prefix", "ZIB2SG1_backup%02d"},
              {"slot number 6", "ZIB2SG6_03_010_0001_000_000_000%02d"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (int32_t i = 0; i < 16; ++i) put(eString::format(row.format, i + 10).c_str(), record(99));
    for (int32_t slot = 1; slot <= 5; ++slot) put(title(slot), record(slot * 10));
    loadPage._storage = &theMC;
    testing::internal::CaptureStdout();
    loadPage.readSlotList();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(theMC.getEntryCount(), 5);
    for (int32_t slot = 1; slot <= 5; ++slot) {
      EXPECT_EQ(eSaveMenuGroup::slotNames[slot], title(slot));
      theGame.setCounter(0, 7);
      testing::internal::CaptureStdout();
      EXPECT_TRUE(loadPage.loadGame(slot)) << slot;
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(theGame.getCounter(0), slot * 10) << slot;
    }
  }
}

// A stop between writing the save file and slot 0's entry left the older
// entry: at start slot 0's entry is made again from the file, its title from
// the file's progress, and theGame stays as it was; the leftovers of stopped
// saves are cleared. An entry that matches the file is left alone.
TEST_F(SaveMenuTest, AtStartSlotZeroIsMadeAgainFromTheSaveFile) {
  theGame = saveMenuLevels(10, 2, 0, 0);
  theGame.beginSession(nullptr, 3);
  theGame.setCounter(0, 40);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(savePage.saveGame(0));
  testing::internal::GetCapturedStdout();
  const std::string title = eSaveMenuGroup::slotNames[0];
  ASSERT_EQ(title, "ZIB2SG0_03_000_0040_000_000_00001");
  const std::vector<uint8_t> file(theSaveGame.data(), theSaveGame.data() + theSaveGame.size());
  storage = BootTestStorage();
  putEntry("ZIB2SG0_01_000_0010_000_000_00001", record(10));
  theGame.beginSession(nullptr, 5);
  theGame.setCounter(0, 7);

  testing::internal::CaptureStdout();
  loadPage.settleSaves();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Slot 0 is made again from the save file: " + title + "\n"), std::string::npos) << log;
  EXPECT_EQ(storage.cleared, std::vector<bool (*)(std::string_view)>{eSaveMenuGroup::isSlotTitle});
  EXPECT_EQ(storage.entries, std::vector<std::string>{title});
  EXPECT_EQ(storage.bytes[title], file);
  EXPECT_EQ(theGame.getCounter(0), 7);
  EXPECT_EQ(theGame.getLastVisitedLevel(), 5);
  testing::internal::CaptureStdout();
  loadPage.readSlotList();
  EXPECT_TRUE(loadPage.loadGame(0));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(eSaveMenuGroup::slotNames[0], title);
  EXPECT_EQ(theGame.getCounter(0), 40) << "the load gives what the line shows";

  storage.kept.clear();
  testing::internal::CaptureStdout();
  loadPage.settleSaves();
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("made again"), std::string::npos);
  EXPECT_TRUE(storage.kept.empty());
}

TEST_F(SaveMenuTest, AnswersAndMessages) {
  struct Case {
    int32_t from, code, to;
  };
  const Case cases[] = {
      {eSaveMenuGroup::ASK, eSaveMenuGroup::kAskYes, eSaveMenuGroup::EXEC},
      {eSaveMenuGroup::ASK, eSaveMenuGroup::kAskNo, eSaveMenuGroup::CHOOSE},
      {eSaveMenuGroup::ASK, eSaveMenuGroup::kAskNone, eSaveMenuGroup::CHOOSE},
      {eSaveMenuGroup::CHOOSE, eSaveMenuGroup::kAskYes, eSaveMenuGroup::CHOOSE},
      {eSaveMenuGroup::IDLE, eSaveMenuGroup::kAskNone, eSaveMenuGroup::IDLE},
  };
  for (const Case& c : cases) {
    savePage._state = c.from;
    testing::internal::CaptureStdout();
    savePage.setAnswer(c.code);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(savePage._state, c.to) << c.from << " " << c.code;
  }
  loadPage._state = eSaveMenuGroup::ASK;
  testing::internal::CaptureStdout();
  loadPage.setAnswer(eSaveMenuGroup::kAskYes);
  loadPage.setAnswer(77);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "loadMenu.setAnswer( MC_ASK_YES );\ngoing EXEC path\nloadMenu.setAnswer( 77 );\n");

  savePage.showMessage(texts.saveSucceeded, false);
  EXPECT_EQ(savePage._state, eSaveMenuGroup::MESSAGE);
  EXPECT_EQ(savePage._messageTimer, 30.0f);
  for (const eWString& failure : {texts.saveFailed, texts.loadFailed, eWString()}) {
    savePage.showMessage(failure, false);
    EXPECT_EQ(savePage._state, eSaveMenuGroup::FAILED);
  }
  savePage.showMessage(u"other", true);
  EXPECT_EQ(savePage._state, eSaveMenuGroup::MESSAGE);
  EXPECT_EQ(savePage._messageTimer, -1.0f);
}

// The page as the menu builder lays it out: heading, six slots, cancel
// leading back to a parent page.
class SaveMenuPageTest : public SaveMenuTest {
 protected:
  void SetUp() override {
    SaveMenuTest::SetUp();
    std::memset(eSaveMenuGroup::slotNames, 0, sizeof eSaveMenuGroup::slotNames);
    theGame = saveMenuLevels(10, 2, 0, 0);
    theGame.beginSession(nullptr, 4);
    theGame.level(4)->_title = u"Cave";
    for (eSaveMenuGroup* page : {&savePage, &loadPage}) {
      eMenuItem* slots = page == &savePage ? saveItems : loadItems;
      page->addItem(&heading);
      for (int32_t i = 0; i < eSaveMenuGroup::kSlots; ++i) page->addItem(&slots[i]);
      page->addItem(&cancel);
    }
    cancel._group = &parent;
  }
  // One frame of the page; its result.
  int32_t frame(eSaveMenuGroup& page) {
    testing::internal::CaptureStdout();
    const int32_t result = page.update(1);
    testing::internal::GetCapturedStdout();
    return result;
  }
  int32_t select(eSaveMenuGroup& page, int32_t item) {
    page.setCurrentIndex(item);
    eMenuItemGroup* to = nullptr;
    testing::internal::CaptureStdout();
    const int32_t result = page.enterItem(to, &listener);
    testing::internal::GetCapturedStdout();
    shownPage = to;
    return result;
  }
  void enter(eSaveMenuGroup& page) {
    testing::internal::CaptureStdout();
    page.enter();
    testing::internal::GetCapturedStdout();
  }

  eMenuItem heading, cancel;
  eMenuItemGroup parent;
  eMenuItemGroup* shownPage = nullptr;
};

TEST_F(SaveMenuPageTest, SavingToAnEmptySlotThenTheMessageClosesTheMenu) {
  enter(savePage);
  EXPECT_EQ(savePage._state, eSaveMenuGroup::IDLE);
  EXPECT_EQ(frame(savePage), 0);
  ASSERT_EQ(savePage._state, eSaveMenuGroup::CHOOSE);
  EXPECT_TRUE(savePage.isIdle());

  EXPECT_EQ(select(savePage, 3), eMenuItemGroup::kStayOnPage);
  EXPECT_EQ(savePage._state, eSaveMenuGroup::EXEC) << "no question for an empty slot";
  EXPECT_EQ(savePage.getQuestion(), nullptr);
  EXPECT_FALSE(savePage.isNavigable());
  const int32_t steps[] = {eSaveMenuGroup::EXEC_WAIT1, eSaveMenuGroup::EXEC_WAIT2, eSaveMenuGroup::EXEC_RUN,
                           eSaveMenuGroup::MESSAGE};
  for (int32_t step : steps) {
    EXPECT_EQ(frame(savePage), 0);
    EXPECT_EQ(savePage._state, step);
  }
  EXPECT_EQ(storage.entries, std::vector<std::string>{"ZIB2SG2_04_000_0000_000_000_00001"});
  EXPECT_TRUE(savePage._message == texts.saveSucceeded);
  EXPECT_STREQ(eSaveMenuGroup::slotNames[2], "ZIB2SG2_04_000_0000_000_000_00001");
  EXPECT_TRUE(saveItems[2]._text == eWString(u"  0%  'Cave'"));

  // 30 ticks of message; select meanwhile does nothing.
  for (int32_t tick = 1; tick < 30; ++tick) {
    ASSERT_EQ(frame(savePage), 0) << tick;
    if (tick == 10) {
      EXPECT_EQ(select(savePage, 3), eMenuItemGroup::kStayOnPage);
      EXPECT_EQ(savePage._state, eSaveMenuGroup::MESSAGE);
    }
  }
  EXPECT_EQ(frame(savePage), 1);
  EXPECT_EQ(savePage._state, eSaveMenuGroup::IDLE);
}

TEST_F(SaveMenuPageTest, FilledSlotsAskHeadingClosesCancelGoesBack) {
  std::strcpy(eSaveMenuGroup::slotNames[1], "ZIB2SG1_04_000_0000_000_000_00001");
  putEntry("ZIB2SG1_04_000_0000_000_000_00001", record(0));
  enter(savePage);
  frame(savePage);
  ASSERT_EQ(savePage._state, eSaveMenuGroup::CHOOSE);

  select(savePage, 2);
  EXPECT_EQ(savePage._state, eSaveMenuGroup::ASK);
  EXPECT_EQ(savePage.getQuestion(), &savePage._overwriteQuestion);
  EXPECT_TRUE(savePage.isNavigable());
  savePage.setCurrentIndex(5);
  testing::internal::CaptureStdout();
  savePage.answer(question::kNo | question::kNoButton);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(savePage._state, eSaveMenuGroup::CHOOSE);
  EXPECT_EQ(savePage._current, 2) << "the same slot current again";
  select(savePage, 2);
  testing::internal::CaptureStdout();
  savePage.answer(question::kYes | question::kNoButton);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(savePage._state, eSaveMenuGroup::EXEC);

  // The load page asks its own question.
  enter(loadPage);
  frame(loadPage);
  select(loadPage, 2);
  EXPECT_EQ(loadPage.getQuestion(), &loadPage._loadQuestion);

  savePage._state = eSaveMenuGroup::CHOOSE;
  EXPECT_EQ(select(savePage, 0), 0);
  EXPECT_EQ(savePage._state, eSaveMenuGroup::IDLE);
  savePage._state = eSaveMenuGroup::CHOOSE;
  EXPECT_EQ(select(savePage, 7), eMenuItemGroup::kGoToPage);
  EXPECT_EQ(shownPage, &parent);
  EXPECT_EQ(savePage._state, eSaveMenuGroup::IDLE);

  // A storage that is gone: back to the page cancel leads to.
  savePage._state = eSaveMenuGroup::CHOOSE;
  storage.status = 4;
  EXPECT_EQ(select(savePage, 2), eMenuItemGroup::kGoToPage);
  EXPECT_EQ(shownPage, &parent);
  EXPECT_TRUE(savePage._wasReplaced);
}

TEST_F(SaveMenuPageTest, AFailedLoadWaitsForSelect) {
  enter(loadPage);
  frame(loadPage);
  ASSERT_EQ(loadPage._state, eSaveMenuGroup::CHOOSE);
  EXPECT_FALSE(loadItems[0]._enabled);
  // Loading from an empty slot reads the one save file; there is none.
  select(loadPage, 1);
  EXPECT_EQ(loadPage._state, eSaveMenuGroup::EXEC);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(frame(loadPage), 0);
  EXPECT_EQ(loadPage._state, eSaveMenuGroup::FAILED);
  EXPECT_EQ(loadPage.getQuestion(), nullptr);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(frame(loadPage), 0);
  EXPECT_EQ(loadPage._state, eSaveMenuGroup::FAILED);
  select(loadPage, 1);
  EXPECT_EQ(loadPage._state, eSaveMenuGroup::CHOOSE);

  // With a good save, now named in slot 0, the page asks, then closes and
  // the level goes to the listener.
  theGame.beginSession(nullptr, 6);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(savePage.saveGame(0));
  testing::internal::GetCapturedStdout();
  select(loadPage, 1);
  ASSERT_EQ(loadPage._state, eSaveMenuGroup::ASK);
  testing::internal::CaptureStdout();
  loadPage.answer(question::kYes | question::kNoButton);
  testing::internal::GetCapturedStdout();
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(frame(loadPage), 0);
  EXPECT_EQ(frame(loadPage), 1);
  EXPECT_EQ(listener.codes, std::vector<int32_t>{7});
}

// A save the storage cannot write: the page shows the failure until select,
// and the slot still lists, and loads, the older save.
TEST_F(SaveMenuPageTest, AFailedSaveKeepsTheOlderEntryAndSaysSo) {
  const std::string older = "ZIB2SG2_04_000_0005_000_000_00001";
  theGame.setCounter(0, 5);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(savePage.saveGame(2));
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(storage.entries, std::vector<std::string>{older});
  enter(savePage);
  frame(savePage);
  ASSERT_EQ(savePage._state, eSaveMenuGroup::CHOOSE);

  storage.failWrites = true;
  theGame.setCounter(0, 9);
  select(savePage, 3);
  testing::internal::CaptureStdout();
  savePage.answer(question::kYes | question::kNoButton);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(savePage._state, eSaveMenuGroup::EXEC);
  for (int32_t i = 0; i < 3; ++i) frame(savePage);
  ASSERT_EQ(savePage._state, eSaveMenuGroup::EXEC_RUN);
  testing::internal::CaptureStdout();
  EXPECT_EQ(savePage.update(1), 0);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("The game could not be saved.\n"), std::string::npos);
  EXPECT_EQ(savePage._state, eSaveMenuGroup::FAILED);
  EXPECT_TRUE(savePage._message == texts.saveFailed);
  EXPECT_EQ(savePage._messageTimer, -1.0f);
  EXPECT_STREQ(eSaveMenuGroup::slotNames[2], older.c_str());
  EXPECT_TRUE(saveItems[2]._text == eWString(u"  0%  'Cave'"));
  EXPECT_EQ(storage.entries, std::vector<std::string>{older});
  testing::internal::CaptureStdout();
  EXPECT_TRUE(loadPage.loadGame(2));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(theGame.getCounter(0), 5);
}
