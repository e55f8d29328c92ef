#include "tools/StoryTexts.h"

#include <cstring>

#include "tools/GameMedia.h"

namespace demo {

const StoryText kSpokenTexts[kSpokenLines] = {
    {"snow_line1",
     {"Brrr! Welcome to the snowfield!", "Brrr! Witaj na śnieżnej równinie!", "Brrr ! Bienvenue dans la plaine !",
      "Brrr! Willkommen im Schneefeld!", "Brrr! Benvenuto nella piana!", "¡Brrr! ¡Bienvenido a la llanura!"}},
    {"snow_line2",
     {"The storm blew my ice crystals away.", "Burza rozwiała moje lodowe kryształy.",
      "La tempête a emporté mes cristaux.", "Der Sturm hat meine Eiskristalle verweht.",
      "La bufera ha disperso i miei cristalli.", "La tormenta se llevó mis cristales."}},
    {"snow_line3",
     {"Five of them lie here in the snow.", "Pięć z nich leży tu w śniegu.", "Il y en a cinq ici, dans la neige.",
      "Fünf davon liegen hier im Schnee.", "Cinque sono qui, nella neve.", "Hay cinco aquí, en la nieve."}},
};

namespace {

const StoryText kStoryTexts[] = {
    {"snow_question",
     {"Will you gather them for me?", "Zbierzesz je dla mnie?", "Tu veux bien me les ramasser ?",
      "Sammelst du sie für mich?", "Me li raccogli tu?", "¿Me los recoges?"}},
    {"snow_instruction",
     {"Collect 5 crystals before the time is up!", "Zbierz 5 kryształów, zanim minie czas!",
      "Ramasse 5 cristaux avant la fin du temps !", "Sammle 5 Kristalle, bevor die Zeit um ist!",
      "Raccogli 5 cristalli prima che scada il tempo!", "¡Recoge 5 cristales antes de que acabe el tiempo!"}},
    {"snow_thanks",
     {"Thank you! They are all back.", "Dziękuję! Wszystkie wróciły.", "Merci ! Ils sont tous revenus.",
      "Danke! Jetzt sind alle wieder da.", "Grazie! Sono tornati tutti.", "¡Gracias! Ya están todos."}},
    {"snow_too_late",
     {"Too late! They have melted away.", "Za późno! Wszystkie się roztopiły.", "Trop tard ! Ils ont fondu.",
      "Zu spät! Sie sind geschmolzen.", "Troppo tardi! Si sono sciolti.", "¡Demasiado tarde! Se han derretido."}},
    {"snow_to_finish",
     {"Walk on to the finish line.", "Idź dalej, aż do mety.", "Continue jusqu'à la ligne d'arrivée.",
      "Geh weiter bis zur Ziellinie.", "Prosegui fino al traguardo.", "Sigue hasta la línea de meta."}},
};

// The level's title and short title, under the tags of its place in the table.
const StoryText kTitle = {nullptr,
                          {"The Snowfield", "Śnieżna równina", "La Plaine enneigée", "Das Schneefeld",
                           "La Piana innevata", "La Llanura nevada"}};
const StoryText kShortTitle = {nullptr, {"Snowfield", "Równina", "Plaine", "Schneefeld", "Piana", "Llanura"}};

}  // namespace

std::string storyLanguageEntries() {
  static const char* const kCodes[6] = {"en", "pl", "fr", "de", "it", "es"};
  std::string text = "// The snow level.\n";
  const auto entry = [&](const std::string& tag, const StoryText& t) {
    text += "[" + tag + "]\n";
    for (int32_t l = 0; l < 6; ++l) text += std::string(kCodes[l]) + " = \"" + t.text[l] + "\"\n";
  };
  int32_t number = 1;
  while (std::strcmp(kLevelNames[number - 1], "snow") != 0) ++number;
  entry("level_" + std::to_string(number), kTitle);
  entry("level_" + std::to_string(number) + "_short", kShortTitle);
  for (const StoryText& t : kSpokenTexts) entry(t.tag, t);
  for (const StoryText& t : kStoryTexts) entry(t.tag, t);
  return text;
}

}  // namespace demo
