// The key bindings file: its written layout, reading it back, the forms the
// reader must take or refuse, where it is found, and the keys' names.
#include "app/KeyIni.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>

#include "app/AudioServices.h"
#include "app/KeyBindings.h"
#include "app/Pad.h"
#include "core/IniFile.h"
#include "tests/app/input_session.h"
#include "tests/core/file_fixture.h"
#include "tests/support/search_folders.h"
#include "tools/KeyIniForms.h"

namespace {

constexpr uint32_t kSpace = 57;

class KeyIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folders.enter("key-ini", "save/", "media/"));
    root = folders.root();
    reset();
  }
  void TearDown() override {
    reset();
    folders.leave();
  }
  static void reset() {
    setDefaultKeyBindings();
    useMouse = true;
    setMasterMusicVolume(1);
    setMasterSFXVolume(1);
  }
  void put(const std::string& rel, const std::string& text) { std::ofstream(root + rel, std::ios::binary) << text; }
  // saveKeyIni's file and what it printed.
  std::string save(std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    saveKeyIni("key.ini");
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return readTestFile(root + "save/key.ini");
  }
  void read(std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    readKeyIni("key.ini");
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
  }
  // Whether pad 0's jump button is set with every key held, and every button of the pad.
  static bool jumps(InputSession& input, bool padHeld) {
    for (uint32_t key = 0; key < kKeyboardStateSize; ++key) input.fake.press(key);
    for (uint8_t& button : input.fake.pads[0].state.rgbButtons) button = padHeld ? 0x80 : 0;
    pollInputDevices();
    return getPad(0)->buttons[KF_JUMP] != 0;
  }

  SearchFolders folders;
  std::string root;
};

struct Table {
  eKeyBinding b[KF_COUNT];
};
Table table() {
  Table t;
  for (int32_t i = 0; i < KF_COUNT; ++i) t.b[i] = keyBindings[i];
  return t;
}
void expectTable(const Table& want, const char* what) {
  for (int32_t i = 0; i < KF_COUNT; ++i) {
    EXPECT_EQ(keyBindings[i].key, want.b[i].key) << what << " " << keyFunctionNames[i];
    EXPECT_EQ(keyBindings[i].pad, want.b[i].pad) << what << " " << keyFunctionNames[i];
    EXPECT_EQ(keyBindings[i].mouse, want.b[i].mouse) << what << " " << keyFunctionNames[i];
  }
}

TEST_F(KeyIniTest, WrittenLayoutInTheSaveFolder) {
  keyBindings[KF_RRIGHT] = {eString(), -1, 0x5083, 7};
  setMasterMusicVolume(0.25f);
  setMasterSFXVolume(0.7f);
  // The desktop's decimal comma never reaches the file.
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"));
  std::string printed;
  const std::string text = save(&printed);
  std::setlocale(LC_ALL, locale.c_str());

  EXPECT_EQ(printed, "eZib2Gamelet::saveIniFile(): iniFileName: " + root + "save/key.ini\n");
  EXPECT_EQ(text.rfind("[qwerty]\nKF_JUMP_key   = 57\nKF_JUMP_pad   = 0\nKF_JUMP_mouse = -1\nKF_PUNCH_key   = 42\n", 0),
            0u)
      << text;
  const std::string tail =
      "KF_RRIGHT_key   = -1\nKF_RRIGHT_pad   = 20611\nKF_RRIGHT_mouse = 7\n"
      "[mouse]\nuseMouse = 1\n[music]\nmusicVolume = 0.25\nsfxVolume = 0.7\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 1u + 3 * KF_COUNT + 2 + 3);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(readTestFile(root + "media/key.ini"), "");
}

TEST_F(KeyIniTest, WrittenFileReadsBackExactlyInEitherLineEnd) {
  for (int32_t i = 0; i < KF_COUNT; ++i) keyBindings[i] = {eString(), i % 3 ? -1 : 100 + i, 0x508F - i, i % 8 - 1};
  const Table written = table();
  for (bool mouse : {true, false}) {
    useMouse = mouse;
    setMasterMusicVolume(0.3f);
    setMasterSFXVolume(0.85f);
    const std::string text = save();
    for (const std::string& form : {text, key_ini_forms::withCrlf(text)}) {
      const char* what = form == text ? "LF" : "CRLF";
      put("save/key.ini", form);
      setDefaultKeyBindings();
      useMouse = !mouse;
      setMasterMusicVolume(1);
      setMasterSFXVolume(1);
      read();
      expectTable(written, what);
      EXPECT_EQ(useMouse, mouse) << what;
      EXPECT_EQ(getMasterMusicVolume(), 0.3f) << what;
      EXPECT_EQ(getMasterSFXVolume(), 0.85f) << what;
    }
  }
}

