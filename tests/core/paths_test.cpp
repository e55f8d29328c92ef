/*
 * Tests the path helpers that add trailing slashes, swap extensions, hash names, build 8.3 short
 * names, normalize separators and case, and map media paths to disc paths. It also tests the
 * global media and build prefixes and the directory set-up that reads the XDG and HOME environment
 * variables. The prefix test puts the defaults back at its end. The InitDirectoriesTest fixture
 * saves those three variables before each test and restores them afterwards, so a test's setenv
 * and unsetenv calls do not reach the next test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/io/Directories.h"
#include "core/io/Paths.h"
#include "file_fixture.h"

namespace {

TEST(PathsTest, TrailingSlashAndExtension) {
  EXPECT_STREQ(ensureTrailingSlash("").c_str(), "");
  EXPECT_STREQ(ensureTrailingSlash("a\\").c_str(), "a\\");
  EXPECT_STREQ(ensureTrailingSlash("a/").c_str(), "a/");
  // Only a name that lacks a final separator gains "/", and either slash kind counts as one.
  EXPECT_STREQ(ensureTrailingSlash("a").c_str(), "a/");
  EXPECT_STREQ(changeExtension("name.old", "new").c_str(), "name.new");
  // With no dot in the name, the new text is appended as it stands and no dot is inserted.
  EXPECT_STREQ(changeExtension("name", "new").c_str(), "namenew");
  // The old extension starts at the first dot, so "a.b.c" keeps only "a".
  EXPECT_STREQ(changeExtension("a.b.c", "x").c_str(), "a.x");
}

TEST(PathsTest, HashName) {
  // Exact values are pinned because discPath picks its folder from this hash.
  EXPECT_EQ(hashName("abc", 3), 4934u);
  EXPECT_EQ(hashName("", 0), 11u);
}

TEST(PathsTest, ShortName83) {
  struct Case {
    const char* name;
    bool allowExtension;
    const char* expected;
  } cases[] = {
      {"readme.txt", true, "readme.txt"},
      {"level_01.PAK", true, "level_01.PAK"},
      {"longfilename.txt", true, "longfile.7XS"},
      {"x.json", true, "x_json__.F7X"},
      {"a.b.c", true, "a_b_c___.0HY"},
      {"NOEXT", false, "NOEXT"},
  };
  // A name already in 8.3 form passes unchanged. A longer one is cut to eight characters with dots
  // turned into '_' and padded with '_' (as in "x_json__"), then given a three-character suffix
  // after a dot.
  for (const Case& c : cases)
    EXPECT_STREQ(shortName83(c.name, int32_t(strlen(c.name)), c.allowExtension).c_str(), c.expected)
        << c.name;
  // Without extensions a name with a dot is reduced as well.
  const eString reduced = shortName83("readme.txt", 10, false);
  // The length is 12: eight name characters, the dot and a three-character suffix.
  EXPECT_EQ(reduced.length(), 12);
  EXPECT_TRUE(reduced.startsWith("readme_t."));
}

TEST(PathsTest, NormalizePath) {
  eString full, last;
  // The leading separator is dropped, doubled separators collapse, both kinds become backslashes,
  // and false gives upper case; last receives the final component.
  normalizePath(full, last, "/a//b\\c", false);
  EXPECT_STREQ(full.c_str(), "A\\B\\C");
  EXPECT_STREQ(last.c_str(), "C");
  normalizePath(full, last, "dir/", false);
  // A trailing separator is kept, which leaves the last component empty.
  EXPECT_STREQ(full.c_str(), "DIR\\");
  EXPECT_STREQ(last.c_str(), "");
  normalizePath(full, last, "Levels\\L01/Misc.INI", true);
  // Passing true lowers the case instead.
  EXPECT_STREQ(full.c_str(), "levels\\l01\\misc.ini");
  EXPECT_STREQ(last.c_str(), "misc.ini");
}

TEST(PathsTest, DiscPathSpreadsPacksOverTenFolders) {
  const eString normalized = "LEVELS\\LEVEL_01.PAK";
  // The folder is BRIX_ followed by the hash of the upper-cased, backslash-normalized path modulo
  // 10; a hash of 4934, for example, would give BRIX_4.
  const uint32_t h = hashName(normalized.c_str(), normalized.length());
  const eString expected = eString::format("BRIX_%u\\LEVEL_01.PAK", h % 10u);
  EXPECT_STREQ(discPath("levels/level_01.PAK").c_str(), expected.c_str());
  // Not a pack (the test is case-sensitive): the short name alone.
  EXPECT_STREQ(discPath("levels/level_01.pak").c_str(), "LEVEL_01.PAK");
  // A file that is not a pack gets the short name of its upper-cased last component.
  EXPECT_STREQ(discPath("misc/longfilename.txt").c_str(),
               shortName83("LONGFILENAME.TXT", 16, true).c_str());
}

TEST(PathsTest, EndsWithIsCaseSensitive) {
  EXPECT_TRUE(eString("x.PAK").endsWith(".PAK"));
  EXPECT_FALSE(eString("x.pak").endsWith(".PAK"));
  // A string shorter than the suffix never matches.
  EXPECT_FALSE(eString("AK").endsWith(".PAK"));
  EXPECT_TRUE(eString("").endsWith(""));
}

TEST(PathsTest, PrefixSetters) {
  // These are the defaults, which the last three lines of this test restore.
  EXPECT_STREQ(getMediaPath().c_str(), "./media/");
  EXPECT_STREQ(getLocalMediaPath().c_str(), "./media/");
  EXPECT_STREQ(getBuildPath().c_str(), "build/win32/");
  setMediaPath("m");
  setLocalMediaPath("l\\");
  setBuildPath("build/ps2");
  // The two media setters add a missing '/' but keep an existing backslash, while setBuildPath
  // stores its text as given.
  EXPECT_STREQ(getMediaPath().c_str(), "m/");
  EXPECT_STREQ(getLocalMediaPath().c_str(), "l\\");
  EXPECT_STREQ(getBuildPath().c_str(), "build/ps2");
  setMediaPath("./media/");
  setLocalMediaPath("./media/");
  setBuildPath("build/win32/");
}

TEST(DirectoriesTest, DirectoryPart) {
  // The directory part runs up to and including the last separator of either kind.
  EXPECT_TRUE(getDirectoryPart(u"/a/b\\c.exe") == eWString(u"/a/b\\"));
  EXPECT_TRUE(getDirectoryPart(u"c.exe").isEmpty());
}

// Runs initDirectories with the given environment, then restores it.
class InitDirectoriesTest : public FileLayerTest {
 protected:
  // A variable that was unset is saved as nullopt.
  void SetUp() override {
    FileLayerTest::SetUp();
    for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      const char* s = getenv(v);
      saved.push_back({v, s ? std::optional<std::string>(s) : std::nullopt});
    }
  }
  void TearDown() override {
    // Saved values are written back, and variables that were unset before are unset again.
    for (auto& [name, value] : saved) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    FileLayerTest::TearDown();
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

// Converts through eWString::toString into a std::string for comparison.
std::string narrow(const eWString& w) { return w.toString().c_str(); }

TEST_F(InitDirectoriesTest, SaveFolderUnderUserDataFolder) {
  setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
  initDirectories();
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  // The media directory is "media/" beside the running executable, which is found through
  // /proc/self/exe.
  EXPECT_EQ(narrow(getMediaDir()), exe.substr(0, exe.rfind('/') + 1) + "media/");
  // The save folder lies under XDG_DATA_HOME, and initDirectories creates it.
  EXPECT_EQ(narrow(getSaveDir()), root + "data/Zib - Quenby 2/");
  EXPECT_TRUE(std::filesystem::is_directory(root + "data/Zib - Quenby 2"));
  EXPECT_EQ(narrow(getLocalAppDataDir()), root + "data/");
}

TEST_F(InitDirectoriesTest, FallsBackToSettingsFolderThenMediaFolder) {
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
  // With XDG_DATA_HOME and HOME unset, the local app data folder falls back to XDG_CONFIG_HOME.
  EXPECT_EQ(narrow(getLocalAppDataDir()), root + "config/");

  unsetenv("XDG_CONFIG_HOME");
  testing::internal::CaptureStdout();
  // With none of the three variables set, initDirectories prints the failure and uses the media
  // directory as the save directory.
  initDirectories();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to 'getLocalAppDataDir'\n");
  EXPECT_TRUE(getSaveDir() == getMediaDir());
}

}  // namespace
