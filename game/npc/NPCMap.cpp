/*
 * Lays a grid of walking-cost cells over an axis-aligned box and answers NPC queries against it:
 * cell lookups, straight-line walk tests, steering forces and actor searches. A world position
 * maps to a cell by subtracting the box minimum and dividing by the cell size. The cells live
 * row-major in one vector of columns × rows, and every resize, crop or load rebuilds that vector
 * together with the two sides. Navigation points are the first children, counted by _naviCount,
 * which attachChild, detachChild and serialize keep in step. Generation runs clearCells,
 * cropToReached and blurCosts, refreshRowHeights re-probes one row per call, and reset drops the
 * run-time sphere obstacles.
 */
#include "game/npc/NPCMap.h"

#include <GL/gl.h>

#include <cmath>
#include <iostream>

#include "collision/GroundTest.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "game/npc/NaviPoint.h"
#include "jix/Actor.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"

// Registers the map with the object system as a kind of group that uses the group's message
// dispatcher.
E_DEFINE_CLASS(eNPCMap, "eNPCMap", 0xA10000FF, &eGroup::typeInfo, plain, eGroup::dispatcher)

namespace {

// Serialize uses this to reject a stored box corner with a NaN or infinite coordinate.
bool isFinitePoint(const ePoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// setBounds' grid side for an extent, or -1 when it exceeds any grid.
int32_t sideFor(float extent, float size) {
  // The count is rounded to the nearest cell, then one more cell is added: an extent of 600 at
  // size 60 gives 10.5, truncated to 10, so the side is 11.
  const double cells = double(extent) / double(size) + 0.5;
  // The comparison happens in double before the int cast, so a huge extent gives -1 rather than an
  // overflowed side. A NaN extent also fails the comparison and gives -1.
  return cells < eNPCMap::kMaxSide ? int32_t(cells) + 1 : -1;
}

// The zero-floored denominators of the forces: a force at a singular point
// stays finite.
float floored(float weight) { return weight <= 0 ? 0.1f : weight; }

}  // namespace

eNPCMap::eNPCMap() { _flags |= NF_PASS1; }

// The group is built without a parent, and the map is then attached through the parent's own
// attachChild at index -1.
eNPCMap::eNPCMap(const eString& name, eGroup* parent) : eGroup(name, nullptr) {
  _flags |= NF_PASS1;
  if (parent) parent->attachChild(this, -1);
}

// Sphere obstacles are not copied, so the clone starts with none.
eNPCMap::eNPCMap(const eNPCMap& source, eCloner& cloner)
    : eGroup(source, cloner),
      _generated(source._generated),
      _columns(source._columns),
      _rows(source._rows),
      _cellSize(source._cellSize),
      _probeRadius(source._probeRadius),
      _probeHeight(source._probeHeight),
      _cells(source._cells),
      _box(source._box),
      _stored(source._stored),
      _naviCount(source._naviCount),
      _start(source._start),
      _rowCounter(source._rowCounter) {
  // The group's copy attached the children in order without the map's rule.
  for (int32_t i = 0; i < source.childCount(); ++i)
    if (Actor* a = eKindCast<Actor>(source.childAt(i)))
      for (int32_t m = 0; m < source._groups.memberCount(); ++m)
        if (source._groups.memberAt(m) == a) _groups.addMember(static_cast<Actor*>(childAt(i)));
}

eObject* eNPCMap::clone(eCloner& cloner) { return new eNPCMap(*this, cloner); }

// The order of the reads and writes is the record's layout. The group comes first, then the sides,
// box, sizes, stored array, box again, cells, group registry, navigation count, start point and
// generated flag.
void eNPCMap::serialize(eArchive& ar) {
  eGroup::serialize(ar);
  const bool loading = ar.isLoading();
  ar.serialize(_columns);
  ar.serialize(_rows);
  // The sides are checked before anything uses them. Keeping both within 1..kMaxSide bounds
  // columns × rows at 65536, so the byte count of 4 × columns × rows cannot overflow.
  if (loading && (_columns < 1 || _columns > kMaxSide || _rows < 1 || _rows > kMaxSide))
    E_ARCHIVE_FATAL("%s: NPC map \"%s\" has a grid of %i x %i cells.", ar.displayName(), _name.c_str(), _columns,
                    _rows);
  ar.serialize(_box.min);
  ar.serialize(_box.max);
  ar.serialize(_cellSize);
  ar.serialize(_probeRadius);
  ar.serialize(_probeHeight);
  ar.serializeIntArray(_stored);
  ar.serialize(_box.min);
  ar.serialize(_box.max);
  if (loading) {
    // Rejects NaN, infinities, zero and negative sizes, any of which would make sideFor divide by
    // zero or derive meaningless sides.
    if (!std::isfinite(_cellSize) || _cellSize <= 0)
      E_ARCHIVE_FATAL("%s: NPC map \"%s\" has cell size %g.", ar.displayName(), _name.c_str(), double(_cellSize));
    if (!isFinitePoint(_box.min) || !isFinitePoint(_box.max) || _box.max.x < _box.min.x ||
        _box.max.y < _box.min.y || _box.max.z < _box.min.z)
      E_ARCHIVE_FATAL("%s: NPC map \"%s\" has no proper box.", ar.displayName(), _name.c_str());
    // The stored sides must be at least those setBounds would derive from the box. For example, a
    // box 600 wide at cell size 60 needs 11 columns.
    const int32_t columns = sideFor(_box.max.x - _box.min.x, _cellSize);
    const int32_t rows = sideFor(_box.max.y - _box.min.y, _cellSize);
    if (columns < 0 || rows < 0 || _columns < columns || _rows < rows)
      E_ARCHIVE_FATAL("%s: NPC map \"%s\": its %i x %i cells do not cover its box.", ar.displayName(),
                      _name.c_str(), _columns, _rows);
    // Checks the cell count against the archive, at 4 bytes each, before the vector is allocated.
    ar.checkCount(_columns * _rows, 4);
    // On load, the vector is rebuilt with exactly columns × rows default cells so the raw byte
    // read below has room.
    _cells.assign(size_t(_columns * _rows), eMapCell());
  }
  // The record treats each cell as 4 raw bytes.
  ar.serializeBytes(_cells.data(), 4 * _columns * _rows);
  // Node records begin at version 86, so every map record holds the group
  // registry (67), the navigation point count (73) and the start point (75).
  _groups.serialize(ar);
  ar.serialize(_naviCount);
  if (loading) {
    // The count must fit among the children, and every counted child must be a navigation point,
    // because getNaviPoint's static_cast relies on both.
    if (_naviCount < 0 || _naviCount > childCount())
      E_ARCHIVE_FATAL("%s: NPC map \"%s\" counts %i navigation points among %i children.", ar.displayName(),
                      _name.c_str(), _naviCount, childCount());
    for (int32_t i = 0; i < _naviCount; ++i)
      if (!childAt(i)->isKindOf(&eNaviPoint::typeInfo))
        E_ARCHIVE_FATAL("%s: NPC map \"%s\": child \"%s\" is counted as a navigation point.", ar.displayName(),
                        _name.c_str(), childAt(i)->getName().c_str());
  }
  ar.serialize(_start);
  // Records before version 93 leave the generated flag at its current value.
  if (ar.version() >= 93) ar.serialize(_generated);
}

void eNPCMap::reset(eAnimate* ctx) {
  eGroup::reset(ctx);
  // Sphere obstacles are run-time only, so a reset removes all of them.
  _obstacles.clear();
}

void eNPCMap::attachChild(eNode* node, int32_t index) {
  // Re-attaching a child the map already holds returns early, so no navigation point is counted
  // twice.
  if (node->_parent == this) return;
  if (node->isKindOf(&eNaviPoint::typeInfo)) {
    // A new navigation point goes to index 0, which keeps the counted points a prefix of the
    // children: the newest point becomes the first.
    eGroup::attachChild(node, 0);
    ++_naviCount;
  } else {
    // Actors are placed at the requested index, and every other node is appended.
    eGroup::attachChild(node, node->isKindOf(&Actor::typeInfo) ? index : -1);
  }
}

void eNPCMap::detachChild(eNode* node) {
  // Only a counted point uncounts: a stored map may hold points beyond its
  // count, and the count must never come to cover another node.
  const int32_t index = indexOfChild(node);
  if (index >= 0 && index < _naviCount) --_naviCount;
  eGroup::detachChild(node);
}

void eNPCMap::updatePassMask() {
  // The group recomputes the mask from its children, then the map's own first-pass bit is set
  // again.
  eGroup::updatePassMask();
  _flags |= NF_PASS1;
}

// Replaces the point's height with min.z + 1, so the box test depends only on x and y.
bool eNPCMap::containsXY(const ePoint3& p) const { return _box.contains(ePoint3(p.x, p.y, _box.min.z + 1)); }

bool eNPCMap::worldToCell(const ePoint3& p, int32_t& column, int32_t& row) const {
  if (!containsXY(p)) return false;
  // The results truncate toward zero and are not bounded by the grid. Callers either test them
  // with isInGrid (getCellAt, the hooks) or clamp them (getFF).
  column = int32_t((p.x - _box.min.x) / _cellSize);
  row = int32_t((p.y - _box.min.y) / _cellSize);
  return true;
}

const eMapCell* eNPCMap::getCellAt(const ePoint3& p) const {
  int32_t c, r;
  if (!worldToCell(p, c, r) || !isInGrid(c, r)) return nullptr;
  return &getCell(c, r);
}

ePoint3 eNPCMap::cellToWorld(int32_t column, int32_t row) const {
  const float s = _cellSize;
  // Gives the centre of the cell: with min.x 0 and size 60, column 2 gives x = 150. z is twice the
  // cell's stored height above the box's middle height.
  return ePoint3(_box.min.x + float(column) * s + s / 2, _box.min.y + float(row) * s + s / 2,
                 2.0f * float(getCell(column, row).height) + (_box.min.z + _box.max.z) / 2);
}

bool eNPCMap::isWalkableAt(const ePoint3& p) const {
  const eMapCell* cell = getCellAt(p);
  // A point off the map, or off the grid, is never walkable.
  return cell && cell->isPassable();
}

void eNPCMap::resizeGrid(int32_t columns, int32_t rows) {
  _columns = columns;
  _rows = rows;
  // Every existing cell is discarded and replaced by a default cell.
  _cells.assign(size_t(columns * rows), eMapCell());
}

void eNPCMap::setBounds(const ePoint3& min, const ePoint3& max) {
  _box = {min, max};
  // The sides are derived from the current _cellSize, so setProbeCylinder must run before
  // setBounds for the grid to match a new cell size.
  const int32_t columns = sideFor(max.x - min.x, _cellSize);
  const int32_t rows = sideFor(max.y - min.y, _cellSize);
  if (columns < 0 || rows < 0)
    E_FATAL("NPC map \"%s\": a box of %g x %g needs more than %i x %i cells.", _name.c_str(),
            double(max.x - min.x), double(max.y - min.y), kMaxSide, kMaxSide);
  resizeGrid(columns, rows);
}

void eNPCMap::setProbeCylinder(float radius, float height) {
  _probeRadius = radius;
  _probeHeight = height;
  // Only the size changes here, not the grid. For example, radius 40 gives cells of 60.
  _cellSize = 1.5f * radius;
}

bool eNPCMap::isCellLineWalkable(const ePoint3& a, const ePoint3& b, int32_t limit, float width) const {
  // The four offsets are the corners of a square of side 0.9 × width around the line, so together
  // they sample a band that wide.
  static const float kOffsets[4][2] = {{-0.45f, -0.45f}, {0.45f, 0.45f}, {-0.45f, 0.45f}, {0.45f, -0.45f}};
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // From a point to itself only t = 0 is sampled.
  const float step = length > 0 ? 0.5f / length : 1;
  for (const auto& o : kOffsets) {
    const float ox = o[0] * width, oy = o[1] * width;
    for (float t = 0; t < 1; t += step) {
      // Truncation to an int gives the cell; a sample left of or below the grid clamps to column
      // or row 0.
      const int32_t c = clampColumn(int32_t(a.x + ox + dx * t));
      const int32_t r = clampRow(int32_t(a.y + oy + dy * t));
      if (getCell(c, r).effectiveCost() >= limit) return false;
    }
  }
  return true;
}

bool eNPCMap::isLineWalkable(const ePoint3& a, const ePoint3& b, int32_t limit, float width) const {
  if (!containsXY(a) || !containsXY(b)) return false;
  // Converts world x and y to cell units relative to the box minimum; z plays no part.
  const ePoint3 ca((a.x - _box.min.x) / _cellSize, (a.y - _box.min.y) / _cellSize, 0);
  const ePoint3 cb((b.x - _box.min.x) / _cellSize, (b.y - _box.min.y) / _cellSize, 0);
  return isCellLineWalkable(ca, cb, limit, width);
}

bool eNPCMap::isCellToCellWalkable(uint16_t from, uint16_t to, int32_t limit, float width) const {
  // The low byte is the column and the high byte is the row, plus 0.5 to reach the centre. For
  // example, 0x0203 is column 3, row 2, giving (3.5, 2.5).
  const ePoint3 a(float(from & 0xFF) + 0.5f, float(from >> 8) + 0.5f, 0);
  const ePoint3 b(float(to & 0xFF) + 0.5f, float(to >> 8) + 0.5f, 0);
  return isCellLineWalkable(a, b, limit, width);
}

ePoint3 eNPCMap::getFF(const ePoint3& p, int32_t radius, bool useSpheres) const {
  int32_t pc, pr;
  // A point outside the box logs a message and gets no force.
  if (!worldToCell(p, pc, pr)) {
    std::clog << " getFF() -> character outside map !!!";
    return ePoint3();
  }
  ePoint3 force;
  // Clamped because a point on the box's far border can map past the last cell.
  const ePoint3 centre = cellToWorld(clampColumn(pc), clampRow(pr));
  for (int32_t r = pr - radius; r <= pr + radius; ++r)
    for (int32_t c = pc - radius; c <= pc + radius; ++c) {
      if (!isInGrid(c, r)) continue;
      const int32_t v = getCell(c, r).effectiveCost();
      // Cells of cost 0 add nothing.
      if (v == 0) continue;
      ePoint3 q = cellToWorld(c, r);
      q.z = p.z;
      const ePoint3 d = p - q;
      // The squared distance from p to the cell centre, taken at p's own height, floored at 0.1 so
      // p standing on a cell centre gives a finite force.
      float weight = d.x * d.x + d.y * d.y + d.z * d.z;
      if (weight < 0.1f) weight = 0.1f;
      const ePoint3 away(centre.x - q.x, centre.y - q.y, 0);
      // Each costly cell pushes along the vector from the cell to the centre of p's cell, scaled
      // by cost / 15 and divided by the squared distance. A cost-15 cell 60 away adds (centre − q)
      // / 3600.
      force += away * (float(v) / 15.0f) / weight;
    }
  if (useSpheres)
    for (const ePoint4& s : _obstacles) {
      const ePoint3 d(p.x - s.x, p.y - s.y, p.z - s.z);
      // Pushes away from the sphere centre over the squared distance minus the squared radius.
      // Inside or on a sphere, that denominator is at or below 0 and takes the 0.1 floor, giving a
      // strong push.
      force += d / floored(d.x * d.x + d.y * d.y + d.z * d.z - s.w * s.w);
    }
  return force;
}

// Only visible actor children count, with self and other skipped; the sum is scaled by factor at
// the end.
ePoint3 eNPCMap::getSeparationForce(const Actor* self, const Actor* other, float factor) const {
  ePoint3 force;
  const ePoint3& at = self->getLocal().position;
  for (const eRef<eNode>& child : _children) {
    const Actor* a = eKindCast<Actor>(child.get());
    if (!a || a == self || a == other || !(a->getFlags() & NF_VISIBLE)) continue;
    const ePoint3 d = at - a->getLocal().position;
    // Within 128 units the denominator falls to 0.1, giving a very strong push. For an actor 200
    // away it is 40000 − 16384 = 23616.
    force += d / floored(d.x * d.x + d.y * d.y + d.z * d.z - 16384);
  }
  return force * factor;
}

ePoint3 eNPCMap::getBoundForce(const ePoint3& p) const {
  // A point on a face takes the separation's floor instead of a division by 0.
  const auto axis = [](float v, float low, float high) {
    // Inside the box, the two terms push toward the middle. For x in [0, 100]: at 50 they cancel,
    // 1/50 − 1/50 = 0, while at 10 they give 0.1 − 1/90, a push toward higher x.
    const float a = v - low, b = v - high;
    return 1 / (a == 0 ? 0.1f : a) + 1 / (b == 0 ? 0.1f : b);
  };
  return ePoint3(axis(p.x, _box.min.x, _box.max.x), axis(p.y, _box.min.y, _box.max.y),
                 axis(p.z, _box.min.z, _box.max.z));
}

// Returns the first match in child order; both the radius and height tests are strict.
Actor* eNPCMap::findActor(const Actor* self, const char* scriptName, float radius, float height,
                          bool visibleOnly) const {
  const ePoint3& at = self->getLocal().position;
  for (const eRef<eNode>& child : _children) {
    Actor* a = eKindCast<Actor>(child.get());
    if (!a || a == self || (visibleOnly && !(a->getFlags() & NF_VISIBLE))) continue;
    const ePoint3 d = a->getLocal().position - at;
    if (d.x * d.x + d.y * d.y < radius * radius && std::fabs(d.z) < height && a->isScript(scriptName)) return a;
  }
  return nullptr;
}

// Valid only for i below the navigation count, the prefix that serialize and attachChild keep as
// navigation points.
eNaviPoint* eNPCMap::getNaviPoint(int32_t i) const { return static_cast<eNaviPoint*>(childAt(i)); }

// Searches only the counted prefix; when names repeat, the first match wins.
eNaviPoint* eNPCMap::findNaviPoint(const eString& name) const {
  for (int32_t i = 0; i < _naviCount; ++i)
    if (childAt(i)->getName() == name) return getNaviPoint(i);
  return nullptr;
}

void eNPCMap::removeSphereObstacle(const ePoint3& centre) {
  for (size_t i = 0; i < _obstacles.size(); ++i) {
    const ePoint4& s = _obstacles[i];
    const ePoint3 d(s.x - centre.x, s.y - centre.y, s.z - centre.z);
    // Takes the first sphere whose centre is closer than 1 unit. Only that one is removed, even if
    // others also match.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1) {
      _obstacles.erase(_obstacles.begin() + std::ptrdiff_t(i));
      return;
    }
  }
  E_FATAL("Cannot remove obstacle !!");
}

