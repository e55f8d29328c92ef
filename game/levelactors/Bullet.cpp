/*
 * Moves a projectile actor either on a falling arc or as a homing shot at the level's hero. The
 * dispatcher declares the script fields and commands and takes the thrower's "eagle" and
 * "orientation" links. launch places the actor at the launch node plus initOffset and sets
 * _direction, _speed and, on an arc, _gravity. Each update steps the actor from those,
 * sphere-tests the way and sends "worldCollision" instead of moving when it is blocked.
 * "orientation" must name a launch node before "enableThrow" does anything.
 */
#include "game/levelactors/Bullet.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "app/GameServices.h"
#include "collision/VolumeQueries.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/gadgets/FlyingObject.h"
#include "game/levelactors/ActorCalls.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eBullet, "eBullet", 0x3B2D7566, &Gadget::typeInfo, plain, eBullet::dispatcher)

namespace {

// The thrown arc aims this far above the hero and bends down at least this
// much per tick.
constexpr float kArcLift = 64;
constexpr float kMinGravity = 0.15f;
// A launch whose way cannot be covered at the acceleration counts this far.
constexpr float kFallbackWay = 3000;
// World-test samples lie this many sphere radii apart.
constexpr float kSampleSpacing = 1.9f;
// Approximations of pi and pi/2, used by alignToDirection.
constexpr float kHalfTurn = 3.14159f, kQuarterTurn = 1.570795f;
// Below this horizontal length the direction counts as vertical and only the yaw is applied.
constexpr float kBulletNoHeading = 0.0001f;
// The int values hitHero sends with "death_type" and with "decrease_energy".
constexpr int32_t kDeathType = 9;
constexpr int32_t kEnergyTaken = 20;

}  // namespace

// An eEnumMsg gets the fields with their defaults, the commands, the status and the events, then
// noHandler. Other messages need a live owner; handled ones answer 1.
int32_t eBullet::dispatcher(eObject* object, eMsg* message) {
  using T = eBullet;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("initSpeed", eField<&T::_initSpeed>(), 32);
    e->enumFloatField("acceleration", eField<&T::_acceleration>(), 0.1f);
    e->enumBoolField("autotargeting", eField<&T::_autotargeting>(), false);
    e->enumFloatField("targetingFactor", eField<&T::_targetingFactor>(), 0.03f);
    e->enumFloatField("axsis", eField<&T::_axsis>(), 3);
    e->enumBoolField("align", eField<&T::_align>(), true);
    e->enumFloatField("zOffset", eField<&T::_zOffset>(), 10);
    e->enumFloatField("sphereSize", eField<&T::_sphereSize>(), 32);
    e->enumFloatField("initOffset.x", eField<&T::_initOffsetX>(), 0);
    e->enumFloatField("initOffset.y", eField<&T::_initOffsetY>(), 0);
    e->enumFloatField("initOffset.z", eField<&T::_initOffsetZ>(), 0);
    e->enumBoolField("enableInterpolationToTargetAtStart", eField<&T::_enableInterpolationToTargetAtStart>(), true);
    e->enumFloatField("interpolationFactorAtStart", eField<&T::_interpolationFactorAtStart>(), 0.5f);
    for (const char* name : {"enableThrow", "stop", "return", "setInvisible", "setVisible", "hitHero"})
      e->enumMessage(name, nullptr);
    e->enumStatus("isCollideWithHero", &eFloat::typeInfo);
    e->enumEvent("worldCollision", nullptr);
    e->enumEvent("finishFlying", nullptr);
    return noHandler(object, message);
  }
  eBullet* self = static_cast<eBullet*>(object);
  if (!self || !self->_owner) return noHandler(object, message);
  Actor* actor = self->_owner;
  if (message->is("enableThrow")) {
    self->launch();
  } else if (message->is("stop")) {
    self->_flying = false;
  } else if (message->is("return")) {
    // Reverses the whole direction, its z too, so an arc then climbs where it fell.
    self->_direction = -self->_direction;
  } else if (message->is("setInvisible")) {
    // Hiding also ends the flight; "setVisible" does not resume it.
    actor->_flags &= ~NF_VISIBLE;
    self->_flying = false;
  } else if (message->is("setVisible")) {
    actor->_flags |= NF_VISIBLE;
  } else if (message->is("hitHero")) {
    eTransform* hero = levelHero();
    if (!hero) return noHandler(object, message);
    self->hitHero(hero);
  } else if (message->is("eagle")) {
    // The node that wayBlocked's sphere query ignores.
    self->_ignored = eKindCast<eNode>(refMsgObject(message));
  } else if (message->is("orientation")) {
    eNode* node = eKindCast<eNode>(refMsgObject(message));
    self->_launchNode = node;
    if (node) {
      // Places the actor at the node plus the offset at once and ends any flight; launch reads the
      // node's world place again at "enableThrow".
      actor->_local.position = nodeWorld(node).position + self->initOffset();
      actor->markBoundDirty();
    }
    self->_flying = false;
  } else if (!message->is("albox")) {
    return noHandler(object, message);
  }
  return 1;
}

