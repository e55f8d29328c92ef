#pragma once
// The snow level's media: a snowfield with a few props, the snowman who
// tells its story (his actor, his voice in the six languages, his script),
// the ice crystals of his timed task, the level's loading picture, song and
// settings. The demo movie the story plays is mkavi's, written beside them
// at build time.
#include <string>

namespace demo {

// Every loose file of the level below folder; false on the first failure.
bool writeStoryMedia(const std::string& folder);

// A hummed voice for text, its length the text's, into the sound file name
// below folder.
bool writeVoice(const std::string& folder, const std::string& name, const char* text);

}  // namespace demo
