#include "game/npc/MapGen.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "collision/ALBox.h"
#include "core/error.h"
#include "game/npc/NPCMap.h"
#include "jix/Actor.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/Geometry.h"
#include "scene/TriMesh.h"

namespace {

constexpr float kStartLift = 32;     // the start trace begins this far above the start, retries this much higher
constexpr float kStartReach = 5000;  // how far down the start trace looks
constexpr float kCellLift = 64;      // a cell's trace begins this far above its neighbour's ground
constexpr float kCellReach = 128;
constexpr float kMapMaxStep = 32;       // largest height step between neighbouring cells
constexpr float kMapFreeLift = 16;      // the free space begins this far above the ground
constexpr int32_t kMapDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

}  // namespace

eCylinderIA::eCylinderIA(float radius, float height, const ePoint3& centre)
    : eCylinderIsectAction(radius, height, centre.x, centre.y, centre.z) {
  setSkipFlags(NO_COLLIDE);
}

int32_t eCylinderIA::skipMesh(eTriMesh* mesh) {
  const eMaterial* material = mesh->getMaterial();
  if (material && (material->_surface.pp & PP_WATER)) return 1;
  return eCylinderIsectAction::skipMesh(mesh);
}

int32_t eCylinderIA::visitCollisionCylinder(eQueryGadget* gadget) {
  return gadget->getHeroResponse() ? eCylinderIsectAction::visitCollisionCylinder(gadget) : 0;
}

int32_t eCylinderIA::visitCollisionSphere(eQueryGadget* gadget) {
  return gadget->getHeroResponse() ? eCylinderIsectAction::visitCollisionSphere(gadget) : 0;
}

eNPCMapGenerator::eNPCMapGenerator(eNPCMap* map)
    : _map(map),
      _cellSize(map->getCellSize()),
      _radius(map->getProbeRadius()),
      _height(map->getProbeHeight()) {
  _map->clearCells();
}

void eNPCMapGenerator::collectNodes(eNode* node, std::vector<eNode*>& out) {
  out.push_back(node);
  if (eGroup* group = eKindCast<eGroup>(node))
    for (int32_t i = 0; i < group->childCount(); ++i) collectNodes(group->childAt(i), out);
}

bool traceMapGround(eVerticalTrace& trace, eALBox* box, const ePoint3& p, float& height, float distance) {
  if (!box) return false;
  trace.setSkipFlags(eIsectAction::NO_COLLIDE);
  trace.clearResults();
  trace.clearHits();
  trace._from = p;
  trace._to = p - ePoint3(0, 0, distance);
  trace._groundLimit = trace._ceilingLimit = p.z;
  trace.iterateColliders(box);
  if (!trace.hasGround() || uint32_t(trace._groundType) == PP_KILL_WATER) return false;
  height = trace._groundPoint.z;
  return true;
}

bool eNPCMapGenerator::traceGround(const ePoint3& p, float& height, float distance) {
  return traceMapGround(_trace, _map->getALBox(), p, height, distance);
}

bool eNPCMapGenerator::isBlocked(const ePoint3& centre) {
  eCylinderIA query(_radius, _height, centre);
  query.iterateColliders(_map->getALBox());
  return query.hasHit();
}

bool eNPCMapGenerator::tryCell(ePoint3& q, const ePoint3& from) {
  int32_t c, r;
  if (!_map->worldToCell(q, c, r) || !_map->isInGrid(c, r)) return false;
  eMapCell& cell = _map->getCell(c, r);
  if (cell.isMarked()) return false;
  cell.setMark(true);
  cell.setCost(eMapCell::kWall);
  cell.setClass(0);
  const ePoint3 t = q + ePoint3(0, 0, kCellLift);
  _map->getALBox()->setCentre(t);
  float g = 0;
  if (traceGround(t, g, kCellReach) && std::fabs(g - from.z) <= kMapMaxStep) {
    cell.height = heightOf(g);
    if (isBlocked(ePoint3(q.x, q.y, g + kMapFreeLift + _height / 2))) return false;
    q.z = g;
    cell.setCost(0);
    return true;
  }
  // No ground within reach, or too high a step: an edge where the space is free.
  if (!isBlocked(t + ePoint3(0, 0, _height / 2))) {
    cell.setClass(4);
    cell.height = heightOf(t.z);
  }
  return false;
}

