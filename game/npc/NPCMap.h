#pragma once
// The NPC grid map (eNPCMap): a group covering an axis-aligned box of the level
// with square cells seen from above. Each cell holds a walking cost, a class
// and the ground height under it; the NPCs read costs, heights, line tests and
// steering forces from it. Its first children are the level's navigation points
// (counted), the NPC actors that use it live under it too; it embeds the group
// registry of those NPCs and keeps run-time sphere obstacles.
//
// The cells are eMapCell in a grid of at most 256 x 256 that covers the box by
// setBounds' rule; the force queries (flow, separation, box force) floor their
// singular denominators at 0.1; detaching uncounts only a counted navigation
// point; "?" shows the cells' debug view. Its record is checked before the
// cells are read (sizes, cell size, box, counts through checkCount, the
// navigation points); node records begin at version 86, so only the generated
// flag (93) depends on the version. The line tests clamp their sample cells to
// the grid.
#include <vector>

#include "core/lang/TArray.h"
#include "core/math/Box3.h"
#include "game/npc/GroupManager.h"
#include "scene/Group.h"
#include "scene/NpcMapHooks.h"

class Actor;
class eNaviPoint;

class eNPCMap : public eGroup {
  E_DECLARE_CLASS(eNPCMap);

 public:
  // Maps hold at most this many cells in x and in y.
  static constexpr int32_t kMaxSide = 256;

  // A 1 x 1 grid of cell size 60 over an empty box; drawn in the first pass.
  eNPCMap();
  eNPCMap(const eString& name, eGroup* parent);
  eNPCMap(const eNPCMap& source, eCloner& cloner);

  // Sizes, box and cell size are checked before the cells are read: a map
  // whose grid does not cover its box, or whose counts overrun the data, is
  // the archive's fatal error.
  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  // The children, then the cells under "?".
  void innerDraw(eDrawContext& ctx) override;
  void reset(eAnimate* ctx) override;
  // Actors go where they ask, navigation points first (counted), others last.
  void attachChild(eNode* node, int32_t index) override;
  void detachChild(eNode* node) override;
  // The map's own first-pass bit stays whatever its children draw in.
  void updatePassMask() override;

  // Grid geometry and cells.
  int32_t getColumns() const { return _columns; }
  int32_t getRows() const { return _rows; }
  float getCellSize() const { return _cellSize; }
  const eBox3& getBox() const { return _box; }
  using eGroup::getBox;
  // No bounds test: callers test first.
  eMapCell& getCell(int32_t column, int32_t row) { return _cells[size_t(column + row * _columns)]; }
  const eMapCell& getCell(int32_t column, int32_t row) const { return _cells[size_t(column + row * _columns)]; }
  bool isInGrid(int32_t column, int32_t row) const {
    return column >= 0 && column < _columns && row >= 0 && row < _rows;
  }
  // Inside the box in x and y, borders included.
  bool containsXY(const ePoint3& p) const;
  bool worldToCell(const ePoint3& p, int32_t& column, int32_t& row) const;
  // Null off the map.
  const eMapCell* getCellAt(const ePoint3& p) const;
  // The cell's centre at its ground height (1024 below the box centre without ground).
  ePoint3 cellToWorld(int32_t column, int32_t row) const;
  bool isWalkableAt(const ePoint3& p) const;
  // Sets the box and a new grid that covers it: sides (int)(extent / size + 0.5) + 1.
  void setBounds(const ePoint3& min, const ePoint3& max);
  // The free space an NPC needs; the cell size becomes 1.5 x radius.
  void setProbeCylinder(float radius, float height);
  float getProbeRadius() const { return _probeRadius; }
  float getProbeHeight() const { return _probeHeight; }
  const ePoint3& getStartPoint() const { return _start; }
  void setStartPoint(const ePoint3& p) { _start = p; }
  eGroupManager& getGroupManager() { return _groups; }
  bool isGenerated() const { return _generated; }

  // Line tests. Points in cell units (x, y); four parallel lines 0.45 x width
  // off the axis, sampled every half cell from t = 0 while t < 1; a sample of
  // effective cost >= limit fails. Sample cells are clamped to the grid.
  bool isCellLineWalkable(const ePoint3& a, const ePoint3& b, int32_t limit, float width) const;
  // World points; false unless both lie on the map.
  bool isLineWalkable(const ePoint3& a, const ePoint3& b, int32_t limit, float width) const;
  // Cells as column | row << 8, between their centres.
  bool isCellToCellWalkable(uint16_t from, uint16_t to, int32_t limit, float width) const;

  // Steering. The flow force away from costly cells in the square of
  // (2 radius + 1)^2 cells around p (and away from sphere obstacles).
  ePoint3 getFF(const ePoint3& p, int32_t radius, bool useSpheres) const;
  // Away from the visible actors of the map other than self and other.
  ePoint3 getSeparationForce(const Actor* self, const Actor* other, float factor) const;
  // Per axis 1/(p - min) + 1/(p - max) against the box.
  ePoint3 getBoundForce(const ePoint3& p) const;
  // The first actor of the map, other than self, within radius in x and y and
  // height in z of self, whose script is or extends scriptName.
  Actor* findActor(const Actor* self, const char* scriptName, float radius, float height, bool visibleOnly) const;

  // Navigation points: the first getNaviPointCount children.
  int32_t getNaviPointCount() const { return _naviCount; }
  eNaviPoint* getNaviPoint(int32_t i) const;
  eNaviPoint* findNaviPoint(const eString& name) const;

  // Run-time sphere obstacles (centre, radius in w); never stored.
  void addSphereObstacle(const ePoint4& sphere) { _obstacles.push_back(sphere); }
  // Removes the first sphere whose centre lies closer than 1 to centre;
  // fatal when there is none.
  void removeSphereObstacle(const ePoint3& centre);
  bool isInsideSphereObstacle(const ePoint3& p) const;
  int32_t sphereObstacleCount() const { return int32_t(_obstacles.size()); }

  // Generation steps: every mark cleared and every height unknown; the grid
  // cut to the marked area and its margin; the costs smoothed once.
  void clearCells();
  // False when no cell is marked: nothing to keep, the grid stays.
  bool cropToReached();
  void blurCosts();
  // Samples the ground of the row the row counter names again with a ground
  // probe of the NPCs' radius, storing the heights found and walling cells
  // whose probe is blocked; the counter moves on, wrapping at the last row.
  void refreshRowHeights();
  int32_t getRowCounter() const { return _rowCounter; }
  // The generator's record of the flood's result.
  void setGenerated(bool on) { _generated = on; }

  // Installs the map seam's hooks (worldToCell, getCell, cellToWorld).
  static void installHooks();

 private:
  friend class eNPCMapGenerator;

  int32_t clampColumn(int32_t c) const { return c < 0 ? 0 : c >= _columns ? _columns - 1 : c; }
  int32_t clampRow(int32_t r) const { return r < 0 ? 0 : r >= _rows ? _rows - 1 : r; }
  void resizeGrid(int32_t columns, int32_t rows);

  bool _generated = false;
  int32_t _columns = 1;
  int32_t _rows = 1;
  float _cellSize = 60;
  float _probeRadius = 0;
  float _probeHeight = 0;
  std::vector<eMapCell> _cells = std::vector<eMapCell>(1);
  eBox3 _box{};
  eGroupManager _groups;
  TArray<int32_t> _stored;  // kept for the record, not read
  int32_t _naviCount = 0;
  ePoint3 _start;
  int32_t _rowCounter = 0;
  std::vector<ePoint4> _obstacles;
};
