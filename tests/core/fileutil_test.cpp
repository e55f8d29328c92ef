#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/io/FS.h"
#include "core/io/FileUtil.h"
#include "core/io/MemoryCard.h"
#include "file_fixture.h"

namespace {

class WriteFileTest : public FileLayerTest {
 protected:
  size_t filesIn(const std::string& rel) {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(root + rel)) n += e.is_regular_file();
    return n;
  }
};

TEST_F(WriteFileTest, WritesLandInTheSaveFolderWhereReadsFindThem) {
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(root);  // the working directory plays no part
  EXPECT_TRUE(writeFile("./media/key.ini", "keys", 4));
  EXPECT_TRUE(writeFile("build\\win32\\q.qs", "quick", 5));
  std::filesystem::current_path(cwd);
  EXPECT_EQ(slurp("save/key.ini"), "keys");
  EXPECT_EQ(load("key.ini"), "keys");
  EXPECT_EQ(load("build/win32/q.qs"), "quick");
  EXPECT_TRUE(writeFile("./media/KEY.INI", "new", 3));  // replaces the existing file of any case
  EXPECT_EQ(slurp("save/key.ini"), "new");
  EXPECT_EQ(filesIn("save"), 1u);  // no temporary file is left
}

TEST_F(WriteFileTest, FailedWritesKeepTheOldFile) {
  put("save/key.ini", "old keys");
  // The message names the file written (below this run's own save folder),
  // not the engine's name for it.
  const std::string written = "\\]: cannot save file '/[^']*/save/key\\.ini'\\.\n";
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        writeFile("./media/key.ini", "", 0);
      },
      ::testing::ExitedWithCode(1), written);
  // The disk refuses the data half way: the file size limit stands in for a
  // full disk (it leaves room for the fatal text on standard error).
  const std::string big(8192, 'n');
  EXPECT_EXIT(
      {
        dup2(2, 1);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 2048;
        setrlimit(RLIMIT_FSIZE, &limit);
        writeFile("./media/key.ini", big.data(), int32_t(big.size()));
      },
      ::testing::ExitedWithCode(1), written + "because: \\[27\\] File too large\n");
  EXPECT_EQ(slurp("save/key.ini"), "old keys");
  EXPECT_EQ(filesIn("save"), 1u);
  EXPECT_FATAL(writeFile("../outside", "x", 1), "cannot create file '../outside'.\n");
  EXPECT_FALSE(std::filesystem::exists(root + "outside"));
}

