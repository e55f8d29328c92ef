// The program started over a save folder that stopped and hand-made saves
// left: the load page of the hub's main page lists each slot from the newest
// whole entry of its own number, a damaged newer entry is kept aside, slot 0
// is made again from the save file, and the temporary files of stopped saves
// are gone. Read back from standard output, standard error, the frame log and
// the save folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/zib2/demo_run_fixture.h"
#include "tools/GameMedia.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/SaveRecord.h"

namespace {

constexpr int kEscape = 1, kEnter = 28;

class SlotsRun : public GameFlowRun {
 protected:
  // A whole save of the game's table: the last level and the medals.
  static std::string record(int32_t last, int32_t medals) {
    eLevelList progress;
    for (const char* level : demo::kLevelNames) progress.parseOption(eString::format("+level:\"%s\"", level));
    progress.beginSession(nullptr, last);
    progress.setCounter(0, medals);
    eSaveGame saved;
    saved.beginSave();
    EXPECT_TRUE(progress.serialize(saved));
    saved.finishSave();
    return std::string(reinterpret_cast<const char*>(saved.data()), size_t(saved.size()));
  }
  // A file of the save folder, changed the given minutes ago.
  void put(const std::string& name, const std::string& bytes, int minutesAgo) {
    const std::string path = saveFolder() + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
  }
};

TEST_F(SlotsRun, TheLoadPageListsEachSlotFromItsNewestWholeEntry) {
  useTheGamesTable();
  // The save file is newer than slot 0's entry: a stop came between them.
  put("remote/Zib2.SG", record(2, 40), 1);
  put("ZIB2SG0_01_000_0010_000_000_00001", record(1, 10), 2);
  // Slot 1's newer entry was cut short; entries of slots 10 and 1234567890
  // are no slot's.
  const std::string cut = record(4, 2);
  put("ZIB2SG1_03_010_0001_000_000_00001", record(3, 1), 30);
  put("ZIB2SG1_04_020_0002_000_000_00002", cut.substr(0, cut.size() / 2), 20);
  put("ZIB2SG10_05_030_0003_000_000_00003", record(5, 3), 10);
  put("ZIB2SG1234567890_05_030_0003_000_000_00003", record(5, 3), 10);
  // A title edited past its progress field's limit.
  put("ZIB2SG2_05_999_0004_000_000_00004", record(5, 4), 10);
  const std::string left = ".ZIB2SG3_03_010_0001_000_000_00001.tmp-Ab12Cd";
  put(left, "half", 5);
  // Look-alikes of other programs: not a slot's title, no mkstemp letters.
  const char* foreign[] = {".ZIB2SGnotes.tmp-backup", ".ZIB2SG6_03_010_0001_000_000_00001.tmp-Ab12Cd",
                           ".ZIB2SG3_03_010_0001_000_000_00001.tmp-Ab-2Cd"};
  for (const char* name : foreign) put(name, std::string("theirs ") + name, 5);

  // Escape opens the hub's main page, select its load game.
  const std::string keys = "10 " + std::to_string(kEscape) + "\n11\n20 " + std::to_string(kEnter) + "\n21\n";
  ASSERT_EQ(runWithKeys(keys, {"-dialog=accept", "-frames=40"}, "slots"), 0) << output("slots") << output("slots.err");
  const std::string out = output("slots"), err = output("slots.err");
  EXPECT_NE(out.find("Removed " + saveFolder() + left + ", left by a stopped save.\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Removed "), out.rfind("Removed ")) << "one line, for the game's own leftover only";
  EXPECT_FALSE(std::filesystem::exists(saveFolder() + left));
  for (const char* name : foreign) EXPECT_EQ(readTestFile(saveFolder() + name), std::string("theirs ") + name);
  const std::string remade = "Slot 0 is made again from the save file: ZIB2SG0_02_";
  const size_t at = out.find(remade);
  ASSERT_NE(at, std::string::npos) << out;
  const std::string title = out.substr(at + remade.size() - 11, 33);
  EXPECT_EQ(title.substr(14, 6), "_0040_") << title;
  EXPECT_TRUE(std::filesystem::exists(saveFolder() + title));
  EXPECT_FALSE(std::filesystem::exists(saveFolder() + "ZIB2SG0_01_000_0010_000_000_00001"));
  EXPECT_NE(err.find("WARNING: " + saveFolder() + "ZIB2SG1_04_020_0002_000_000_00002 is damaged (not a whole save); "
                     "it is kept as " + saveFolder() + "ZIB2SG1_04_020_0002_000_000_00002.damaged.\n"),
            std::string::npos)
      << err;
  // The page's list: each slot its own.
  for (const std::string& line : {"updateSlot( 0 ): " + title,
                                  std::string("updateSlot( 1 ): ZIB2SG1_03_010_0001_000_000_00001"),
                                  std::string("updateSlot( 2 ): ZIB2SG2_05_999_0004_000_000_00004")})
    EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
  for (const char* other : {"updateSlot( 1 ): ZIB2SG10", "updateSlot( 1 ): ZIB2SG12", "updateSlot( 3 )",
                            "updateSlot( 4 )", "updateSlot( 5 )"})
    EXPECT_EQ(out.find(other), std::string::npos) << other;
  // Slot 0 shows the save file's progress; slot 2's progress past its
  // field shows as 100%.
  EXPECT_EQ(loggedPage(out, 39),
            "\"Load game\" \"Automatic save   82%  'The Orchard'\" \" 10%  'The Snowfield'\" \"100%  'The Forest'\" "
            "\"Empty slot\" \"Empty slot\" \"Empty slot\" \"Cancel\"")
      << out;
}

}  // namespace
