#pragma once
// The lake level: its frame (start, medals, finish) on the shore, and west
// of the shore the lake, whose jetty turns the walking hero into the motor
// boat that races three computer boats round the buoys' circle; east of the shore
// the course, with the checkpoint post "zib02" past the race, and the rain and
// pool of tools/LakeWater.h; south of it a
// flier the pad moves; the hero's binoculars of tools/LakeBinoculars.h.
#include <string>

namespace demo {

// The lake's scene and every file its boat and race read, below folder;
// false on the first failure.
bool writeLakeMedia(const std::string& folder);

}  // namespace demo
