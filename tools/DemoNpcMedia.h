#pragma once
// The living part of the demo level: the NPC grid map over the open floor
// between the start and the platform, and the navigation points an enemy
// walks between. The level builder calls it with the floor's height.
#include "core/math/Point.h"

class eGroup;
class eNPCMap;

namespace demo {

// The map's name, as the level preparation prints it when it rebuilds it.
inline constexpr const char* kNpcMapName = "meadowMap";
// The navigation points' common prefix; they are "post_1" to "post_4".
inline constexpr const char* kPostPrefix = "post_";
inline constexpr int kPostCount = 4;

// The posts' places on the floor (x, y), in patrol order: the corners of a
// rectangle around the platform's near half, each more than 400 from the
// hero's start at (0, 160).
inline constexpr float kPosts[kPostCount][2] = {{-450, 500}, {-450, 950}, {450, 950}, {450, 500}};

// An NPC map under parent (whose world is the identity) over the floor from
// (-600, -200) to (600, 1100) whose top is at floorZ: cells of 60, a probe
// of radius 40 and height 100, its start point on the floor at the map's
// middle. Written ungenerated, so that the level's preparation rebuilds it
// at every load. Its first children are the four posts.
eNPCMap* addNpcMap(eGroup* parent, float floorZ);

}  // namespace demo
