#include "platform/config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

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
