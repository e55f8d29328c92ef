// The language file the game ships: every text the game flow translates is
// there in English and Polish, and the product application builds its menus
// and level titles from it without a missing text.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "core/Lang.h"
#include "tests/support/stream_capture.h"
#include "tests/zib2game/gamelet_fixture.h"
#include "tools/DemoMedia.h"
#include "tools/GameMedia.h"

namespace {

// Texts no landed code asks for yet: the options pages' controls.
const char* const kContentLanguageOptionKeys[] = {
    "KF_JUMP",      "KF_PUNCH",     "KF_ROLL",       "KF_THROW",       "KF_STRAFE",      "KF_FPP",
    "KF_RESET_CAMERA", "KF_FORWARD", "KF_BACKWARD",  "KF_LEFT",        "KF_RIGHT",       "KF_RFORWARD",
    "KF_RBACKWARD", "KF_RLEFT",     "KF_RRIGHT",     "press_new_key",  "vibrations_on",  "vibrations_off",
    "sound_volume", "music_volume", "ps2_calibrate_screen",
};

class ContentLanguageTest : public GameletTest {
 protected:
  void SetUp() override {
    GameletTest::SetUp();
    const demo::Bytes file = demo::languageFile();
    theLang.loadMemory("lang_pc.ini", file.data(), int32_t(file.size()));
  }
};

// In Polish; the program's own runs build them in English.
TEST_F(ContentLanguageTest, TheGameBuildsItsMenusAndTitlesFromThePolishTexts) {
  std::string table;
  for (const char* level : demo::kLevelNames) table += std::string("+level:\"") + level + "\"\n";
  writeScrambled("levels.ini", table);
  writeScrambled("items.ini", "; no items\n");
  theLang.setLanguage(eString("pl"));
  make();
  {
    StreamCapture log(std::clog), out(std::cout);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gamelet->init());
    testing::internal::GetCapturedStdout();
  }
  // Three levels: new race, options and exit on the main page.
  EXPECT_EQ(std::u16string(gamelet->_exitItem._text.c_str()), u"Wyjście");
  EXPECT_EQ(std::u16string(gamelet->_optionsItem._text.c_str()), u"Opcje");
  EXPECT_EQ(std::u16string(theGame.level(0)->_title.c_str()), u"Łąka");
  EXPECT_EQ(std::u16string(theGame.level(1)->_shortTitle.c_str()), u"Sad");
}

TEST_F(ContentLanguageTest, TheOptionsControlsHaveTheirTextsInBothLanguages) {
  for (const char* key : kContentLanguageOptionKeys) {
    const eLangEntry* entry = theLang.lookup(eString(key));
    ASSERT_NE(entry, nullptr) << key;
    for (int32_t l = 0; l < 2; ++l) EXPECT_FALSE(entry->texts[l].isEmpty()) << key << " " << l;
  }
}

}  // namespace
