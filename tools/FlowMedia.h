#pragma once
// The game's flow around the two courses: the hub, where a board opens the
// level panel, and the frames of the later levels: a floor, the hero's
// start, two medals, the finish with its level changer, a loading picture
// naming the level in the six languages and a song of its own. A finish
// opens the level after it and shows the statistics; the last level's
// finish rolls the credits, which lead back to the hub.
#include <string>

class eGroup;

namespace demo {

// A level that replaces its frame: the hero script its settings name, the
// nodes it adds under the frame scene's lit group and its own files.
struct OwnFrame {
  const char* name;
  const char* heroScript;
  void (*addNodes)(eGroup* lit);
  bool (*writeFiles)(const std::string& folder);
};

// Every loose file of the hub and the frames below folder; false on the
// first failure.
bool writeFlowMedia(const std::string& folder);

}  // namespace demo
