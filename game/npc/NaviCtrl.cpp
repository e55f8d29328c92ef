/*
 * Implements the navigation-point selectors. begin ties each selector to its actor and to the path
 * finder found in the state, and the map is reached only through that path finder. eEnumNavi and
 * eRndNavi choose among the map points whose names start with the prefix, and record the chosen
 * name and index for their next call and for "isNaviName". eRndMapNavi moves its own point onto a
 * chosen cell and returns that point. eNearestNavi measures every map point against the hero's
 * world position.
 */
#include "game/npc/NaviCtrl.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/Random.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NaviPoint.h"
#include "game/npc/PathFinder.h"
#include "jix/Actor.h"
#include "jix/State.h"

E_DEFINE_CLASS(eNaviCtrl, "eNaviCtrl", 0xFE010020, &Gadget::typeInfo, abstract, eNaviCtrl::dispatcher)
E_DEFINE_CLASS(eEnumNavi, "eEnumNavi", 0xFEC10030, &eNaviCtrl::typeInfo, plain, eEnumNavi::dispatcher)
E_DEFINE_CLASS(eRndNavi, "eRndNavi", 0xFE010030, &eNaviCtrl::typeInfo, plain, eRndNavi::dispatcher)
E_DEFINE_CLASS(eRndMapNavi, "eRndMapNavi", 0xFEFE0030, &eNaviCtrl::typeInfo, plain, eRndMapNavi::dispatcher)
E_DEFINE_CLASS(eNearestNavi, "eNearestNavi", 0xFE010131, &eNaviCtrl::typeInfo, plain, eNearestNavi::dispatcher)

int32_t eNaviCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("navi");
    e->enumStringProperty("navi.name", &eString2::typeInfo, false);
    e->enumStringProperty("navi.keepDirection", &eString2::typeInfo, false);
    e->enumStringProperty("navi.disableReEnter", &eString2::typeInfo, false);
    e->enumStatus("isNaviName", &eString2::typeInfo);
  }
  return noHandler(object, message);
}

eNaviCtrl::~eNaviCtrl() = default;

void eNaviCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _actorNode = actor;
  // While this is null, map() returns null, so every selector returns null, except eRndMapNavi,
  // which returns its point placed on the actor.
  _pathFinder = static_cast<ePathFinder*>(findGadgetInState(state, &ePathFinder::typeInfo));
  // Until a point is chosen, "isNaviName" matches the state's full name; with no state it is
  // empty.
  _currentName = state ? state->getFullName() : eString();
}

void eNaviCtrl::end(Actor* actor, State* state) {
  Gadget::end(actor, state);
  _pathFinder = nullptr;
}

void eNaviCtrl::setPathFinder(ePathFinder* finder) { _pathFinder = finder; }

// True only for an eString2 argument equal to the current name; other status names go to Gadget.
bool eNaviCtrl::status(const eString& name, eObject* argument) {
  if (!name.equalsText("isNaviName")) return Gadget::status(name, argument);
  const eString2* wanted = eKindCast<eString2>(argument);
  return wanted && wanted->_value == _currentName;
}

void eNaviCtrl::applyProperties(State* state) {
  _prefix = eString(state->getString("navi.name", "NotSpecified"));
  _disableReEnter = state->getBool("navi.disableReEnter", false);
  _keepDirection = state->getBool("navi.keepDirection", false);
}

eNPCMap* eNaviCtrl::map() const { return _pathFinder ? _pathFinder->getMap() : nullptr; }

eTransform* eNaviCtrl::actorNode() const { return eKindCast<eTransform>(_actorNode); }

// Scans in map order and stops at kMaxCandidates, so later matches in a longer list are never
// offered. For example, the prefix "Patrol" keeps "Patrol1" and "PatrolB" but not "XPatrol".
int32_t eNaviCtrl::collectCandidates(Candidate* out) const {
  const eNPCMap* grid = map();
  if (!grid) return 0;
  int32_t count = 0;
  for (int32_t i = 0; i < grid->getNaviPointCount() && count < kMaxCandidates; ++i) {
    eNaviPoint* point = grid->getNaviPoint(i);
    if (point->getName().startsWith(_prefix)) out[count++] = {point, i};
  }
  return count;
}

