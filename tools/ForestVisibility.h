#pragma once
// The forest's switched parts, behind the hero's start: two markers shown
// and hidden by zones on his way (a start zone round the start, a switch
// across the way, and a zone that shows its part only while he is in it),
// and two rocks of one file that the level's preparation draws as one
// instanced object.
#include <string>

class eGroup;

namespace demo {

// The rocks' file, named (without ".ar") by the instancing list.
inline constexpr const char* kRockFile = "objects/forestRock";

bool writeForestRock(const std::string& folder);
// The markers, the zones and the rocks under parent, whose world is the
// identity.
void addVisibility(eGroup* parent);

}  // namespace demo
