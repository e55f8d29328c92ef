/*
 * Carries the shared movement state of the NPC controllers and answers their scripts. Each tick,
 * update copies the time step that turnToward, rampSpeedFactor and placeOnGround then scale by.
 * The path finder, set from outside, supplies both the NPC map and the ground probe; without it
 * the map checks answer false and placeOnGround moves the actor only in x and y when gravity is
 * on. The dispatcher turns or resets the actor node but always answers unhandled. The status
 * method maps script names to turn and goal states, to map checks around the actor, and to checks
 * between actor and hero.
 */
#include "game/npc/PathCtrl.h"

#include <algorithm>
#include <cmath>

#include "anim/BinaryAngle.h"
#include "app/GameServices.h"
#include "anim/Ctrl.h"
#include "collision/GroundTest.h"
#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "game/npc/HeadingTurn.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NPCPath.h"
#include "game/npc/PathFinder.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "scene/Pivot.h"

E_DEFINE_CLASS(ePathCtrl, "ePathCtrl", 0xF0010020, &Gadget::typeInfo, abstract, ePathCtrl::dispatcher)

namespace {

// The order is the numbering used by status and the dispatcher: 0–2 turn states, 3–7 goal states
// in GoalState order, 8 the floor flag, 9 onward the checks that read a float argument.
const char* const kPathCtrlStatuses[] = {
    "straight",     "turningLeft", "turningRight", "ok",         "goalReached",  "goalOutOfRange",          "goalUnreachable",
    "noGround",     "isOnTheFloor", "heroInsight", "meInsight",  "heroInside",   "heroAtHeight",            "heroBelow",
    "heroReachable", "isHeroAtCellOfCostBelow",    "canWalkLeft", "canWalkRight", "canTrace",               "canTraceHero",
};
constexpr int32_t kStatusCount = int32_t(sizeof(kPathCtrlStatuses) / sizeof(kPathCtrlStatuses[0]));
// Ray samples lie this far apart: under half a cell of the usual 60.
constexpr float kRaySpacing = 24;

// Null when the flow hooks give no hero getter or the hero is not an eTransform; every hero status
// then answers false.
eTransform* heroNode() {
  return eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
}

// Anything that is not an eFloat, null included, reads as 0, so a threshold status asked without
// an argument compares against zero.
float floatArgument(eObject* argument) {
  const eFloat* f = eKindCast<eFloat>(argument);
  return f ? f->_value : 0.0f;
}

}  // namespace

// Compares headings on the x-y plane only, taking the watcher's facing from its local rotation.
bool isNodeInsight(const eTransform* watcher, const eTransform* watched, float angle) {
  const ePoint3 forward = watcher->getLocal().rotation.rotate(ePoint3(0, -1, 0));
  const ePoint3 offset = watched->getLocal().position - watcher->getLocal().position;
  // 57.295776 converts radians to degrees, so both headings fall in (-180, 180].
  const float facing = std::atan2(forward.y, forward.x) * 57.295776f;
  const float toward = std::atan2(offset.y, offset.x) * 57.295776f;
  const float d = std::fabs(facing - toward);
  // The second test covers the wrap at ±180: with facing 170, toward -170 and angle 30, d is 340,
  // above 330, so the watched counts as in sight.
  return d < angle || d > 360 - angle;
}

