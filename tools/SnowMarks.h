#pragma once
// What the snow level's hero leaves and hears: its own mesh (the general
// hero's body with two feet and a step emitter), the footprint it presses
// into snow and the step sounds the emitter swaps by the ground's sound tag
// (the level's hero script steps, prints and marks); a clock on the field
// that shows the player's time of day, and a bell beside it whose ring
// strikes by the sound keys of its track; the speed-up's and the flying
// helmet's pickups, and the level's finish beyond the helmet.
#include <string>

#include <cstdint>

class eGroup;

namespace demo {

struct FinishPlace;

// The ground sound tags the course's surfaces carry (the table's snow,
// wood and stone; the ice rings as stone).
constexpr unsigned kSnowTag = 0x8000, kWoodTag = 0x1000, kStoneTag = 0x4000;

// The clock's, flake keeper's and bell's actors on the field and the
// speed-up and helmet pickups on the race ground.
void addSnowClock(eGroup* lit);

// The level's finish beyond the flying helmet: a ground north of the race
// ground, fenced off from it but for a gate where the helmet waits, with
// the finish line (of the level at index in the game's table) across it.
// A stand-in of the level for a test gives the line and zone a place of
// their own instead, nearer the start.
void addSnowFinish(eGroup* lit, int32_t index, const FinishPlace* elsewhere = nullptr);

// The hero's mesh, the footprint, the step and bell sounds, the clock, the
// pickups, the flake and the bell; false on failure.
bool writeSnowMarks(const std::string& folder);

}  // namespace demo