// eEnumNavi

int32_t eEnumNavi::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumStatus("isOverflow", nullptr);
  return eNaviCtrl::dispatcher(object, message);
}

void eEnumNavi::begin(Actor* actor, State* state) {
  eNaviCtrl::begin(actor, state);
  _lastIndex = -1;
}

bool eEnumNavi::status(const eString& name, eObject* argument) {
  if (name.equalsText("isOverflow")) return _overflow;
  return eNaviCtrl::status(name, argument);
}

void eEnumNavi::applyProperties(State* state) {
  eNaviCtrl::applyProperties(state);
  // begin always resets the order; here a reset happens only without "navi.disableReEnter".
  if (!_disableReEnter) _lastIndex = -1;
}

eTransform* eEnumNavi::selectNaviPoint() {
  Candidate candidates[kMaxCandidates];
  const int32_t count = collectCandidates(candidates);
  if (count == 0) return nullptr;
  // After a reset, the comparison name is emptied so the scan below starts from the front of the
  // order.
  if (_lastIndex == -1) _currentName = eString();
  // Only strictly greater neighbours swap: equal names keep map order.
  for (int32_t end = count - 1; end > 0; --end)
    for (int32_t i = 0; i < end; ++i)
      if (std::strcmp(candidates[i].point->getName().c_str(), candidates[i + 1].point->getName().c_str()) > 0)
        std::swap(candidates[i], candidates[i + 1]);
  // Takes the first sorted name strictly greater than the current one. For example, with A1, A2,
  // A3 and current A2 it takes A3. With current A3 nothing is greater, so isOverflow turns on and
  // A1 is taken; the flag is rewritten on every call.
  const Candidate* chosen = nullptr;
  for (int32_t i = 0; i < count && !chosen; ++i)
    if (std::strcmp(candidates[i].point->getName().c_str(), _currentName.c_str()) > 0) chosen = &candidates[i];
  _overflow = !chosen;
  if (!chosen) chosen = &candidates[0];
  _currentName = chosen->point->getName();
  _lastIndex = chosen->index;
  return chosen->point;
}

// eRndNavi

int32_t eRndNavi::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumStringProperty("navi.range", &eFloat::typeInfo, false);
  return eNaviCtrl::dispatcher(object, message);
}

void eRndNavi::applyProperties(State* state) {
  eNaviCtrl::applyProperties(state);
  _lastIndex = -1;
}

eTransform* eRndNavi::selectNaviPoint() {
  Candidate candidates[kMaxCandidates];
  const int32_t count = collectCandidates(candidates);
  if (count == 0) return nullptr;
  // A lone candidate is returned without being recorded, because the loop below could never find
  // one that differs from the last.
  if (count == 1) return candidates[0].point;
  int32_t i = 0;
  do {
    // The clamp keeps a random value of 1 from indexing past the end. The loop redraws until the
    // map index differs from the last pick.
    i = int32_t(nextRandom() * float(count));
    if (i > count - 1) i = count - 1;
  } while (candidates[i].index == _lastIndex);
  _lastIndex = candidates[i].index;
  _currentName = candidates[i].point->getName();
  return candidates[i].point;
}

// eRndMapNavi

int32_t eRndMapNavi::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumStringProperty("navi.range", &eFloat::typeInfo, false);
  return eNaviCtrl::dispatcher(object, message);
}

eRndMapNavi::eRndMapNavi() : _point(new eNaviPoint) { _point->setName(eString("RandomNavi")); }

eRndMapNavi::~eRndMapNavi() = default;

void eRndMapNavi::applyProperties(State* state) {
  eNaviCtrl::applyProperties(state);
  // Sampled only here, so later selections stay centred where the actor stood when the properties
  // were applied.
  if (const eTransform* node = actorNode()) _start = node->getLocal().position;
  _range = state->getFloat("navi.range", 0);
}

