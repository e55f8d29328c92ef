#pragma once
// The product application over a private media folder: a level table, a
// language table with the texts start-up translates, the offline game
// service, the test window at 640 x 480 and the game progress put back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/SteamAccess.h"
#include "app/WindowServices.h"
#include "core/Lang.h"
#include "core/Scramble.h"
#include "platform/steamFake.h"
#include "scene/Scene.h"
#include "tests/app/program_receivers.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/Zib2Gamelet.h"

class GameletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedGame = theGame;
    theGame = eLevelList();
    savedLang = theLang;
    loadGameletLanguage();
    ASSERT_TRUE(folders.enter("gamelet"));
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    glDepthFunc(GL_LEQUAL);  // as the window shell sets it
    setWindowHandle(eWindowHandle(0x400001));
    setSteamService(&steam);
    steamInit();
  }
  void TearDown() override {
    delete gamelet;
    unregisterProgramReceivers();
    setSteamService(nullptr);
    setWindowHandle(eWindowHandle::none);
    eScene::setCurrent(previousScene);
    folders.leave();
    theLang = savedLang;
    theGame = savedGame;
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
  // English texts for the memory card, the level panels, six level titles and
  // the loading line.
  static void loadGameletLanguage() {
    std::string text = "[lang/settings]\r\ncount = 1\r\nlang1 = en\r\n";
    for (const char* tag : {"empty_slot", "pc_load_failed", "pc_save_failed", "card_checking", "formatting",
                            "boot_no_room", "save_succes", "loading_in_progress", "accept", "next_level", "replay",
                            "back_to_hub"})
      text += std::string("[") + tag + "]\r\nen = \"" + tag + "\"\r\n";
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
  eLang savedLang;
  SearchFolders folders;
  eSteamFake steam;
  eScene* previousScene = eScene::getCurrent();
  eZib2Gamelet* gamelet = nullptr;
};