// Volumes whose "%g" form would carry an exponent, which the reader refuses,
// are written in plain decimal; what is no number at all is written as 0,
// what lies outside 0 to 1 as the nearer end.
TEST_F(KeyIniTest, EveryVolumeIsWrittenInAFormThatReadsAgain) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct Case {
    float volume;
    const char* text;
    float readBack;
  } cases[] = {
      {0, "0", 0},
      {1, "1", 1},
      {1.0f / 3, "0.333333", 0.333333f},
      {0.0001f, "0.0001", 0.0001f},
      {1e-5f, "0.00001", 1e-5f},
      {0.999999f, "0.999999", 0.999999f},
      // The range's ends stand for what lies beyond them.
      {-2.5e-7f, "0", 0},
      {1.5e7f, "1", 1},
      {inf, "0", 0},
      {-inf, "0", 0},
      {std::numeric_limits<float>::quiet_NaN(), "0", 0},
  };
  for (const Case& c : cases) {
    setMasterMusicVolume(c.volume);
    const std::string text = save();
    EXPECT_NE(text.find("\nmusicVolume = " + std::string(c.text) + "\n"), std::string::npos) << c.text << "\n" << text;
    setMasterMusicVolume(0.5f);
    read();
    EXPECT_EQ(getMasterMusicVolume(), c.readBack) << c.text;
  }
}

TEST_F(KeyIniTest, EdgeCaseFilesReadOrGoAsideWithTheReadersMessage) {
  const Table defaults = table();
  const std::string written = save();
  for (const key_ini_forms::Form& form : key_ini_forms::edgeCases(written)) {
    SCOPED_TRACE(form.name);
    put("save/key.ini", form.text);
    if (!form.fatal.empty()) {
      // One message names the file, the line of the key or section and the
      // reason; the file is kept aside and the defaults stay, the volumes and
      // mouse switch as they were.
      const size_t at = ("\n" + form.text).find(std::string("\n") + form.at);
      ASSERT_NE(at, std::string::npos);
      const auto line = std::count(form.text.begin(), form.text.begin() + ptrdiff_t(at), '\n') + 1;
      setMasterMusicVolume(0.5f);
      useMouse = false;
      testing::internal::CaptureStderr();
      read();
      const std::string path = root + "save/key.ini";
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                path + " is damaged; it is kept as " + path +
                    ".damaged, and the game starts with the default keys and volumes.\n" + form.fatal +
                    "\nin key.ini(" + std::to_string(line) + ")\n");
      EXPECT_EQ(readTestFile(path + ".damaged"), form.text);
      EXPECT_FALSE(std::filesystem::exists(path));
      std::filesystem::remove(path + ".damaged");
      expectTable(defaults, form.name);
      EXPECT_EQ(getMasterMusicVolume(), 0.5f);
      EXPECT_EQ(getMasterSFXVolume(), 1.0f);
      EXPECT_FALSE(useMouse);
      reset();
      continue;
    }
    reset();
    read();
    const std::string name = form.name;
    if (name == "only-music") {
      expectTable(defaults, form.name);
      EXPECT_EQ(getMasterMusicVolume(), 0.25f);
      EXPECT_EQ(getMasterSFXVolume(), 0.5f);
    } else if (name == "mouse-off") {
      EXPECT_FALSE(useMouse);
    } else if (name == "unbound-jump") {
      InputSession input;  // opened with the defaults, so the file is read again
      read();
      EXPECT_EQ(keyBindings[KF_JUMP].key, -1);
      EXPECT_FALSE(jumps(input, false));
    } else if (name == "codes-out-of-range") {
      InputSession input;
      read();
      // Stored as read, but neither a key nor a pad button jumps any more.
      EXPECT_EQ(keyBindings[KF_JUMP].key, 300);
      EXPECT_EQ(keyBindings[KF_JUMP].pad, 200);
      EXPECT_EQ(keyBindings[KF_JUMP].mouse, 8);
      EXPECT_FALSE(jumps(input, true));
    }
  }
  InputSession input;
  EXPECT_TRUE(jumps(input, false));
  EXPECT_TRUE(jumps(input, true));
}

