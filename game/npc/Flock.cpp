/*
 * Moves each flock member once a tick by steering forces read from the NPC map: a target force,
 * separation from the other NPCs, the flow force of costly cells and the box's bound force.
 * forcesAt gathers the four forces, flattened to the ground plane, and weighted sums them with the
 * property weights. blendHeading eases that sum into the unit heading, which is then stepped by
 * the length of the root motion. The three update methods share these helpers and differ in what
 * the target force points at and in how the step and the turn are tested. begin must run first so
 * the path finder, and with navigation points the selector, are found; applyProperties resets the
 * leader and the heading at each state entry.
 */
#include "game/npc/Flock.h"

#include <GL/gl.h>

#include <cmath>

#include "app/GameServices.h"
#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NaviCtrl.h"
#include "game/npc/NaviPoint.h"
#include "game/npc/PathFinder.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eFlock, "eFlock", 0xF001A029, &ePathCtrl::typeInfo, plain, eFlock::dispatcher)
E_DEFINE_CLASS(eFlockEx, "eFlockEx", 0xF001A030, &eFlock::typeInfo, plain, eFlockEx::dispatcher)
E_DEFINE_CLASS(eFlockAway, "eFlockAway", 0x3CE70E18, &eFlock::typeInfo, plain, eFlockAway::dispatcher)

namespace {

// Flow-force radii in cells: the follower looks further ahead than the
// plain member, the fleeing one less far.
constexpr int32_t kFlockRadius = 3;
constexpr int32_t kFlockExRadius = 4;
constexpr int32_t kFlockAwayRadius = 2;
// The step of a member whose actor's scale does not count.
constexpr float kDummyScale = 0.8f;
// Turns radians into binary angle units. Once the half turn is added, atan2's range of roughly
// -pi..pi maps onto roughly 0..65535.
constexpr float kFlockRadiansToUnits = 10430.378f;
constexpr float kDegreesToRadians = 0.017453292f;

// Yields null when no hero hook is set or when the hero is not an eTransform.
eTransform* flockHero() {
  return eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
}

// Drops the vertical part so that every force, and so the heading, stays in the ground plane.
ePoint3 horizontal(ePoint3 v) {
  v.z = 0;
  return v;
}

const eString2* textArgument(eObject* argument) { return eKindCast<eString2>(argument); }

}  // namespace

// Example: heading (0,1,0) gives atan2 0, and 3.14159 x 10430.378 truncates to 32767. Heading
// (1,0,0) gives pi/2, and about 4.71239 x 10430.378 truncates to 49151. The uint16 cast wraps any
// sum at or past 65536 back toward zero.
int32_t flockYaw(const ePoint3& heading, float halfTurn) {
  const float a = std::atan2(heading.x, heading.y);
  return int32_t(uint16_t(int32_t((a + halfTurn) * kFlockRadiansToUnits)));
}

int32_t eFlock::dispatcher(eObject* object, eMsg* message) {
  using T = eFlock;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("setLeader", &eTransform::typeInfo);
    e->enumFloatField("neighbourhood", eField<&T::_neighbourhood>(), 256);
    e->enumFloatField("separation", eField<&T::_separation>(), 4);
    e->enumFloatField("forceField", eField<&T::_forceField>(), 512);
    e->enumFloatField("boundForceField", eField<&T::_boundForceField>(), 128);
    e->enumFloatField("targetForce", eField<&T::_targetForce>(), 4);
    e->enumFloatField("forcesInterpolation", eField<&T::_forcesInterpolation>(), 0.05f);
    e->enumBoolField("useNaviPoints", eField<&T::_useNaviPoints>(), false);
    e->enumFloatField("rotationInterpolation", eField<&T::_rotationInterpolation>(), 0.5f);
    e->enumBoolField("disableSlowdown", eField<&T::_disableSlowdown>(), false);
    e->enumBoolField("disableDummyScaling", eField<&T::_disableDummyScaling>(), false);
    return ePathCtrl::dispatcher(object, message);
  }
  eFlock* flock = static_cast<eFlock*>(object);
  // A setLeader whose argument is missing or not an eTransform clears the leader, because the cast
  // yields null, and it still counts as handled.
  if (flock && message->is("setLeader")) {
    const eRefMsg* m = eKindCast<eRefMsg>(message);
    flock->setLeader(m ? eKindCast<eTransform>(m->_arg.get()) : nullptr);
    return 1;
  }
  return ePathCtrl::dispatcher(object, message);
}

eFlock::eFlock() = default;

eFlock::~eFlock() = default;

