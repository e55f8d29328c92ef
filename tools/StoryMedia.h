#pragma once
// The third level's media, the snow level "snow" (tools/StoryMedia, in
// gamemedia; its texts in six languages are tools/StoryTexts, in demomedia,
// which adds them to the language file): a snowfield with a few props (pines,
// heaps and an ice rock); the snowman who tells its story,
// "scripts/snowman.def" (his actor with the bones "snowmanHead" and
// "snowmanJaw" for eSpeaking; eCinemaMode, eTextWriterEx, three speech eSnd
// lines "voices/snow/firefly_NN.wav", his voice, whose recordings
// "sound/voices_<lang>/snow/firefly_NNpc.wav" are written for each of the six
// languages, eAskYesNo, the countdown eTimerGadget "clock", eScreenCounter,
// eDemoPlayer); the ice crystals of his timed task, five "scripts/crystal.def"
// pickups ("bonus_cristal"; each sends "crystalFound" to "/*/snowman"); the
// checkpoint posts past his task ("zib02", which his last line makes the
// checkpoint) and past the race ("zib03", which the race's end makes it); its
// finish line and zone, the level's loading picture, song and settings. The
// demo movie the story plays is mkavi's, written beside them at build time.
#include <string>

namespace demo {

struct FinishPlace;

// Every loose file of the level below folder; false on the first failure.
bool writeStoryMedia(const std::string& folder);

// The level's scene alone, "build/win32/snow.ar" below folder; false on
// failure. A test's stand-in of the level, packed with the game's other
// files of it, gives its finish another place.
bool writeSnowScene(const std::string& folder, const FinishPlace* finish = nullptr);

// A hummed voice for text, its length the text's, into the sound file name
// below folder.
bool writeVoice(const std::string& folder, const std::string& name, const char* text);

}  // namespace demo
