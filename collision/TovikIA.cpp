/*
 * The hero's collision query. attach binds it to an actor's hull and hull settings. beginQuery
 * resets the per-query state and claims the single running-query slot, and a second query is
 * fatal. iterateColliders then visits meshes, gadgets and actors, collecting contacts into
 * heroContacts. endQuery merges the primitive and regular contacts, sorts them by distance from
 * heroQueryPosition and frees the slot.
 */
#include "collision/TovikIA.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "collision/CollisionStats.h"
#include "collision/HeroServices.h"
#include "collision/HullShapes.h"
#include "core/error.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "render/DebugDraw.h"
#include "render/TrashManager.h"
#include "scene/DebugKeys.h"
#include "scene/TriMesh.h"

using namespace eHeroContactTable;

eHeroQueryHooks theHeroQueryHooks;

// IC counts live instances: the constructor increments it and the destructor decrements it.
int32_t eTovikIA::IC = 0;

namespace {

// The query between its beginQuery and endQuery: the contact table is its.
const eTovikIA* runningQuery = nullptr;

}  // namespace

eTovikIA::eTovikIA() {
  ++IC;
  setSkipFlags(NO_HERO);
}

eTovikIA::~eTovikIA() {
  --IC;
  // A query destroyed between beginQuery and endQuery frees the slot, so the next beginQuery does
  // not fail.
  if (runningQuery == this) runningQuery = nullptr;
}

void eTovikIA::attach(Actor* hero) {
  _enemyKiller = theHeroQueryHooks.findAttackState ? theHeroQueryHooks.findAttackState(hero) : nullptr;
  _hull = static_cast<eHShape*>(hero->findNodeByType(&eHShape::typeInfo));
  if (!_hull) E_FATAL("eTovikIA::attach: actor '%s' holds no eHShape.", hero->getName().c_str());
  _probeTop = ePoint3(0, 0, 200);
  _probeBottom = ePoint3(0, 0, -100);
  setOwner(hero);
  // 0.5235988 radians is 30 degrees; the limit is kept as its cosine, about 0.866, as
  // setSlopeLimit also keeps it.
  _slopeLimit = std::cos(0.5235988f);
  _groundNormal = ePoint3(0, 0, 1);
  eHullSettings* settings = theHeroQueryHooks.findHullSettings ? theHeroQueryHooks.findHullSettings(hero) : nullptr;
  _skipWater = settings && settings->skipWater();
  // Hurting objects are left out of both passes, not only the second.
  if (settings && settings->skipHurtObject()) {
    setSecondPass(PP_HURT_OBJECT, false);
    setFirstPass(PP_HURT_OBJECT, false);
  }
  _blockingAllowed = false;
  _blockingContact = -1;
}

void eTovikIA::setPosition(float x, float y, float z) {
  _position = ePoint3(x, y, z);
  // endQuery's contact sort measures distances from heroQueryPosition.
  heroQueryPosition = _position;
}

void eTovikIA::setSlopeLimit(float degrees) { _slopeLimit = std::cos(degrees * 0.017453292f); }

void eTovikIA::beginQuery() {
  if (runningQuery && runningQuery != this)
    E_FATAL("eTovikIA::beginQuery: another hero query is still running.");
  runningQuery = this;
  _inActor = false;
  if (_enemyKiller) _enemyKiller->clearTouchedObjects();
  _probeCrossings = _trianglesTested = 0;
  _groundKind = _stepKind = NONE;
  _ceilingFound = false;
  _cornerResolved = _cornerLower = _cornerUpper = false;
  _blocked = _blockedLower = _blockedUpper = false;
  _groundNode = nullptr;
  _groundSurface = nullptr;
  clearTouched();
  _groundType = _ceilingType = NO_SURFACE;
  _sectionCounts[0] = _sectionCounts[1] = _sectionCounts[2] = 0;
  _primitiveCount = 0;
  // Contacts from earlier queries stay in the table but lose ACTIVE, so endQuery gathers only this
  // query's.
  for (eHeroContact& contact : heroContacts) contact.flags &= ~eHeroContact::ACTIVE;
  // The probe is a 0.2-wide column around the position, running from probeBottom.z to probeTop.z
  // (by default 100 below to 200 above). getWorldBox merges its z range into the hull box.
  _probeBoxWorld = {_position + ePoint3(-0.1f, -0.1f, _probeBottom.z), _position + ePoint3(0.1f, 0.1f, _probeTop.z)};
  const eBox3& hull = _hull->getBox();
  _hullBoxWorld = {hull.min + _position, hull.max + _position};
  getWorldBox(_queryBoxWorld);
  _meshSolid = true;
}

void eTovikIA::queryAt(const ePoint3& p, eALBox* box) {
  setPosition(p.x, p.y, p.z);
  _findAll = 1;
  beginQuery();
  if (box) iterateColliders(box);
  endQuery();
}

int32_t eTovikIA::iterateColliders(eALBox* box) {
  ++collisionCounters.colliders;
  return eIsectAction::iterateColliders(box);
}

void eTovikIA::getWorldBox(eBox3& out) {
  out = _hullBoxWorld;
  out.min.z = std::min(out.min.z, _probeBoxWorld.min.z);
  out.max.z = std::max(out.max.z, _probeBoxWorld.max.z);
}

void eTovikIA::computeLocalBox() {
  const eMatrix4 inverse = _nodeSRP.getInverseMatrix();
  _localBox = inverse.transformBox(_queryBoxWorld);
  _probeBoxLocal = inverse.transformBox(_probeBoxWorld);
  _hullBoxLocal = inverse.transformBox(_hullBoxWorld);
  _meshMatrix = _nodeSRP.getMatrix();
}

