/*
 * Adds a height ceiling to the jump mode. The acquireZ message records the hero's world height,
 * and the canFlyUp status compares the mode's new position against that height plus maxHeight.
 * Everything else goes to the jump mode.
 */
#include "game/hero/FlyingHelmet.h"

// Complete types for the mode's held references.
#include "app/PadGadget.h"
#include "core/lang/EnumMsg.h"
#include "game/gadgets/AddFX.h"
#include "game/gadgets/Gravity.h"
#include "game/hero/History.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eFlyingHelmetPhysics, "eFlyingHelmetPhysics", 0x0002FEDC, &eJumpPhysics::typeInfo, plain,
               eFlyingHelmetPhysics::dispatcher)

int32_t eFlyingHelmetPhysics::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumFloatField("maxHeight", eField<&eFlyingHelmetPhysics::maxHeight>(), 300);
    e->enumStatus("canFlyUp", nullptr);
    e->enumMessage("acquireZ", nullptr);
    return eJumpPhysics::dispatcher(object, message);
  }
  eFlyingHelmetPhysics* helmet = static_cast<eFlyingHelmetPhysics*>(object);
  // Answered 1, so it goes no further; with no owner the old height stays.
  if (helmet && message->is("acquireZ")) {
    if (helmet->_owner) helmet->_acquiredZ = helmet->_owner->getWorld().position.z;
    return 1;
  }
  return eJumpPhysics::dispatcher(object, message);
}

bool eFlyingHelmetPhysics::status(const eString& name, eObject* argument) {
  // With an acquired height of 100 and maxHeight 300, canFlyUp holds up to a new z of 400. Before
  // any acquireZ the base is 0.
  if (name.equalsText("canFlyUp")) return _acquiredZ + maxHeight >= _newSRP.position.z;
  return eJumpPhysics::status(name, argument);
}
