/*
 * Turns the target's script commands into messages to the hero, each carrying this gadget, and
 * answers status queries about it. The dispatcher lists the properties, messages and statuses
 * first, then passes "aimToMe" and "setDisabled" to tellHero. end withdraws the target the same
 * way. status measures the hero's distance, and applyProperties reads the offset that getPoint
 * adds to the owner's world position.
 */
#include "game/gadgets/FlyingTarget.h"

#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/State.h"

E_DEFINE_CLASS(eFlyingTarget, "eFlyingTarget", 0x0002F0F4, &Gadget::typeInfo, plain, eFlyingTarget::dispatcher)

namespace {

// Null when the hook is unset or returns no hero; every caller then does nothing.
eNode* currentHero() { return theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr; }

}  // namespace

int32_t eFlyingTarget::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* key : {"xOffset", "yOffset", "zOffset"}) e->enumStringProperty(key, &eFloat::typeInfo, true);
    e->enumStringProperty("useRotation", &eString2::typeInfo, true);
    e->enumMessage("aimToMe", nullptr);
    e->enumMessage("setDisabled", nullptr);
    e->enumStatus("heroInside", &eFloat::typeInfo);
    e->enumStatus("isCurrentTarget", nullptr);
    return noHandler(object, message);
  }
  eFlyingTarget* target = static_cast<eFlyingTarget*>(object);
  if (!target) return noHandler(object, message);
  if (message->is("aimToMe")) {
    target->tellHero("aim_to_me");
    return 1;
  }
  if (message->is("setDisabled")) {
    target->tellHero("disable_target");
    return 1;
  }
  return noHandler(object, message);
}

void eFlyingTarget::end(Actor* actor, State* state) {
  // Sent before the base end, so the hero is told to drop this target however the gadget ends.
  tellHero("disable_target");
  Gadget::end(actor, state);
}

bool eFlyingTarget::status(const eString& name, eObject* argument) {
  if (name.equalsText("heroInside")) {
    const eTransform* hero = eKindCast<eTransform>(currentHero());
    const eFloat* radius = eKindCast<eFloat>(argument);
    if (!hero || !_owner) return false;
    // With a missing or non-float argument the radius is 0, so the answer is false. For example, a
    // hero 30 away with a radius of 50 is inside.
    return (hero->getWorld().position - _owner->getWorld().position).length() < (radius ? radius->_value : 0);
  }
  if (name.equalsText("isCurrentTarget")) return _isCurrentTarget;
  return Gadget::status(name, argument);
}

void eFlyingTarget::applyProperties(State* state) {
  // Without a state the previous offset and useRotation stay.
  if (!state) return;
  const char* name = _name.c_str();
  _useRotation = state->findBool(name, "useRotation", false);
  _offset = ePoint3(state->findFloat(name, "xOffset", 0), state->findFloat(name, "yOffset", 0),
                    state->findFloat(name, "zOffset", 0));
}

ePoint3 eFlyingTarget::getPoint() const {
  // Needs an owner, so it is meant for a begun gadget only.
  const eSRP& world = _owner->getWorld();
  return world.position + (_useRotation ? world.rotation.rotate(_offset) : _offset);
}

void eFlyingTarget::tellHero(const char* name) {
  eNode* hero = currentHero();
  if (!hero) return;
  const eRef<eMsg> message = new eRefMsg(eString(name), this);
  send(hero, message);
}
