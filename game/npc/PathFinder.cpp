/*
 * Finds and shapes NPC routes over an NPC map. startSearch checks that both ends sit in passable
 * cells and starts an A* search. stepSearch is called repeatedly with a budget until the search
 * finishes; on success it replaces the way-points with the cells' world centres. smoothPath then
 * drops way-points a straight walkable line can skip. buildPath turns the remaining legs into arcs
 * of the turning radius plus lines; buildLinePath joins the raw way-points directly. The gadget
 * also owns the actor's ground probe, which ePathCtrl uses for placement, and adds or removes
 * sphere obstacles at named navi points.
 */
#include "game/npc/PathFinder.h"

#include <algorithm>
#include <cmath>

#include "collision/GroundTest.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/npc/AStar.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NPCPath.h"
#include "game/npc/NaviPoint.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/actions.h"

E_DEFINE_CLASS(ePathFinder, "ePathFinder", 0xF0012020, &Gadget::typeInfo, plain, ePathFinder::dispatcher)

namespace {

// Lines of the smoothed path stay off cells this costly, next to walls.
constexpr int32_t kSmoothCostLimit = 12;
// A leg whose arc needs more than this turn (1.1 pi) on one side tries the other.
constexpr float kMaxSweep = 3.4557521f;

}  // namespace

int32_t ePathFinder::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("pf");
    e->enumStringProperty("pf.turningRadius", &eFloat::typeInfo, false);
    e->enumStringProperty("pf.useAStar", &eString2::typeInfo, false);
    e->enumStringProperty("pf.useGT", &eString2::typeInfo, false);
    e->enumMessage("pf.setMap", nullptr);
    e->enumMessage("setSphereRadius", &eFloat::typeInfo);
    e->enumMessage("insertSphereToMap", &eString2::typeInfo);
    e->enumMessage("removeSphere", &eString2::typeInfo);
    return noHandler(object, message);
  }
  ePathFinder* finder = static_cast<ePathFinder*>(object);
  eRefMsg* m = eKindCast<eRefMsg>(message);
  if (!finder || !m) return noHandler(object, message);
  // A non-map argument sets a null map, which also drops the search.
  if (m->is("pf.setMap")) {
    finder->setMap(eKindCast<eNPCMap>(m->_arg.get()), true);
    return 1;
  }
  if (m->is("setSphereRadius")) {
    // The radius applies to spheres inserted later; begin resets it to 128.
    if (eFloat* f = eKindCast<eFloat>(m->_arg.get())) finder->_sphereRadius = f->_value;
    return 1;
  }
  // Both obstacle messages share one path; a non-string argument leaves the message unhandled.
  const bool insert = m->is("insertSphereToMap");
  if (insert || m->is("removeSphere")) {
    if (eString2* name = eKindCast<eString2>(m->_arg.get())) {
      finder->sphereAtNaviPoint(name->_value, insert);
      return 1;
    }
  }
  return noHandler(object, message);
}

ePathFinder::ePathFinder() = default;

ePathFinder::~ePathFinder() = default;

void ePathFinder::serialize(eArchive& ar) {
  Gadget::serialize(ar);
  // The count goes first so a load can size the array before reading the points.
  int32_t n = int32_t(_wayPoints.size());
  ar.serialize(n);
  if (ar.isLoading()) {
    ar.checkCount(n, 12);
    _wayPoints.assign(size_t(n), ePoint3());
  }
  for (ePoint3& p : _wayPoints) ar.serialize(p);
  ar.serializeRef(_search);
  // The map goes through a raw pointer and is written back only when loading.
  eNPCMap* map = _map.get();
  ar.serializePointer(map);
  if (ar.isLoading()) _map = map;
  ar.serialize(_searching);
  ar.serializeRef(_groundTest);
  ar.serialize(_probeRadius);
  ar.serialize(_probeHeight);
  ar.serialize(_turningRadius);
}

void ePathFinder::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // The probe box is fixed at 32 by 64 on every begin, not read from the state.
  _probeRadius = 32;
  _probeHeight = 64;
  if (state->getBool("pf.useGT", true)) {
    // An eGroundTest already under the actor is reused; only a newly made one is attached as a
    // child.
    eGroundTest* probe = eKindCast<eGroundTest>(findNode(actor, &eGroundTest::typeInfo));
    const bool made = !probe;
    if (made) probe = new eGroundTest(eString("npc ground test"), 10, 10);
    _groundTest = probe;
    probe->createALBox();
    probe->setSize(_probeRadius, _probeHeight);
    if (made) actor->attachChild(probe, -1);
  }
  const bool useAStar = state->getBool("pf.useAStar", true);
  // A map already set, for example by "pf.setMap", is kept; otherwise an actor inheriting its
  // parent's SRP must sit directly under an eNPCMap, or begin stops with an error.
  if (!_map.get() && (actor->getFlags() & NF_SRP_INHERITANCE)) {
    eNPCMap* parent = eKindCast<eNPCMap>(actor->getParent());
    if (!parent) error("no npc map !!!");
    setMap(parent, useAStar);
  }
  _sphereRadius = 128;
}

