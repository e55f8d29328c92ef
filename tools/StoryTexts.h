#pragma once
// The snow level's texts in the language file's six languages (en, pl, fr,
// de, it, es, the file's order): its title on the loading screen and the
// level panels, the snowman's lines, the question and the instructions.
#include <cstdint>
#include <string>

namespace demo {

struct StoryText {
  const char* tag;
  const char* text[6];
};

// The spoken lines, in the order the snowman says them.
inline constexpr int32_t kSpokenLines = 3;
extern const StoryText kSpokenTexts[kSpokenLines];

// The snow level's entries of the language file, in its text form.
std::string storyLanguageEntries();

}  // namespace demo
