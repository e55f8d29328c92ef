#include "game/npc/Plaszczka.h"

#include <cmath>

#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Ref.h"
#include "game/npc/HeadingTurn.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(ePlaszczka, "ePlaszczka", 0xF0C1A024, &eWalk::typeInfo, plain, ePlaszczka::dispatcher)

namespace {

// Full speed in units per unit of time step, and the distances inside which
// it slows down and looks at the hero.
constexpr float kSwimSpeed = 30;
constexpr float kSlowRange = 256;
constexpr float kHeroRange = 512;
// Below this horizontal share of a direction it counts as straight up or
// down: no pitch.
constexpr float kLevelShare = 0.005f;
constexpr float kHalfTurn = 3.14159f;
constexpr float kQuarterTurn = 1.570795f;

float horizontalPart(const ePoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Q turned about its own +X by the pitch that tilts its -Y onto v, by t.
eQuat pitchedToward(const eQuat& q, const ePoint3& v, float h, float share, float t) {
  const float pitch = (std::atan2(-h, v.z) + kQuarterTurn) * share;
  eQuat pitched;
  pitched.setProduct(q, eAxisAngle{q.rotate(ePoint3(1, 0, 0)), radianUnits(pitch)}.toQuat());
  return eQuat::slerp(q, pitched, t);
}

}  // namespace

int32_t ePlaszczka::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumEvent("goalReached", nullptr);
  return eWalk::dispatcher(object, message);
}

void ePlaszczka::applyProperties(State*) {
  if (const eTransform* node = getActorNode()) _heading = node->getLocal().rotation.rotate(ePoint3(0, -1, 0));
}

void ePlaszczka::restart() {
  _following = false;
  if (eTransform* node = getActorNode()) {
    node->_local.scale = 1.5f;
    node->markBoundDirty();
  }
}

void ePlaszczka::update(eAnimate& animate) {
  ePathCtrl::update(animate);
  _goalState = kOk;
  eTransform* node = getActorNode();
  if (!hasMap() || !node) return;
  if (!_following) {
    _target = getNaviTarget(_targetRotation);
    _following = true;
  }
  const ePoint3 at = node->getLocal().position;
  _heading = (_target - at).normalized();
  const float distance = (at - _target).length();
  float step = kSwimSpeed * _timeStep;
  if (distance < kSlowRange) step = step * 0.1f + distance * step * 0.9f / kSlowRange;
  const ePoint3 next = at + _heading * step;
  if (step > (next - _target).length()) {
    _goalState = kGoalReached;
    const eRef<eMsg> reached = new eMsg(eString("goalReached"));
    if (_owner) send(_owner, reached);
    _following = false;
  }

  // Banked along the way with half the pitch.
  eQuat aim = headingRotation(radianUnits(std::atan2(_heading.x, _heading.y) + kHalfTurn));
  const float h = horizontalPart(_heading);
  if (h > kLevelShare) aim = pitchedToward(aim, _heading, h, 0.5f, 0.75f);
  // Close to its point it looks at the hero, the more the closer.
  const eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (distance < kHeroRange && hero) {
    const ePoint3 u = (hero->getLocal().position - at).normalized();
    const float near = 1 - distance / kHeroRange;
    aim = eQuat::slerp(aim, headingRotation(radianUnits(std::atan2(u.x, u.y) + kHalfTurn)),
                       std::sin(near * kQuarterTurn));
    const float hu = horizontalPart(u);
    if (hu > kLevelShare) aim = pitchedToward(aim, u, hu, 1, near);
  }
  node->_local.rotation = eQuat::slerp(node->getWorld().rotation, aim, 0.25f);
  node->markBoundDirty();
  node->_local.position = next;
  node->markBoundDirty();
}
