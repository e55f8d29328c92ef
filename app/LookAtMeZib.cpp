/*
 * Defines the script interface and the run-time behaviour of the look-at gadget. The dispatcher
 * lists the gadget's properties and its three offers, and forwards each offer to the hero as an
 * eRefMsg that carries the gadget. begin resolves the node whose world frame getLookPoint uses,
 * and end clears that node.
 */
#include "app/LookAtMeZib.h"

#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "jix/Actor.h"
#include "scene/Transform.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eLookAtMeZib, "eLookAtMeZib", 0xAFF1AFFC, &Gadget::typeInfo, plain, eLookAtMeZib::dispatcher)

int32_t eLookAtMeZib::dispatcher(eObject* object, eMsg* message) {
  static const char* const kOffers[] = {"lookAtMePlease", "lookAtMe", "stopLooking"};
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("boneName", eField<&eLookAtMeZib::boneName>(), "");
    for (const char* name : kOffers) e->enumMessage(name, nullptr);
    e->enumFloatField("x", eField<&eLookAtMeZib::x>(), 0);
    e->enumFloatField("y", eField<&eLookAtMeZib::y>(), 0);
    e->enumFloatField("z", eField<&eLookAtMeZib::z>(), 0);
    return noHandler(object, message);
  }
  eLookAtMeZib* zib = static_cast<eLookAtMeZib*>(object);
  for (const char* name : kOffers) {
    // A null object skips every offer and falls through to noHandler, so nothing is forwarded.
    if (!zib || !message->is(name)) continue;
    // When there is no hero hook or no hero, the offer is dropped but still answered 1.
    if (eNode* hero = theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr) {
      eRef<eRefMsg> offer = new eRefMsg(eString(name), zib);
      zib->send(hero, offer);
    }
    return 1;
  }
  return noHandler(object, message);
}

void eLookAtMeZib::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _node = boneName.isEmpty() ? actor : findNode(actor, boneName);
  if (!_node) error("no bone named : '%s'", boneName.c_str());
}

void eLookAtMeZib::end(Actor* actor, State* state) {
  _node = nullptr;
  Gadget::end(actor, state);
}

ePoint3 eLookAtMeZib::getLookPoint() const {
  const eTransform* frame = eKindCast<eTransform>(_node);
  // A node that is no transform uses its parent transform's frame. With no node, the identity
  // frame is used, so the offset comes back as it is: with offset (0,1,0) and the node at (2,0,0)
  // unrotated, the result is (2,1,0).
  if (!frame && _node) frame = _node->getParentTransform();
  const eSRP world = frame ? frame->getWorld() : eSRP::identity();
  return world.position + world.rotation.rotate(ePoint3(x, y, z));
}