int32_t eTovikIA::visitTriMesh(eTriMesh* mesh) {
  if (const int32_t r = skipMesh(mesh)) return r;
  // While _actorsOnly is set, a mesh met outside an actor is not tested and answers 1.
  if (_actorsOnly && !_inActor) return 1;
  setCurrentSurface(mesh->getMaterial());
  // A surface flagged both NO_PROBE and NO_HULL is skipped outright.
  if ((currentFlags() & (NO_PROBE | NO_HULL)) == (NO_PROBE | NO_HULL)) return 0;
  ++collisionCounters.meshTests;
  // During a jump or roll attack, contacts with a destroyable surface are rejected by
  // acceptContact, so the hero passes through. _meshSolid is restored after the visit.
  if (_enemyKiller && (getCurrentSurface()->pp & PP_DESTROYABLE) &&
      (_enemyKiller->isJumpAttacking() || _enemyKiller->isRollAttacking()))
    _meshSolid = false;
  const int32_t r = eIsectAction::visitTriMesh(mesh);
  if (_hitNow) markTouched(TOUCHED);
  _meshSolid = true;
  return r;
}

int32_t eTovikIA::visitItemNode(eQueryGadget* gadget) {
  // getHeroResponse sets solidity here, and visitTriMesh may still clear it for a destroyable
  // surface.
  _meshSolid = gadget->getHeroResponse();
  const int32_t r = visitTriMesh(gadget->getMesh());
  if (_hitNow) gadget->markHit(1);
  _meshSolid = true;
  return r;
}

int32_t eTovikIA::visitActor(ePivot* actor) {
  _inActor = true;
  const int32_t r = eIsectAction::visitActor(actor);
  _inActor = false;
  return r;
}

int32_t eTovikIA::skipActor(Actor* actor) {
  const int32_t r = eIsectAction::skipActor(actor);
  // Actors that are not skipped are recorded as touched for the attack state, whose list
  // beginQuery clears.
  if (r == 0 && _enemyKiller) _enemyKiller->addTouchedObject(actor);
  return r;
}

bool eTovikIA::acceptContact(eHeroContact& contact) {
  const uint32_t pp = getCurrentSurface()->pp;
  if ((pp & PP_HURTS) && _owner) {
    // Where the hurting edge comes nearest the hero, at the hero's height.
    contact.closestX = contact.p0.x;
    contact.closestY = contact.p0.y;
    contact.project(_position);
    eRef<eRefMsg> message =
        new eRefMsg(eString("decrease_energy_position"), new eFloatTriple(contact.closestX, contact.closestY, _position.z));
    _owner->send(_owner, message);
  }
  // A hurting or water surface is not solid. The exceptions are water the settings skip, and an
  // immortal hero meeting a surface whose flags are exactly PP_HURT_OBJECT; these fall back to
  // _meshSolid.
  if (pp & (PP_HURTS | PP_WATER)) {
    const bool waterSkipped = _skipWater && (pp & PP_WATER);
    const bool immortal = _enemyKiller && _enemyKiller->isHeroImmortal() && pp == PP_HURT_OBJECT;
    if (!waterSkipped && !immortal) return false;
  }
  return _meshSolid;
}

void eTovikIA::appendPrimitiveContact(const eHeroContact& contact) {
  // Primitive contacts beyond kPrimitiveSize are dropped with a printed note.
  if (_primitiveCount >= kPrimitiveSize) {
    std::fputs("overrun\n", stdout);
    return;
  }
  heroContacts[kPrimitiveStart + _primitiveCount++] = contact;
}

namespace {

// Distance of the contact's edge line from the query position, NaN (an edge
// of no length) as the nearest.
float sortDistance(const eHeroContact& contact) {
  const float d = std::fabs(contact.lineDistance(heroQueryPosition));
  return std::isnan(d) ? -std::numeric_limits<float>::infinity() : d;
}

}  // namespace

void eTovikIA::endQuery() {
  if (_probeEnabled) {
    if (_ceilingFound) _ceilingPoint += _position;
    if (_stepKind != NONE) _stepPoint += _position;
    if (_groundKind != NONE) _groundPoint += _position;
  }
  _correction = ePoint3();
  struct Gathered {
    eHeroContact contact;
    float distance;
  };
  Gathered gathered[kSize];
  int32_t n = 0;
  // For each i below kPrimitiveStart, primitive slot i (read only while i is below kPrimitiveSize)
  // is gathered before regular slot i.
  for (int32_t i = 0; i < kPrimitiveStart; ++i) {
    if (i < kPrimitiveSize && heroContacts[kPrimitiveStart + i].isActive())
      gathered[n++].contact = heroContacts[kPrimitiveStart + i];
    if (heroContacts[i].isActive()) gathered[n++].contact = heroContacts[i];
  }
  for (int32_t i = 0; i < n; ++i) gathered[i].distance = sortDistance(gathered[i].contact);
  // The largest distance comes first, so a zero-length edge (negative infinity) goes last. The
  // sort is stable, so equal distances keep the interleaved order.
  std::stable_sort(gathered, gathered + n, [](const Gathered& a, const Gathered& b) { return a.distance > b.distance; });
  // The sorted contacts overwrite the table from slot 0; _contactCount tells how many of them are
  // live.
  for (int32_t i = 0; i < n; ++i) heroContacts[i] = gathered[i].contact;
  _contactCount = n;
  if (runningQuery == this) runningQuery = nullptr;
  // The counts are drawn when the press count of debug key 'X' is 2, 5, 8 and so on.
  if (trashManager.isEnabled() && (getDebugKeyCount('X') + 1) % 3 == 0)
    drawScreenTextf(100, 180, "num tris processed : %d , traced : %d , edges : %d", _trianglesTested,
                    _probeCrossings, n);
}
