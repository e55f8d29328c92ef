#pragma once
// The snow level's running race, east of the course's high platform: four
// lanes of an oval track on a snow ground at the platform's height. The
// player's runner waits at the start; when the hero comes onto the
// platform the countdown runs, and at its "go" the three computer runners
// set off at their own paces while the player pumps the runner's speed
// with the punch button. Two laps end the race; a better time is kept as the
// race's record.
#include <string>

class eGroup;

namespace demo {

// The ground east of the platform (from platformX0 to platformX1, its top
// at z), the lanes, the runners and the zone over the platform that starts
// the countdown, under the lit group (whose world is the identity).
void addSnowRace(eGroup* lit, float platformX0, float platformX1, float z);

// The runners' props and scripts and the countdown's spoken words in the
// six languages; false on the first failure.
bool writeSnowRace(const std::string& folder);

}  // namespace demo