int32_t ePathCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumStringProperty("ctrl.maxTurnAngle", &eFloat::typeInfo, false);
    e->enumStringProperty("ctrl.turningSlowdown", &eFloat::typeInfo, false);
    e->enumStringProperty("ctrl.useGravity", &eString2::typeInfo, false);
    e->enumStringProperty("ctrl.zOffset", &eFloat::typeInfo, false);
    e->enumStringProperty("ctrl.gravityFactor", &eFloat::typeInfo, false);
    e->enumMessage("rotate", &eFloat::typeInfo);
    e->enumMessage("restartPosition", nullptr);
    // Statuses from index 9 on take a float, except heroReachable (14) and canTraceHero (19).
    for (int32_t i = 0; i < kStatusCount; ++i)
      e->enumStatus(kPathCtrlStatuses[i], i >= 9 && i != 14 && i != 19 ? &eFloat::typeInfo : nullptr);
    return noHandler(object, message);
  }
  ePathCtrl* ctrl = static_cast<ePathCtrl*>(object);
  eRefMsg* m = eKindCast<eRefMsg>(message);
  eTransform* node = ctrl ? ctrl->getActorNode() : nullptr;
  // A message that is not an eRefMsg, or a controller with no actor transform, is left to the
  // other handlers untouched.
  if (!m || !node) return noHandler(object, message);
  if (m->is("rotate")) {
    const eFloat* degrees = eKindCast<eFloat>(m->_arg.get());
    // Any size of angle: the converter keeps the low 16 bits of the turn.
    const int32_t angle = truncateAngle(double(degrees ? degrees->_value : 0.0f) * double(kDegreesToBinary));
    eQuat turned;
    // Composes a rotation about world z with the current local rotation, so "rotate" adds to the
    // heading rather than setting it.
    turned.setProduct(eAxisAngle{ePoint3(0, 0, 1), angle}.toQuat(), node->getLocal().rotation);
    // The same quaternion goes to local and world rotation, so the new heading is read at once by
    // code that looks at the world rotation.
    node->_local.rotation = turned;
    node->_world.rotation = turned;
    node->markBoundDirty();
  } else if (m->is("restartPosition")) {
    // Only a pivot keeps an initial SRP; other nodes ignore "restartPosition".
    if (ePivot* pivot = eKindCast<ePivot>(node)) {
      const eSRP initial = pivot->getInitialSRP();
      node->_local.position = initial.position;
      node->markBoundDirty();
      node->_local.rotation = initial.rotation;
      node->markBoundDirty();
    }
  }
  // Even after acting, the message is answered as unhandled.
  return noHandler(object, message);
}

ePathCtrl::ePathCtrl() = default;

ePathCtrl::~ePathCtrl() = default;

// Load and save walk the same order, so fields can't be reordered without breaking archives;
// _zOffset, _gravityFactor, _fallVelocity and _onTheFloor are not stored.
void ePathCtrl::serialize(eArchive& ar) {
  Gadget::serialize(ar);
  ar.serializeRef(_pathFinder);
  ar.serialize(_goalState);
  ar.serialize(_turnState);
  ar.serialize(_speedFactor);
  ar.serializeRef(_currentPath);
  ar.serializeRef(_nextPath);
  ar.serializePointer(_state);
  ar.serializePointer(_actorNode);
  ar.serialize(_maxTurnAngle);
  ar.serialize(_turningSlowdown);
  ar.serialize(_timeStep);
  if (ar.version() >= 67) ar.serialize(_useGravity);
}

void ePathCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Kept as a plain eNode; getActorNode casts it back to eTransform on every use.
  _actorNode = actor;
}

void ePathCtrl::end(Actor* actor, State* state) {
  Gadget::end(actor, state);
  // Dropping the path finder on end makes map() return null, so the map statuses answer false
  // until a new finder is set.
  _pathFinder = nullptr;
}

void ePathCtrl::setPathFinder(ePathFinder* finder) { _pathFinder = finder; }

eTransform* ePathCtrl::getActorNode() const { return eKindCast<eTransform>(_actorNode); }

eNPCMap* ePathCtrl::map() const { return _pathFinder ? _pathFinder->getMap() : nullptr; }

// Called on each state entry; it resets the speed, paths, goal, turn and fall, but not
// _onTheFloor.
void ePathCtrl::applyProperties(State* state) {
  _state = state;
  _maxTurnAngle = state->getFloat("ctrl.maxTurnAngle", 32);
  _turningSlowdown = state->getFloat("ctrl.turningSlowdown", 0.9f);
  _useGravity = state->getBool("ctrl.useGravity", true);
  _zOffset = state->getFloat("ctrl.zOffset", 0);
  _gravityFactor = state->getFloat("ctrl.gravityFactor", 100);
  _speedFactor = 1;
  _currentPath = nullptr;
  _nextPath = nullptr;
  _goalState = kOk;
  _turnState = kStraight;
  _fallVelocity = 0;
}

void ePathCtrl::update(eAnimate& animate) { _timeStep = animate._lastStep; }