// A file that cannot be created is named by the path written. A file the
// game can go on without reports its failed write and returns false, the old
// file kept: a file where its folder would be, a folder where the file would
// be (folder modes would not stop a test run as root).
TEST_F(WriteFileTest, FailedWritesNameThePathWrittenAndTheGameCanGoOn) {
  put("save/sub", "a file where the folder would be");
  put("save/keys/key.ini/x", "a folder where the file would be");
  put("save/key.ini", "old keys");
  EXPECT_FATAL(writeFile("sub/key.ini", "x", 1), "cannot create file '" + root + "save/sub/key.ini'.\n");
  const struct {
    const char* path;
    std::string warning;
  } cases[] = {
      {"sub/key.ini", "cannot create file '" + root + "save/sub/key.ini' (Not a directory)"},
      {"keys/key.ini", "cannot save file '" + root + "save/keys/key.ini' (Is a directory)"},
      {"../outside", "cannot create file '../outside' (No such file or directory)"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writeFileOrWarn(c.path, "new", 3, "the settings"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: could not write the settings: " + c.warning + "; the game goes on.\n");
  }
  EXPECT_EQ(slurp("save/key.ini"), "old keys");
  EXPECT_TRUE(writeFileOrWarn("key.ini", "new", 3, "the settings"));
  EXPECT_EQ(slurp("save/key.ini"), "new");
}

// A write stopped half way by the system (here the file-size limit's signal,
// which ends the process) left its temporary file in the save folder for
// good; the next write of that file removes it, and only names of its form.
TEST_F(WriteFileTest, AnInterruptedWriteLeavesNothingBehindAfterTheNextWrite) {
  put("save/key.ini", "old keys");
  const std::string big(8192, 'n');
  const pid_t child = fork();
  if (child == 0) {
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 2048;
    setrlimit(RLIMIT_FSIZE, &limit);
    writeFile("./media/key.ini", big.data(), int32_t(big.size()));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(root + "save"))
    if (e.path().filename() != "key.ini") left.push_back(e.path().filename());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(".key.ini.tmp-", 0), 0u) << left[0];
  EXPECT_EQ(left[0].size(), 19u) << left[0];
  EXPECT_EQ(slurp("save/key.ini"), "old keys");

  // Names of another form are not ours to remove.
  const char* others[] = {".tmp-abc123", ".key.ini.tmp-abc12", ".key.ini.tmp-abc1234", ".key.ini.tmp-abc12-",
                          ".other.tmp-abc123", "key.ini.tmp-abc123"};
  for (const char* name : others) put(std::string("save/") + name, "theirs");
  EXPECT_TRUE(writeFile("./media/key.ini", "new", 3));
  EXPECT_EQ(slurp("save/key.ini"), "new");
  EXPECT_FALSE(std::filesystem::exists(root + "save/" + left[0]));
  for (const char* name : others) EXPECT_EQ(slurp(std::string("save/") + name), "theirs") << name;
  EXPECT_EQ(filesIn("save"), 1u + std::size(others));
}

class MemoryCardTest : public FileLayerTest {};

TEST_F(MemoryCardTest, ListsSixteenEntriesWithThePrefix) {
  for (int i = 0; i < 20; ++i) put("save/ZIB2SG" + std::to_string(100 + i), std::string(size_t(i + 1), 'x'));
  put("save/other", "x");
  std::filesystem::create_directories(root + "save/zib2sgFolder");
  eMemoryCard card;
  card.listEntries("ZIB2SG");
  EXPECT_EQ(card.getEntryCount(), 16);
  char name[8];
  card.getEntryName(0, name, sizeof name);
  EXPECT_STREQ(name, "ZIB2SG1");  // cut to the destination
  char full[eMemoryCard::kNameSize];
  card.getEntryName(15, full, sizeof full);
  EXPECT_STREQ(full, "ZIB2SG115");
  EXPECT_EQ(card.getEntrySize(15), 16u);
  card.getEntryName(16, full, sizeof full);
  EXPECT_STREQ(full, "");
  EXPECT_EQ(card.getEntrySize(-1), 0u);

  EXPECT_EQ(card.findEntry("zib2sg"), 0);
  EXPECT_EQ(card.findEntry("zib2sg103"), 3);
  EXPECT_EQ(card.findEntry("zib2sg1000000"), -1);
}

TEST_F(MemoryCardTest, EntriesRoundTripAndDelete) {
  theMC.writeEntry("ZIB2SG3", "save", 4);
  theMC.listEntries("zib2sg");
  ASSERT_EQ(theMC.getEntryCount(), 1);
  EXPECT_EQ(theMC.findEntry("zib2sg"), 0);
  char data[8] = {};
  EXPECT_EQ(theMC.readEntry("zib2sg3", data, sizeof data), 4) << "case ignored";
  EXPECT_EQ(std::string(data, 4), "save");
  EXPECT_EQ(theMC.readEntry("ZIB2SG3", data, 3), 0) << "larger than the buffer";
  EXPECT_EQ(theMC.readEntry("ZIB2SG", data, sizeof data), 0) << "a prefix names no entry";

  theMC.deleteEntry("ZIB2SG3");
  EXPECT_FALSE(std::filesystem::exists(root + "save/ZIB2SG3"));
  testing::internal::CaptureStdout();
  theMC.deleteEntry("ZIB2SG3");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING: Unable to remove file <./media/ZIB2SG3>, error: -1.");
  theMC.listEntries("zib2sg");
  EXPECT_EQ(theMC.getEntryCount(), 0);
}

// The entries a save may remove in these tests: names ending in "_own".
bool endsInOwn(const char* name) {
  const std::string_view n = name;
  return n.size() >= 4 && n.substr(n.size() - 4) == "_own";
}

// A save replaces its slot's own entries and leaves the other slots' and
// other programs' files alone: the next run's listing finds exactly one own
// entry per saved slot, and a look-alike of the slot's prefix keeps its bytes.
TEST_F(MemoryCardTest, ReplacedEntriesLeaveOneEntryForTheSlot) {
  theMC.writeEntry("ZIB2SG1_old_own", "a", 1);
  theMC.writeEntry("ZIB2SG1_backup", "b", 1);
  theMC.writeEntry("ZIB2SG2_kept_own", "c", 1);
  EXPECT_TRUE(theMC.replaceEntries("ZIB2SG1_", "ZIB2SG1_new_own", "save", 4, endsInOwn));
  theMC.listEntries("ZIB2SG");
  ASSERT_EQ(theMC.getEntryCount(), 3);
  char name[32];
  theMC.getEntryName(0, name, sizeof name);
  EXPECT_STREQ(name, "ZIB2SG1_backup");
  theMC.getEntryName(1, name, sizeof name);
  EXPECT_STREQ(name, "ZIB2SG1_new_own");
  EXPECT_EQ(theMC.getEntrySize(1), 4u);
  theMC.getEntryName(2, name, sizeof name);
  EXPECT_STREQ(name, "ZIB2SG2_kept_own");
  EXPECT_EQ(slurp("save/ZIB2SG1_backup"), "b");
}

// The new entry cannot be written (a folder holds its name): the slot's older
// entry stays, listed and whole, and the failure names the file and reason.
TEST_F(MemoryCardTest, AFailedEntryWriteKeepsTheOlderEntry) {
  theMC.writeEntry("ZIB2SG1_old", "older", 5);
  std::filesystem::create_directories(root + "save/ZIB2SG1_new");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(theMC.replaceEntries("ZIB2SG1", "ZIB2SG1_new", "save", 4, nullptr));
  const std::string warning = testing::internal::GetCapturedStderr();
  EXPECT_NE(warning.find("/save/ZIB2SG1_new' (Is a directory)"), std::string::npos) << warning;
  theMC.listEntries("ZIB2SG");
  ASSERT_EQ(theMC.getEntryCount(), 1);
  char name[32];
  theMC.getEntryName(0, name, sizeof name);
  EXPECT_STREQ(name, "ZIB2SG1_old");
  EXPECT_EQ(slurp("save/ZIB2SG1_old"), "older");
}

// A save stopped after writing its new entry and before removing the older
// leaves two for one slot: the entries' times tell the one written last,
// whichever name sorts first.
TEST_F(MemoryCardTest, EntryTimesTellTheNewestOfTwo) {
  const struct {
    const char* older;
    const char* newer;
  } cases[] = {{"ZIB2SG1_03_010", "ZIB2SG1_04_020"}, {"ZIB2SG1_04_020", "ZIB2SG1_03_010"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newer);
    std::filesystem::remove_all(root + "save");
    put(std::string("save/") + c.older, "o");
    put(std::string("save/") + c.newer, "n");
    put("save/ZIB2SG2_01_000", "2");
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(root + "save/" + c.older, now - std::chrono::seconds(60));
    std::filesystem::last_write_time(root + "save/" + c.newer, now);
    theMC.listEntries("ZIB2SG");
    ASSERT_EQ(theMC.getEntryCount(), 3);
    const int32_t newer = theMC.findEntry(c.newer), older = theMC.findEntry(c.older);
    ASSERT_GE(newer, 0);
    ASSERT_GE(older, 0);
    EXPECT_GT(theMC.getEntryTime(newer), theMC.getEntryTime(older));
    EXPECT_EQ(theMC.getEntryTime(3), 0);
  }
}

// Names with a dot are never entries: a damaged entry kept aside goes out of
// the list under "<name>.damaged" (a number after it when that is taken), and
// the temporary files of stopped entry writes are removed at start: plain
// files of the caller's entry names in mkstemp's form only, every look-alike
// left byte for byte.
TEST_F(MemoryCardTest, DamagedEntriesGoAsideAndStoppedWritesLeaveNothing) {
  put("save/ZIB2SG1_a", "cut");
  put("save/ZIB2SG1_a.damaged", "earlier");
  put("save/ZIB2SG2_b", "whole");
  const char* leftovers[] = {".ZIB2SG0_07_045_0120_030_004_00095.tmp-Ab12Cd", ".ZIB2SG3_x.tmp-09zZaA"};
  const char* others[] = {".ZIB2SG3_x.tmp-abc12",     ".ZIB2SG3_x.tmp-abc1234", "ZIB2SG3_x.tmp-abc123",
                          ".ZIB2SG3_x.tmp-ab_12c",    (".ZIB2SG3_x.tmp-ab\xC3\xA9" "cd"), ".ZIB2SG3_x.tmq-abc123",
                          ".ZIB2SG3_xy.tmp-abc123",   ".ZIB2SGnotes.tmp-backup", ".Zib2.SG.tmp-abc123",
                          ".tmp-abc123"};
  for (const char* name : leftovers) put(std::string("save/") + name, "left");
  for (const char* name : others) put(std::string("save/") + name, "theirs");
  // Only a plain file can be a temporary of a write.
  std::filesystem::create_directories(root + "save/.ZIB2SG3_x.tmp-folder");
  std::filesystem::create_symlink(root + "save/ZIB2SG2_b", root + "save/.ZIB2SG3_x.tmp-linked");
  theMC.listEntries("ZIB2SG");
  ASSERT_EQ(theMC.getEntryCount(), 2);
  char name[32];
  theMC.getEntryName(0, name, sizeof name);
  EXPECT_STREQ(name, "ZIB2SG1_a");

  testing::internal::CaptureStderr();
  EXPECT_TRUE(theMC.setEntryAside("ZIB2SG1_a", "not a whole save"));
  EXPECT_FALSE(theMC.setEntryAside("ZIB2SG1_gone", "not a whole save"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING: " + root + "save/ZIB2SG1_a is damaged (not a whole save); it is kept as " + root +
                "save/ZIB2SG1_a.damaged-2.\nWARNING: " + root +
                "save/ZIB2SG1_gone is damaged (not a whole save) and cannot be kept aside "
                "(No such file or directory).\n");
  EXPECT_EQ(slurp("save/ZIB2SG1_a.damaged-2"), "cut");
  EXPECT_EQ(slurp("save/ZIB2SG1_a.damaged"), "earlier");
  theMC.listEntries("ZIB2SG");
  ASSERT_EQ(theMC.getEntryCount(), 1);

  testing::internal::CaptureStdout();
  theMC.removeLeftovers(
      [](std::string_view name) { return name == "ZIB2SG0_07_045_0120_030_004_00095" || name == "ZIB2SG3_x"; });
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Removed " + root + "save/" + leftovers[0] + ", left by a stopped save.\nRemoved " + root + "save/" +
                leftovers[1] + ", left by a stopped save.\n");
  for (const char* left : leftovers) EXPECT_FALSE(std::filesystem::exists(root + "save/" + left)) << left;
  for (const char* other : others) EXPECT_EQ(slurp(std::string("save/") + other), "theirs") << other;
  EXPECT_TRUE(std::filesystem::is_directory(root + "save/.ZIB2SG3_x.tmp-folder"));
  EXPECT_TRUE(std::filesystem::is_symlink(root + "save/.ZIB2SG3_x.tmp-linked"));
  EXPECT_EQ(slurp("save/ZIB2SG2_b"), "whole");
}

}  // namespace
