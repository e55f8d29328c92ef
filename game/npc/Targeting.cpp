#include "game/npc/Targeting.h"

#include <cmath>

#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "game/npc/HeadingTurn.h"
#include "jix/State.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eTargeting, "eTargeting", 0xF002A029, &eEmptyCtrl::typeInfo, plain, eTargeting::dispatcher)

namespace {

// Below this horizontal share of the direction the hero counts as straight
// above or below: no pitch.
constexpr float kTargetLevelShare = 0.005f;
constexpr float kTargetQuarterTurn = 1.570795f;

}  // namespace

int32_t eTargeting::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumStringProperty("ctrl.ignoreDummy", &eString2::typeInfo, false);
    e->enumFloatField("pitchInterpolationFactor", eField<&eTargeting::pitchInterpolationFactor>(), 0);
    e->enumFloatField("angleOffset", eField<&eTargeting::angleOffset>(), 0);
  }
  return eEmptyCtrl::dispatcher(object, message);
}

void eTargeting::applyProperties(State* state) {
  eEmptyCtrl::applyProperties(state);
  // The same property as the dummy switch, with the other default.
  _standStill = state->getBool("ctrl.ignoreDummy", true);
}

void eTargeting::update(eAnimate& animate) {
  ePathCtrl::update(animate);
  eTransform* node = getActorNode();
  const eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (!node || !hero) return;
  // The hero's local position against the actor's world one: equal spaces
  // only while both sit under identity transforms.
  const ePoint3 d = node->getWorld().position - hero->getLocal().position;
  const int32_t target = int16_t(radianUnits(std::atan2(d.x, d.y))) + degreeUnits(angleOffset);
  const int32_t heading = headingOf(node->getWorld().rotation);
  eQuat aim = headingRotation(heading + limitedTurn(target, heading, degreeUnits(_maxTurnAngle * _timeStep)));
  if (pitchInterpolationFactor > 0) {
    ePoint3 u = hero->getLocal().position - node->getLocal().position;
    u.normalize();
    const float h = std::sqrt(u.x * u.x + u.y * u.y);
    if (h > kTargetLevelShare) {
      const float pitch = std::atan2(-h, u.z) + kTargetQuarterTurn;
      const ePoint3 axis = aim.rotate(ePoint3(1, 0, 0));
      eQuat pitched;
      pitched.setProduct(aim, eAxisAngle{axis, radianUnits(pitch)}.toQuat());
      aim = eQuat::slerp(aim, pitched, pitchInterpolationFactor);
    }
  }
  node->_local.rotation = eQuat::nlerp(node->getWorld().rotation, aim, 0.5f);
  node->markBoundDirty();
  if (!_standStill) eEmptyCtrl::update(animate);
}
