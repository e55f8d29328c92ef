/*
 * Defines two gadgets that change their actor's collision once, when the actor begins. One
 * switches collision off below the actor. The other writes a script-chosen flag word onto the
 * actor.
 */
#include "collision/CollisionFlags.h"

#include "collision/IsectAction.h"
#include "core/lang/EnumMsg.h"
#include "jix/Actor.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eTurnCollisionOff, "eTurnCollisionOff", 0x0002FCC1, &Gadget::typeInfo, plain, noHandler)
E_DEFINE_CLASS(eSetCollisionFlags, "eSetCollisionFlags", 0x0002FCC2, &Gadget::typeInfo, plain,
               eSetCollisionFlags::dispatcher)

void eTurnCollisionOff::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  turnCollisionOff(actor, true);
}

int32_t eSetCollisionFlags::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // "NO_COLLIDE" is declared twice; a script naming it gets the first, 64.
    e->enumIntConst("NO_HERO", eIsectAction::NO_HERO);
    e->enumIntConst("NO_CAMERA", eIsectAction::NO_CAMERA);
    e->enumIntConst("NO_COLLIDE", eIsectAction::NO_COLLIDE);
    e->enumIntConst("NO_OTHERS", eIsectAction::NO_OTHERS);
    e->enumIntConst("NO_COLLIDE", eIsectAction::NO_COLLISION);
    e->enumIntConst("ALL", 0);
    // "flags" defaults to 0, the same value as "ALL", so an instance that sets nothing writes 0.
    e->enumIntField("flags", eField<&eSetCollisionFlags::_flags>(), 0);
  }
  return noHandler(object, message);
}

void eSetCollisionFlags::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // The 32-bit property is cut to its low 16 bits, so a script value such as 0x10040 arrives as
  // 0x40.
  actor->setNoCollideFlags(uint16_t(_flags));
}
