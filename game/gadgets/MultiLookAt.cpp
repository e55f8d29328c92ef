/*
 * Turns an actor about z toward whichever registered point lies nearest in yaw to the hero.
 * eMultiLookAtTarget gadgets find their master actor by name at begin and register or unregister
 * themselves with it by message. eMultiLookAt keeps them in a list and caches each target's yaw at
 * registration. Each update drops targets whose actor has gone and picks the one nearest the
 * hero's yaw. It steps its own yaw toward that target by at most maxYawStep a frame, sends
 * "targetReached" once per chosen target, and writes the yaw as the owner's local rotation.
 */
#include "game/gadgets/MultiLookAt.h"

#include <cmath>
#include <iostream>

#include "anim/Animate.h"
#include "anim/BinaryAngle.h"
#include "app/Profiler.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eMultiLookAtTarget, "eMultiLookAtTarget", 0x3C1A9116, &Gadget::typeInfo, plain,
               eMultiLookAtTarget::dispatcher)
E_DEFINE_CLASS(eMultiLookAt, "eMultiLookAt", 0x3C1A9114, &Gadget::typeInfo, plain, eMultiLookAt::dispatcher)

namespace {

constexpr float kRadiansToDegrees = 57.295776f;
// Degrees per binary-angle unit: 16384 units give 90 degrees.
constexpr float kMultiLookAtBinaryToDegrees = 0.0054931640625f;
// Facing a target: the turned yaw, as the rotation holds it, within this.
constexpr float kReachedWithin = 10;
// The debug graph's page of the yaw ('\' count modulo 13) and its channel.
constexpr int32_t kMultiLookAtGraphPages = 13;
constexpr int32_t kMultiLookAtYawPage = 2;
constexpr int32_t kMultiLookAtYawChannel = 4;

}  // namespace

// ---- the target

int32_t eMultiLookAtTarget::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // masterName names the Actor in the current scene that receives this target's registration.
    e->enumStringField("masterName", eField<&eMultiLookAtTarget::masterName>(), "Enemy01");
    e->enumFloatField("offsetX", eField<&eMultiLookAtTarget::offsetX>(), 0);
    e->enumFloatField("offsetY", eField<&eMultiLookAtTarget::offsetY>(), 0);
    e->enumFloatField("offsetZ", eField<&eMultiLookAtTarget::offsetZ>(), 0);
    e->enumMessage("register", nullptr);
    e->enumMessage("unregister", nullptr);
    return noHandler(object, message);
  }
  eMultiLookAtTarget* target = static_cast<eMultiLookAtTarget*>(object);
  if (!target) return noHandler(object, message);
  if (message->is("register")) {
    target->tellMaster("register_target");
    return 1;
  }
  if (message->is("unregister")) {
    target->tellMaster("unregister_target");
    return 1;
  }
  return noHandler(object, message);
}

void eMultiLookAtTarget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // A master that is not found is reported once; every later tellMaster then does nothing.
  _master = static_cast<Actor*>(findNodeByNameAndType(eScene::getCurrent(), masterName, &Actor::typeInfo));
  if (!_master) error("could not find : '%s'", masterName.c_str());
}

void eMultiLookAtTarget::end(Actor* actor, State* state) {
  // Unregisters before the base end, so the master stops choosing this target.
  tellMaster("unregister_target");
  Gadget::end(actor, state);
}

ePoint3 eMultiLookAtTarget::targetPoint() const {
  const eSRP& world = _owner->getWorld();
  // The offsets are in the owner's rotated frame, so the point turns with the target actor.
  return world.position + world.rotation.rotate(ePoint3(offsetX, offsetY, offsetZ));
}

void eMultiLookAtTarget::tellMaster(const char* name) {
  Actor* master = _master;
  if (!master) return;
  // The target sends itself, and the master's dispatcher reads it back from the eRefMsg argument.
  eRef<eMsg> message = new eRefMsg(eString(name), this);
  send(master, message);
}

// ---- the turning actor

int32_t eMultiLookAt::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("maxYawStep", eField<&eMultiLookAt::maxYawStep>(), 1);
    e->enumFloatField("time", eField<&eMultiLookAt::time>(), 10);
    e->enumFloatField("yawOffset", eField<&eMultiLookAt::yawOffset>(), 90);
    e->enumEvent("targetReached", nullptr);
    e->enumMessage("enableRotation", nullptr);
    e->enumMessage("disableRotation", nullptr);
    e->enumMessage("notifyCurrentTarget", nullptr);
    return noHandler(object, message);
  }
  eMultiLookAt* lookAt = static_cast<eMultiLookAt*>(object);
  if (!lookAt) return noHandler(object, message);
  if (message->is("enableRotation") || message->is("disableRotation")) {
    lookAt->_enabled = message->is("enableRotation");
    return 1;
  }
  if (message->is("notifyCurrentTarget")) {
    lookAt->notifyCurrentTarget();
    return 1;
  }
  // Only an eRefMsg carrying an eMultiLookAtTarget is taken; anything else is left unhandled.
  const bool adding = message->is("register_target");
  if (adding || message->is("unregister_target")) {
    const eRefMsg* carrier = eKindCast<eRefMsg>(message);
    eMultiLookAtTarget* target = carrier ? eKindCast<eMultiLookAtTarget>(carrier->_arg.get()) : nullptr;
    if (!target) return noHandler(object, message);
    if (adding)
      lookAt->addTarget(target);
    else
      lookAt->removeTarget(target);
    return 1;
  }
  return noHandler(object, message);
}

float eMultiLookAt::ownerYaw() const {
  eAxisAngle turn;
  turn.fromQuat(_owner->getWorld().rotation);
  const float degrees = float(turn.angle) * kMultiLookAtBinaryToDegrees;
  // The axis sign gives the turn's direction: 16384 units about -z read as -90 degrees.
  return turn.axis.z < 0 ? -degrees : degrees;
}

