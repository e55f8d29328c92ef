#pragma once
// The living part of the demo level: the NPC grid map over the open floor
// between the start and the platform, the navigation points and the enemy
// that patrols them, chases and strikes the hero, and a crate that falls
// from a ledge. The level builder calls it with the floor's height; the
// media writer writes the enemy's and the crate's files. The enemy's walk and
// the hero's push share one kind of stride.
#include <string>

#include "core/math/Point.h"

class Actor;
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

// Root motion for actor, which moves by its track's change: a looping track
// trackName of frames ticks, played from its start, that moves it by
// changePerCycle over each cycle, in its own frame. Each completed cycle
// adds its change, and the tangents of that change make the Hermite curve a
// line: every tick moves it by the same step.
void addStride(Actor* actor, const char* trackName, const ePoint3& changePerCycle, float frames);

// The enemy's name in the level, its start on the floor (x, y) beside the
// first post, and the root motion of its walk: 300 along its facing in each
// 30 ticks, 10 a tick.
inline constexpr const char* kEnemyName = "enemy";
inline constexpr float kEnemyStart[2] = {-450, 300};
inline constexpr float kEnemyStride = 300;
inline constexpr float kEnemyStrideTicks = 30;

// The enemy's own archive (a box-built body on an actor whose looping walk
// track moves it by root motion) and its script, below folder; false on
// failure. Its place in the level comes from addEnemy.
bool writeEnemy(const std::string& folder);
// The enemy's proxy under the map, at its start on the floor at floorZ.
void addEnemy(eNPCMap* map, float floorZ);

// The falling crate: a 200-high ledge in the near left corner of the floor
// (behind the start, out of the first view) and beside its top a crate that
// falls to the floor when the level begins, laying its blob shadow there.
inline constexpr const char* kCrateName = "fallingCrate";
inline constexpr float kLedgeH = 200;
// The crate's place (x, y) beside the ledge's face.
inline constexpr float kCrateAt[2] = {-460, -100};

// The crate's mesh, shadow mesh and script below folder; false on failure.
bool writeFallingCrate(const std::string& folder);
// The ledge under parent (whose world is the identity) on the floor at
// floorZ, and the crate's proxy beside its top.
void addFallingCrate(eGroup* parent, float floorZ);

}  // namespace demo