// The weak link is written through a raw pointer, so the leader is only reassigned when loading.
// Saving and loading must keep this order after the base record.
void eFlock::serialize(eArchive& ar) {
  ePathCtrl::serialize(ar);
  eTransform* leader = getLeader();
  ar.serializePointer(leader);
  if (ar.isLoading()) _leader = leader;
}

void eFlock::begin(Actor* actor, State* state) {
  ePathCtrl::begin(actor, state);
  setPathFinder(static_cast<ePathFinder*>(findGadgetInState(state, &ePathFinder::typeInfo)));
  if (_useNaviPoints) {
    _navi = static_cast<eNaviCtrl*>(findGadgetInState(state, &eNaviCtrl::typeInfo));
    // Nothing could ever give the member a target.
    if (!_navi)
      error("The flock member %s uses navigation points but has no navigation-point selector",
            actor->getName().c_str());
  }
  actor->clearFlag(NF_CTRL_APPLIED);
}

void eFlock::applyProperties(State* state) {
  ePathCtrl::applyProperties(state);
  eTransform* hero = flockHero();
  // The leader is replaced even when no hero exists, leaving it null. In that case the heading and
  // the chosen target keep their old values.
  _leader = hero;
  const eTransform* node = getActorNode();
  if (!hero || !node) return;
  // The facing is the node's world rotation applied to -Y, the same axis eFollowWPF steps along.
  _heading = node->getWorld().rotation.rotate(ePoint3(0, -1, 0)).normalized();
  _targetChosen = false;
}

void eFlock::getNaviTarget(ePoint3& position, eQuat& rotation) {
  // With no selector, or no point from it, error is raised before the point is read.
  eTransform* point = _navi ? _navi->selectNaviPoint() : nullptr;
  if (!point) error("Cant find navi point for WalkCtrl!!!!! %s", _actorNode ? _actorNode->getName().c_str() : "");
  position = point->getLocal().position;
  rotation = point->getWorld().rotation;
}

eFlock::Forces eFlock::forcesAt(const ePoint3& p, const ePoint3& toward, int32_t radius) const {
  const eNPCMap* grid = map();
  Forces f;
  f.target = horizontal(toward);
  // Separation is asked of the owning actor, not of p, over the _neighbourhood radius.
  f.separation = horizontal(grid->getSeparationForce(static_cast<const Actor*>(_owner), nullptr, _neighbourhood));
  f.flow = horizontal(grid->getFF(p, radius, true));
  f.bound = horizontal(grid->getBoundForce(p));
  return f;
}

ePoint3 eFlock::weighted(const Forces& f) const {
  // A zero weight drops its force entirely. A negative weight turns its force around, which
  // eFlockEx uses for fleeing.
  return f.target * _targetForce + f.separation * _separation + f.flow * _forceField + f.bound * _boundForceField;
}

void eFlock::blendHeading(const ePoint3& w) {
  // Example: with share 0.05, heading (0,1,0) and w (2,0,0), the blend gives (0.1,0.95) before
  // normalising. Each tick moves only part of the way toward w.
  _heading = (_heading * (1 - _forcesInterpolation) + w * _forcesInterpolation).normalized();
}

void eFlock::turnToHeading(eTransform* node) {
  // The slerp starts from the world rotation but writes the local rotation.
  const eQuat q = eAxisAngle{ePoint3(0, 0, 1), flockYaw(_heading, kHalfTurn)}.toQuat();
  node->_local.rotation = eQuat::slerp(node->getWorld().rotation, q, _rotationInterpolation);
  node->markBoundDirty();
}

void eFlock::update(eAnimate& animate) {
  ePathCtrl::update(animate);
  eTransform* node = getActorNode();
  const eTransform* leader = getLeader();
  if (!node || !leader || !map()) return;
  const float dt = _timeStep;
  if (!_useNaviPoints) {
    // Without navigation points the target tracks the leader every tick. With them, a point is
    // held until it is reached.
    _target = leader->getWorld().position;
  } else if (!_targetChosen) {
    getNaviTarget(_target, _naviRotation);
    _targetChosen = true;
  }
  const ePoint3 p = node->getWorld().position;
  Forces f = forcesAt(p, _target - p, kFlockRadius);
  // Measured before the step: arrival looks at where the member stood.
  const float offset = f.target.length();
  // Only the direction is kept, so the pull toward the target does not grow with distance;
  // _targetForce alone sets its strength.
  f.target.normalize();
  // The sum is scaled by the time step before blending, so a longer tick pushes harder.
  blendHeading(horizontal(weighted(f)) * dt);
  const float stride = getOwnerCtrlSRP().position.length();
  const ePoint3 v = _heading * (stride * (_disableDummyScaling ? node->getWorld().scale : kDummyScale));
  // If any part of the step is blocked the member stays in place this tick, but it still turns
  // below.
  if (isRayWalkable(p, v)) {
    ePoint3 next = p + v;
    // Arrival is checked only with navigation points; a member following the leader never stops.
    // Example: 15 units short of the point is under 20, so the step ends exactly on the point's x
    // and y, and the next tick picks a new point.
    if (_useNaviPoints && offset < kArrival) {
      _goalState = kGoalReached;
      next.x = _target.x;
      next.y = _target.y;
      _targetChosen = false;
    }
    // placeOnGround gets the step's x, y and z together with _zOffset.
    placeOnGround(next.x, next.y, next.z, next.z, _zOffset);
  }
  turnToHeading(node);
  // From the first arrival to the next state entry the member keeps the
  // last point's rotation.
  if (_goalState == kGoalReached && _useNaviPoints) {
    node->_local.rotation = _naviRotation;
    node->markBoundDirty();
  }
}