bool eNPCMap::isInsideSphereObstacle(const ePoint3& p) const {
  for (const ePoint4& s : _obstacles) {
    const ePoint3 d(p.x - s.x, p.y - s.y, p.z - s.z);
    // A point on a sphere's surface counts as inside.
    if (d.x * d.x + d.y * d.y + d.z * d.z <= s.w * s.w) return true;
  }
  return false;
}

void eNPCMap::clearCells() {
  for (eMapCell& cell : _cells) {
    // Costs are left as they are; only the reached marks and the heights reset.
    cell.setMark(false);
    cell.height = eMapCell::kNoGround;
  }
}

bool eNPCMap::cropToReached() {
  // Finds the bounding rectangle of the marked cells. cMax and rMax start as the last marked
  // indices.
  int32_t cMin = _columns, cMax = 0, rMin = _rows, rMax = 0;
  bool any = false;
  for (int32_t r = 0; r < _rows; ++r)
    for (int32_t c = 0; c < _columns; ++c)
      if (getCell(c, r).isMarked()) {
        any = true;
        cMin = std::min(cMin, c);
        cMax = std::max(cMax, c);
        rMin = std::min(rMin, r);
        rMax = std::max(rMax, r);
      }
  if (!any) return false;
  // Each of the two passes widens the rectangle by one where the grid allows. Marked columns 5..8
  // in a 20-column grid become cMin 3 and an exclusive cMax of 10, keeping columns 3..9.
  for (int32_t k = 0; k < 2; ++k) {
    if (cMax < _columns) ++cMax;
    if (rMax < _rows) ++rMax;
    if (cMin > 0) --cMin;
    if (rMin > 0) --rMin;
  }
  // Walls along the edges the reached area touches; the high side at size - 3.
  for (int32_t r = rMin; r < rMax; ++r) {
    if (cMin == 0) getCell(0, r).setCost(eMapCell::kWall);
    if (cMax == _columns && _columns > 4) getCell(_columns - 3, r).setCost(eMapCell::kWall);
  }
  for (int32_t c = cMin; c < cMax; ++c) {
    if (rMin == 0) getCell(c, 0).setCost(eMapCell::kWall);
    if (rMax == _rows && _rows > 4) getCell(c, _rows - 3).setCost(eMapCell::kWall);
  }
  // The box shrinks by the dropped cells, so the cell centres keep their world positions.
  const float s = _cellSize;
  _box.min.x += float(cMin) * s;
  _box.min.y += float(rMin) * s;
  _box.max.x -= float(_columns - cMax) * s;
  _box.max.y -= float(_rows - rMax) * s;
  // The walls set above are copied along with the cells they fall in; the kept cells are re-packed
  // row-major at the new width.
  std::vector<eMapCell> kept;
  kept.reserve(size_t((cMax - cMin) * (rMax - rMin)));
  for (int32_t r = rMin; r < rMax; ++r)
    for (int32_t c = cMin; c < cMax; ++c) kept.push_back(getCell(c, r));
  _columns = cMax - cMin;
  _rows = rMax - rMin;
  _cells.swap(kept);
  return true;
}

