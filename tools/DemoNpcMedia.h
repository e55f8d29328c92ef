#pragma once
// The living part of the demo level (tools/DemoNpcMedia, in gamemedia): the NPC
// grid map over the open floor between the start and the platform, the
// navigation points and the enemy that patrols them, chases and strikes the
// hero, and a crate that falls from a ledge. The level builder calls it once,
// with the floor's height; the media writer writes the enemy's and the crate's
// files. The enemy's walk and the hero's push share one kind of stride. The map
// is the eNPCMap "meadowMap" (cells of 60, probe radius 40 and height 100,
// start point on the floor), written ungenerated, so that the level's
// preparation rebuilds it at every load (the demo levels' description has no
// ".COMPILED."); its first children, the eNaviPoints "post_1" to "post_4"; and
// under it the ENEMY proxy "enemy" of "scripts/enemy.def", whose mesh names its
// own actor archive "characters/enemy/enemy.ea": an actor with transform
// inheritance and NF_CTRL_AS_CHANGE, a looping 30-tick track whose position
// controller (ORT_RELATIVE_REPEAT) moves it 300 along -Y (the walker's root
// motion), and a solid body whose meshes are only NO_CAMERA (the map's flood at
// load passes over every node under the map's actors, the enemy's own ground
// probe over its meshes). Its script: a box of its own ("misc.box" 120 x 120 x
// 200, which moves with it, where its meshes' boxes would stay where they were
// made), the path finder and a node reference "hero" ("/*/$hero"); state
// "patrol" (eEnumNavi, prefix "post_", "navi.disableReEnter", so a return goes
// on to the next post; eWalk), to "chase" when "heroInside 400",
// "heroReachable" and "canTraceHero" (the chase steers straight at the hero:
// a way through the platform would hold it against the wall); "chase"
// (eFollowWPF, the hero as target, "ctrl.inertia" 0.5), to "strike" on
// "heroInside 90", back to "patrol" when not "heroInside 700" or when its step
// was refused ("collide"); "strike" (eDirAttack; on entry send
// hero.takeEnergy(10): a script's send carries a float, which the power-up
// manager's "takeEnergy" takes and its int-only "decrease_energy" does not),
// back to "chase" on the root timer's "elapsed 30". Also there: the 200-high "ledge" in the floor's near left
// corner and beside its top the OBJECT proxy "fallingCrate" of
// "scripts/fallingCrate.def" (eGravitation, "gravityFactor" 5, "castShadow"
// with "build/win32/objects/crateShadow.ar"; its body is solid, with a box of
// its own, "misc.box" 60 x 60 x 100).
#include <string>

#include "core/math/Point.h"

class eSRPCombineCtrl;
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
// That stride's transform controller alone.
eSRPCombineCtrl* strideCtrl(const ePoint3& changePerCycle, float frames);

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
