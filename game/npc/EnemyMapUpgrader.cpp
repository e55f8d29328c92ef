/*
 * Rebuilds a rectangle of an NPC map's cells around the actor on request. begin takes the first
 * map in a shared scene-wide list that holds the actor or one of two offset points, and snapshots
 * the rectangle. "regenerateMap" sets SEED; update then runs one step a tick: seed picks a
 * passable start, floodStep expands one open cell's four neighbours through tryCell, PAUSE waits a
 * tick, smooth averages costs, then FINISHED. end and restart write the snapshot back. The
 * rectangle is placed from the actor's current cell on every call.
 */
#include "game/npc/EnemyMapUpgrader.h"

#include <algorithm>
#include <cmath>

#include "anim/Ctrl.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "game/npc/NPCMap.h"
#include "jix/Actor.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eEnemyMapUpgrader, "eEnemyMapUpgrader", 0x3A5EB586, &Gadget::typeInfo, plain,
               eEnemyMapUpgrader::dispatcher)

namespace {

constexpr float kTraceLift = 16;    // a cell's trace begins this far above the height flooded from
// How far traceMapGround may look for ground from a trace's start.
constexpr float kTraceReach = 128;
constexpr float kMaxStep = 32;      // ground this far from the trace's start or farther is an edge
constexpr float kFreeRadius = 32;   // the free space an NPC needs
constexpr float kFreeHeight = 64;
constexpr float kFreeLift = 50;     // its centre above the ground
constexpr int32_t kDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
// The smoothing's neighbourhood, the cell itself last.
constexpr int32_t kBlurOrder[9][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {0, 0}};

// Shared by every upgrader: filled at most once while g_enemyMapsCollected is set, and cleared by
// any upgrader's end.
std::vector<eRef<eNPCMap>> g_enemyMaps;
bool g_enemyMapsCollected = false;

// Depth first through groups; a map that is also a group has its children searched too.
void collectMaps(eNode* node) {
  if (eNPCMap* map = eKindCast<eNPCMap>(node)) g_enemyMaps.emplace_back(map);
  if (eGroup* group = eKindCast<eGroup>(node))
    for (int32_t i = 0; i < group->childCount(); ++i) collectMaps(group->childAt(i));
}

// A cell index along one axis, held far outside any grid for positions that
// are far off (or no number), where a plain conversion is undefined.
int32_t cellIndex(float offset, float cellSize) {
  // Truncates toward zero: offset 100 with cell size 32 gives 3, offset -10 gives 0. Beyond ±2^20
  // cells it is held at ±2^20, and no number fails both tests and gives -2^20.
  const float q = offset / cellSize;
  constexpr float kFar = 1 << 20;
  return q > -kFar && q < kFar ? int32_t(q) : q >= kFar ? int32_t(kFar) : -int32_t(kFar);
}

}  // namespace

int32_t eEnemyMapUpgrader::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("regenerateMap", nullptr);
    e->enumStatus("isRegenerationFinished", nullptr);
    e->enumIntField("areaWidth", eField<&eEnemyMapUpgrader::_areaWidth>(), 6);
    e->enumIntField("areaHeight", eField<&eEnemyMapUpgrader::_areaHeight>(), 6);
    return noHandler(object, message);
  }
  eEnemyMapUpgrader* self = static_cast<eEnemyMapUpgrader*>(object);
  if (self && message->is("regenerateMap")) {
    // Restarts only when begin found a map; the message counts as handled either way, and the
    // cells are not restored first.
    if (self->_map) self->_phase = SEED;
    return 1;
  }
  return noHandler(object, message);
}

void eEnemyMapUpgrader::findEnemyMaps(eNode* root) {
  g_enemyMaps.clear();
  if (root) collectMaps(root);
}

void eEnemyMapUpgrader::forgetEnemyMaps() {
  g_enemyMaps.clear();
  g_enemyMapsCollected = false;
}

const std::vector<eRef<eNPCMap>>& eEnemyMapUpgrader::enemyMaps() { return g_enemyMaps; }