void eBullet::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  actor->setNoCollideFlags(eIsectAction::NO_OTHERS);
  _flying = false;
  _direction = ePoint3();
}

bool eBullet::status(const eString& name, eObject* argument) {
  if (name.equalsText("isCollideWithHero")) {
    const eTransform* hero = levelHero();
    const eFloat* radius = eKindCast<eFloat>(argument);
    if (!hero || !_owner) return false;
    // Strictly closer than the radius; without an eFloat argument the radius is 0 and this is
    // never true.
    return (_owner->getWorld().position - hero->getWorld().position).length() < (radius ? radius->_value : 0);
  }
  return Gadget::status(name, argument);
}

ePoint3 eBullet::launchAxis(float axsis) {
  // Truncated toward zero, so -0.5 still selects axis 0.
  const float axis = std::trunc(axsis);
  if (axis == 0) return ePoint3(1, 0, 0);
  if (axis == 1) return ePoint3(-1, 0, 0);
  if (axis == 2) return ePoint3(0, 1, 0);
  if (axis == 3) return ePoint3(0, -1, 0);
  if (axis == 4) return ePoint3(0, 0, 1);
  if (axis == 5) return ePoint3(0, 0, -1);
  // Any other value, such as 6 or -1, gives a zero vector, and a homing launch then starts with no
  // direction.
  return ePoint3();
}

// Solves s = v t + a t^2 / 2 for t. Example with the defaults v 32, a 0.1, s 600: root 1144, sqrt
// about 33.82, giving about 18.2 ticks.
float eBullet::flightTicks(float s) const {
  const float v = _initSpeed, a = _acceleration;
  const float root = v * v + 2 * a * s;
  // Without acceleration (or when even the fallback way cannot be covered)
  // the shot keeps its launch speed.
  const float ticks = a != 0 && root >= 0 ? (std::sqrt(root) - v) / a : v > 0 ? s / v : 1;
  // A hero right under the launch point leaves no way at all.
  return ticks > 0 ? ticks : 1;
}

void eBullet::launch() {
  eNode* node = _launchNode;
  Actor* actor = _owner;
  if (!node || !actor) return;
  const eSRP launchNode = nodeWorld(node);
  const ePoint3 p = launchNode.position + initOffset();
  _flying = true;
  actor->_local.position = p;
  actor->markBoundDirty();
  _launchPoint = p;
  const eTransform* hero = levelHero();
  const ePoint3 h = hero ? hero->getWorld().position : ePoint3();
  if (hero) {
    _launchDistance = length2D(p - h);
    float above = p.z - h.z;
    // Example: launched 200 above the hero, b = -10 and c = 5. At a distance of 1000, above stays
    // 200 and s is 800. flightTicks(800) is about 24.1, so gravity is about 0.41, above the 0.15
    // floor.
    const float b = std::clamp(above / -20, -30.0f, 36.0f);
    const float c = std::clamp(b + 15, -30.0f, 40.0f);
    above = std::min(above, _launchDistance / 4);
    float s = _launchDistance - above;
    // A negative root (negative acceleration over a long way) would leave flightTicks no real
    // answer, so the fallback way is used.
    if (2 * _acceleration * s + _initSpeed * _initSpeed < 0) s = kFallbackWay;
    _gravity = std::max(2 * std::fabs(c) / flightTicks(s), kMinGravity);
    _direction = (h - p + ePoint3(0, 0, kArcLift)).normalized();
  }
  // Both modes start at initSpeed. Without a hero the arc mode keeps whatever _direction held
  // before.
  _speed = _initSpeed;
  if (!_autotargeting) return;
  // The homing shot starts along the axsis vector turned by the launch node's world rotation.
  _direction = launchNode.rotation.rotate(launchAxis(_axsis));
  if (!hero || !_enableInterpolationToTargetAtStart) return;
  const ePoint3 u = (h + ePoint3(0, 0, _zOffset) - p).normalized();
  const float f = _interpolationFactorAtStart;
  if (f < 1) {
    // x and y are mixed by f, while z is taken whole from the aim. Example: f 0.5 takes half the
    // axis and half the aim horizontally.
    _direction = _direction * (1 - f) + u * f;
    _direction.z = u.z;
  } else {
    _direction = u;
  }
}

