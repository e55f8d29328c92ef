// The option commands through the product application: the key
// configuration's copies between the binding table and the controls page,
// the sound page's volumes with key.ini written on accept, the options' backup and
// restore, and the screen-position page's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/AudioServices.h"
#include "app/KeyBindings.h"
#include "app/Vibrate.h"
#include "audio/Voice.h"
#include "core/io/Directories.h"
#include "platform/writepaths.h"
#include "tests/support/stream_capture.h"
#include "tests/zib2game/gamelet_fixture.h"

namespace {

// The application over six levels, the option values put back afterwards.
class OptionsCommandTest : public GameletTest {
 protected:
  void SetUp() override {
    GameletTest::SetUp();
    initWithLevels(6);
  }
  void TearDown() override {
    setDefaultKeyBindings();
    setMasterSFXVolume(savedSfx);
    setMasterMusicVolume(savedMusic);
    vibrationEnabled = savedVibration;
    forceMonoOutput = savedMono;
    screenOffsetX = screenOffsetY = 0;
    GameletTest::TearDown();
  }
  std::string quietly(void (eInteractiveMIG::*step)(), eInteractiveMIG& control) {
    testing::internal::CaptureStdout();
    (control.*step)();
    return testing::internal::GetCapturedStdout();
  }

  const float savedSfx = getMasterSFXVolume();
  const float savedMusic = getMasterMusicVolume();
  const bool savedVibration = vibrationEnabled;
  const uint8_t savedMono = forceMonoOutput;
};

TEST_F(OptionsCommandTest, KeyCommandsCopyBetweenTheTableAndTheControls) {
  eKeyConfigMenuGroup& jump = gamelet->_keyControls[0];
  eKeyConfigMenuGroup& left = gamelet->_keyControls[9];
  ASSERT_EQ(left._action, KF_LEFT);
  EXPECT_EQ(jump._keyCode, 0x39) << "built from the table";
  keyBindings[KF_JUMP].key = 0x2C;
  keyBindings[KF_LEFT].mouse = 1;
  dispatch(1521);
  EXPECT_EQ(jump._keyCode, 0x2C) << "the table of the moment the page opens";
  EXPECT_EQ(left._mouseButton, 1);

  // A key item's own command, and cancel, change nothing.
  jump._keyCode = 0x2D;
  left._padCode = 0x5082;
  left._mouseButton = -1;
  for (int32_t command : {1280, 1300, 1535}) dispatch(command);
  EXPECT_EQ(keyBindings[KF_JUMP].key, 0x2C);
  EXPECT_EQ(keyBindings[KF_LEFT].pad, 0x5088);
  EXPECT_FALSE(gamelet->_keyIniDirty);

  // Accept and the defaults write key.ini at once, so a failure can be shown.
  const std::string keyIni = writeTarget(getSaveDir().c_str(), "key.ini", false);
  dispatch(1534);
  EXPECT_EQ(keyBindings[KF_JUMP].key, 0x2D);
  EXPECT_EQ(keyBindings[KF_LEFT].pad, 0x5082);
  EXPECT_EQ(keyBindings[KF_LEFT].mouse, -1);
  EXPECT_EQ(keyBindings[KF_LEFT].key, 0x1E);
  EXPECT_FALSE(gamelet->_keyIniDirty) << "written";
  EXPECT_TRUE(std::filesystem::exists(keyIni));

  std::filesystem::remove(keyIni);
  dispatch(1522);
  EXPECT_EQ(keyBindings[KF_JUMP].key, 0x39);
  EXPECT_EQ(keyBindings[KF_LEFT].pad, 0x5088);
  EXPECT_FALSE(gamelet->_keyIniDirty);
  EXPECT_TRUE(std::filesystem::exists(keyIni));
  EXPECT_EQ(jump._keyCode, 0x2D) << "the controls take the defaults with the next 1521";
}

TEST_F(OptionsCommandTest, TheSoundPageTakesTheVolumesInTenthsAndCancelRestoresThem) {
  eSoundVolumeCounter& sfx = gamelet->_soundVolumeCounter;
  eMusicVolumeCounter& music = gamelet->_musicVolumeCounter;
  const struct {
    float volume;
    int32_t tenths;
  } cases[] = {{1, 10}, {0.84f, 8}, {0.85f, 9}, {0.05f, 1}, {0.04f, 0}, {0, 0}, {0.95f, 9} /* 0.9499999881 */};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    setMasterSFXVolume(c.volume);
    setMasterMusicVolume(c.volume);
    dispatch(23282);
    EXPECT_EQ(sfx._value, c.tenths);
    EXPECT_EQ(music._value, c.tenths);
  }
  setMasterSFXVolume(0.3f);
  setMasterMusicVolume(0.7f);
  dispatch(23282);
  quietly(&eInteractiveMIG::inc, sfx);
  quietly(&eInteractiveMIG::dec, music);
  EXPECT_EQ(getMasterSFXVolume(), 0.4f);
  EXPECT_EQ(getMasterMusicVolume(), 0.6f);
  dispatch(1456);
  EXPECT_EQ(sfx._value, 3);
  EXPECT_EQ(music._value, 7);
  EXPECT_EQ(getMasterSFXVolume(), 0.3f);
  EXPECT_EQ(getMasterMusicVolume(), 0.7f);