void eNPCMap::blurCosts() {
  // Every mean reads the original costs, and the results are written to this copy, so a cell's new
  // cost never feeds its neighbours within the same pass.
  std::vector<eMapCell> blurred = _cells;
  for (int32_t r = 0; r < _rows; ++r)
    for (int32_t c = 0; c < _columns; ++c) {
      // Only passable cells change. Edge and corner cells average over the 6 or 4 neighbours that
      // exist.
      if (!getCell(c, r).isPassable()) continue;
      int32_t sum = 0, n = 0;
      for (int32_t y = r - 1; y <= r + 1; ++y)
        for (int32_t x = c - 1; x <= c + 1; ++x)
          if (isInGrid(x, y)) {
            sum += getCell(x, y).effectiveCost();
            ++n;
          }
      // Integer division truncates: eight costs of 0 and one of 9 give 1.
      const int32_t mean = sum / n;
      // A mean equal to kWall leaves the cell as it was, so blurring never turns a passable cell
      // into exactly a wall.
      if (mean != eMapCell::kWall) blurred[size_t(c + r * _columns)].setCost(mean);
    }
  _cells.swap(blurred);
}

void eNPCMap::refreshRowHeights() {
  // A counter at or past the last row, as after a crop shrinks the grid, starts again at row 0.
  const int32_t row = _rowCounter < _rows ? _rowCounter : 0;
  // A probe of the NPCs' radius, 128 high, its base 16 above each cell's ground.
  const eRef<eGroundTest> probe = new eGroundTest(eString("npc ground test"), _probeRadius, 128);
  probe->createALBox();
  const float centreZ = (_box.min.z + _box.max.z) / 2;
  for (int32_t c = 0; c < _columns; ++c) {
    // cellToWorld uses the cell's current height, so the probe starts 16 above the ground stored
    // earlier.
    const ePoint3 at = cellToWorld(c, row);
    probe->setPosition(at.x, at.y, at.z + 16);
    eMapCell& cell = getCell(c, row);
    float ground = 0;
    // The height changes only when the trace finds ground; otherwise the old height stays.
    if (probe->traceGround(ground)) cell.height = eMapCell::heightOf(ground, centreZ);
    // A blocked probe walls the cell; nothing here clears a wall.
    if (probe->testCollision()) cell.setCost(eMapCell::kWall);
  }
  _rowCounter = (row + 1) % _rows;
}