int32_t eFlockEx::dispatcher(eObject* object, eMsg* message) {
  using T = eFlockEx;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStatus("isNearNavi", &eString2::typeInfo);
    e->enumMessage("naviNeigbourhood", &eFloat::typeInfo);
    e->enumMessage("setForceNaviPoint", &eString2::typeInfo);
    e->enumFloatField("sinPathModyfierForce", eField<&T::_sinPathModyfierForce>(), 0);
    e->enumFloatField("forceSpeed", eField<&T::_forceSpeed>(), -1);
    e->enumFloatField("naviPointForce", eField<&T::_naviPointForce>(), 0);
    e->enumBoolField("enableSetPosDuringNaviCheck", eField<&T::_enableSetPosDuringNaviCheck>(), true);
    return eFlock::dispatcher(object, message);
  }
  eFlockEx* flock = static_cast<eFlockEx*>(object);
  const eRefMsg* m = eKindCast<eRefMsg>(message);
  if (flock && message->is("naviNeigbourhood")) {
    // Another kind of argument is ignored; the message still counts as handled.
    if (const eFloat* radius = m ? eKindCast<eFloat>(m->_arg.get()) : nullptr) flock->setNaviRadius(radius->_value);
    return 1;
  }
  if (flock && message->is("setForceNaviPoint")) {
    if (const eString2* name = m ? textArgument(m->_arg.get()) : nullptr) flock->setForceNaviPoint(name->_value);
    return 1;
  }
  return eFlock::dispatcher(object, message);
}

void eFlockEx::begin(Actor* actor, State* state) {
  eFlock::begin(actor, state);
  // These values are reset at every begin, so a naviNeigbourhood or setForceNaviPoint sent before
  // begin is lost.
  _naviRadius = 64;
  _slowdown = 1;
  _forcedPoint = nullptr;
}

void eFlockEx::applyProperties(State* state) {
  eFlock::applyProperties(state);
  _forcedPoint = nullptr;
}

eNaviPoint* eFlockEx::findPoint(const eString& name) const {
  const eNPCMap* grid = map();
  return grid ? grid->findNaviPoint(name) : nullptr;
}

void eFlockEx::setForceNaviPoint(const eString& name) {
  eNaviPoint* point = findPoint(name);
  if (!point)
    error("Navi point %s in actor %s in gadget eFlockEx not found !", name.c_str(),
          _actorNode ? _actorNode->getName().c_str() : "");
  _forcedPoint = point;
}

bool eFlockEx::status(const eString& name, eObject* argument) {
  // Every other status name goes to eFlock's.
  if (!name.equalsText("isNearNavi")) return eFlock::status(name, argument);
  const eString2* text = textArgument(argument);
  eTransform* node = getActorNode();
  const eNaviPoint* point = text && node ? findPoint(text->_value) : nullptr;
  if (!point) return false;
  const ePoint3 at = point->getWorld().position;
  const ePoint3 me = node->getWorld().position;
  // The test is strict and uses full 3-D distance. With radius 64, a point exactly 64 away answers
  // false.
  if ((at - me).length() >= _naviRadius) return false;
  if (_enableSetPosDuringNaviCheck) {
    // The member takes the point's world x and y but keeps its own height.
    node->_local.position = ePoint3(at.x, at.y, me.z);
    node->markBoundDirty();
  }
  return true;
}

