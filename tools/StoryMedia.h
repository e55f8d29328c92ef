#pragma once
// The snow level's media: a snowfield with a few props, the snowman who
// tells its story (his actor, his voice in the six languages, his script),
// the ice crystals of his timed task, the level's loading picture, song and
// settings. The demo movie the story plays is mkavi's, written beside them
// at build time.
//
// The third level, "snow", is tools/StoryMedia (in gamemedia; its texts in six
// languages are tools/StoryTexts, in demomedia, which adds them to the language
// file): a snowfield with pines, heaps and an ice rock, five
// "scripts/crystal.def" pickups ("bonus_cristal"; each sends "crystalFound" to
// "/*/snowman"), the snowman "scripts/snowman.def" (bones "snowmanHead" and
// "snowmanJaw" for eSpeaking; eCinemaMode, eTextWriterEx, three speech eSnd
// lines "voices/snow/firefly_NN.wav" whose recordings
// "sound/voices_<lang>/snow/firefly_NNpc.wav" are written for each language,
// eAskYesNo, the countdown eTimerGadget "clock", eScreenCounter, eDemoPlayer),
// its finish line and zone, loading picture, song and settings.
#include <string>

namespace demo {

// Every loose file of the level below folder; false on the first failure.
bool writeStoryMedia(const std::string& folder);

// A hummed voice for text, its length the text's, into the sound file name
// below folder.
bool writeVoice(const std::string& folder, const std::string& name, const char* text);

}  // namespace demo
