#pragma once
// The forest's gadgets on actors of their own: a frog that hops, a wisp
// that flies to the hero, a windmill that spins up, a squid swimming a loop
// by the far right corner, a chain of links trailing the hero, a lantern
// that hangs embers on itself and pulses its light, a turret turning to
// its beacons, a pylon's electric bolt, a lamp whose flame its animation
// puts out and lights again, a lock opened by the pad's sequence that
// opens its gate in the hedge before the start, a row
// of rings the guide's arrow points through and a mill over an external
// scene that asks where the scene's loop stands.
#include <string>

class eGroup;

namespace demo {

inline constexpr float kSquidLoop[3] = {450, 1150, 80};
// The lock, right of the start beside its gate.
inline constexpr float kLockAt[2] = {100, 300};
// The rings "ring01" ... across the course, and the guide's arrow file.
inline constexpr int kRingCount = 3;
inline constexpr float kRingY[kRingCount] = {250, 450, 650};
inline constexpr const char* kArrowFile = "ring_arrow.ar";

bool writeGadgetActors(const std::string& folder);
// The gadgets' actors under parent, whose world is the identity.
void addGadgetActors(eGroup* parent);

}  // namespace demo
