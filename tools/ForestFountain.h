#pragma once
// The forest's fountain: a basin whose two effects its script plays once
// the level has run two thirds of a second: a spray of water drops along
// a line across it and a mist from a ball's surface over it; the spray
// stops spawning two seconds later and its drops run out.
#include <string>

class eGroup;

namespace demo {

inline constexpr float kFountainAt[2] = {120, 480};

bool writeFountain(const std::string& folder);
void addFountain(eGroup* parent);

}  // namespace demo