// Processor seconds of this process and of its children that have ended.
double processorSecondsWithChildren() {
  double seconds = 0;
  for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage use{};
    getrusage(who, &use);
    seconds += double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  }
  return seconds;
}

// A file of a million sections (16 MB) took 1.3 GB and ten seconds to read
// at start-up; it is set aside at once for its size.
TEST_F(KeyIniTest, AFileOfAMillionSectionsIsRefusedQuickly) {
  std::string text;
  text.reserve(17 << 20);
  char section[32];
  for (int i = 0; i < 1000000; ++i) text.append(section, size_t(std::snprintf(section, sizeof section, "[s%i]\nk = 1\n", i)));
  put("save/key.ini", text);
  // Processor time: a loaded machine stretches the wall time far beyond it.
  const double start = processorSecondsWithChildren();
  testing::internal::CaptureStderr();
  read();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_LT(processorSecondsWithChildren() - start, 5.0);
  EXPECT_NE(said.find("key.ini.damaged, and the game starts with the default keys and volumes.\nkey.ini: " +
                      std::to_string(text.size()) + " bytes, more than the 2097152 an INI file may hold.\n"),
            std::string::npos)
      << said;
}

TEST_F(KeyIniTest, TheSaveFolderWinsOverTheMediaFolder) {
  put("media/key.ini", "[mouse]\nuseMouse = 0\n[music]\nmusicVolume = 0.1\nsfxVolume = 0.2\n");
  read();
  EXPECT_FALSE(useMouse);
  EXPECT_EQ(getMasterMusicVolume(), 0.1f);

  put("save/key.ini", "[music]\nmusicVolume = 0.6\nsfxVolume = 0.4\n");
  useMouse = true;
  read();
  EXPECT_TRUE(useMouse) << "the media folder's file was read too";
  EXPECT_EQ(getMasterMusicVolume(), 0.6f);
  EXPECT_EQ(getMasterSFXVolume(), 0.4f);
}

// A damaged copy in the media folder is not the player's to move: the game
// starts with the defaults and says so.
TEST_F(KeyIniTest, ADamagedMediaCopyStaysAndTheDefaultsAreUsed) {
  put("media/key.ini", "[qwerty]\nKF_JUMP_key = x1\n");
  keyBindings[KF_JUMP].key = 7;
  testing::internal::CaptureStderr();
  read();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("key.ini is damaged; the game starts with the default keys and volumes.\n", 0), 0u) << said;
  EXPECT_NE(said.find("in key.ini(2)\n"), std::string::npos) << said;
  EXPECT_EQ(keyBindings[KF_JUMP].key, int32_t(kSpace));
  EXPECT_TRUE(std::filesystem::exists(root + "media/key.ini"));
}

TEST_F(KeyIniTest, WithoutAFileNothingChangesAndNothingIsPrinted) {
  keyBindings[KF_FPP].key = 99;
  setMasterSFXVolume(0.3f);
  testing::internal::CaptureStderr();
  std::string printed;
  read(&printed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(keyBindings[KF_FPP].key, 99);
  EXPECT_EQ(getMasterSFXVolume(), 0.3f);
  EXPECT_TRUE(useMouse);
}

TEST_F(KeyIniTest, KeyNamesComeFromTheKeyboardsObjects) {
  EXPECT_STREQ(getKeyName(kSpace).c_str(), "???") << "no keyboard yet";
  InputSession input;
  const struct {
    int32_t code;
    const char* name;
  } cases[] = {{57, "space"}, {1, "Escape"}, {17, "w"}, {300, "???"}, {-1, "???"}, {0, "???"}};
  for (const auto& c : cases) EXPECT_STREQ(getKeyName(c.code).c_str(), c.name) << c.code;
}

}  // namespace
