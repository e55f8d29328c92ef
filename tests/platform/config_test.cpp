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
      {"a byte-order mark alone", "\xEF\xBB\xBF", " is empty; every setting takes its default.\n"},
      {"larger than a settings file", std::string(AppConfig::kLargestFile + 1, '\n'),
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

// A line the parser cannot take (a zero byte, bytes that are not UTF-8)
// costs that line alone, named; the other lines keep their values, and the
// next save keeps them too.
TEST_F(AppConfigTest, ALineThatIsNotTextCostsOnlyItself) {
  std::filesystem::create_directories(_folder + "deep/settings");
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string bytes;
    const char* language;  // languageID, default "en"
    int32_t width;         // resolutionWidth, default 7
    const char* said;
  } cases[] = {
      {"a zero byte", "languageID=pl\nresolutionWidth=5\0\nresolutionHeight=9\n"s, "pl", 7,
       ": line 2 is not text; it is ignored.\n"},
      {"no UTF-8", "resolutionWidth=5\nlanguageID=\xFF\xFE" "de\nresolutionHeight=9\n", "en", 5,
       ": line 2 is not text; it is ignored.\n"},
      {"a letter cut at the end", "languageID=pl\nresolutionHeight=9\nresolutionWidth=\xC5", "pl", 7,
       ": line 3 is not text; it is ignored.\n"},
      {"lines ended by CR LF", "languageID=pl\r\nx=\xC3(\r\nresolutionWidth=5\r\nresolutionHeight=9\r\n", "pl", 5,
       ": line 2 is not text; it is ignored.\n"},
      {"lines ended by CR", "languageID=pl\rresolutionWidth=5\rx=\0\rresolutionHeight=9\r"s, "pl", 5,
       ": line 3 is not text; it is ignored.\n"},
      {"a letter of two bytes", "languageID=pl\nresolutionWidth=5\nname=Pe\xC5\x82ny\nresolutionHeight=9\n", "pl", 5,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(_path, std::ios::binary | std::ios::trunc) << c.bytes;
    testing::internal::CaptureStderr();
    {
      AppConfig config("Zib2");
      EXPECT_EQ(config.readString("languageID", "en"), c.language);
      EXPECT_EQ(config.readInt("resolutionWidth", 7), c.width);
      EXPECT_EQ(config.readInt("resolutionHeight", 8), 9);
      config.writeBool("resolutionFullscreen", false);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said[0] ? _path + c.said : "");
    testing::internal::CaptureStderr();
    AppConfig saved("Zib2");
    EXPECT_EQ(saved.readString("languageID", "en"), c.language);
    EXPECT_EQ(saved.readInt("resolutionWidth", 7), c.width);
    EXPECT_EQ(saved.readInt("resolutionHeight", 8), 9);
    EXPECT_FALSE(saved.readBool("resolutionFullscreen", true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }

  // Ten such lines are named, the rest counted in one line.
  std::string bytes = "languageID=pl\n";
  for (int i = 0; i < 12; ++i) bytes += "x=\xFF\n";
  std::ofstream(_path, std::ios::binary | std::ios::trunc) << bytes;
  testing::internal::CaptureStderr();
  EXPECT_EQ(AppConfig("Zib2").readString("languageID", "en"), "pl");
  std::string said;
  for (int line = 2; line <= 11; ++line)
    said += _path + ": line " + std::to_string(line) + " is not text; it is ignored.\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), said + _path + ": 2 more lines are not text; they are ignored.\n");
}

// A byte-order mark is no part of the first key, and a save writes that key
// once, without the mark.
TEST_F(AppConfigTest, AByteOrderMarkIsSkipped) {
  std::filesystem::create_directories(_folder + "deep/settings");
  std::ofstream(_path, std::ios::binary) << "\xEF\xBB\xBFlanguageID=pl\nresolutionWidth=5\n";
  testing::internal::CaptureStderr();
  {
    AppConfig config("Zib2");
    EXPECT_EQ(config.readString("languageID", "en"), "pl");
    EXPECT_EQ(config.readInt("resolutionWidth", 7), 5);
    config.writeString("languageID", "de");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(readTestFile(_path), "languageID=de\nresolutionWidth=5\n");
}

// The reader takes a file of kLargestFile bytes and refuses one more; the
// writer writes kLargestFile bytes and not one more, keeping the older file
// and saying so.
TEST_F(AppConfigTest, TheLargestFileIsTheSameForReaderAndWriter) {
  std::filesystem::create_directories(_folder + "deep/settings");
  const std::string first = "resolutionWidth=5\n";
  for (const int64_t extra : {0, 1}) {
    SCOPED_TRACE(extra);
    std::ofstream(_path, std::ios::binary | std::ios::trunc)
        << first << std::string(size_t(AppConfig::kLargestFile + extra) - first.size(), '\n');
    testing::internal::CaptureStderr();
    EXPECT_EQ(AppConfig("Zib2").readInt("resolutionWidth", 7), extra ? 7 : 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              extra ? _path + " is larger than a settings file; every setting takes its default.\n" : "");
  }

  std::filesystem::remove(_path);
  // "long=" and the value and a line end.
  const std::string largest(size_t(AppConfig::kLargestFile) - 6, 'a');
  {
    AppConfig config("Zib2");
    config.writeString("long", largest);
    EXPECT_TRUE(config.flush());
  }
  EXPECT_EQ(std::filesystem::file_size(_path), uint64_t(AppConfig::kLargestFile));
  AppConfig config("Zib2");
  EXPECT_EQ(config.readString("long", ""), largest);
  config.writeString("long", largest + "a");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(config.flush());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            _path + ": the settings would be larger than a settings file (1048577 bytes); they are not saved.\n");
  EXPECT_EQ(AppConfig("Zib2").readString("long", ""), largest);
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
  testing::internal::CaptureStderr();
  EXPECT_FALSE(config.flush());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            _folder + "file/Zib2.conf cannot be written (Not a directory); the settings are not saved.\n");
  // The save at exit tries again, and says nothing more of it.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(config.flush());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
