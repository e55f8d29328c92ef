/*
 * Extends eEmptyCtrl with steering of the heading. After the base update, the node either turns by
 * kResponseTurn while the goal state is kGoalUnreachable and responses are enabled, or turns
 * toward the hero by at most targetingMaxAngle × step degrees. Both settings are read from the
 * state properties; only the angle is serialized.
 */
#include "game/npc/KasztanCtrl.h"

#include <cmath>

#include "app/GameServices.h"
#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "game/npc/HeadingTurn.h"
#include "jix/State.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eKasztanCtrl, "eKasztanCtrl", 0xF0A10029, &eEmptyCtrl::typeInfo, plain, eKasztanCtrl::dispatcher)

int32_t eKasztanCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumStringProperty("ctrl.targetingMaxAngle", &eFloat::typeInfo, false);
    e->enumStringProperty("ctrl.enableResponse", &eString2::typeInfo, false);
  }
  return eEmptyCtrl::dispatcher(object, message);
}

void eKasztanCtrl::serialize(eArchive& ar) {
  eEmptyCtrl::serialize(ar);
  ar.serialize(_targetingMaxAngle);
}

void eKasztanCtrl::applyProperties(State* state) {
  eEmptyCtrl::applyProperties(state);
  _targetingMaxAngle = state->getFloat("ctrl.targetingMaxAngle", 0);
  _enableResponse = state->getBool("ctrl.enableResponse", false);
}

void eKasztanCtrl::update(eAnimate& animate) {
  eEmptyCtrl::update(animate);
  eTransform* node = getActorNode();
  if (!node) return;
  // Repeats on every update while the goal stays unreachable, and the hero is not tracked during
  // that time.
  if (_goalState == kGoalUnreachable && _enableResponse) {
    eQuat turned;
    turned.setProduct(node->getWorld().rotation, headingRotation(kResponseTurn));
    node->_local.rotation = turned.normalize();
    node->markBoundDirty();
    return;
  }
  const eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (!hero) return;
  const ePoint3 d = node->getWorld().position - hero->getWorld().position;
  const int32_t heading = headingOf(node->getWorld().rotation);
  // Wrapped to 16 bits like limitedTurn. With heading 0, target 20000 and a limit of 5 degrees ×
  // step 1, the limit is 910 units, so the node turns 910.
  const int32_t target = int16_t(radianUnits(std::atan2(d.x, d.y)));
  const int32_t turn = limitedTurn(target, heading, degreeUnits(_targetingMaxAngle * _timeStep));
  node->_local.rotation = headingRotation(heading + turn);
  node->markBoundDirty();
}
