/*
 * Routes the no-up-going override. Both gadgets declare the same two messages: ePhysicsParamBlock
 * stores them, and eHeroParams passes them on unchanged to the block it found on the hero at
 * begin.
 */
#include "game/gadgets/HeroParams.h"

#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eHeroParams, "eHeroParams", 0x00021EDF, &Gadget::typeInfo, plain, eHeroParams::dispatcher)
E_DEFINE_CLASS(ePhysicsParamBlock, "ePhysicsParamBlock", 0x00021EDE, &Gadget::typeInfo, plain,
               ePhysicsParamBlock::dispatcher)

namespace {

void enumNoUpGoing(eEnumMsg* e) {
  e->enumMessage("beginNoUpGoing", &eFloat::typeInfo);
  e->enumMessage("endNoUpGoing", nullptr);
}

bool isNoUpGoingMessage(const eMsg* message) {
  return message->is("beginNoUpGoing") || message->is("endNoUpGoing");
}

}  // namespace

int32_t ePhysicsParamBlock::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    enumNoUpGoing(e);
    return noHandler(object, message);
  }
  ePhysicsParamBlock* block = static_cast<ePhysicsParamBlock*>(object);
  // A null object or any other message goes to noHandler.
  if (!block || !isNoUpGoingMessage(message)) return noHandler(object, message);
  if (message->is("endNoUpGoing")) {
    block->_noUpGoing = 0;
    return 1;
  }
  // Without a float the value stays as it was.
  if (const float* value = refMsgFloat(message)) block->_noUpGoingValue = *value;
  // A "beginNoUpGoing" without a float switches on with the value kept from before, -999.999 if
  // none was ever given.
  block->_noUpGoing = 1;
  return 1;
}

int32_t eHeroParams::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    enumNoUpGoing(e);
    return noHandler(object, message);
  }
  eHeroParams* params = static_cast<eHeroParams*>(object);
  if (!params || !isNoUpGoingMessage(message)) return noHandler(object, message);
  // The message object itself goes on, so its float arrives at the block unchanged.
  if (params->_block) params->send(params->_block, message);
  return 1;
}

void eHeroParams::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // This is cleared first, so a begin with no hero or no block keeps nothing from an earlier
  // begin; a later change of hero is seen only at the next begin.
  _block = nullptr;
  eNode* hero = theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr;
  if (Actor* heroActor = eKindCast<Actor>(hero))
    _block = static_cast<ePhysicsParamBlock*>(heroActor->findGadget(&ePhysicsParamBlock::typeInfo));
}
