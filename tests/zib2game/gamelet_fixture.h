#pragma once
// The product application over a private media folder: a level table, a
// language table with the texts start-up translates, the offline game
// service, the test window at 640 x 480, the game progress and the question
// pool put back; the menu node's media.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/SteamAccess.h"
#include "app/WindowServices.h"
#include "core/Lang.h"
#include "core/Scramble.h"
#include "platform/steamFake.h"
#include "render/Bitmap.h"
#include "render/bmpio.h"
#include "scene/Scene.h"
#include "tests/app/program_receivers.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"
#include "tests/support/stream_capture.h"
#include "tools/WavForms.h"
#include "zib2/game/CameraHooks.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/Zib2Gamelet.h"
#include "zib2/menu/Menu.h"
#include "zib2/menu/Question.h"

// The menu's sounds and its seven pictures (compiled on the way) below the folder.
inline void writeGameletMenuMedia(const std::string& root) {
  std::filesystem::create_directories(root + "sound");
  WavSpec silence;
  silence.data = pcm16({0, 0, 0, 0});
  const std::vector<uint8_t> wav = wavBytes(silence);
  for (const char* name : {"mnu_move.wav", "mnu_entr.wav", "mnu_app.wav", "mnu_cheat.wav", "mnu_music.wav"})
    std::ofstream(root + "sound/" + name, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                                  std::streamsize(wav.size()));
  std::filesystem::create_directories(root + "menu/projekt");
  for (const char* name : eMenu::kPictureNames) {
    if (!name) continue;
    eRef<eBitmap> picture = new eBitmap(4, 4, eBitmap::RGB8);
    picture->clear(0x20, 0x40, 0x60, 0xFF);
    tgaSave((root + "menu/" + name).c_str(), picture.get());
  }
}

class GameletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedGame = theGame;
    theGame = eLevelList();
    savedLang = theLang;
    questionItems = question::tempItemsUsed();
    loadGameletLanguage();
    ASSERT_TRUE(folders.enter("gamelet"));
    // Without the camera library's seam: the levels' heroes get a plain observer.
    savedCameraHooks = theCameraHooks;
    theCameraHooks = eCameraHooks();
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    glDepthFunc(GL_LEQUAL);  // as the window shell sets it
    setWindowHandle(eWindowHandle(0x400001));
    setSteamService(&steam);
    steamInit();
  }
  void TearDown() override {
    delete gamelet;
    question::releaseTempItems(questionItems);
    unregisterProgramReceivers();
    setSteamService(nullptr);
    setWindowHandle(eWindowHandle::none);
    eScene::setCurrent(previousScene);
    folders.leave();
    theLang = savedLang;
    theGame = savedGame;
    theCameraHooks = savedCameraHooks;
  }
  // A scrambled text file below the media folder, as the game's ini files are.
  void writeScrambled(const char* name, std::string text) {
    scrambleBytes(text.data(), int32_t(text.size()));
    std::ofstream(folders.root() + name, std::ios::binary) << text;
  }
  void writeLevels(std::initializer_list<const char*> names) {
    std::string text = "; the table\n";
    for (const char* name : names) text += std::string("+level:\"") + name + "\"\n";
    writeScrambled("levels.ini", text);
    writeScrambled("items.ini", "; no items\n");
  }
  eZib2Gamelet* make() {
    gamelet = new eZib2Gamelet;
    return gamelet;
  }
  // The command as the menu hands it in, carried out at once as the present
  // carries it out; what it printed.
  std::string dispatch(int32_t command) {
    gamelet->menuCallback(command);
    StreamCapture out(std::cout), log(std::clog);
    testing::internal::CaptureStdout();
    gamelet->dispatchCommand();
    return testing::internal::GetCapturedStdout();
  }
  // The application initialised over a table of n levels named "l1" ...
  void initWithLevels(int32_t n) {
    theGame = eLevelList();
    std::string table = "; the table\n";
    for (int32_t i = 1; i <= n; ++i) table += "+level:\"l" + std::to_string(i) + "\"\n";
    writeScrambled("levels.ini", table);
    writeScrambled("items.ini", "; no items\n");
    make();
    StreamCapture log(std::clog), out(std::cout);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gamelet->init());
    testing::internal::GetCapturedStdout();
  }
  // The menus' text keys, each translated to itself.
  static constexpr const char* kMenuKeys[] = {
      "credits",           "new_game",    "new_race",         "back",          "load_game",
      "save_game",         "back_to_hub", "abandon",          "options",       "exit",
      "cancel_load",       "cancel_save", "controls",         "accept",        "defaults",
      "cancel",            "sound",       "menu_yes",         "menu_no",       "are_you_sure_exit",
      "are_you_sure_abandon", "arey_you_sure_back_to_hub", "are_you_sure_to_overwrite", "are_you_sure_to_load",
      "skip_loading",      "skip_saving", "retry",            "format",      "next_level",    "replay",
      "sound_volume",      "music_volume", "KF_JUMP",         "KF_PUNCH",    "KF_ROLL",       "KF_THROW",
      "KF_STRAFE",         "KF_FPP",      "KF_RESET_CAMERA",  "KF_FORWARD",  "KF_BACKWARD",   "KF_LEFT",
      "KF_RIGHT",          "KF_RFORWARD", "KF_RBACKWARD",     "KF_RLEFT",    "KF_RRIGHT",
  };
  // English texts for the memory card, the menus, six level titles and the
  // loading line; a key named by skip is left out.
  static void loadGameletLanguage(const char* skip = "") {
    std::string text = "[lang/settings]\r\ncount = 1\r\nlang1 = en\r\n";
    std::vector<const char*> tags = {"empty_slot",   "pc_load_failed", "pc_save_failed", "card_checking",
                                     "formatting",   "boot_no_room",   "save_succes",    "loading_in_progress",
                                     "auto_save_slot"};
    tags.insert(tags.end(), std::begin(kMenuKeys), std::end(kMenuKeys));
    for (const char* tag : tags)
      if (std::string(tag) != skip) text += std::string("[") + tag + "]\r\nen = \"" + tag + "\"\r\n";
    for (int level = 1; level <= 6; ++level)
      for (const char* suffix : {"", "_short"})
        text += "[level_" + std::to_string(level) + suffix + "]\r\nen = \"level_" + std::to_string(level) + suffix +
                "\"\r\n";
    std::string bytes;
    for (char c : text) {
      bytes += c;
      bytes += '\0';
    }
    theLang.loadMemory("lang.ini", bytes.data(), int32_t(bytes.size()));
  }

  eLevelList savedGame;
  eCameraHooks savedCameraHooks;
  eLang savedLang;
  SearchFolders folders;
  eSteamFake steam;
  eScene* previousScene = eScene::getCurrent();
  eZib2Gamelet* gamelet = nullptr;
  int32_t questionItems = 0;  // the question pool's records used before the test
};
