/*
 * Three movement controllers drive an NPC toward navigation points picked by a selector gadget
 * found in its state. eWalk spreads a path search over ticks through the path finder. Once a leg's
 * path is found, it starts searching the following leg from that path's end, so the next path can
 * be swapped in on arrival. The flags _searching and _following carry its progress between ticks.
 * eWalkWPF and eFlyWalkWPF skip searching and head straight at the point with a capped turn per
 * tick; the flyer also lowers its speed while turning hard. Each update does nothing while no map
 * is available.
 */
#include "game/npc/Walk.h"

#include <cmath>
#include <cstdio>

#include "anim/BinaryAngle.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NPCPath.h"
#include "game/npc/NaviCtrl.h"
#include "game/npc/PathFinder.h"
#include "jix/Actor.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eWalk, "eWalk", 0xF0010024, &ePathCtrl::typeInfo, plain, eWalk::dispatcher)
E_DEFINE_CLASS(eWalkWPF, "eWalkWPF", 0xF0C10024, &eWalk::typeInfo, plain, eWalkWPF::dispatcher)
E_DEFINE_CLASS(eFlyWalkWPF, "eFlyWalkWPF", 0xFAC10024, &eWalk::typeInfo, plain, eWalk::dispatcher)

namespace {

// Look-ahead of the string pulling when a leg's path is built.
constexpr int32_t kPathLookAhead = 32;
// A* expansions per unit of time step.
constexpr float kSearchBudget = 25;

}  // namespace

int32_t eWalk::dispatcher(eObject* object, eMsg* message) { return ePathCtrl::dispatcher(object, message); }

eWalk::eWalk() = default;

eWalk::~eWalk() = default;

void eWalk::begin(Actor* actor, State* state) {
  ePathCtrl::begin(actor, state);
  setPathFinder(static_cast<ePathFinder*>(findGadgetInState(state, &ePathFinder::typeInfo)));
  // The path finder and the selector are looked up again on every begin, so a later state's
  // gadgets take over.
  _selector = static_cast<eNaviCtrl*>(findGadgetInState(state, &eNaviCtrl::typeInfo));
}

void eWalk::applyProperties(State* state) {
  ePathCtrl::applyProperties(state);
  if (_actorNode) _actorNode->clearFlag(NF_CTRL_APPLIED);
  _flightSpeedFactor = 1;
  _distance = 0;
  _searching = false;
  _following = false;
}

void eWalk::leaveState(State*) {
  // The walk changes the actor's animation rate in update, so leaving the state sets it back.
  if (Actor* actor = eKindCast<Actor>(_actorNode)) actor->setRate(1, 0);
}

ePoint3 eWalk::getNaviTarget(eQuat& rotation) {
  eTransform* point = _selector ? _selector->selectNaviPoint() : nullptr;
  if (!point) error("Cant find navi point for WalkCtrl!!!!! %s", _actorNode ? _actorNode->getName().c_str() : "");
  // The rotation comes from the point's world transform, but the returned position comes from its
  // local one.
  rotation = point->getWorld().rotation;
  return point->getLocal().position;
}

void eWalk::searchToward(const ePoint3& from, eQuat& rotation) {
  const ePoint3 target = getNaviTarget(rotation);
  // A point off the map or on a wall starts nothing: the next step fails.
  _pathFinder->startSearch(target, from);
  _searching = true;
}

float eWalk::rootMotion() const { return getOwnerCtrlSRP().position.length(); }

bool eWalk::hasMap() const { return _pathFinder && _pathFinder->getMap(); }

int32_t eWalk::turnLimited(const ePoint3& d, int32_t limit) {
  eTransform* node = getActorNode();
  // The wanted heading is atan2(d.x, d.y) in binary angle units, where a full turn is 65536 (the
  // flyer converts back with 360/65536).
  const int32_t target = truncateAngle(double(std::atan2(d.x, d.y)) * double(kRadiansToBinary));
  eAxisAngle current;
  current.fromQuat(node->getWorld().rotation);
  // A negative axis z flips the angle, so heading is a signed rotation about +z.
  const int32_t heading = current.axis.z < 0 ? -current.angle : current.angle;
  // The int16_t cast wraps the difference into one half-turn either way. For example, target 30000
  // and heading −30000 differ by 60000, which wraps to −5536, so the node turns the short way.
  int32_t difference = int16_t(target - heading);
  if (difference > limit) difference = limit;
  if (difference < -limit) difference = -limit;
  node->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), heading + difference}.toQuat();
  node->markBoundDirty();
  return difference;
}