void eEnemyMapUpgrader::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _map = nullptr;
  // Idle and without a map before the checks below, so an early return leaves the gadget idle.
  _phase = IDLE;
  if (!g_enemyMapsCollected) {
    findEnemyMaps(eScene::getCurrent());
    g_enemyMapsCollected = true;
  }
  // Any animated transform above the actor stops the setup here.
  for (eGroup* up = actor->getParent(); up; up = up->getParent())
    if (eTransform* transform = eKindCast<eTransform>(up))
      if (transform->getSRPCtrl() && transform->getSRPCtrl()->isAnimated()) {
        // It stays idle and never reports finished: scripts that wait for
        // the rebuild wait for ever.
        warning("%s moves with an animated transform (%s): no NPC map is rebuilt around it.",
                actor->getName().c_str(), transform->getName().c_str());
        return;
      }
  const ePoint3 p = actor->getWorld().position;
  // Half the area in cells times kChoiceCell, e.g. 3 cells for width 6; the map is the first that
  // holds the actor or either point p ± half.
  const ePoint3 half(float(_areaWidth / 2) * kChoiceCell, float(_areaHeight / 2) * kChoiceCell, 0);
  for (const eRef<eNPCMap>& map : g_enemyMaps)
    if (map->containsXY(p) || map->containsXY(p - half) || map->containsXY(p + half)) {
      _map = map.get();
      break;
    }
  // Negative sizes become 0; an even width of 6 gives offsets -3 to 2, six columns.
  _width = std::max(0, _areaWidth);
  _height = std::max(0, _areaHeight);
  _fromX = -_width / 2;
  _toX = _width / 2;
  _fromY = -_height / 2;
  _toY = _height / 2;
  if (_map) {
    // One snapshot cell and one visited flag per rectangle cell, row by row.
    const size_t cells = size_t(_width) * size_t(_height);
    _saved.assign(cells, eMapCell());
    _visited.assign(cells, 0);
    // The snapshot is taken before any rebuild, for end and restart to write back.
    copySaved(false);
    _phase = IDLE;
  } else {
    _phase = FINISHED;
  }
  g_enemyMapsCollected = true;
}

void eEnemyMapUpgrader::end(Actor* actor, State* state) {
  if (_map) {
    copySaved(true);
    _open.clear();
  }
  // Clearing the shared list makes the next begin of any upgrader collect the maps again.
  forgetEnemyMaps();
  _map = nullptr;
  Gadget::end(actor, state);
}

// Restores the cells but leaves the phase as it is.
void eEnemyMapUpgrader::restart() {
  if (!_map) return;
  copySaved(true);
  _open.clear();
}

bool eEnemyMapUpgrader::status(const eString& name, eObject* argument) {
  if (name.equalsText("isRegenerationFinished")) return _phase == FINISHED;
  return Gadget::status(name, argument);
}

// Can give cells outside the grid; callers clamp or check.
void eEnemyMapUpgrader::actorCell(int32_t& column, int32_t& row) const {
  const ePoint3 p = _owner->getWorld().position;
  const eBox3& box = _map->getBox();
  column = cellIndex(p.x - box.min.x, _map->getCellSize());
  row = cellIndex(p.y - box.min.y, _map->getCellSize());
}

void eEnemyMapUpgrader::copySaved(bool toMap) {
  int32_t c0, r0;
  actorCell(c0, r0);
  const int32_t lastColumn = _map->getColumns() - 1, lastRow = _map->getRows() - 1;
  for (int32_t j = 0; j < _height; ++j)
    for (int32_t i = 0; i < _width; ++i) {
      // Cells past the grid's edge clamp onto its border; every slot clamped onto one border cell
      // holds the same snapshot when taken in one call, so writing them back leaves that value.
      const int32_t c = std::max(0, std::min(lastColumn, c0 + _fromX + i));
      const int32_t r = std::max(0, std::min(lastRow, r0 + _fromY + j));
      eMapCell& saved = _saved[size_t(j * _width + i)];
      if (toMap)
        _map->getCell(c, r) = saved;
      else
        saved = _map->getCell(c, r);
    }
}

// IDLE and FINISHED do nothing, so an idle upgrader costs nothing until regenerateMap.
void eEnemyMapUpgrader::update(eAnimate&) {
  if (!_map) return;
  switch (_phase) {
    case SEED:
      seed();
      break;
    case FLOOD:
      floodStep();
      break;
    case PAUSE:
      // One tick passes between the last flood step and the smoothing.
      _phase = SMOOTH;
      break;
    case SMOOTH:
      smooth();
      _phase = FINISHED;
      break;
    default:
      break;
  }
}

void eEnemyMapUpgrader::seed() {
  // Visited flags are cleared, so a later regenerateMap floods the rectangle again.
  std::fill(_visited.begin(), _visited.end(), uint8_t(0));
  int32_t c0, r0;
  actorCell(c0, r0);
  const int32_t columns = _map->getColumns();
  _seedColumn = _seedRow = kNoSeed;
  // The columns held to the grid for this rebuild only; the scan stops short
  // of the grid's last column.
  if (c0 + _toX >= 0 && c0 + _fromX < columns) {
    // Offsets are held to the grid for this scan only, e.g. c0 = 1 with _fromX = -3 starts the
    // scan at offset -1, column 0.
    const int32_t from = std::max(_fromX, -c0), to = std::min(_toX, columns - 1 - c0);
    // The last row with a passable cell gives the seed, its first such cell.
    for (int32_t y = _fromY; y < _toY; ++y) {
      if (r0 + y < 0 || r0 + y >= _map->getRows()) continue;
      for (int32_t x = c0 + from; x < c0 + to; ++x)
        if (_map->getCell(x, r0 + y).effectiveCost() < eMapCell::kWall) {
          _seedColumn = x;
          _seedRow = r0 + y;
          break;
        }
    }
  }
  // With no passable cell the rebuild ends at once and the cells are untouched.
  if (_seedColumn == kNoSeed) {
    _phase = FINISHED;
    return;
  }
  const eBox3& box = _map->getBox();
  const float centreZ = (box.min.z + box.max.z) / 2;
  _open.clear();
  // Open entries hold column and row as floats plus a z; the seed's z is twice its stored height
  // plus the middle of the map box.
  _open.emplace_back(float(_seedColumn), float(_seedRow),
                     2 * float(_map->getCell(_seedColumn, _seedRow).height) + centreZ);
  _phase = FLOOD;
}

