/*
 * Holds the snow level's story as one constant table of rows, each an id and the row's text in six
 * languages, and hands it out through storyTexts() as a span over the whole array. writeStoryMedia
 * reads the first kSpokenLines rows, one language at a time, to hum each spoken line into its
 * voice file.
 */
#include "tools/StoryTexts.h"

namespace demo {
namespace {

// Each row's six strings run in one language order (English, Polish, French, German, Italian,
// Spanish), because writeStoryMedia pairs text[l] with kLanguageCodes[l].
const Text kStoryTexts[] = {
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

}  // namespace

// The span's length comes from the array's bound, so a new row needs no count changed elsewhere.
// Rows 0 to 2 must stay the three spoken lines, in speaking order, since each is paired with
// kLineIds[i].
std::span<const Text> storyTexts() { return kStoryTexts; }

}  // namespace demo
