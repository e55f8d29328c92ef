#pragma once
// Rebuilds a small rectangle of NPC map cells around its actor while the level
// runs (eEnemyMapUpgrader), for level changes that open or close ground (a
// bridge that falls, a door that shuts). The rectangle is areaWidth x
// areaHeight (range -w/2 <= x < w/2) around its actor's cell, of the size it
// had at begin. "regenerateMap" starts a rebuild: a seed tick, one flood step
// per tick from the seed through ground traces (its own trace, 128 down from 16
// above) and a free-space cylinder (an eIA cylinder: the generator's
// eCylinderIA that ignores collision primitives), a pause tick and one in-place
// smoothing tick; "isRegenerationFinished" tells the end. All upgraders share
// one list of the scene's maps (findEnemyMaps, collected at the first begin,
// emptied at every end; forgetEnemyMaps for fixtures); begin chooses the first
// map that holds the actor or a corner of its rectangle at 48 units per cell
// and saves the cells the rectangle has, written back at restart and end. The
// column range is held to the grid per rebuild in locals and the visited index
// is checked. Under an animated transform it warns once and stays idle (never
// finished); the map pointer is not counted (NPC actors live under their map).
// Its record is Gadget's.
#include <cstdint>
#include <vector>

#include "collision/FreeDirTrace.h"
#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "game/npc/MapGen.h"
#include "jix/Gadget.h"
#include "scene/NpcMapHooks.h"

class eNPCMap;
class eNode;

// The upgrader's free-space cylinder: the generator's without the script
// collision primitives, which NPCs walk through at run time.
class eIA : public eCylinderIA {
 public:
  using eCylinderIA::eCylinderIA;
  int32_t visitCollisionCylinder(eQueryGadget*) override { return 0; }
  int32_t visitCollisionSphere(eQueryGadget*) override { return 0; }
};

class eEnemyMapUpgrader : public Gadget {
  E_DECLARE_CLASS(eEnemyMapUpgrader);

 public:
  enum Phase : int32_t { IDLE = 0, SEED = 1, FLOOD = 2, PAUSE = 3, SMOOTH = 4, FINISHED = 5 };
  // The world units per cell of the map choice at begin, whatever the map's
  // cell size.
  static constexpr int32_t kChoiceCell = 48;

  // "regenerateMap"; the properties areaWidth and areaHeight.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Chooses the map under the actor and saves the rectangle's cells; without
  // a map the upgrader is finished at once. Under an animated transform it
  // stays idle without a map (with a warning).
  void begin(Actor* actor, State* state) override;
  // The saved cells back; the shared map list is emptied for the next begin.
  void end(Actor* actor, State* state) override;
  // "isRegenerationFinished".
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  // The saved cells back; the phase stays.
  void restart() override;

  // Empties the shared map list and collects every NPC map under root in
  // traversal order.
  static void findEnemyMaps(eNode* root);
  // Empties the shared map list and marks it not collected.
  static void forgetEnemyMaps();
  static const std::vector<eRef<eNPCMap>>& enemyMaps();

  // One try of a flooded cell at q (column, row, the height it came from;
  // the cell must lie in the grid): true when its ground is near and free;
  // q.z becomes the ground.
  bool tryCell(ePoint3& q);

  eNPCMap* getMap() const { return _map; }
  int32_t getPhase() const { return _phase; }

  int32_t _areaHeight = 6;
  int32_t _areaWidth = 6;

 private:
  // The actor's cell: the map cell under its world position, unclamped.
  void actorCell(int32_t& column, int32_t& row) const;
  // Copies the begin-time cells of the rectangle around the actor into
  // (toMap false) or back from (true) the saved cells, indices clamped.
  void copySaved(bool toMap);
  void seed();
  void floodStep();
  void smooth();

  static constexpr int32_t kNoSeed = 0xffff;

  eNPCMap* _map = nullptr;  // not counted: NPC actors live under their map
  // The rectangle's size as the properties gave it at begin (negative: 0):
  // the arrays keep it whatever a later state writes to the properties.
  int32_t _width = 0, _height = 0;
  std::vector<uint8_t> _visited;
  std::vector<eMapCell> _saved;
  int32_t _fromX = 0, _toX = 0;  // columns from <= x < to around the actor's cell
  int32_t _fromY = 0, _toY = 0;
  std::vector<ePoint3> _open;  // column, row, the ground z flooded from
  int32_t _phase = IDLE;
  int32_t _seedColumn = kNoSeed, _seedRow = kNoSeed;
  eVerticalTrace _trace;
};
