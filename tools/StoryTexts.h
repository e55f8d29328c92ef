#pragma once
// The snow level's story in the game's six languages: the snowman's lines,
// his question and the writer's instructions (its title is a row of
// levelTitles()).
#include <cstdint>
#include <span>

#include "tools/GameTexts.h"

namespace demo {

// The number of spoken lines: the first rows of storyTexts(), in the order
// the snowman says them.
inline constexpr int32_t kSpokenLines = 3;

// Every text of the story.
std::span<const Text> storyTexts();

}  // namespace demo
