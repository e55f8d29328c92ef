/*
 * Moves the NPC in a straight dash. applyProperties measures the flat distance to the hero, caps
 * it at ctrl.maxAttackDistant and divides it by the state's animation track length, giving a
 * velocity along the local negative y axis. Each update rotates that velocity into the world,
 * scales it by the time step and moves the node only where both the ray and its end point are
 * walkable. begin runs first and finds the Anim gadget that applyProperties reads.
 */
#include "game/npc/BeeAttack.h"

#include <cmath>

#include "app/GameServices.h"
#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "game/npc/PathFinder.h"
#include "jix/Actor.h"
#include "jix/Anim.h"
#include "jix/State.h"

E_DEFINE_CLASS(eBeeAttack, "eBeeAttack", 0xF0A2A029, &ePathCtrl::typeInfo, plain, eBeeAttack::dispatcher)

int32_t eBeeAttack::dispatcher(eObject* object, eMsg* message) {
  // Declares ctrl.maxAttackDistant to the enumeration as a float string property, then hands the
  // message on to the base.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumStringProperty("ctrl.maxAttackDistant", &eFloat::typeInfo, false);
  }
  return ePathCtrl::dispatcher(object, message);
}

void eBeeAttack::serialize(eArchive& ar) {
  ePathCtrl::serialize(ar);
  ar.serialize(_maxAttackDistant);
  ar.serialize(_attackDistance);
  ar.serialize(_trackLength);
  ar.serialize(_localVelocity);
}

void eBeeAttack::begin(Actor* actor, State* state) {
  ePathCtrl::begin(actor, state);
  setPathFinder(static_cast<ePathFinder*>(findGadgetInState(state, &ePathFinder::typeInfo)));
  _anim = static_cast<Anim*>(findGadgetInState(state, &Anim::typeInfo));
  if (!_anim) error("cannot find anim gadget !");
}

void eBeeAttack::applyProperties(State* state) {
  const eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  const eTransform* node = getActorNode();
  if (!hero || !node) return;
  ePathCtrl::applyProperties(state);
  _actorNode->clearFlag(NF_CTRL_APPLIED);
  _maxAttackDistant = state->getFloat("ctrl.maxAttackDistant", 1024);
  // Only x and y count, so a height difference does not lengthen the dash.
  const ePoint3 d = node->getWorld().position - hero->getWorld().position;
  _attackDistance = std::sqrt(d.x * d.x + d.y * d.y);
  if (_attackDistance > _maxAttackDistant) _attackDistance = _maxAttackDistant;
  _trackLength = _anim ? _anim->getTrackLength(state) : 0;
  if (_trackLength > 0) {
    // Example: a distance of 512 over a track of length 2 gives (0, -256, 0) per time unit.
    _localVelocity = ePoint3(0, -_attackDistance / _trackLength, 0);
  } else {
    // No time to cover the distance in: no dash this entry.
    _localVelocity = ePoint3();
    warning("state %s plays no track of any length: no dash", state->getFullName().c_str());
  }
}

void eBeeAttack::update(eAnimate& animate) {
  ePathCtrl::update(animate);
  eTransform* node = getActorNode();
  if (!node) return;
  const ePoint3 at = node->getWorld().position;
  const ePoint3 v = node->getWorld().rotation.rotate(_localVelocity) * _timeStep;
  // A refused step leaves the node where it is; the velocity stays, so the same test repeats on
  // the next update.
  if (!isRayWalkable(at, v) || !isWalkableAt(at + v)) return;
  node->_local.position = at + v;
  node->markBoundDirty();
}
