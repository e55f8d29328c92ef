#pragma once
// The game's own texts in the six languages of the start-up dialog, as the
// language file holds them. A text is one row: its tag and its words in
// each language, in kLanguageCodes' order (UTF-8). A new text is a row in
// one of the tables below, or in a table of its own that languageEntries()
// in tools/DemoMedia.cpp writes beside them; a level's title is a row of
// levelTitles(), which the file numbers by the level's place in the level
// table. The tests refuse a text missing in a language.
#include <cstdint>
#include <span>

namespace demo {

inline constexpr int32_t kLanguageCount = 6;
// The languages in the file's order; the first is the game's default.
inline constexpr const char* kLanguageCodes[kLanguageCount] = {"en", "pl", "fr", "de", "it", "es"};

struct Text {
  const char* tag;
  const char* text[kLanguageCount];
};

struct LevelTitle {
  const char* level;  // its name in the level table
  const char* title[kLanguageCount];
  const char* shortTitle[kLanguageCount];
};

// The menus' pages, items and questions, the options' names, the storage
// messages, the loading screen's and the HUD's words.
std::span<const Text> gameTexts();
// Each level's title ("level_N") and short title ("level_N_short").
std::span<const LevelTitle> levelTitles();

}  // namespace demo