void eNPCMap::innerDraw(eDrawContext& ctx) {
  eGroup::innerDraw(ctx);
  // Each quad joins a cell to its right and upper neighbours, so at least 2 columns and 2 rows are
  // needed.
  if (!isDebugKeyOn('?') || _columns < 2 || _rows < 2) return;
  ctx.beginDebugDraw();
  glPushMatrix();
  // Loads the stack's base matrix, so the map draws in the coordinates of that base entry
  // regardless of its own transform.
  glLoadMatrixf(ctx._stack.baseEntry().matrix.m);
  glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  const float half = _cellSize / 2;
  const ePoint3 shift(-half, -half, 8);
  glBegin(GL_QUADS);
  for (int32_t r = 0; r + 1 < _rows; ++r)
    for (int32_t c = 0; c + 1 < _columns; ++c) {
      const int32_t corners[4][2] = {{c, r}, {c + 1, r}, {c + 1, r + 1}, {c, r + 1}};
      bool unreached = true;
      // A quad is skipped only when all four corner cells have class 5.
      for (const auto& k : corners) unreached = unreached && getCell(k[0], k[1]).cellClass() == 5;
      if (unreached) continue;
      const eMapCell& cell = getCell(c, r);
      // The grey level darkens with cost: cost 0 gives 0.5, cost 15 gives 0. Alternate cells are
      // 5% darker as a checkerboard.
      float g = 0.5f - float(cell.effectiveCost()) / 30.0f;
      if ((c & 1) == (r & 1)) g *= 0.95f;
      // Cells of class 4 are tinted red and class 3 green; every other class stays grey.
      if (cell.cellClass() == 4)
        glColor3f(1, g, g);
      else if (cell.cellClass() == 3)
        glColor3f(g, 1, g);
      else
        glColor3f(g, g, g);
      for (const auto& k : corners) {
        // The corners shift half a cell down and left, and 8 up above the cell ground.
        const ePoint3 p = cellToWorld(k[0], k[1]) + shift;
        glVertex3f(p.x, p.y, p.z);
      }
    }
  glEnd();
  glPopAttrib();
  glPopMatrix();
  ctx.endDebugDraw();
}

namespace {

eNPCMap* asMap(eNode* node) { return eKindCast<eNPCMap>(node); }

}  // namespace

void eNPCMap::installHooks() {
  // Each hook casts the node to a map and answers false, null or the origin when it is not one or
  // the cell lies off the grid. This lets code behind the seam reach maps without this class.
  theNpcMapHooks.worldToCell = [](eNode* node, const ePoint3& p, int32_t& column, int32_t& row) {
    const eNPCMap* map = asMap(node);
    return map && map->worldToCell(p, column, row);
  };
  theNpcMapHooks.getCell = [](eNode* node, int32_t column, int32_t row) -> const eMapCell* {
    const eNPCMap* map = asMap(node);
    return map && map->isInGrid(column, row) ? &map->getCell(column, row) : nullptr;
  };
  theNpcMapHooks.cellToWorld = [](eNode* node, int32_t column, int32_t row) {
    const eNPCMap* map = asMap(node);
    return map && map->isInGrid(column, row) ? map->cellToWorld(column, row) : ePoint3();
  };
}
