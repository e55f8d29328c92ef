#pragma once
// The forest's clearing south-east of the hero's start, off his way and off
// the creatures' ground: a badger trotting its lane noses a light barrel
// ahead of it, bump after bump, the barrel sliding on, spinning from the
// off-centre nose and stopping once its slide is too short. Beside the
// course's end burns a campfire; its sparks and the forest's motes drift
// round the viewer wherever he goes.
#include <string>

class eGroup;

namespace demo {

// The badger's lane along +X at y kBadgerLane[2] from x kBadgerLane[0] to
// kBadgerLane[1]; the barrel lies ahead of it at kBarrelAt, a little off the
// lane, so that each nose spins it.
inline constexpr float kBadgerLane[3] = {150, 400, -60};
inline constexpr float kBarrelAt[2] = {240, -50};
// The campfire, right of the course ahead of the carousel.
inline constexpr float kCampfireAt[2] = {120, 720};

bool writeClearing(const std::string& folder);
// The clearing's pieces under parent, whose world is the identity.
void addClearing(eGroup* parent);

}  // namespace demo
