/*
 * Moves an NPC toward a target node each tick. It computes a goal pushed off costly cells by the
 * map's flow force and smooths that goal over time. The NPC turns toward the smoothed goal by a
 * rate-limited step, and its own speed factor falls in sharp turns and recovers in gentle ones. It
 * then steps forward by root motion times that factor. The collide status reports whether the last
 * step was refused. applyProperties sets the target and reads inertia and the collision switch at
 * each state entry.
 */
#include "game/npc/FollowWPF.h"

#include <GL/gl.h>

#include <cmath>

#include "app/Application.h"
#include "app/GameServices.h"
#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/npc/HeadingTurn.h"
#include "game/npc/NPCMap.h"
#include "game/npc/PathFinder.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eFollowWPF, "eFollowWPF", 0xF0C1A029, &ePathCtrl::typeInfo, plain, eFollowWPF::dispatcher)

namespace {

// The follower's speed factor moves by this much a tick.
constexpr float kSpeedStep = 0.05f;
constexpr float kDebugRadius = 32;

}  // namespace

int32_t eFollowWPF::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumMessage("setTarget", &eTransform::typeInfo);
    e->enumStatus("collide", nullptr);
    e->enumStringProperty("ctrl.inertia", &eFloat::typeInfo, false);
    e->enumStringProperty("ctrl.useCollisions", &eString2::typeInfo, false);
    return ePathCtrl::dispatcher(object, message);
  }
  eFollowWPF* follow = static_cast<eFollowWPF*>(object);
  if (follow && message->is("setTarget")) {
    const eRefMsg* m = eKindCast<eRefMsg>(message);
    // A setTarget whose argument is not an eTransform is not handled here and goes on to the base
    // dispatcher.
    if (eTransform* node = m ? eKindCast<eTransform>(m->_arg.get()) : nullptr) {
      follow->setTarget(node);
      return 1;
    }
  }
  return ePathCtrl::dispatcher(object, message);
}

// The order must match on saving and loading: base record, target pointer, smoothed goal, inertia.
void eFollowWPF::serialize(eArchive& ar) {
  ePathCtrl::serialize(ar);
  eTransform* target = getTarget();
  ar.serializePointer(target);
  if (ar.isLoading()) _target = target;
  ar.serialize(_smoothedGoal);
  ar.serialize(_inertia);
}

void eFollowWPF::begin(Actor* actor, State* state) {
  ePathCtrl::begin(actor, state);
  setPathFinder(static_cast<ePathFinder*>(findGadgetInState(state, &ePathFinder::typeInfo)));
}

bool eFollowWPF::status(const eString& name, eObject* argument) {
  if (name.equalsText("collide")) return _collide;
  return ePathCtrl::status(name, argument);
}

void eFollowWPF::setTarget(eTransform* target) {
  _target = target;
  // Resetting the goal avoids a smoothed drift from the old target's position. A null target
  // leaves the goal where it was.
  if (target) _smoothedGoal = target->getLocal().position;
}

void eFollowWPF::applyProperties(State* state) {
  ePathCtrl::applyProperties(state);
  // The member writes its node itself, as eFlock does.
  if (_actorNode) _actorNode->clearFlag(NF_CTRL_APPLIED);
  if (eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr))
    setTarget(hero);
  // Read anew at each state entry, with defaults 0.5 and true.
  _inertia = state->getFloat("ctrl.inertia", 0.5f);
  _useCollisions = state->getBool("ctrl.useCollisions", true);
}

void eFollowWPF::update(eAnimate& animate) {
  // Uses the slowdown floor as it stood before the base update.
  const float slowest = _turningSlowdown;
  ePathCtrl::update(animate);
  eTransform* node = getActorNode();
  const eTransform* target = getTarget();
  const eNPCMap* grid = map();
  if (!node || !target || !grid) return;
  const ePoint3 at = node->getWorld().position;
  const ePoint3 goal = target->getWorld().position - grid->getFF(at, 2, true) * kPush;
  // Example: with inertia 0.5, a goal at x 100 and a smoothed goal at x 0, the smoothed x becomes
  // 50, then 75. Inertia 1 tracks the goal exactly.
  _smoothedGoal = goal * _inertia + _smoothedGoal * (1 - _inertia);
  if (isDebugKeyOn('?') && theApplication && theApplication->_drawContext) {
    theApplication->_drawContext->beginDebugDraw();
    glColor3f(1, 0.5f, 0.5f);
    drawSphere(_smoothedGoal, kDebugRadius, false);
    theApplication->_drawContext->endDebugDraw();
  }
  const ePoint3 d = at - _smoothedGoal;
  const float stride = getOwnerCtrlSRP().position.length();
  // Slower means sharper: up to twice the turn at the slowest.
  const int32_t limit = truncateAngle(double(float(degreeUnits(_maxTurnAngle * _timeStep)) * (2 - _followSpeed)));
  const int32_t heading = headingOf(node->getWorld().rotation);
  const int32_t turn = limitedTurn(int16_t(radianUnits(std::atan2(d.x, d.y))), heading, limit);
  const eQuat rotation = headingRotation(heading + turn);
  node->_local.rotation = rotation;
  node->markBoundDirty();
  const float turnedDegrees = std::fabs(float(turn) * (360.0f / 65536.0f));
  // The threshold is a quarter of the unscaled limit. With 90 degrees and step 1, a turn over 22.5
  // degrees slows the follower by 0.05; any smaller turn speeds it up by 0.05.
  _followSpeed += turnedDegrees > _maxTurnAngle * _timeStep / 4 ? -kSpeedStep * _timeStep : kSpeedStep * _timeStep;
  if (_followSpeed < slowest) _followSpeed = slowest;
  if (_followSpeed > 1) _followSpeed = 1;
  // Steps along the new facing's -Y, so the turn always happens before the step.
  const ePoint3 next = at + rotation.rotate(ePoint3(0, -1, 0)) * (stride * _followSpeed);
  // With collisions off, the local position is written directly and no ground placement is done.
  if (!_useCollisions) {
    node->_local.position = next;
    node->markBoundDirty();
    _collide = false;
    return;
  }
  // A blocked end point leaves the member in place but keeps the turn already written.
  if (!isWalkableAt(next)) {
    _collide = true;
    return;
  }
  placeOnGround(next.x, next.y, next.z, next.z, _zOffset);
  _collide = false;
}