  // Accept keeps the values, and key.ini holds them at once.
  quietly(&eInteractiveMIG::inc, music);
  const std::string printed = dispatch(1457);
  const std::string prefix = "eZib2Gamelet::saveIniFile(): iniFileName: ";
  ASSERT_EQ(printed.rfind(prefix, 0), 0u) << printed;
  std::ifstream file(printed.substr(prefix.size(), printed.find('\n') - prefix.size()));
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("[music]\nmusicVolume = 0.8\nsfxVolume = 0.3\n"), std::string::npos) << text.str();
  EXPECT_FALSE(gamelet->_saveNotice.isShown());
}

// An accept whose key.ini cannot be written: the failure is on screen, the
// older file stays, and the exit tries again.
TEST_F(OptionsCommandTest, AKeyIniThatCannotBeWrittenIsShownAndTriedAgainAtExit) {
  const std::string path = writeTarget(getSaveDir().c_str(), "key.ini", false);
  std::filesystem::create_directories(path + "/x");
  testing::internal::CaptureStderr();
  dispatch(1457);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("(Is a directory)"), std::string::npos);
  EXPECT_TRUE(gamelet->_saveNotice.isShown());
  EXPECT_TRUE(gamelet->_saveNotice.text() == gamelet->_memoryCardTexts.saveFailed);
  EXPECT_TRUE(gamelet->_keyIniDirty);
  // The notice stays four seconds of play.
  gamelet->_saveNotice.advance(3.9f);
  EXPECT_TRUE(gamelet->_saveNotice.isShown());
  gamelet->_saveNotice.advance(0.2f);
  EXPECT_FALSE(gamelet->_saveNotice.isShown());
  std::filesystem::remove_all(path);
  testing::internal::CaptureStdout();
  {
    StreamCapture out(std::cout), log(std::clog);
    delete gamelet;
  }
  gamelet = nullptr;
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

// key.ini at exit on a save folder that cannot take it (a folder where the
// file would be: folder modes would not stop a test run as root): the failed
// write is reported and the application goes as usual, not by a fatal error.
TEST_F(OptionsCommandTest, AKeyIniThatCannotBeWrittenAtExitIsReported) {
  const std::string path = writeTarget(getSaveDir().c_str(), "key.ini", false);
  std::filesystem::create_directories(path + "/x");
  gamelet->_keyIniDirty = true;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    StreamCapture out(std::cout), log(std::clog);
    delete gamelet;
  }
  gamelet = nullptr;
  const std::string said = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(said, "WARNING: could not write the key bindings: cannot save file '" + path +
                      "' (Is a directory); the game goes on.\n");
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(OptionsCommandTest, EnteringTheOptionsBacksUpTheVibrationAndRestoreReturnsAllFour) {
  eVibrationOnOff& vibration = gamelet->_vibrationSwitch;
  EXPECT_TRUE(vibration._on) << "on from the start";
  vibrationEnabled = false;
  EXPECT_EQ(dispatch(1440), " MC_CONFIG_ENTER ");
  EXPECT_FALSE(vibration._on);
  setMasterSFXVolume(0.5f);
  setMasterMusicVolume(0.2f);
  dispatch(23282);

  quietly(&eInteractiveMIG::inc, vibration);
  quietly(&eInteractiveMIG::inc, gamelet->_soundModeSwitch);
  quietly(&eInteractiveMIG::dec, gamelet->_soundVolumeCounter);
  quietly(&eInteractiveMIG::inc, gamelet->_musicVolumeCounter);
  ASSERT_TRUE(vibrationEnabled);
  ASSERT_EQ(forceMonoOutput, 1);
  dispatch(1442);
  EXPECT_FALSE(vibrationEnabled);
  EXPECT_FALSE(vibration._on);
  EXPECT_EQ(forceMonoOutput, 0) << "the sound mode's backup is its first value";
  EXPECT_EQ(getMasterSFXVolume(), 0.5f);
  EXPECT_EQ(getMasterMusicVolume(), 0.2f);
}

TEST_F(OptionsCommandTest, TheScreenPageBacksUpOnEnterAndRestoresOnCancel) {
  eSCMenu& screen = gamelet->_screenPage;
  screen._offsetX = 3;
  screen._offsetY = -4;
  EXPECT_EQ(dispatch(1474), "MC_SC_ENTERbackupValue: (3, -4)\n");
  screen._offsetX = 25;
  screen._offsetY = 20;
  testing::internal::CaptureStdout();
  screen.setScreenPos();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(dispatch(1472), "MC_SC_ACCEPT");
  EXPECT_EQ(screenOffsetX, 50);
  EXPECT_EQ(screenOffsetY, -40);
  EXPECT_EQ(dispatch(1473), "MC_SC_CANCELrestoreBackupValue (3, -4)\n eScreenCalibrateMIG::setScreenPos() (6, 8)\n");
  EXPECT_EQ(screenOffsetX, 6);
  EXPECT_EQ(screenOffsetY, 8);
}

}  // namespace
