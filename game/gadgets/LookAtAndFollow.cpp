/*
 * Runs one link of a follow chain each frame and answers the chain's messages. The dispatcher
 * wires the link (setTarget, setMaster) and sets its flags. update picks one of three modes from
 * the target (the hero, another link, or none) and writes the result into the owner's local
 * rotation, position and scale. computeSpeed divides by _lastStep, which update stores before
 * anything else. Contact with the hero goes through touchHero, which trades messages between the
 * owner and the hero.
 */
#include "game/gadgets/LookAtAndFollow.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "game/gadgets/ObjectChain.h"
#include "game/hero/WaterPhysics.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eLookAtAndFollow, "eLookAtAndFollow", 0x000204C5, &Gadget::typeInfo, plain,
               eLookAtAndFollow::dispatcher)

namespace {

// Null when no hero hook is installed; isFirst is then true only for links without a target.
eNode* followedHero() { return theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr; }

// Full size within this distance of the hero, followScale beyond twice it.
constexpr float kNearHero = 150;

}  // namespace

int32_t eLookAtAndFollow::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("minVel", eField<&eLookAtAndFollow::minVel>(), 30);
    e->enumFloatField("followScale", eField<&eLookAtAndFollow::followScale>(), 0.3f);
    for (const char* name : {"addToEnd", "activate", "deactivate", "startMovement"}) e->enumMessage(name, nullptr);
    e->enumStatus("isFirst", nullptr);
    for (const char* name : {"targetContact", "disableActivity", "enableActivity"}) e->enumEvent(name, nullptr);
    return noHandler(object, message);
  }
  eLookAtAndFollow* link = static_cast<eLookAtAndFollow*>(object);
  if (!link) return noHandler(object, message);
  if (message->is("addToEnd")) {
    // master() is null once the chain's actor has gone; the request is then dropped but still
    // counts as handled.
    if (eObjectChain* master = link->master()) {
      const eRef<eRefMsg> m = new eRefMsg(eString("eObjectChain_add_to_end"), link->_owner);
      link->send(master, m);
    }
    return 1;
  }
  if (message->is("activate") || message->is("deactivate")) {
    link->_active = message->is("activate");
    return 1;
  }
  if (message->is("startMovement")) {
    // Starting the chain is what gives targetless links their minVel speed in computeSpeed.
    if (eObjectChain* master = link->master()) master->_active = true;
    return 1;
  }
  if (message->is("eObjectChain_setTarget")) {
    // A reference of another kind, or none, clears the target and turns the link into a drifting
    // one.
    link->setTarget(eKindCast<eTransform>(refMsgObject(message)));
    return 1;
  }
  if (message->is("eObjectChain_setMaster")) {
    link->setMaster(eKindCast<eObjectChain>(refMsgObject(message)));
    return 1;
  }
  if (message->is("disable_all") || message->is("enable_all")) {
    if (link->_owner) {
      // The script-wide switch arrives as a message and is passed on as an event to the owner's
      // handlers of disableActivity or enableActivity.
      const eRef<eMsg> event = new eMsg(eString(message->is("enable_all") ? "enableActivity" : "disableActivity"));
      link->send(link->_owner, event);
    }
    return 1;
  }
  return noHandler(object, message);
}

void eLookAtAndFollow::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // A step of 1 before the first update keeps computeSpeed's division defined.
  _lastStep = 1;
  // Null when the owner carries no eWaterPhysics; touchHero then sends that null to the hero.
  _water = static_cast<eWaterPhysics*>(actor->findGadget(&eWaterPhysics::typeInfo));
}

void eLookAtAndFollow::restart() {
  _active = false;
  _lastStep = 1;
}

bool eLookAtAndFollow::status(const eString& name, eObject* argument) {
  if (name.equalsText("isFirst")) return isFirst();
  return Gadget::status(name, argument);
}

bool eLookAtAndFollow::isFirst() const {
  eTransform* target = _target;
  return !target || target == followedHero();
}