// Example: launched at 800 and now at 400, the ratio 2 squares to 4 and clamps to 3. At 1600 it
// gives 0.25, clamped to 0.5.
float eBullet::arcFactor(const eTransform* hero) const {
  if (!hero) return 1;
  const float now = length2D(_launchPoint - hero->getWorld().position);
  // The hero right above the launch point counts as nearest, unless he
  // already stood there at launch.
  if (now <= 0) return _launchDistance > 0 ? 3 : 1;
  const float ratio = _launchDistance / now;
  return std::clamp(ratio * ratio, 0.5f, 3.0f);
}

void eBullet::update(eAnimate& player) {
  Actor* actor = _owner;
  if (!_flying || !actor) return;
  // The actor's "worldCollision" handler may let it go.
  const eRef<Actor> hold = actor;
  const float dt = player._lastStep;
  const eTransform* hero = levelHero();
  const ePoint3 old = actor->_local.position;
  ePoint3 q = old;
  if (_autotargeting) {
    // The homing blend below assumes a unit direction; the blend itself is not renormalised until
    // the next tick.
    _direction.normalize();
    // Without a hero the shot flies straight on.
    if (hero) {
      const ePoint3 from = actor->getWorld().position + initOffset();
      const ePoint3 w = (hero->getWorld().position + ePoint3(0, 0, _zOffset) - from).normalized();
      _direction = w * _targetingFactor + _direction * (1 - _targetingFactor);
    }
    // Moves by the speed before this tick's acceleration is added.
    q += _direction * (dt * _speed);
    _speed += dt * _acceleration;
  } else {
    const float factor = arcFactor(hero);
    q.x += dt * _speed * _direction.x;
    q.y += dt * _speed * _direction.y;
    // The vertical step is the direction's own z, whatever the speed.
    q.z += _direction.z;
    _speed += dt * _acceleration;
    // The arc bends by gravity x factor per tick, harder as the hero comes nearer the launch
    // point.
    _direction.z -= dt * _gravity * factor;
  }
  if (wayBlocked(old, q)) {
    // It stays where it was and tells again next tick until the script acts.
    sendHeld(this, actor, new eMsg(eString("worldCollision")));
    return;
  }
  actor->_local.position = q;
  actor->markBoundDirty();
  // The rotation follows only a step that was taken; a blocked tick leaves it as it was.
  if (_align) alignToDirection();
}

bool eBullet::wayBlocked(const ePoint3& a, const ePoint3& b) {
  eALBox* box = _owner->getALBox();
  // A sphere of no size meets nothing (and would never step along the way).
  if (!box || !(_sphereSize > 0)) return false;
  eSphereIsectAction query(_sphereSize, a.x, a.y, a.z);
  query.setOwner(_owner);
  query.setSkipFlags(eIsectAction::NO_COLLIDE | eIsectAction::NO_OTHERS);
  query._ignored = _ignored;
  const ePoint3 way = b - a;
  const float length = way.length();
  // Example: a sphere of 32 gives a spacing of 60.8. A way of 100 gives k 0.608, so samples fall
  // at 0 and 0.608 of the way and b itself is not tested. A way of 0 tests only a.
  const float k = length > 0 ? std::min(1.0f, _sphereSize * kSampleSpacing / length) : 1;
  // The 64-bit counter keeps the loop counting however small k is.
  for (int64_t i = 0; float(i) * k < 1; ++i) {
    query._centre = a + way * (float(i) * k);
    if (query.iterateColliders(box)) return true;
  }
  return false;
}

void eBullet::alignToDirection() {
  const ePoint3 n = _direction.normalized();
  const float across = std::sqrt(n.x * n.x + n.y * n.y);
  // Yaw about world Z from atan2(x, y) plus a half turn.
  const eQuat yaw = turnAbout(ePoint3(0, 0, 1), std::atan2(n.x, n.y) + kHalfTurn);
  eQuat target = yaw;
  if (across > kBulletNoHeading) {
    // About the turned +X: the pitch applied after the yaw.
    const eQuat pitch = turnAbout(yaw.rotate(ePoint3(1, 0, 0)), std::atan2(-across, n.z) + kQuarterTurn);
    target.setProduct(yaw, pitch);
  }
  // The slerp starts from the world rotation but is written as the local one.
  _owner->_local.rotation = eQuat::slerp(_owner->getWorld().rotation, target, 0.5f);
}

// "death_type" and "decrease_energy" come from the actor, the position message from the gadget, in
// this order.
void eBullet::hitHero(eNode* hero) {
  Actor* actor = _owner;
  const ePoint3 at = actor->getWorld().position;
  sendHeld(actor, hero, new eIntMsg(eString("death_type"), kDeathType));
  sendHeld(this, hero, new eRefMsg(eString("decrease_energy_position"), new eFloatTriple(at.x, at.y, at.z)));
  sendHeld(actor, hero, new eIntMsg(eString("decrease_energy"), kEnergyTaken));
}