void eEnemyMapUpgrader::floodStep() {
  if (_open.empty()) {
    _phase = PAUSE;
    return;
  }
  int32_t c0, r0;
  actorCell(c0, r0);
  // The open list is used as a stack, so the flood goes depth first.
  const ePoint3 p = _open.back();
  _open.pop_back();
  for (const auto& d : kDirections) {
    // A neighbour starts with its parent's z, so its ground trace starts from the parent's ground.
    ePoint3 q = p + ePoint3(float(d[0]), float(d[1]), 0);
    const int32_t x = int32_t(q.x), y = int32_t(q.y);
    if (x < c0 + _fromX || x >= c0 + _toX || y < r0 + _fromY || y >= r0 + _toY || !_map->isInGrid(x, y)) continue;
    const int32_t i = x - (c0 + _fromX), j = y - (r0 + _fromY);
    // Keeps the indices inside the flag array.
    if (i < 0 || i >= _width || j < 0 || j >= _height) continue;
    uint8_t& visited = _visited[size_t(i + j * _width)];
    if (visited) continue;
    const bool open = tryCell(q);
    // Marked whether it opened or not, so a cell is tested at most once per rebuild; the seed is
    // never marked and can be tested again from a neighbour.
    visited = 1;
    if (open) _open.push_back(q);
  }
  if (_open.empty()) _phase = PAUSE;
}

bool eEnemyMapUpgrader::tryCell(ePoint3& q) {
  const int32_t x = int32_t(q.x), y = int32_t(q.y);
  eMapCell& cell = _map->getCell(x, y);
  const eBox3& box = _map->getBox();
  const float s = _map->getCellSize();
  const float centreZ = (box.min.z + box.max.z) / 2;
  // The cell's centre in world x and y, truncated, 16 above the parent's ground.
  const ePoint3 w(std::trunc(box.min.x + float(x) * s + s / 2), std::trunc(box.min.y + float(y) * s + s / 2),
                  q.z + kTraceLift);
  float g = 0;
  // Ground counts only within 32 of the trace start: for a parent at 100 the start is 116, and the
  // ground must lie above 84 and below 148.
  if (traceMapGround(_trace, _map->getALBox(), w, g, kTraceReach) && std::fabs(g - w.z) < kMaxStep) {
    // Later neighbours of this cell trace from its ground.
    q.z = g;
    cell.height = eMapCell::heightOf(g, centreZ);
    bool blocked = false;
    if (eALBox* albox = _map->getALBox()) {
      // A volume of radius 32 and height 64, centred 50 above the ground; any collider hit makes
      // the cell class 5 and a wall, and without an ALBox nothing blocks.
      eIA query(kFreeRadius, kFreeHeight, ePoint3(w.x, w.y, g + kFreeLift));
      query.iterateColliders(albox);
      blocked = query.hasHit();
    }
    cell.setClass(blocked ? 5 : 0);
    cell.setCost(blocked ? eMapCell::kWall : 0);
    return !blocked;
  }
  // No ground in reach, or a step too big: class 4, the class eEmptyCtrl reads as no ground, and a
  // wall.
  cell.setClass(4);
  cell.setCost(eMapCell::kWall);
  // The stored height is that of the trace start.
  cell.height = eMapCell::heightOf(w.z, centreZ);
  return false;
}

void eEnemyMapUpgrader::smooth() {
  int32_t c0, r0;
  actorCell(c0, r0);
  const int32_t lastColumn = _map->getColumns() - 1, lastRow = _map->getRows() - 1;
  for (int32_t y = _fromY; y < _toY; ++y)
    for (int32_t x = _fromX; x < _toX; ++x) {
      // Offsets past the grid clamp onto the border, so a border cell can be smoothed more than
      // once.
      const int32_t c = std::max(0, std::min(lastColumn, c0 + x));
      const int32_t r = std::max(0, std::min(lastRow, r0 + y));
      eMapCell& cell = _map->getCell(c, r);
      if (!cell.isPassable()) continue;
      // In place: each neighbour's running mean is the cost at once, so the
      // cell itself (last) and later cells read the costs already smoothed.
      int32_t sum = 0, n = 0;
      for (const auto& d : kBlurOrder) {
        if (!_map->isInGrid(c + d[0], r + d[1])) continue;
        sum += _map->getCell(c + d[0], r + d[1]).effectiveCost();
        ++n;
        // A mean equal to kWall is skipped and the previous one stays; neighbours of cost 10 then
        // 20 set the cost to 10, then 15.
        if (sum / n != eMapCell::kWall) cell.setCost(sum / n);
      }
    }
}
