// The language file the game ships: every text is there in each of the six
// languages of the start-up dialog, and the product application builds its
// menus and level titles from it in each of them without a missing text.
#include <gtest/gtest.h>

#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "core/Lang.h"
#include "tests/support/stream_capture.h"
#include "tests/zib2game/gamelet_fixture.h"
#include "tools/DemoMedia.h"
#include "tools/GameMedia.h"
#include "tools/GameTexts.h"

namespace {

// Texts of the options pages' controls.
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

// The file's six languages, in its order, with what the main page and the
// level titles read in each.
const struct LanguageTexts {
  const char* code;
  const char16_t* exit;
  const char16_t* options;
  const char16_t* hub;
  const char16_t* meadow;
  const char16_t* orchardShort;
  const char16_t* arena;
} kLanguageTexts[] = {
    {"en", u"Exit", u"Options", u"The Harbour", u"The Meadow", u"Orchard", u"The Arena"},
    {"pl", u"Wyjście", u"Opcje", u"Port", u"Łąka", u"Sad", u"Arena"},
    {"fr", u"Quitter", u"Options", u"Le Port", u"La Prairie", u"Verger", u"L'Arène"},
    {"de", u"Beenden", u"Optionen", u"Der Hafen", u"Die Wiese", u"Obstgarten", u"Die Arena"},
    {"it", u"Esci", u"Opzioni", u"Il Porto", u"Il Prato", u"Frutteto", u"L'Arena"},
    {"es", u"Salir", u"Opciones", u"El Puerto", u"La Pradera", u"Huerto", u"La Arena"},
};

class ContentLanguageInEach : public ContentLanguageTest, public testing::WithParamInterface<LanguageTexts> {};

// The program's own runs build them in English.
TEST_P(ContentLanguageInEach, TheGameBuildsItsMenusAndTitles) {
  const LanguageTexts& language = GetParam();
  std::string table;
  for (const char* level : demo::kLevelNames) table += std::string("+level:\"") + level + "\"\n";
  writeScrambled("levels.ini", table);
  writeScrambled("items.ini", "; no items\n");
  theLang.setLanguage(eString(language.code));
  make();
  {
    StreamCapture log(std::clog), out(std::cout);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gamelet->init());
    testing::internal::GetCapturedStdout();
  }
  // The hub first: new game, load, options and exit on the main page.
  EXPECT_EQ(std::u16string(gamelet->_exitItem._text.c_str()), language.exit);
  EXPECT_EQ(std::u16string(gamelet->_optionsItem._text.c_str()), language.options);
  EXPECT_EQ(std::u16string(theGame.level(0)->_title.c_str()), language.hub);
  EXPECT_EQ(std::u16string(theGame.level(1)->_title.c_str()), language.meadow);
  EXPECT_EQ(std::u16string(theGame.level(2)->_shortTitle.c_str()), language.orchardShort);
  EXPECT_EQ(std::u16string(theGame.level(6)->_title.c_str()), language.arena);
}

INSTANTIATE_TEST_SUITE_P(Languages, ContentLanguageInEach, testing::ValuesIn(kLanguageTexts),
                         [](const testing::TestParamInfo<LanguageTexts>& info) { return info.param.code; });

TEST_F(ContentLanguageTest, EveryTextIsThereInEachLanguage) {
  ASSERT_EQ(theLang.languages().count, int32_t(std::size(kLanguageTexts)));
  for (int32_t l = 0; l < theLang.languages().count; ++l)
    EXPECT_STREQ(theLang.languages()[l].c_str(), kLanguageTexts[l].code);
  for (const eLangEntry& entry : theLang.entries())
    for (int32_t l = 0; l < theLang.languages().count; ++l)
      EXPECT_FALSE(entry.texts[l].isEmpty()) << entry.tag.c_str() << " has no text in " << theLang.languages()[l].c_str();
  // Each level of the table has both titles.
  for (size_t i = 0; i < std::size(demo::kLevelNames); ++i)
    for (const char* suffix : {"", "_short"}) {
      const std::string tag = "level_" + std::to_string(i + 1) + suffix;
      EXPECT_NE(theLang.lookup(eString(tag.c_str())), nullptr) << demo::kLevelNames[i] << " has no " << tag;
    }
  for (const char* key : kContentLanguageOptionKeys) EXPECT_NE(theLang.lookup(eString(key)), nullptr) << key;
  for (const char* key : kMenuKeys) EXPECT_NE(theLang.lookup(eString(key)), nullptr) << key;
}

// The arena's two score boxes each name their game, in every language: the
// bee's box its record and the bee, the ball game's box the game over its
// numbers.
TEST_F(ContentLanguageTest, TheArenasScoreBoxesNameTheirGames) {
  const struct {
    const char* code;
    const char16_t *record, *bee, *ballGame;
  } words[] = {
      {"en", u"Record", u"Bee", u"Baseball"},   {"pl", u"Rekord", u"Pszczoła", u"Bejsbol"},
      {"fr", u"Record", u"Abeille", u"Base-ball"}, {"de", u"Rekord", u"Biene", u"Baseball"},
      {"it", u"Record", u"Ape", u"Baseball"},    {"es", u"Récord", u"Abeja", u"Béisbol"},
  };
  ASSERT_EQ(std::size(words), std::size(kLanguageTexts));
  for (const auto& w : words) {
    SCOPED_TRACE(w.code);
    theLang.setLanguage(eString(w.code));
    EXPECT_EQ(std::u16string(theLang.convert(eString("strzelnica_rekord")).c_str()), w.record);
    EXPECT_EQ(std::u16string(theLang.convert(eString("arena_bee")).c_str()), w.bee);
    EXPECT_EQ(std::u16string(theLang.convert(eString("arena_baseball")).c_str()), w.ballGame);
  }
  theLang.setLanguage(eString("en"));
}

// Words a language shares with English; every other game text reads
// differently from the English one.
TEST_F(ContentLanguageTest, NoGameTextIsLeftInEnglish) {
  const std::set<std::pair<std::string, std::string>> shared = {
      {"options", "fr"},      {"menu_no", "it"},  {"menu_no", "es"},           {"strzelnica_rekord", "fr"},
      {"strzelnica_rekord", "it"}, {"arena_baseball", "de"}, {"arena_baseball", "it"}, {"race_place", "fr"},
  };
  for (const demo::Text& text : demo::gameTexts())
    for (int32_t l = 1; l < demo::kLanguageCount; ++l)
      if (!shared.count({text.tag, demo::kLanguageCodes[l]})) {
        EXPECT_STRNE(text.text[l], text.text[0]) << text.tag << " is English in " << demo::kLanguageCodes[l];
      }
  // The arena's short title is the same word in four of them.
  for (const demo::LevelTitle& level : demo::levelTitles())
    for (int32_t l = 1; l < demo::kLanguageCount; ++l) {
      EXPECT_STRNE(level.title[l], level.title[0]) << level.level << " in " << demo::kLanguageCodes[l];
      if (std::string(level.level) != "arena" || std::string(demo::kLanguageCodes[l]) == "fr") {
        EXPECT_STRNE(level.shortTitle[l], level.shortTitle[0]) << level.level << " in " << demo::kLanguageCodes[l];
      }
    }
}

}  // namespace