void ePathCtrl::placeOnGround(float x, float y, float z, float referenceHeight, float offset) {
  eTransform* node = getActorNode();
  if (!node) return;
  // Without gravity only x and y change; the z passed in is ignored and the height stays as it
  // was.
  if (!_useGravity) {
    node->_local.position = ePoint3(x, y, node->getLocal().position.z);
    node->markBoundDirty();
    return;
  }
  // The probe starts 32 above the reference height so ground a little above the actor's feet is
  // still found.
  const float probe = referenceHeight + 32;
  float ground = 0;
  bool found = false;
  // The probe writes the found height into ground; when it finds none, found stays false and z is
  // applied unchanged.
  if (eGroundTest* test = _pathFinder ? _pathFinder->getGroundTest() : nullptr) {
    test->setPosition(x, y, probe);
    ground = probe;
    found = test->traceGround(ground);
  } else {
    // No map under the actor: it stays where it is.
    const eNPCMap* grid = map();
    const ePoint3 at(x, y, probe);
    if (!grid || !grid->containsXY(at)) return;
    int32_t column = 0;
    int32_t row = 0;
    // A cell that is not passable leaves found false, so the actor takes the z it was given.
    if (grid->worldToCell(at, column, row) && grid->getCell(column, row).isPassable()) {
      // The map's coarse heights smoothed over successive calls, never from
      // above the actor: the walker's reference is its probe's start, 32 over
      // it, and smoothing from there would lift it toward 288 over the map's
      // ground.
      ground = 0.9f * (std::min(referenceHeight, z) - offset) + 0.1f * grid->cellToWorld(column, row).z;
      found = true;
    }
  }
  // Falling uses the velocity from before this tick. With gravityFactor 100 and step 0.1, the
  // first airborne tick drops 0, the next drops 1, then 2, as the velocity grows 10 per tick.
  if (found) {
    // A pivot's own last step takes precedence over the step copied in update.
    const eAnimate* player = eKindCast<ePivot>(node);
    const float step = player ? player->_lastStep : _timeStep;
    if (z > ground + offset) {
      z -= _fallVelocity * step;
      _fallVelocity += _gravityFactor * step;
    }
    // Reaching or passing the ground snaps z onto it and clears the fall velocity, so the next
    // fall starts from rest.
    if (z <= ground + offset) {
      z = ground + offset;
      _fallVelocity = 0;
      _onTheFloor = true;
    } else {
      _onTheFloor = false;
    }
  }
  node->_local.position = ePoint3(x, y, z);
  node->markBoundDirty();
}

void ePathCtrl::turnToward(float a, float b, float) {
  eTransform* node = getActorNode();
  if (!node) return;
  // The target heading wraps to 16 bits, so every atan2 result fits the same range as headingOf.
  const int32_t target = int16_t(radianUnits(std::atan2(a, b)));
  const int32_t heading = headingOf(node->getWorld().rotation);
  // The turn is clamped to maxTurnAngle per unit of time step; the defaults of 32 and step 1 give
  // at most 32 degrees a tick.
  const int32_t difference = limitedTurn(target, heading, degreeUnits(_maxTurnAngle * _timeStep));
  // A turn within 2 degrees per unit step either way still counts as straight, so small
  // corrections don't flip the turn statuses.
  const int32_t straight = degreeUnits(_timeStep * 2);
  _turnState = difference > straight ? kTurningLeft : difference < -straight ? kTurningRight : kStraight;
  node->_local.rotation = headingRotation(heading + difference);
  node->markBoundDirty();
}

float ePathCtrl::rampSpeedFactor(float target) {
  // Speeds up by 0.025 and slows by 0.04 per unit step; the step is fixed, so it can pass the
  // target in one tick.
  const float step = target > _speedFactor ? _timeStep * 0.025f : target < _speedFactor ? _timeStep * -0.04f : 0.0f;
  float speed = _speedFactor + step;
  // The lower bound is turningSlowdown rather than the target. With the default 0.9, a target of
  // 0.5 leaves the factor at 0.9.
  if (speed < _turningSlowdown)
    speed = _turningSlowdown;
  else if (speed > 1)
    speed = 1;
  _speedFactor = speed;
  return speed;
}

ePoint3 ePathCtrl::getForward() const {
  const eTransform* node = getActorNode();
  return node ? node->getWorld().rotation.rotate(ePoint3(0, -1, 0)) : ePoint3(0, -1, 0);
}

eSRP ePathCtrl::getOwnerCtrlSRP() const {
  ePivot* pivot = eKindCast<ePivot>(_actorNode);
  eCtrl<eSRP>* ctrl = pivot ? pivot->getSRPCtrl() : nullptr;
  // No controller, or one not marked NF_CTRL_AS_CHANGE, gives identity, meaning no root motion.
  if (!ctrl || !(pivot->getFlags() & NF_CTRL_AS_CHANGE)) return eSRP::identity();
  return ctrl->evaluateDelta(pivot->player());
}