eTransform* eRndMapNavi::selectNaviPoint() {
  const eNPCMap* grid = map();
  const eTransform* node = actorNode();
  const ePoint3 at = node ? node->getLocal().position : ePoint3();
  int32_t column = 0;
  int32_t row = 0;
  // With no usable grid, or with the actor off it, the point is put on the actor itself.
  if (!grid || grid->getColumns() < 2 || grid->getRows() < 2 || !grid->worldToCell(at, column, row) ||
      !grid->isInGrid(column, row)) {
    _point->_local.position = at;
    _point->markBoundDirty();
    return _point.get();
  }
  const int32_t columns = grid->getColumns();
  const int32_t rows = grid->getRows();
  bool found = false;
  // With a range, samples fall in a square of side range around the start. A cell must cost 0 and
  // lie farther from the actor than range / (2 * attempt): for range 512 that is over 256 on try
  // 1, over 128 on try 2 and over 12.8 on try 20.
  for (int32_t attempt = 1; attempt <= 20 && !found; ++attempt) {
    const float u = nextRandom();
    const float v = nextRandom();
    if (_range != 0) {
      const ePoint3 p(_start.x + (u - 0.5f) * _range, _start.y + (v - 0.5f) * _range, _start.z);
      int32_t c = 0;
      int32_t r = 0;
      if (!grid->worldToCell(p, c, r) || !grid->isInGrid(c, r)) continue;
      if (grid->getCell(c, r).effectiveCost() == 0 && (p - at).length() > _range / float(2 * attempt)) {
        column = c;
        row = r;
        found = true;
      }
    } else {
      // Without a range, a cell anywhere in the grid qualifies if it costs 0 and its world
      // position is over 256 from the actor.
      const int32_t c = int32_t(float(columns - 1) * u);
      const int32_t r = int32_t(float(rows - 1) * v);
      if (grid->getCell(c, r).effectiveCost() == 0 && (grid->cellToWorld(c, r) - at).length() > 256) {
        column = c;
        row = r;
        found = true;
      }
    }
  }
  if (!found) {
    // A cross spreading from the start cell (held to the grid).
    int32_t c0 = int32_t((_start.x - grid->getBox().min.x) / grid->getCellSize());
    int32_t r0 = int32_t((_start.y - grid->getBox().min.y) / grid->getCellSize());
    c0 = c0 < 0 ? 0 : c0 >= columns ? columns - 1 : c0;
    r0 = r0 < 0 ? 0 : r0 >= rows ? rows - 1 : r0;
    // Without a range, the +x and +y probes start a full grid away, which is off the grid, and
    // walk inward. The other two probes start on the start cell and also step in the + direction.
    int32_t a = columns;
    int32_t b = 0;
    int32_t c = rows;
    int32_t d = 0;
    // With a range, all four arms start range / cellSize / 2 cells out and close in by one cell
    // each round. For example, range 512 and cell size 64 give ±4, then ±3, and so on; they reach
    // the start cell in round 4, then cross and move outward on the opposite sides.
    if (_range != 0) {
      a = c = int32_t(_range / grid->getCellSize() / 2);
      b = d = -a;
    }
    int32_t lastD = d;
    for (int32_t round = 0; round < 40 && !found; ++round) {
      const struct {
        int32_t column, row;
        bool inside;
      } probes[] = {
          {c0 + a, r0, 0 < c0 + a && c0 + a < columns},
          {c0 + b, r0, 0 <= c0 + b && c0 + b < columns},
          {c0, r0 + c, 0 < r0 + c && r0 + c < rows},
          {c0, r0 + d, 0 <= r0 + d && r0 + d < rows},
      };
      // Within a round the probes are tried as +x, -x, +y, -y. Any cell of cost below 10 is
      // accepted, which is looser than the cost 0 the random tries need.
      for (const auto& probe : probes)
        if (!found && probe.inside && grid->getCell(probe.column, probe.row).effectiveCost() < 10) {
          column = probe.column;
          row = probe.row;
          found = true;
        }
      lastD = d;
      --a;
      --c;
      ++b;
      ++d;
    }
    if (!found) {
      std::printf("eRndMapNavi: no free cell around (%i, %i) of map %s\n", c0, r0, grid->getName().c_str());
      // The last probe's cell, kept inside the grid.
      column = c0;
      row = r0 + lastD < 0 ? 0 : r0 + lastD >= rows ? rows - 1 : r0 + lastD;
    }
  }
  // The same point object is returned on every call, so a result the caller kept moves on the next
  // call.
  _point->_local.position = grid->cellToWorld(column, row);
  _point->markBoundDirty();
  return _point.get();
}