void eFlockEx::update(eAnimate& animate) {
  // Calls ePathCtrl::update directly, skipping eFlock::update. There are no navigation points,
  // arrival or goal state here: the target is always the leader.
  ePathCtrl::update(animate);
  eTransform* node = getActorNode();
  const eTransform* leader = getLeader();
  if (!node || !leader || !map()) return;
  const float dt = _timeStep;
  const ePoint3 p = node->getWorld().position;
  Forces f = forcesAt(p, leader->getWorld().position - p, kFlockExRadius);
  if (_targetForce >= 0) {
    f.target.normalize();
  } else {
    // Inverse distance: the flight from the leader weakens as it grows.
    const float square = f.target.lengthSquared();
    // Example: at distance 10 the squared length is 100, so the vector becomes length 10 / 100 x
    // 1000 = 100. At distance 0.5 the divisor is held at 0.1, giving 5000. A negative _targetForce
    // then turns this into a flight that is strongest close up.
    f.target = f.target / (square < 1 ? 0.1f : square) * 1000;
  }
  ePoint3 side;
  if (_sinPathModyfierForce != 0) {
    const float clock = _owner ? _owner->_time : 0;
    // The cross product with +Z is horizontal and perpendicular to the leader direction. Its sign
    // follows sin(2t) with t read as degrees, so the weave repeats every 180 units of the owner's
    // time.
    side = cross(f.target.normalized(), ePoint3(0, 0, 1)) *
           (std::sin(2 * clock * kDegreesToRadians) * _sinPathModyfierForce);
  }
  ePoint3 pull;
  if (const eTransform* point = getForcedPoint(); point && _naviPointForce != 0)
    pull = horizontal(point->getWorld().position - p).normalized() * _naviPointForce;
  if (_disableSlowdown) {
    _slowdown = 1;
  } else {
    const float flow = f.flow.length();
    // Example: at dt 1 and factor 1, a flow of length 0.2 lowers it to 0.8. A later tick with no
    // flow recovers only 0.01, to 0.81.
    _slowdown += flow > 0 ? -flow * dt : 0.01f * dt;
    _slowdown = _slowdown < 0.5f ? 0.5f : _slowdown > 1 ? 1 : _slowdown;
  }
  blendHeading(horizontal(weighted(f) + side + pull) * dt);
  ePoint3 v;
  if (_forceSpeed >= 0)
    v = _heading * (_forceSpeed * dt * _slowdown);
  else if (_disableDummyScaling)
    v = _heading * (getOwnerCtrlSRP().position.length() * node->getWorld().scale);
  else
    v = _heading * (getOwnerCtrlSRP().position.length() * kDummyScale * _slowdown);
  // As in eFlock, a blocked segment means no move this tick, but the turn still happens.
  if (isRayWalkable(p, v)) {
    const ePoint3 next = p + v;
    placeOnGround(next.x, next.y, next.z, next.z, _zOffset);
  }
  turnToHeading(node);
}

int32_t eFlockAway::dispatcher(eObject* object, eMsg* message) { return eFlock::dispatcher(object, message); }

void eFlockAway::update(eAnimate& animate) {
  // Like eFlockEx, this skips eFlock::update, so there are no navigation points.
  ePathCtrl::update(animate);
  eTransform* node = getActorNode();
  const eTransform* leader = getLeader();
  if (!node || !leader || !map()) return;
  const float dt = _timeStep;
  const ePoint3 p = node->getWorld().position;
  // The target force points from the leader to the member, so its weight drives the member away.
  Forces f = forcesAt(p, p - leader->getWorld().position, kFlockAwayRadius);
  f.target.normalize();
  const ePoint3 w = horizontal(weighted(f)) * dt;
  blendHeading(w);
  if (isDebugKeyOn('?') && theDrawContext) {
    theDrawContext->beginDebugDraw();
    glColor4f(1, 1, 1, 1);
    // The arrows are scaled by 128 and 16 only for display; w is already scaled by the time step.
    drawArrow(p, p + f.flow * _forceField * 128);
    glColor4f(1, 0.1f, 0.1f, 1);
    drawArrow(p, p + f.separation * _separation * 16);
    glColor4f(0.1f, 0.1f, 1, 1);
    drawArrow(p, p + w);
    theDrawContext->endDebugDraw();
  }
  const ePoint3 v = _heading * (getOwnerCtrlSRP().position.length() * kDummyScale);
  // Only the end point of the step is tested, not the path to it.
  if (isWalkableAt(p + v)) {
    const ePoint3 next = p + v;
    placeOnGround(next.x, next.y, next.z, next.z, _zOffset);
  }
  // The rotation is set at once, with no slerp. Inside this class kHalfTurn names eFlockAway's own
  // constant, not eFlock's.
  node->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), flockYaw(_heading, kHalfTurn)}.toQuat();
  node->markBoundDirty();
}
