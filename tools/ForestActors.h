#pragma once
// The forest's level actors: a firefly that wakes after a second and flies
// to the hero, then circles it; a spider on its thread from a branch over
// the right of the course, swinging toward the hero that walks under it;
// and a balloon bomb over the right that, launched by the hero's first
// steps and two seconds in, flies its arc to the crater beyond the moths
// and bursts there. The bomb's aim marker,
// "bomba_celownik.ar", is the project's own like every other file.
#include <string>

class eGroup;

namespace demo {

inline constexpr float kFireflyAt[3] = {-200, 300, 100};
// The spider's branch height over the floor, and its place.
inline constexpr float kSpiderAt[3] = {150, 380, 500};
inline constexpr float kBombAt[3] = {520, 150, 150};
inline constexpr float kCraterAt[2] = {450, 900};
// The zone whose entry launches the bomb starts here on the course.
inline constexpr float kLaunchY = 200;

bool writeLevelActors(const std::string& folder);
// The actors, the spider's zone and the crater under parent (whose world
// is the identity).
void addLevelActors(eGroup* parent);

}  // namespace demo
