/*
 * Runs a knock-back jump as an offset from a fixed start point. enableForce records the start and
 * a flat unit direction away from the hero, and resets the clock. Each update computes the offset
 * for the current time, clips it against the map and the ground probe, moves the actor and turns
 * it. _time rises by the animation step. restart sets it to 100, past the 10.5 give-up time, so an
 * idle gadget reports finished. With useDummy, one root-motion step replaces the jump.
 */
#include "game/npc/HitForceCtrl.h"

#include <cmath>

#include "anim/Ctrl.h"
#include "app/GameServices.h"
#include "collision/GroundTest.h"
#include "core/lang/EnumMsg.h"
#include "game/npc/HeadingTurn.h"
#include "game/npc/NPCMap.h"
#include "game/npc/PathFinder.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eHitForceCtrl, "eHitForceCtrl", 0x3D33D5B7, &Gadget::typeInfo, plain, eHitForceCtrl::dispatcher)

namespace {

// The jump: 32 units a tick while rising and falling for 7 ticks along an
// arc 128 high, then 175 away until it lands or 10.5 has passed.
constexpr float kPushSpeed = 32;
constexpr float kArcTime = 7;
constexpr float kArcHeight = 128;
constexpr float kFlatDistance = 35 * 5;
constexpr float kGiveUpTime = 10.5f;
constexpr float kLandedTime = 11;
constexpr float kTurnShare = 0.15f;

eTransform* hitForceHero() {
  return eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
}

// The root motion over the player's last step, as the movement controllers
// read it: none unless the controller counts as change.
ePoint3 rootMotionOf(Actor* actor) {
  eCtrl<eSRP>* ctrl = actor->getSRPCtrl();
  if (!ctrl || !(actor->getFlags() & NF_CTRL_AS_CHANGE)) return ePoint3();
  return ctrl->evaluateDelta(actor->player()).position;
}

}  // namespace

int32_t eHitForceCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("enableForce", nullptr);
    e->enumEvent("finshed", nullptr);
    e->enumStatus("isFinished", nullptr);
    e->enumBoolField("useDummy", eField<&eHitForceCtrl::_useDummy>(), false);
    return noHandler(object, message);
  }
  eHitForceCtrl* force = static_cast<eHitForceCtrl*>(object);
  // Only enableForce is consumed, with answer 1; every other message, and a null object, goes to
  // noHandler.
  if (!force || !message->is("enableForce")) return noHandler(object, message);
  force->enableForce();
  return 1;
}

eHitForceCtrl::eHitForceCtrl() = default;

eHitForceCtrl::~eHitForceCtrl() = default;

void eHitForceCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  ePathFinder* finder = static_cast<ePathFinder*>(findGadgetInState(state, &ePathFinder::typeInfo));
  _pathFinder = finder;
  // Remembers that a path finder was found, so update can tell a lost weak link apart from one
  // never found; with none found, the jump runs without map or ground checks.
  _boundPathFinder = finder != nullptr;
}

bool eHitForceCtrl::status(const eString& name, eObject* argument) {
  if (name.equalsText("isFinished")) return _finished;
  return Gadget::status(name, argument);
}

void eHitForceCtrl::restart() { _time = 100; }

void eHitForceCtrl::enableForce() {
  const eTransform* hero = hitForceHero();
  if (!hero || !_owner) return;
  ePoint3 away = _owner->getWorld().position - hero->getWorld().position;
  // z is cleared before normalizing so the push is horizontal.
  away.z = 0;
  away.normalize();
  away.z = 0;
  _pushDirection = away;
  _time = 0;
  _start = _owner->getWorld().position;
  _lastOffset = ePoint3();
  _finished = false;
}

void eHitForceCtrl::turnTowardHero() {
  const eTransform* hero = hitForceHero();
  if (!hero) return;
  const ePoint3 d = _owner->getWorld().position - hero->getWorld().position;
  _owner->_local.rotation =
      eQuat::slerp(_owner->getWorld().rotation, headingRotation(radianUnits(std::atan2(d.x, d.y))), kTurnShare);
  _owner->markBoundDirty();
}

void eHitForceCtrl::update(eAnimate& animate) {
  if (!_owner) return;
  ePathFinder* finder = _pathFinder.get();
  if (_boundPathFinder && !finder) {
    // Its path finder went with the script it belonged to: no jump.
    _finished = true;
    return;
  }
  const eNPCMap* grid = finder ? finder->getMap() : nullptr;
  eGroundTest* probe = finder ? finder->getGroundTest() : nullptr;
  // Finishes at once and moves by the root motion's length along the push, but only onto a
  // walkable cell; the probe starts 16 units above the target.
  if (_useDummy) {
    _finished = true;
    if (grid) {
      ePoint3 to = _owner->getWorld().position + _pushDirection * rootMotionOf(_owner).length();
      if (probe) {
        float ground = to.z + 16;
        probe->setPosition(to.x, to.y, ground);
        if (probe->traceGround(ground)) to.z = ground;
      }
      if (grid->isWalkableAt(to)) {
        _owner->_local.position = to;
        _owner->markBoundDirty();
      }
    }
    turnTowardHero();
    return;
  }
  if (_time >= kGiveUpTime) {
    _finished = true;
    return;
  }
  // At _time 3 the flat offset is 96 and the height is sin(3/7 × 180°) × 128 ≈ 125. From 7 on, the
  // flat offset is a fixed 175 and the sine turns negative, so the actor sinks until the ground
  // probe lifts it.
  ePoint3 offset = _pushDirection * (_time < kArcTime ? kPushSpeed * _time : kFlatDistance);
  offset.z = float(std::sin(double(_time) * 180.0 / double(kArcTime) * M_PI / 180.0)) * kArcHeight;
  // Blocked cells are not entered: the arc goes on where it stands.
  if (grid && !grid->isWalkableAt(_start + offset)) {
    offset.x = _lastOffset.x;
    offset.y = _lastOffset.y;
  }
  if (probe) {
    const ePoint3 at = _start + offset;
    float ground = at.z + 32;
    probe->setPosition(at.x, at.y, ground);
    // With no ground under the probe, the last height is kept. Ground above the arc lifts the
    // actor onto it, and after time 7 that counts as landing: _time becomes 11, past 10.5, so the
    // next update stops.
    if (!probe->traceGround(ground)) {
      offset.z = _lastOffset.z;
    } else if (ground > _start.z + offset.z) {
      offset.z = ground - _start.z;
      if (_time > kArcTime) {
        _time = kLandedTime;
        _finished = true;
      }
    }
  }
  // The step is added after the offset is used, so each update places the actor for the time
  // before its step.
  _time += animate._lastStep;
  _owner->_local.position = _start + offset;
  _owner->markBoundDirty();
  _lastOffset = offset;
  turnTowardHero();
}