void eWalk::update(eAnimate& animate) {
  ePathCtrl::update(animate);
  _goalState = kOk;
  eTransform* node = getActorNode();
  if (!hasMap() || !node) return;
  // When idle, a new search starts from where the actor stands.
  if (!_searching && !_following) searchToward(node->getLocal().position, _targetRotation);
  if (_searching) {
    // Example: a time step of 2 allows 50 expansions this tick. Any result other than 0 or 1
    // leaves _searching set, so the search continues next tick.
    switch (_pathFinder->stepSearch(int32_t(_timeStep * kSearchBudget))) {
      case 0:
        if (isDebugKeyOn('?')) std::printf("Path not fuond \n");
        // On failure, the walker asks the selector for another point and searches again from the
        // current position.
        searchToward(node->getLocal().position, _targetRotation);
        break;
      case 1:
        if (!_currentPath) {
          // The first found path becomes the current leg. The search for the leg after it starts
          // at once from its end, writing that point's rotation into _nextTargetRotation.
          _currentPath = _pathFinder->buildPath(node->getLocal().position, getForward(), kPathLookAhead);
          _currentLinePath = _pathFinder->buildLinePath();
          _distance = 0;
          _following = true;
          searchToward(_currentPath->getEndPoint(), _nextTargetRotation);
        } else if (!_nextPath) {
          // The second found path waits as the next leg, and searching stops until the current leg
          // is finished.
          _nextPath = _pathFinder->buildPath(_currentPath->getEndPoint(), _currentPath->getLastDirection(),
                                             kPathLookAhead);
          _nextLinePath = _pathFinder->buildLinePath();
          _searching = false;
        }
        break;
      default:
        break;
    }
  }
  if (!_following) return;

  if (isDebugKeyOn('?') && theDrawContext) {
    const eNPCMap* grid = _pathFinder->getMap();
    _currentPath->draw(*theDrawContext, ePoint3(1, 1, 1), grid);
    if (_currentLinePath) _currentLinePath->draw(*theDrawContext, ePoint3(1, 0, 0), grid);
    if (_nextPath) {
      _nextPath->draw(*theDrawContext, ePoint3(1, 0, 1), grid);
      if (_nextLinePath) _nextLinePath->draw(*theDrawContext, ePoint3(1, 0, 0), grid);
    }
  }

  const ePoint3 p0 = node->getLocal().position;
  // The path's speed factor at the distance walked is ramped, and the same value drives the
  // animation rate.
  const float speed = rampSpeedFactor(_currentPath->getSpeedFactorAt(_distance));
  if (Actor* actor = eKindCast<Actor>(_actorNode)) actor->setRate(speed, 0);
  // Distance along the path grows by root-motion length times speed. For example, root motion 2 at
  // speed 0.5 adds 1.
  _distance += rootMotion() * speed;
  ePoint3 position;
  // A result of 2 from getPointAt marks that the distance has run past the path's end.
  const bool past = _currentPath->getPointAt(_distance, position) == 2;
  position.z = p0.z;
  // The probe starts 32 units above the previous height, and the height is kept before grounding.
  placeOnGround(position.x, position.y, position.z, p0.z + 32, _zOffset);
  const ePoint3 back = p0 - position;
  // The facing is given the vector from the new point back to the old one.
  turnToward(back.x, back.y, back.z);
  _goalState = kOk;
  if (!past) return;

  _goalState = kGoalReached;
  // On arrival, the waiting leg becomes current. If it is still null, the branch at 274 starts
  // over from the actor's position.
  _currentPath = _nextPath;
  _currentLinePath = _nextLinePath;
  _nextPath = nullptr;
  _nextLinePath = nullptr;
  _distance = 0;
  // Only a selector that keeps direction imposes the reached point's rotation on the actor.
  if (_selector && _selector->keepsDirection()) {
    node->_local.rotation = _targetRotation;
    node->markBoundDirty();
  }
  _targetRotation = _nextTargetRotation;
  _searching = true;
  if (!_currentPath) {
    // The next leg was not ready: its search is dropped and its point skipped.
    _following = false;
    searchToward(node->getLocal().position, _targetRotation);
  } else {
    searchToward(_currentPath->getEndPoint(), _nextTargetRotation);
  }
}