// eNearestNavi

int32_t eNearestNavi::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("minDistant", eField<&eNearestNavi::_minDistant>(), 0);
    e->enumBoolField("checkIfActorAtNavi", eField<&eNearestNavi::_checkIfActorAtNavi>(), false);
    e->enumStatus("isNearestNaviInRange", &eFloat::typeInfo);
  }
  return eNaviCtrl::dispatcher(object, message);
}

void eNearestNavi::applyProperties(State* state) {
  eNaviCtrl::applyProperties(state);
  _lastIndex = -1;
}

int32_t eNearestNavi::findNearest(bool checkOccupied) {
  const eNPCMap* grid = map();
  if (!grid) return -1;
  eNode* heroNode = theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr;
  const eTransform* hero = eKindCast<eTransform>(heroNode);
  const ePoint3 h = hero ? hero->getWorld().position : ePoint3();
  Actor* self = eKindCast<Actor>(_actorNode);
  const ePoint3 home = self ? self->getLocal().position : ePoint3();
  // Keeps the strictly smallest distance to the hero; a NaN distance fails both tests and is
  // skipped. A point exactly at minDistant is skipped too.
  float best = 1e14f;
  int32_t nearest = -1;
  for (int32_t i = 0; i < grid->getNaviPointCount(); ++i) {
    const ePoint3 p = grid->getNaviPoint(i)->getWorld().position;
    const float distance = (p - h).length();
    if (!(distance < best) || i == _lastIndex || !(distance > _minDistant)) continue;
    // The occupancy test runs only for points that would beat the current best, because it moves
    // the actor and searches around it.
    if (checkOccupied && self) {
      // The occupancy test looks around the actor: stand it on the point.
      self->_local.position = p;
      self->markBoundDirty();
      if (grid->findActor(self, "krab", 512, 64, false)) continue;
    }
    best = distance;
    nearest = i;
  }
  // The actor's local position from before the scan is restored once, after all probes.
  if (checkOccupied && self) {
    self->_local.position = home;
    self->markBoundDirty();
  }
  return nearest;
}

eTransform* eNearestNavi::selectNaviPoint() {
  const eNPCMap* grid = map();
  if (!grid || grid->getNaviPointCount() == 0) return nullptr;
  const int32_t nearest = findNearest(_checkIfActorAtNavi);
  if (nearest >= 0) return grid->getNaviPoint(nearest);
  return grid->getNaviPoint(_lastIndex >= 0 ? _lastIndex : 0);
}

bool eNearestNavi::status(const eString& name, eObject* argument) {
  if (!name.equalsText("isNearestNaviInRange")) return eNaviCtrl::status(name, argument);
  // Runs without the occupancy test, so this status never moves the actor. With no qualifying
  // point the answer is true. Without an eFloat argument the limit is 0, so the answer is false.
  const int32_t nearest = findNearest(false);
  if (nearest < 0) return true;
  const eFloat* range = eKindCast<eFloat>(argument);
  const eTransform* node = actorNode();
  const ePoint3 me = node ? node->getWorld().position : ePoint3();
  return (map()->getNaviPoint(nearest)->getWorld().position - me).length() < (range ? range->_value : 0.0f);
}
