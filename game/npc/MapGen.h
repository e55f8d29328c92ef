#pragma once
// Builds the cells of an NPC map from the level geometry (eNPCMapGenerator): a
// flood fill from the map's start point that walks the ground cell by cell with
// vertical traces and tests the free space an NPC needs with a cylinder, then
// cuts the grid to the reached area and smooths the costs so that cells near
// walls cost more. Raw levels get every map rebuilt while they are prepared.
//
// The flood uses eVerticalTrace and eCylinderIA, the crop closes the unreached
// cells, and two blurs smooth the costs; every node under the map's actors is
// NO_COLLISION meanwhile, since before begin their meshes have boxes of their
// own; a map that reaches no cell is closed whole with one warning on
// std::clog. regenerateNPCMaps (that rebuild) prints its progress on C stdio;
// eNPCMap::refreshRowHeights samples one row again per call with a temporary
// eGroundTest ("npc ground test"); traceMapGround is the ground trace of both
// builders (none without a collision box).
#include <cstdint>
#include <vector>

#include "collision/FreeDirTrace.h"
#include "collision/VolumeQueries.h"
#include "core/math/Point.h"
#include "scene/NpcMapHooks.h"

class eALBox;
class eNPCMap;
class eNode;

// The free-space cylinder of the generator: nodes with no-collide bit 64 and
// water meshes are left out, a collision gadget counts only when it answers
// the hero.
class eCylinderIA : public eCylinderIsectAction {
 public:
  eCylinderIA(float radius, float height, const ePoint3& centre);
  int32_t skipMesh(eTriMesh* mesh) override;
  int32_t visitCollisionCylinder(eQueryGadget* gadget) override;
  int32_t visitCollisionSphere(eQueryGadget* gadget) override;
};

class eNPCMapGenerator {
 public:
  // Takes the map and clears its cells.
  explicit eNPCMapGenerator(eNPCMap* map);

  // Rebuilds the map's cells from start; fatal when start is off the map or
  // no ground is found under it up to the box top.
  void generate(const ePoint3& start);
  // Ground straight below p within distance: false for none or ground that
  // kills (deep water); height gets the nearest ground's z.
  bool traceGround(const ePoint3& p, float& height, float distance);
  // One flood step from from to its neighbour q (q.z becomes its ground):
  // true when q's cell is walkable and new.
  bool tryCell(ePoint3& q, const ePoint3& from);

 private:
  bool isBlocked(const ePoint3& centre);
  int16_t heightOf(float z) const { return eMapCell::heightOf(z, _centre.z); }
  void fillUnreached();
  // node and every node under it, parents before their children.
  static void collectNodes(eNode* node, std::vector<eNode*>& out);

  eNPCMap* _map;
  std::vector<ePoint3> _open;
  float _cellSize;
  ePoint3 _centre;
  // The nodes of the map's actors (each actor and everything under it, in
  // that order) and their no-collide flags while the map is built.
  std::vector<eNode*> _actorNodes;
  std::vector<uint16_t> _savedFlags;
  eVerticalTrace _trace;
  float _radius, _height;
};

// The ground trace of map building: straight down from p over distance
// through the nodes the box overlaps (none without a box), skipping nodes of
// no-collide bit 64. False for no ground or ground that kills (deep water);
// height gets the nearest ground's z.
bool traceMapGround(eVerticalTrace& trace, eALBox* box, const ePoint3& p, float& height, float distance);

// Rebuilds every NPC map under root, printing each map's name and progress
// to standard output (theLevelPrepHooks.regenerateNPCMaps).
void regenerateNPCMaps(eNode* root);
