#pragma once
// The forest's glue: actors that reach other actors on their script's
// word. A hare lands ahead of the walking hero on the creatures' map; a
// fairy ring copies its cap twice, wakes the toad named after it, tells
// its caps to glow and has every cap shrink at once; a stump's ball and
// post sense what stands in them, breaking the acorn and touching the
// pebble; a signpost sends the hero to the spot where he stands, puffs
// its effect when he is there, holds his slopes' up-going for a while,
// places a later start of his and installs the camera zone of a glen.
#include <string>

class eGroup;

namespace demo {

// The spot the signpost sends the hero to: his start.
inline constexpr float kHeroSpot[3] = {0, 160, -70};
// The later start the signpost places.
inline constexpr float kLaterStart[3] = {-100, 1000, -70};
// The glen's zone as made, x and y from and to, off the hero's way also
// once widened.
inline constexpr float kGlenZone[4] = {350, 1000, 450, 1050};
// The effect the signpost's puff plays, a pivot of its own.
inline constexpr const char* kPuffFile = "fx/forest_puff.ar";

bool writeGlueActors(const std::string& folder);
// The glue's actors under parent, whose world is the identity.
void addGlueActors(eGroup* parent);

}  // namespace demo
