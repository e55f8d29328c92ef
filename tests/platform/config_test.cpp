#include "platform/config.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/test_folder.h"

namespace {

class AppConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _folder = makeTestFolder("config");
    ASSERT_FALSE(_folder.empty());
    // A settings folder that does not exist yet.
    setenv("XDG_CONFIG_HOME", (_folder + "deep/settings").c_str(), 1);
    _path = AppConfig::filePath("Zib2");
  }
  std::string _folder;
  std::string _path;
};

TEST_F(AppConfigTest, FirstStartReadsDefaultsAndWritesNothing) {
  EXPECT_EQ(_path, _folder + "deep/settings/Zib2.conf");
  {
    AppConfig config("Zib2");
    EXPECT_EQ(config.readString("languageID", "en"), "en");
    EXPECT_EQ(config.readInt("resolutionWidth", 1920), 1920);
    EXPECT_TRUE(config.readBool("resolutionFullscreen", true));
    EXPECT_TRUE(config.flush());
  }
  EXPECT_FALSE(std::filesystem::exists(_folder + "deep"));
}

TEST_F(AppConfigTest, ValuesKeepTheirTypesAcrossRuns) {
  {
    AppConfig config("Zib2");
    config.writeString("languageID", "pl");
    config.writeInt("resolutionWidth", 1280);
    config.writeInt("resolutionHeight", -720);
    config.writeBool("resolutionFullscreen", false);
    config.writeString("title", "Pe\xC5\x82ny $HOME");
  }  // written when it goes
  const std::string text = readTestFile(_path);
  for (const char* line : {"languageID=pl\n", "resolutionWidth=1280\n", "resolutionHeight=-720\n",
                           "resolutionFullscreen=0\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

  AppConfig config("Zib2");
  EXPECT_EQ(config.readString("languageID", ""), "pl");
  EXPECT_EQ(config.readInt("resolutionWidth", 0), 1280);
  EXPECT_EQ(config.readInt("resolutionHeight", 0), -720);
  EXPECT_FALSE(config.readBool("resolutionFullscreen", true));
  // Stored text is never expanded from the environment.
  EXPECT_EQ(config.readString("title", ""), "Pe\xC5\x82ny $HOME");
}

TEST_F(AppConfigTest, DamagedValuesReadAsDefaults) {
  std::filesystem::create_directories(_folder + "deep/settings");
  std::ofstream(_path) << "resolutionWidth=wide\nresolutionHeight=99999999999\n"
                          "resolutionFullscreen=perhaps\n[unclosed\nlanguageID=de\n"
                          "garbage line\n";
  AppConfig config("Zib2");
  EXPECT_EQ(config.readInt("resolutionWidth", 7), 7);
  EXPECT_EQ(config.readInt("resolutionHeight", 8), 8);
  EXPECT_TRUE(config.readBool("resolutionFullscreen", true));
  EXPECT_EQ(config.readString("languageID", "en"), "de");
}

// Each value not valid reads as its default with one line naming the file
// and the key; both sides of each boundary. The toolkit's own boolean read
// would warn in a box of any number but 0 and 1.
TEST_F(AppConfigTest, InvalidValuesReadAsDefaultsWithOneLineEach) {
  std::filesystem::create_directories(_folder + "deep/settings");
  const struct {
    const char* stored;  // the line of the file
    int32_t number;      // resolutionWidth read in 1..16384, default 7
    int fullScreen;      // resolutionFullscreen, default 1
    const char* said;    // "" when the value is valid
  } cases[] = {
      {"resolutionWidth=1", 1, 1, ""},
      {"resolutionWidth= 16384 ", 16384, 1, ""},
      {"resolutionWidth=0", 7, 1, ": resolutionWidth is no whole number from 1 to 16384; it is taken as 7.\n"},
      {"resolutionWidth=16385", 7, 1, ": resolutionWidth is no whole number from 1 to 16384; it is taken as 7.\n"},
      {"resolutionWidth=2147483648", 7, 1,
       ": resolutionWidth is no whole number from 1 to 16384; it is taken as 7.\n"},
      {"resolutionWidth=wide", 7, 1, ": resolutionWidth is no whole number from 1 to 16384; it is taken as 7.\n"},
      {"resolutionWidth=", 7, 1, ": resolutionWidth is no whole number from 1 to 16384; it is taken as 7.\n"},
      {"resolutionFullscreen=0", 7, 0, ""},
      {"resolutionFullscreen= 1", 7, 1, ""},
      {"resolutionFullscreen=-1", 7, 1, ": resolutionFullscreen is neither 0 nor 1; it is taken as 1.\n"},
      {"resolutionFullscreen=2", 7, 1, ": resolutionFullscreen is neither 0 nor 1; it is taken as 1.\n"},
      {"resolutionFullscreen=perhaps", 7, 1, ": resolutionFullscreen is neither 0 nor 1; it is taken as 1.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    std::ofstream(_path) << c.stored << "\n";
    testing::internal::CaptureStderr();
    AppConfig config("Zib2");
    EXPECT_EQ(config.readInt("resolutionWidth", 7, 1, 16384), c.number);
    EXPECT_EQ(config.readBool("resolutionFullscreen", true), c.fullScreen == 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said[0] ? _path + c.said : "");
  }
}

// A file that cannot hold the settings is said once; every read gives its
// default without a further line.
TEST_F(AppConfigTest, AFileThatCannotBeTheSettingsIsSaidOnce) {
  std::filesystem::create_directories(_folder + "deep/settings");
  const struct {
    const char* what;
    std::string bytes;  // "/" for a folder in its place, "|" for a pipe
    const char* said;
  } cases[] = {
      {"folder", "/", " is a folder; every setting takes its default.\n"},
      {"pipe", "|", " is not a plain file; every setting takes its default.\n"},
      {"empty", "", " is empty; every setting takes its default.\n"},
      {"a zero byte", std::string("resolutionWidth=5\n\0", 19), " is not text; every setting takes its default.\n"},
      {"no UTF-8", "resolutionWidth=5\n\xFF\xFE", " is not text; every setting takes its default.\n"},
      {"larger than a settings file", std::string((1 << 20) + 1, '\n'),
       " is larger than a settings file; every setting takes its default.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(_path);
    if (c.bytes == "/")
      std::filesystem::create_directories(_path);
    else if (c.bytes == "|")
      ASSERT_EQ(mkfifo(_path.c_str(), 0600), 0);
    else
      std::ofstream(_path, std::ios::binary) << c.bytes;
    testing::internal::CaptureStderr();
    AppConfig config("Zib2");
    EXPECT_EQ(config.readInt("resolutionWidth", 7), 7);
    EXPECT_TRUE(config.readBool("resolutionFullscreen", true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), _path + c.said);
  }
}

TEST_F(AppConfigTest, LongTextsSurviveWholeAcrossRuns) {
  // Two-byte letters at every offset, so one straddles any block boundary of the reader.
  std::string text;
  for (int i = 0; i < 3000; ++i) text += i % 3 ? "\xC5\x82" : "a";
  {
    AppConfig config("Zib2");
    config.writeString("long", text);
    config.writeString("short", "x");
  }
  AppConfig config("Zib2");
  EXPECT_EQ(config.readString("long", ""), text);
  EXPECT_EQ(config.readString("short", ""), "x");
}

TEST_F(AppConfigTest, WithoutASettingsFolderNothingIsSaved) {
  unsetenv("XDG_CONFIG_HOME");
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  unsetenv("HOME");
  EXPECT_EQ(AppConfig::filePath("Zib2"), "");
  {
    AppConfig config("Zib2");
    config.writeInt("resolutionWidth", 640);
    EXPECT_EQ(config.readInt("resolutionWidth", 0), 640);
    EXPECT_TRUE(config.flush());
  }
  if (!home.empty()) setenv("HOME", home.c_str(), 1);

  // A settings "folder" that is a file: saving fails and says so.
  std::ofstream(_folder + "file") << "x";
  setenv("XDG_CONFIG_HOME", (_folder + "file").c_str(), 1);
  AppConfig config("Zib2");
  config.writeInt("resolutionWidth", 640);
  EXPECT_FALSE(config.flush());
}

}  // namespace