// eWalkWPF

int32_t eWalkWPF::dispatcher(eObject* object, eMsg* message) {
  // The default of −1 means that, until "speed" is set positive, the step is the root motion.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumFloatField("speed", eField<&eWalkWPF::_speed>(), -1);
  return ePathCtrl::dispatcher(object, message);
}

void eWalkWPF::update(eAnimate& animate) {
  ePathCtrl::update(animate);
  _goalState = kOk;
  eTransform* node = getActorNode();
  if (!hasMap() || !node) return;
  if (!_following) {
    _target = getNaviTarget(_targetRotation);
    _following = true;
  }
  // d points from the target to the actor.
  ePoint3 d = node->getWorld().position - _target;
  const float step = _speed > 0 ? _speed : rootMotion();
  if (step > 0) {
    // The turn cap is maxTurnAngle degrees per tick times the time step. For example, 90 degrees
    // at a step of 1 gives 16384 units.
    turnLimited(d, truncateAngle(double(_maxTurnAngle * _timeStep) * double(kDegreesToBinary)));
    const ePoint3 move = node->getLocal().rotation.rotate(ePoint3(0, -1, 0)) * step;
    // The arrival test in the plane of the move.
    d.z = move.z;
    // The walker has arrived when this tick's step would reach or pass the target.
    if (move.length() >= d.length()) {
      _goalState = kGoalReached;
      _following = false;
    }
    const ePoint3 to = node->getWorld().position + move;
    // The ground is probed from the stepped point's own height.
    placeOnGround(to.x, to.y, to.z, to.z, _zOffset);
  }
  if (_goalState == kGoalReached && _selector && _selector->keepsDirection()) {
    node->_local.rotation = _targetRotation;
    node->markBoundDirty();
  }
}

// eFlyWalkWPF

void eFlyWalkWPF::update(eAnimate& animate) {
  ePathCtrl::update(animate);
  _goalState = kOk;
  eTransform* node = getActorNode();
  if (!hasMap() || !node) return;
  // The speed factor never drops below _turningSlowdown.
  const float slowest = _turningSlowdown;
  if (!_following) {
    _target = getNaviTarget(_targetRotation);
    _following = true;
  }
  const ePoint3 d = node->getWorld().position - _target;
  const float root = rootMotion();
  const int32_t limit = truncateAngle(double(_maxTurnAngle * _timeStep) * double(kDegreesToBinary));
  // The slower it flies, the sharper it may turn.
  const int32_t turn = turnLimited(d, truncateAngle(double(limit) * double(2 - _flightSpeedFactor)));
  const float degrees = std::fabs(float(turn) * (360.0f / 65536.0f));
  // A turn larger than a quarter of the per-tick cap lowers the factor by 0.05 × step; otherwise
  // the factor rises by the same amount.
  _flightSpeedFactor += degrees > _maxTurnAngle * _timeStep / 4 ? -0.05f * _timeStep : 0.05f * _timeStep;
  if (_flightSpeedFactor < slowest) _flightSpeedFactor = slowest;
  if (_flightSpeedFactor > 1) _flightSpeedFactor = 1;
  ePoint3 move = node->getLocal().rotation.rotate(ePoint3(0, -1, 0)) * (root * _flightSpeedFactor);
  // Climbs or sinks in proportion to the way left; almost above or below the
  // target, straight to its height.
  const float h = std::sqrt(d.x * d.x + d.y * d.y);
  // Example: with d = (30, 40, 10), h is 50. A horizontal move of length 5 gives move.z = −1, so
  // the height is reached as the point is.
  move.z = h > 1 ? -d.z * std::sqrt(move.x * move.x + move.y * move.y) / h : -d.z;
  if (move.length() >= d.length()) {
    _goalState = kGoalReached;
    _following = false;
  }
  // The position is set directly, with no ground probe.
  node->_local.position = node->getWorld().position + move;
  node->markBoundDirty();
}