void eLookAtAndFollow::setTarget(eTransform* target) {
  _target = target;
  // The speed is refreshed at once, so a new target is measured before the next update.
  _speed = computeSpeed();
}

void eLookAtAndFollow::setMaster(eObjectChain* master) {
  _master = master;
  _masterActor = master ? master->_owner : nullptr;
}

float eLookAtAndFollow::computeSpeed() const {
  if (const eTransform* target = _target)
    return (target->getWorld().position - target->getPrevWorld().position).length() / _lastStep;
  const eObjectChain* chain = master();
  return chain && chain->_active ? minVel : 0;
}

eQuat eLookAtAndFollow::lookAtRotation(const eTransform& target) const {
  const ePoint3 d = _owner->getWorld().position - target.getWorld().position;
  // atan2(d.x, d.y) measures the heading from +y toward +x, so an owner straight along +y of the
  // target has yaw 0.
  const eQuat yaw = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfRadians(std::atan2(d.x, d.y))}.toQuat();
  const float pitchAngle = -std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
  const eQuat pitch = eAxisAngle{ePoint3(1, 0, 0), binaryAngleOfRadians(pitchAngle)}.toQuat();
  eQuat rotation;
  rotation.setProduct(pitch, yaw);
  return rotation;
}

void eLookAtAndFollow::update(eAnimate& player) {
  // The step is stored even while inactive, so the speed uses the latest frame once the link is
  // switched on.
  const float dt = _lastStep = player._lastStep;
  if (!_active || !_owner) return;
  _speed = computeSpeed();
  const eSRP& world = _owner->getWorld();
  eQuat rotation = world.rotation;
  ePoint3 position = world.position;
  float scale = followScale;
  eTransform* target = _target;
  eNode* hero = followedHero();
  if (target && target == hero) {
    // The head turns 30 percent of the way to the hero's own rotation each frame rather than
    // facing the hero.
    rotation = eQuat::slerp(world.rotation, target->getWorld().rotation, 0.3f);
    ePoint3 d = world.position - target->getWorld().position;
    const float distance = d.normalizeLen();
    const float pull = minVel * dt;
    // Contact counts when this frame's pull reaches the remaining distance; the move below still
    // goes the full pull.
    if (pull >= distance) touchHero(target);
    position = world.position - d * pull;
    // Example with followScale 0.3: at distance 225, k = 0.5 and scale = 0.3 + 0.7 * 0.25 = 0.475;
    // at 150 or less, k = 1 and the scale is 1.
    const float k = 1 - (std::clamp(distance, kNearHero, 2 * kNearHero) - kNearHero) / kNearHero;
    scale = followScale + (1 - followScale) * k * k;
  } else if (target) {
    rotation = lookAtRotation(*target);
    // The offset is +y turned by the look-at rotation, so the link stands 300 units from the
    // target on its own side.
    position = target->getWorld().position + rotation.rotate(ePoint3(0, 300, 0));
  } else {
    position = world.position + world.rotation.rotate(ePoint3(0, -_speed * dt, 0));
    scale = 1;
  }
  _owner->_local.rotation = rotation;
  _owner->_local.position = position;
  _owner->_local.scale = scale;
  _owner->markBoundDirty();
}

void eLookAtAndFollow::touchHero(eTransform* hero) {
  const eRef<eMsg> contact = new eMsg(eString("targetContact"));
  send(_owner, contact);
  // The hero is told the link's water mode as the dynamics to go back to.
  const eRef<eRefMsg> handOver = new eRefMsg(eString("set_prevParentDynamics"), _water);
  send(hero, handOver);
  // The hero's swimming answers with itself.
  const eRef<eRefMsg> query = new eRefMsg(eString("get_Dynamics"), _water);
  send(hero, query);
  // The reply is read from the query's own argument after the send, where the hero's handler
  // leaves it, and is passed to the owner under the same name.
  const eRef<eRefMsg> back = new eRefMsg(eString("set_prevParentDynamics"), query->_arg.get());
  send(_owner, back);
}