bool ePathFinder::status(const eString&, eObject*) { return false; }

void ePathFinder::applyProperties(State* state) { _turningRadius = state->getFloat("pf.turningRadius", 128); }

void ePathFinder::setMap(eNPCMap* map, bool useAStar) {
  _map = map;
  _searching = false;
  // Any earlier search is dropped and a new one is made for the new map, so a running search never
  // outlives a map change.
  _search = useAStar && map ? new eAStar(map) : nullptr;
}

eNPCMap* ePathFinder::getMap() const {
  eNPCMap* map = _map.get();
  if (!map) trace("%scant get map !!! \n", _owner ? _owner->getName().c_str() : "");
  return map;
}

int32_t ePathFinder::getSearchMemory() const {
  const eNPCMap* map = _map.get();
  // Twelve units per cell: a 100 by 50 map gives 60000; with no search or no map it gives 0.
  return _search && map ? map->getColumns() * map->getRows() * 12 : 0;
}

void ePathFinder::sphereAtNaviPoint(const eString& name, bool insert) {
  eNPCMap* map = getMap();
  if (!map) return;
  const char* actor = _owner ? _owner->getName().c_str() : "";
  eNaviPoint* point = map->findNaviPoint(name);
  if (!point) {
    if (insert) errorf("Cannot find navi point %s, in actor %s", name.c_str(), actor);
    errorf("Cannot find navi point %s, in actor %s. RemoveSphere", name.c_str(), actor);
  }
  const ePoint3 centre = point->getWorld().position;
  // Inserting uses the current sphere radius; removing matches by centre alone.
  if (insert)
    map->addSphereObstacle(ePoint4(centre, _sphereRadius));
  else
    map->removeSphereObstacle(centre);
}

bool ePathFinder::startSearch(const ePoint3& from, const ePoint3& to) {
  _searching = false;
  eNPCMap* map = getMap();
  if (!_search || !map) return false;
  int32_t fromColumn = 0, fromRow = 0, toColumn = 0, toRow = 0;
  if (!map->worldToCell(from, fromColumn, fromRow) || !map->worldToCell(to, toColumn, toRow)) return false;
  // A blocked start or end fails at once, leaving the search stopped and the old way-points in
  // place.
  if (!map->getCell(fromColumn, fromRow).isPassable() || !map->getCell(toColumn, toRow).isPassable()) return false;
  _search->start(fromColumn, fromRow, toColumn, toRow);
  _searching = true;
  return true;
}

int32_t ePathFinder::stepSearch(int32_t budget) {
  // A destroyed map leaves the search's map pointer stale: never step it.
  eNPCMap* map = _searching && _search ? getMap() : nullptr;
  // No running search, or a lost map, reports failure without stepping.
  if (!map) return eAStar::kFailed;
  const int32_t result = _search->step(budget);
  if (result == eAStar::kFound) {
    _wayPoints.clear();
    int32_t column = 0, row = 0;
    bool more = true;
    // The cell from the call that returns false is still pushed, so the end cell is included.
    while (more) {
      more = _search->nextPathCell(column, row);
      _wayPoints.push_back(map->cellToWorld(column, row));
    }
  }
  // A single way-point is doubled so buildLinePath still gets one segment; this applies whatever
  // the step returned.
  if (_wayPoints.size() == 1) _wayPoints.push_back(_wayPoints[0]);
  return result;
}

void ePathFinder::smoothPath(std::vector<ePoint3>& out, const ePoint3& start, int32_t lookAhead) const {
  out.clear();
  out.push_back(start);
  const std::vector<ePoint3>& w = _wayPoints;
  const int32_t n = int32_t(w.size());
  // w[0] is where the search began: start stands in its place.
  if (n < 2) return;
  // A look-ahead below one would never move on.
  lookAhead = std::max(lookAhead, 1);
  // Without a map, no line is walkable, so the loop below keeps every way-point.
  const eNPCMap* map = _map.get();
  // low is the farthest point known reachable from cur in a straight line, upper the nearest known
  // blocked or window end, and high the candidate between them.
  int32_t cur = 0, low = 0, high = std::min(lookAhead, n - 1), upper = high;
  while (cur != n - 1) {
    const bool walkable = map && map->isLineWalkable(w[size_t(cur)], w[size_t(high)], kSmoothCostLimit, 1.0f);
    // Blocked and more than one step away: bisect toward cur. With n 10 and look-ahead 4, a
    // blocked line from 0 to 4 tries 2 next.
    if (!walkable && cur + 1 < high) {
      upper = high;
      high = (low + upper) / 2;
    } else if (upper == high || upper == high + 1 || !walkable) {
      // Accepted when high is the window end, is next to the nearest blocked point, or is the
      // neighbour of cur, which is taken even when blocked.
      out.push_back(w[size_t(high)]);
      cur = low = high;
      high = std::min(high + lookAhead, n - 1);
      upper = high;
    } else {
      // Walkable but short of upper: bisect outward. Walkable from 0 to 2 with upper 4 tries 3,
      // and whether 3 passes or fails, a single point is then kept.
      low = high;
      high = (upper + low) / 2;
    }
  }
}