void eNPCMapGenerator::generate(const ePoint3& start) {
  _savedFlags.clear();
  const float r = _radius, h = _height;
  new eALBox(_map, eBox3{{-r, -r, -h - kStartReach}, {r, r, h}});
  // The NPCs on the map are neither ground nor obstacles to the flood: each
  // node under them, since their meshes have boxes of their own until they
  // begin and the queries meet them without passing the actor.
  _actorNodes.clear();
  for (int32_t i = 0; i < _map->childCount(); ++i)
    if (Actor* actor = eKindCast<Actor>(_map->childAt(i))) collectNodes(actor, _actorNodes);
  for (eNode* node : _actorNodes) {
    _savedFlags.push_back(node->_noCollide);
    node->setNoCollideFlags(eIsectAction::NO_COLLISION);
  }
  _cellSize = _map->getCellSize();
  _map->setStartPoint(start);
  int32_t c, row;
  if (!_map->worldToCell(start, c, row) || !_map->isInGrid(c, row))
    E_FATAL("Cannot generate map. Start point is invalid: out of map. %s", _map->getName().c_str());
  const eBox3& box = _map->getBox();
  _centre = (box.min + box.max) * 0.5f;
  ePoint3 p(box.min.x + float(c) * _cellSize + _cellSize / 2, box.min.y + float(row) * _cellSize + _cellSize / 2,
            start.z + kStartLift);
  _map->getALBox()->setCentre(p);
  float ground = 0;
  // Retries from start.z + 32 once more, then 32 higher each time.
  for (int32_t k = 1; !traceGround(p, ground, kStartReach); ++k) {
    p.z = start.z + kStartLift * float(k);
    if (p.z > box.max.z)
      E_FATAL("Cannot generate map. Start point is invalid: no ground. %s", _map->getName().c_str());
  }
  p.z = ground;
  _map->clearCells();

  _open.clear();
  _open.push_back(p);
  int32_t popped = 0;
  while (!_open.empty()) {
    const ePoint3 from = _open.back();
    _open.pop_back();
    for (const auto& d : kMapDirections) {
      ePoint3 q = from + ePoint3(float(d[0]) * _cellSize, float(d[1]) * _cellSize, 0);
      if (tryCell(q, from)) _open.push_back(q);
    }
    if (++popped % 100 == 0) std::printf(".");
  }

  if (_map->cropToReached()) {
    fillUnreached();
    _map->blurCosts();
    _map->blurCosts();
  } else {
    // Nothing reached: no area to keep, so the whole grid is closed.
    for (int32_t y = 0; y < _map->getRows(); ++y)
      for (int32_t x = 0; x < _map->getColumns(); ++x) {
        eMapCell& cell = _map->getCell(x, y);
        cell.setCost(eMapCell::kWall);
        cell.setClass(5);
      }
    std::clog << "WARNING: NPC map \"" << _map->getName().c_str() << "\": no cell reached from its start point.\n";
  }

  _map->setGenerated(true);
  // Descendants first: a group's flags follow its children's when they change.
  for (size_t i = _actorNodes.size(); i-- > 0;) _actorNodes[i]->setNoCollideFlags(_savedFlags[i]);
  _actorNodes.clear();
  _map->getALBox()->setBox(box.min, box.max);
}

void eNPCMapGenerator::fillUnreached() {
  const int32_t columns = _map->getColumns(), rows = _map->getRows();
  for (int32_t x = 0; x < columns; ++x)
    for (int32_t y = 0; y < rows; ++y) {
      eMapCell& cell = _map->getCell(x, y);
      if (cell.isMarked()) {
        cell.setMark(false);
        continue;
      }
      cell.setCost(eMapCell::kWall);
      cell.setClass(5);
      // The neighbours' mean real height, halved; cells after this one that
      // are already closed are left out.
      int32_t sum = 0, n = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dy == 0) || !_map->isInGrid(x + dx, y + dy)) continue;
          const eMapCell& other = _map->getCell(x + dx, y + dy);
          if ((dx > 0 || dy > 0) && other.cellClass() == 5) continue;
          sum += 2 * other.height;
          ++n;
        }
      cell.height = int16_t(n ? sum / n / 2 : 0);
    }
}

namespace {

void regenerateUnder(eNode* node) {
  if (eNPCMap* map = eKindCast<eNPCMap>(node)) {
    std::printf("regenerateNPCMaps(): %-15s[", map->getName().c_str());
    {
      eNPCMapGenerator generator(map);
      generator.generate(map->getStartPoint());
    }
    std::printf("]\n");
    std::fflush(stdout);
  }
  if (eGroup* group = eKindCast<eGroup>(node))
    for (int32_t i = 0; i < group->childCount(); ++i) regenerateUnder(group->childAt(i));
}

}  // namespace

void regenerateNPCMaps(eNode* root) { regenerateUnder(root); }
