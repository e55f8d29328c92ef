/*
 * A gadget on an actor that offers the game camera a second point to aim at. restart clears the
 * active flag, resets the yaw step's clock and registers the target with the application's
 * observer through "set2ndTarget"; destruction withdraws it from every game camera. The two
 * subclasses replace the point: one puts it beside the actor where a line from the asking position
 * touches a circle round the actor, the other a quarter turn round the asking position.
 */
#include "game/camera/SecondCameraTarget.h"

#include <algorithm>
#include <cmath>

#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "game/camera/CameraCDR.h"
#include "game/camera/GameCamera.h"
#include "jix/Actor.h"
#include "render/Observer.h"

E_DEFINE_CLASS(eSecondCameraTarget, "eSecondCameraTarget", 0xCA3E7A20, &Gadget::typeInfo, plain,
               eSecondCameraTarget::dispatcher)
E_DEFINE_CLASS(eOctopussy2ndTarget, "eOctopussy2ndTarget", 0xCA3E7A21, &eSecondCameraTarget::typeInfo, plain,
               eOctopussy2ndTarget::dispatcher)
E_DEFINE_CLASS(eGT2ndTarget, "eGT2ndTarget", 0xCA3E7A23, &eSecondCameraTarget::typeInfo, plain,
               eSecondCameraTarget::dispatcher)

namespace {

const ePoint3 kUp(0, 0, 1);

}  // namespace

// Lists the messages and editable fields, switches the active flag, and passes anything else to
// the yaw step's blendable float, whose default is 0.01.
int32_t eSecondCameraTarget::dispatcher(eObject* object, eMsg* message) {
  eSecondCameraTarget* t = static_cast<eSecondCameraTarget*>(object);
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("activate", nullptr);
    e->enumMessage("passivate", nullptr);
    e->enumFloatField("deadZone", eField<&eSecondCameraTarget::deadZone>(), 256);
    e->enumFloatField("maxRange", eField<&eSecondCameraTarget::maxRange>(), 1024);
    e->enumFloatField("lowerHeight", eField<&eSecondCameraTarget::lowerHeight>(), -128);
    e->enumFloatField("upperHeight", eField<&eSecondCameraTarget::upperHeight>(), 128);
    e->enumBoolField("useCollision", eField<&eSecondCameraTarget::useCollision>(), true);
  } else if (t && message->is("activate") && !t->_active) {
    t->_active = true;
    return 1;
  } else if (t && message->is("passivate") && t->_active) {
    t->_active = false;
    return 1;
  }
  // "activate" on an active target and "passivate" on an inactive one go on
  // to the blendable float, which does not know them.
  return FloatValue::dispatch<&eSecondCameraTarget::yawStep>(object, "yawStep", message, 0.01f);
}

eSecondCameraTarget::~eSecondCameraTarget() { eGameCamera::withdrawSecondTargetEverywhere(this); }

void eSecondCameraTarget::restart() {
  yawStep.setClock(_owner);
  _active = false;
  // Without an application observer the target stays unregistered.
  eObserver* observer = getApplicationObserver ? getApplicationObserver() : nullptr;
  if (!observer) return;
  const eRef<eMsg> m = new eRefMsg(eString("set2ndTarget"), this);
  send(observer, m);
}

ePoint3 eSecondCameraTarget::actorPosition() const { return _owner ? _owner->getWorld().position : ePoint3(); }

ePoint3 eSecondCameraTarget::getSecondTargetPos(const ePoint3&) { return actorPosition(); }

int32_t eOctopussy2ndTarget::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message))
    e->enumFloatField("radius", eField<&eOctopussy2ndTarget::radius>(), 1024);
  return eSecondCameraTarget::dispatcher(object, message);
}

ePoint3 eOctopussy2ndTarget::getSecondTargetPos(const ePoint3& from) {
  const ePoint3 o = actorPosition();
  const ePoint3 v = o - from;
  // c is the horizontal and vertical distance together from the asking position to the actor.
  const float c = v.length();
  if (c > 1) {
    // A radius beyond the distance has no touching line: the turn stops at a quarter.
    const float a = std::asin(std::clamp(radius / c, -1.0f, 1.0f));
    return from + ecameraCDR::turnAbout(v, kUp, a);
  }
  // Within one unit of the actor no angle is worked out, and the actor's own position is returned.
  info("fail");
  return o;
}

ePoint3 eGT2ndTarget::getSecondTargetPos(const ePoint3& from) {
  // The actor's offset turned a quarter about the vertical, so the point keeps the actor's
  // distance from the asking position.
  return from + ecameraCDR::turnAbout(actorPosition() - from, kUp, float(M_PI) / 2);
}