eRef<eNPCPath> ePathFinder::buildPath(const ePoint3& position, const ePoint3& heading, int32_t lookAhead) {
  std::vector<ePoint3> p;
  smoothPath(p, position, lookAhead);
  const eNPCMap* map = _map.get();
  eRef<eNPCPath> result = new eNPCPath;
  // Already in the last way-point's cell: a line of no length where the NPC
  // stands; an empty path would end at the origin and the walker go there.
  if (p.size() == 1) {
    result->addLine(position, position);
    return result;
  }
  // Each leg starts where the previous one ended, with the direction it left in.
  ePoint3 prev = p[0];
  // A heading that is no finite direction is taken as none.
  const bool finite = std::isfinite(heading.x) && std::isfinite(heading.y) && std::isfinite(heading.z);
  ePoint3 h = finite ? heading : ePoint3();
  const size_t last = p.size() - 1;
  for (size_t i = 1; i < p.size(); ++i) {
    // Each leg's first radius is its full length; the loop below shrinks it.
    float radius = (p[i] - prev).length();
    // A leg of no finite length would shrink its radius for ever.
    if (!std::isfinite(radius)) {
      warning("no path from (%g, %g, %g): not a finite distance from the way-points", double(position.x),
              double(position.y), double(position.z));
      return new eNPCPath;
    }
    ePoint3 target;
    bool okL = false, okR = false;
    float sweepL = 0, sweepR = 0;
    bool tight = false;
    for (;;) {
      // Once the radius is under the leg's length, the aim point moves back from the way-point
      // toward prev by half the radius, except on the last leg. For a 100-unit leg at radius 75,
      // that is 37.5 back.
      target = p[i];
      const ePoint3 back = prev - p[i];
      if (back.length() > radius && i != last) target = p[i] + back * (radius / 2 / back.length());
      eRef<eNPCPath> trial = new eNPCPath;
      // The turn sign is passed as 1 here and -1 next, and each trial records the sweep its arc
      // needs.
      okL = trial->addArcAndLine(prev, h, target, radius, _turningRadius, 1, sweepL) && map && trial->isWalkable(*map);
      trial = new eNPCPath;
      okR = trial->addArcAndLine(prev, h, target, radius, _turningRadius, -1, sweepR) && map && trial->isWalkable(*map);
      // Both turns walkable ends the search at once, whatever their sweeps.
      if (okL && okR) break;
      // Only one walkable turn is accepted if it sweeps no more than 1.1 pi.
      if ((okL && sweepL <= kMaxSweep) || (okR && sweepR <= kMaxSweep)) break;
      if (radius < 4) {
        // Too tight to find a walkable turn: a small arc to the way-point.
        target = p[i];
        radius = 1;
        okL = okR = true;
        tight = true;
        break;
      }
      // Shrinks by a quarter each try: a 100-unit leg gets to 4.22 after 11 tries and to 3.17
      // after the 12th, and then takes the tight fallback.
      radius *= 0.75f;
    }
    // Left when only left works, or when both do and left sweeps no more; in the tight case the
    // sweeps come from the last trials.
    const float sign = okL && (!okR || sweepL <= sweepR) ? 1.0f : -1.0f;
    float sweep = 0;
    // The last leg ended short of its way-point, and the corner between them
    // is where the walls are: when the straight way cuts it, go round by the
    // way-point, along lines the smoothing found walkable.
    if (tight && i > 1 && !(prev == p[i - 1]) && map) {
      eRef<eNPCPath> trial = new eNPCPath;
      if (!trial->addArcAndLine(prev, h, target, radius, _turningRadius, sign, sweep) || !trial->isWalkable(*map)) {
        result->addArcAndLine(prev, h, p[i - 1], radius, _turningRadius, sign, sweep);
        h = result->getLastDirection();
        prev = p[i - 1];
      }
    }
    // The chosen leg is added with the sign and radius found above.
    result->addArcAndLine(prev, h, target, radius, _turningRadius, sign, sweep);
    h = result->getLastDirection();
    prev = target;
  }
  return result;
}

eRef<eNPCPath> ePathFinder::buildLinePath() const {
  eRef<eNPCPath> path = new eNPCPath;
  // Straight lines between consecutive way-points with no map check; fewer than two points give an
  // empty path.
  for (size_t i = 1; i < _wayPoints.size(); ++i) path->addLine(_wayPoints[i - 1], _wayPoints[i]);
  return path;
}
