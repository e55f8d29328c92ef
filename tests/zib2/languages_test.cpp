// The game in each language of the start-up dialog: the pause menu's main
// page, read back from the frame log's page texts and from a screenshot's
// glyph rows, shows that language's words, and each language loads the
// first level from its own section of the pack.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/io/Archive.h"
#include "hud/BuiltInFont.h"
#include "hud/Font.h"
#include "tests/zib2/demo_run_fixture.h"

namespace {

struct MainPage {
  const char* code;
  // The shown items, top to bottom, as the frame log writes them (UTF-8)
  // and as the font measures them.
  std::vector<std::string> logged;
  std::vector<std::u16string> drawn;
};
const MainPage kMainPages[] = {
    {"en", {"New game", "Options", "Exit"}, {u"New game", u"Options", u"Exit"}},
    {"pl", {"Nowa gra", "Opcje", "Wyjście"}, {u"Nowa gra", u"Opcje", u"Wyjście"}},
    {"fr", {"Nouvelle partie", "Options", "Quitter"}, {u"Nouvelle partie", u"Options", u"Quitter"}},
    {"de", {"Neues Spiel", "Optionen", "Beenden"}, {u"Neues Spiel", u"Optionen", u"Beenden"}},
    {"it", {"Nuova partita", "Opzioni", "Esci"}, {u"Nuova partita", u"Opzioni", u"Esci"}},
    {"es", {"Nueva partida", "Opciones", "Salir"}, {u"Nueva partida", u"Opciones", u"Salir"}},
};

// The item column's text pixels: light grey to white, where the backdrop is
// blue with paler clouds and the select bar yellow.
bool glyphPixel(uint32_t c) {
  const int r = channel(c, 0), g = channel(c, 1), b = channel(c, 2);
  return r > 170 && g > 170 && std::abs(r - g) < 25 && std::abs(g - b) < 25;
}

// The rows of text across the whole window, top to bottom: each its first
// and last pixel row and its rightmost text pixel. Rows of pixels less than
// a glyph's gap apart (the dot over an i) are one row of text. A word drawn
// anywhere else on the page (a label, a picture's caption) makes a row of
// its own or widens an item's.
struct GlyphRow {
  int32_t top = 0, bottom = 0, right = 0;
};
std::vector<GlyphRow> glyphRows(const eBitmap* shot) {
  std::vector<GlyphRow> rows;
  for (int32_t y = 0; y < shot->_height; ++y) {
    int32_t right = -1;
    for (int32_t x = 0; x < shot->_width; ++x)
      if (glyphPixel(pixel(shot, x, y))) right = x;
    if (right < 0) continue;
    if (rows.empty() || y - rows.back().bottom > 6) rows.push_back({y, y, right});
    rows.back().bottom = y;
    rows.back().right = std::max(rows.back().right, right);
  }
  return rows;
}

class LanguagesRun : public GameFlowKeys {};

TEST_F(LanguagesRun, TheMainPageShowsEachLanguagesWords) {
  uint32_t size = 0;
  const uint8_t* image = builtInFontImage(&size);
  eRef<eFont> font = eKindCast<eFont>(eArchive::loadObject(eArchiveImage{image, int32_t(size)}, 84, 137));
  ASSERT_TRUE(font);
  // The game's own table: the hub first, whose pack holds the Polish
  // loading picture.
  useTheGamesTable();
  for (const MainPage& page : kMainPages) {
    SCOPED_TRACE(page.code);
    const std::string name = page.code;
    std::ofstream(root + "settings/Zib2.conf")
        << "languageID=" << name << "\nresolutionWidth=800\nresolutionHeight=600\nresolutionFullscreen=0\n";
    // Escape at frame 5 opens the page; by frame 30 its items have slid in.
    ASSERT_EQ(runWithKeys("5 1\n6\n", {"-dialog=accept", "-frames=30", "-shot=" + root + name + ".tga"}, name), 0)
        << output(name) << output(name + ".err");
    const std::string log = output(name);
    std::string expected;
    for (const std::string& text : page.logged) expected += (expected.empty() ? "\"" : " \"") + text + "\"";
    EXPECT_EQ(loggedPage(log, 30), expected);
    EXPECT_EQ(log.find("order of files has changed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Lang not found"), std::string::npos) << log;

    // Each item drawn as its text is wide: at size 0.5 from x 40 of the
    // 640-wide overlay, ending inside its last glyph's cell.
    eRef<eBitmap> picture = shot(name + ".tga");
    ASSERT_EQ(picture->_width, 800);
    const std::vector<GlyphRow> rows = glyphRows(picture.get());
    ASSERT_EQ(rows.size(), page.drawn.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::u16string& text = page.drawn[i];
      const float width = font->getTextWidth(text.c_str(), 0.5f);
      const float last = font->glyphWidth(font->glyphIndex(uint16_t(text.back()))) * 0.5f;
      EXPECT_GT(rows[i].right, int32_t((40 + width - last) * 1.25f)) << i;
      EXPECT_LE(rows[i].right, int32_t((40 + width) * 1.25f)) << i;
    }
  }
}

// Each level first in each language: the level table in the save folder
// names it alone (the game's own table for the hub), as the course runs
// write it. The Polish game reads every level's loading picture from its
// own name in the pack's Polish section. One entry of the suite a level.
class FirstLevelRun : public GameFlowKeys, public ::testing::WithParamInterface<const char*> {};

TEST_P(FirstLevelRun, LoadsInEveryLanguage) {
  const std::string level = GetParam();
  if (level == "hub")
    useTheGamesTable();
  else
    playAlone(level, 2);
  for (const MainPage& page : kMainPages) {
    const std::string name = page.code;
    SCOPED_TRACE(name);
    std::ofstream(root + "settings/Zib2.conf")
        << "languageID=" << name << "\nresolutionWidth=800\nresolutionHeight=600\nresolutionFullscreen=0\n";
    ASSERT_EQ(runWithKeys("1\n", {"-dialog=accept", "-frames=2", "-shot=" + root + name + ".tga@load"}, name), 0)
        << output(name) << output(name + ".err");
    const std::map<int, std::string> lines = frames(name);
    ASSERT_EQ(lines.count(2), 1u) << output(name);
    EXPECT_NE(lines.at(2).find(" level " + level + " "), std::string::npos) << lines.at(2);
    // Its loading screen shows its own picture, the language's: the marks
    // of its place in the game's table.
    EXPECT_EQ(loadingPlaceMarks(shot(name + ".tga")), demo::levelPlace(level)) << root << name << ".tga";
    EXPECT_EQ(output(name).find("order of files has changed"), std::string::npos) << output(name);
  }
}

INSTANTIATE_TEST_SUITE_P(Level, FirstLevelRun, ::testing::ValuesIn(demo::kLevelNames),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
