#pragma once
// The forest, the fifth level of the game's table: its frame (floor,
// start, two medals, a checkpoint, the finish that opens the arena, the
// loading picture and song FlowMedia writes) with the forest's creatures
// and gadgets to the left and right of the course, so that a hero walking
// straight from the start to the finish passes them all.
#include <string>

namespace demo {

// The forest's scene and every file its creatures and gadgets read, below
// folder; false on the first failure.
bool writeForestMedia(const std::string& folder);

}  // namespace demo