void eMultiLookAt::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::getCurrent();
  // The hero is looked up once, by name; without it, update never turns.
  _hero = scene ? eKindCast<eTransform>(scene->findNodeByName(eString("$hero"))) : nullptr;
  _yaw = ownerYaw();
  _enabled = true;
}

void eMultiLookAt::restart() {
  if (!_owner) return;
  _yaw = ownerYaw();
  _enabled = true;
}

float eMultiLookAt::yawOf(const ePoint3& point) const {
  const ePoint3& origin = _owner->getWorld().position;
  // atan2(dx, -dy) is 0 for a point along -y of the owner and 90 along +x, before yawOffset is
  // added; a negative result gets one 360 added.
  const float yaw = std::atan2(point.x - origin.x, -(point.y - origin.y)) * kRadiansToDegrees + yawOffset;
  return yaw < 0 ? yaw + 360 : yaw;
}

float eMultiLookAt::angularDistance(float a, float b) {
  const float d = a - b;
  if (std::fabs(d) <= 180) return std::fabs(d);
  // Example: a = 350 and b = 10 give d = 340, which is 20 degrees the short way.
  return d > 0 ? std::fabs(d - 360) : std::fabs(d + 360);
}

void eMultiLookAt::addTarget(eMultiLookAtTarget* target) {
  // The reached notice is rearmed on every registration, duplicates included.
  _reachedNotified = false;
  for (const eRef<eMultiLookAtTarget>& t : _targets)
    if (t.get() == target) return;
  if (!_owner || !target->_owner) return;
  // The yaw is taken once, here, from the owner's current position; later moves of either actor do
  // not change it.
  target->_yaw = yawOf(target->targetPoint());
  _targets.append(target);
}

void eMultiLookAt::removeTarget(eMultiLookAtTarget* target) {
  _reachedNotified = false;
  for (int32_t i = 0; i < _targets.count; ++i) {
    if (_targets[i].get() != target) continue;
    // removeSwap moves the last target into slot i, so indices shift; update picks _current anew
    // each frame.
    _targets.removeSwap(i);
    return;
  }
}

void eMultiLookAt::dropEndedTargets() {
  // Walking backwards means the target swapped into slot i has already been checked.
  for (int32_t i = _targets.count - 1; i >= 0; --i)
    if (!_targets[i]->_owner) removeTarget(_targets[i].get());
}

void eMultiLookAt::update(eAnimate& player) {
  dropEndedTargets();
  eTransform* hero = _hero;
  if (!_enabled || _targets.count == 0 || !hero || !_owner) return;
  // The owner's handlers of "targetReached" may end it, and with it this gadget.
  eRef<eMultiLookAt> self = this;
  _previous = _current;
  const float heroYaw = yawOf(hero->getWorld().position);
  _current = 0;
  // Ties keep the lower index, since only a strictly smaller distance wins.
  float nearest = angularDistance(_targets[0]->_yaw, heroYaw);
  for (int32_t i = 1; i < _targets.count; ++i) {
    const float d = angularDistance(_targets[i]->_yaw, heroYaw);
    if (d < nearest) {
      nearest = d;
      _current = i;
    }
  }
  if (_current != _previous) _reachedNotified = false;

  const float targetYaw = _targets[_current]->_yaw;
  // The short way round, whatever the two yaws are (one wrap of the
  // difference sent a yaw that had drifted past a full turn the long way);
  // exactly half a turn keeps its sign. The yaw stays within a turn of 0.
  float diff = std::remainder(targetYaw - _yaw, 360.0f);
  // Example: target 10 and yaw 350 give a remainder of 20, which is clamped to maxYawStep (1 by
  // default).
  if (diff > maxYawStep) diff = maxYawStep;
  if (diff < -maxYawStep) diff = -maxYawStep;
  // The clamped step is scaled by the frame length; fmod keeps the sign, so the yaw can go
  // negative.
  _yaw = std::fmod(_yaw + diff * player._lastStep, 360.0f);

  // Reached is judged on the yaw the rotation can hold.
  float held = float(int16_t(truncateAngle(double(_yaw) * kDegreesToBinary))) * kMultiLookAtBinaryToDegrees;
  if (held < 0) held += 360;
  if (std::fabs(held - targetYaw) < kReachedWithin && !_reachedNotified) {
    std::cout << "eMultiLookAt::update targetReached to " << _owner->getName().c_str() << std::endl;
    eRef<eMsg> reached = new eMsg(eString("targetReached"));
    send(_owner, reached);
    _reachedNotified = true;
    if (!_owner) return;
  }
  if (getDebugKeyCount('\\') % kMultiLookAtGraphPages == kMultiLookAtYawPage) {
    profilerProbes[kMultiLookAtYawChannel] = _yaw;
    profilerSeries[kMultiLookAtYawChannel].name = "_yaw";
  }
  eSRP local = _owner->getLocal();
  // Only the rotation is replaced, by a turn of minus the yaw about z; position and scale stay as
  // they are.
  local.rotation = eAxisAngle{ePoint3(0, 0, 1), truncateAngle(-double(_yaw) * kDegreesToBinary)}.toQuat();
  _owner->setLocal(local);
  _owner->markBoundDirty();
}

void eMultiLookAt::notifyCurrentTarget() {
  // _current can point past the end after removals, so it is checked first; the notice goes to the
  // target's actor, not to this owner.
  if (_current < 0 || _current >= _targets.count) return;
  Actor* actor = _targets[_current]->_owner;
  if (!actor) return;
  eRef<eMsg> reached = new eMsg(eString("targetWasReached"));
  send(actor, reached);
}
