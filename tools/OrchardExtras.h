#pragma once
// The orchard's west side, beside the walk up the ramp: a glade of its own
// environment (a coloured lamp, a glow and a fog), tiles whose textures move,
// a morphing box, a swinging lantern, a batch of unlit marks, the debug
// shapes, and the keeper, an actor that watches the hero, rings a bell
// through its scripts and counts what its zones, touch post and scripts
// tell it. The frame log and the orchard's run read them by the names below.
#include <string>

class eGroup;

namespace demo {

inline constexpr const char* kKeeperName = "orchardKeeper";
inline constexpr const char* kMorphName = "morphBox";
inline constexpr const char* kLanternName = "lantern";
inline constexpr const char* kCartName = "cart";
// The glade's lamp and fog: seen from the follow camera at the start (y -480)
// the fog leaves the lamp's box clear and covers the far pillar wholly.
inline constexpr float kLampAt[3] = {-430, 800, -30};
inline constexpr float kFogColour[3] = {0.9f, 0.6f, 0.25f};
inline constexpr float kFogStart = 1580;
inline constexpr float kFogEnd = 1880;
// The keeper: where it stands, and how long its bell's delay is.
inline constexpr float kKeeperAt[2] = {-300, 420};
inline constexpr float kBellDelay = 45;
// On the walk from the start, a sphere zone and a cylinder zone (x, y,
// radius) tell the keeper the hero came in: the sphere adds 1 to its zone
// count, the cylinder 10. The touch post beside the walk counts touches.
inline constexpr float kSphereZone[3] = {15, 260, 40};
inline constexpr float kCylinderZone[3] = {30, 420, 50};
inline constexpr float kPostAt[2] = {50, 330};

// The nodes under the orchard's lit group (its world the identity).
void addOrchardExtras(eGroup* lit);
// The keeper's script and its body.
bool writeOrchardExtras(const std::string& folder);

}  // namespace demo