bool ePathCtrl::isWalkableAt(const ePoint3& point) const {
  const eNPCMap* grid = map();
  int32_t column = 0;
  int32_t row = 0;
  if (!grid || !grid->worldToCell(point, column, row)) return false;
  const eMapCell& cell = grid->getCell(column, row);
  // Cells costing 15 or more, and marked cells, count as blocked; a point off the map is too.
  return cell.cost() <= 14 && !cell.isMarked();
}

bool ePathCtrl::isRayWalkable(const ePoint3& point, const ePoint3& vector) const {
  const float length = vector.length();
  if (length >= kRaySpacing) {
    const ePoint3 direction = vector * (1 / length);
    // With a 60-unit vector, the samples fall at 24 and 48 and then the end at 60; a vector
    // shorter than 24 tests only its end.
    for (float d = kRaySpacing; d < length; d += kRaySpacing)
      if (!isWalkableAt(point + direction * d)) return false;
  }
  return isWalkableAt(point + vector);
}

bool ePathCtrl::status(const eString& name, eObject* argument) {
  int32_t which = 0;
  while (which < kStatusCount && !name.equalsText(kPathCtrlStatuses[which])) ++which;
  // Names not in the table go to the Gadget's own statuses.
  if (which == kStatusCount) return Gadget::status(name, argument);
  switch (which) {
    case 0:
      return _turnState == kStraight;
    case 1:
      return _turnState == kTurningLeft;
    case 2:
      return _turnState == kTurningRight;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      // Indices 3–7 less 3 give 0–4, the GoalState values kOk through kNoGround.
      return _goalState == which - 3;
    case 8:
      return _onTheFloor;
    default:
      break;
  }
  const eTransform* actor = getActorNode();
  // The argument is read before the actor check; it is 0 when no float is given.
  const float value = floatArgument(argument);
  if (!actor) return false;
  // canWalkLeft, canWalkRight and canTrace trace a line of the argument's length from the actor.
  if (which >= 16 && which <= 18) {
    const eNPCMap* grid = map();
    if (!grid) return false;
    // The sides lie in the actor's own axes: +x for left, -x for right, and -y (its facing) for
    // ahead.
    static const ePoint3 kSides[] = {ePoint3(1, 0, 0), ePoint3(-1, 0, 0), ePoint3(0, -1, 0)};
    const ePoint3 from = actor->getWorld().position;
    const ePoint3 to = from + actor->getWorld().rotation.rotate(kSides[which - 16]) * value;
    // Right is held to cost 14 where left and ahead allow 15.
    return grid->isLineWalkable(from, to, which == 17 ? 14 : 15, 0.5f);
  }
  const eTransform* hero = heroNode();
  if (!hero) return false;
  const ePoint3 me = actor->getWorld().position;
  const ePoint3 him = hero->getWorld().position;
  switch (which) {
    case 9:
      return isNodeInsight(actor, hero, value);
    case 10:
      return isNodeInsight(hero, actor, value);
    case 11:
      // Only a drawing aid; the answer below does not depend on it.
      if (isDebugKeyOn('<') && theDrawContext) {
        theDrawContext->beginDebugDraw();
        glColor3f(1, 1, 1);
        drawSphere(actor->getLocal().position, value, false);
        drawSphere(actor->getLocal().position, 32, false);
        theDrawContext->endDebugDraw();
      }
      return (him - me).length() <= value;
    case 12:
      // True while the two heights differ by less than the argument, either way.
      return std::fabs(me.z - him.z) < value;
    case 13:
      // True unless the hero stands at least the argument above the actor; any hero below
      // qualifies.
      return him.z - me.z < value;
    case 19: {
      const eNPCMap* grid = map();
      // Unlike the side traces, this line runs from world positions and passes 1.0 rather than 0.5
      // as its last argument.
      return grid && grid->isLineWalkable(me, him, 15, 1.0f);
    }
    default:
      break;
  }
  const eNPCMap* grid = map();
  int32_t column = 0;
  int32_t row = 0;
  // The hero's cell comes from its local position; a hero off the map fails both remaining
  // statuses.
  if (!grid || !grid->worldToCell(hero->getLocal().position, column, row)) return false;
  // isHeroAtCellOfCostBelow: true when the hero cell's effective cost is under the argument.
  if (which == 15) return float(grid->getCell(column, row).effectiveCost()) < value;
  // heroReachable: true when the hero's cell, or any of the eight around it inside the grid, is
  // passable.
  for (int32_t dr = -1; dr <= 1; ++dr)
    for (int32_t dc = -1; dc <= 1; ++dc)
      if (grid->isInGrid(column + dc, row + dr) && grid->getCell(column + dc, row + dr).isPassable()) return true;
  return false;
}
