#pragma once
// The game's flow around the two courses: the hub, where a board opens the
// level panel, and the frames of the later levels: a floor, the hero's
// start, two medals, the finish with its level changer, a loading picture
// naming the level in the six languages and a song of its own. A finish
// opens the level after it and shows the statistics; the last level's
// finish rolls the credits, which lead back to the hub.
#include <functional>
#include <string>

class eGroup;

namespace demo {

// Every loose file of the hub and the frames below folder; false on the
// first failure.
bool writeFlowMedia(const std::string& folder);
// The frame of the level of that name (its floor, start, medals and
// finish) with fill's objects under its lit group; false for a name that
// has no frame.
bool writeFrame(const std::string& folder, const char* name, const std::function<void(eGroup*)>& fill);

}  // namespace demo
