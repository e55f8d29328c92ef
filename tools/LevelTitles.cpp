/*
 * Builds the text of the language file's level-title entries from a fixed table. Each table row
 * holds one level's full and short titles in six languages. The level number is the row's place,
 * counted from 1. Each level gets two sections, "level_N" and then "level_N_short". Each section
 * has one quoted line per language code.
 */
#include "tools/LevelTitles.h"

namespace demo {
namespace {

// In the file's six languages: en, pl, fr, de, it, es; in table order.
struct LevelTitle {
  const char* title[6];
  const char* shortTitle[6];
};
// Row order fixes each level's number, so inserting a row renumbers every level below it.
const LevelTitle kTitles[] = {
    {{"The Harbour", "Port", "Le Port", "Der Hafen", "Il Porto", "El Puerto"},
     {"Harbour", "Port", "Port", "Hafen", "Porto", "Puerto"}},
    {{"The Meadow", "Łąka", "La Prairie", "Die Wiese", "Il Prato", "La Pradera"},
     {"Meadow", "Łąka", "Prairie", "Wiese", "Prato", "Pradera"}},
    {{"The Orchard", "Sad", "Le Verger", "Der Obstgarten", "Il Frutteto", "El Huerto"},
     {"Orchard", "Sad", "Verger", "Obstgarten", "Frutteto", "Huerto"}},
    {{"The Snowfield", "Śnieżne pole", "Le Champ de neige", "Das Schneefeld", "Il Campo di neve", "El Campo nevado"},
     {"Snow", "Śnieg", "Neige", "Schnee", "Neve", "Nieve"}},
    {{"The Lake", "Jezioro", "Le Lac", "Der See", "Il Lago", "El Lago"},
     {"Lake", "Jezioro", "Lac", "See", "Lago", "Lago"}},
    {{"The Forest", "Las", "La Forêt", "Der Wald", "La Foresta", "El Bosque"},
     {"Forest", "Las", "Forêt", "Wald", "Foresta", "Bosque"}},
    {{"The Arena", "Arena", "L'Arène", "Die Arena", "L'Arena", "La Arena"},
     {"Arena", "Arena", "Arène", "Arena", "Arena", "Arena"}},
};

}  // namespace

std::string levelTitleEntries() {
  static const char* const kCodes[6] = {"en", "pl", "fr", "de", "it", "es"};
  std::string text = "// The level table's titles.\n";
  int32_t n = 1;
  for (const LevelTitle& t : kTitles) {
    // For the second row (n = 2) this writes "[level_2]" with lines such as en = "The Meadow",
    // then "[level_2_short]" with en = "Meadow".
    for (const char* suffix : {"", "_short"}) {
      text += "[level_" + std::to_string(n) + suffix + "]\n";
      // Only the empty suffix has a zero first character, so it selects the full titles and
      // "_short" selects the short ones.
      const char* const* texts = *suffix ? t.shortTitle : t.title;
      for (int32_t l = 0; l < 6; ++l) text += std::string(kCodes[l]) + " = \"" + texts[l] + "\"\n";
    }
    ++n;
  }
  return text;
}

}  // namespace demo
