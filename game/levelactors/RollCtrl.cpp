/*
 * Leans a chosen transform by an extra rotation controller, in proportion to how far the actor
 * turned since the last tick. The turn is optionally scaled by the pad's sideways stick and is
 * clamped to maxRoll. "setTransform" attaches the controller. update sets the controller's blend
 * and rotation each tick and remembers the actor's rotation for the next tick. restart and
 * deactivation return the lean to identity.
 */
#include "game/levelactors/RollCtrl.h"

#include <cmath>

#include "anim/Animate.h"
#include "anim/ExtraCtrl.h"
#include "app/PadGadget.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eRollCtrl, "eRollCtrl", 0xF001A031, &Gadget::typeInfo, plain, eRollCtrl::dispatcher)

int32_t eRollCtrl::dispatcher(eObject* object, eMsg* message) {
  using T = eRollCtrl;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("rollFactor", eField<&T::_rollFactor>(), 0);
    e->enumFloatField("maxRoll", eField<&T::_maxRoll>(), 0);
    e->enumFloatField("interpolation", eField<&T::_interpolation>(), 0.25f);
    e->enumIntField("axsis", eField<&T::_axsis>(), 1);
    e->enumMessage("activate", nullptr);
    e->enumMessage("deactivate", nullptr);
    e->enumMessage("setTransform", &eTransform::typeInfo);
    e->enumMessage("setPadGadget", &ePadGadget::typeInfo);
    return noHandler(object, message);
  }
  eRollCtrl* self = static_cast<eRollCtrl*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("activate") || message->is("deactivate")) {
    // Handles both messages with one flag.
    self->_active = message->is("activate");
  } else if (message->is("setTransform")) {
    eTransform* node = eKindCast<eTransform>(refMsgObject(message));
    // An argument that is not a transform falls through to noHandler and keeps the earlier
    // transform.
    if (!node) return noHandler(object, message);
    self->setTransform(node);
  } else if (message->is("setPadGadget")) {
    self->_pad = eKindCast<ePadGadget>(refMsgObject(message));
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eRollCtrl::setTransform(eTransform* node) {
  _transform = node;
  _ctrl = attachExtraRotCtrl(node);
}

void eRollCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _transform = nullptr;
  _ctrl = nullptr;
  _active = true;
  _pad = nullptr;
}

eQuat eRollCtrl::lean(float roll) {
  static const ePoint3 kAxes[] = {ePoint3(-1, 0, 0), ePoint3(0, -1, 0), ePoint3(0, 0, -1)};
  // An axis outside 0..2 gives no lean and warns only the first time.
  if (_axsis < 0 || _axsis > 2) {
    if (!_warnedAxis) warning("axsis %i is none of 0, 1, 2: no lean", int(_axsis));
    _warnedAxis = true;
    return eQuat::identity();
  }
  return eAxisAngle{kAxes[_axsis], binaryAngleOfRadians(roll)}.toQuat();
}

void eRollCtrl::update(eAnimate&) {
  Actor* actor = _owner;
  if (!_transform || !_ctrl || !actor) return;
  const eQuat r = actor->getWorld().rotation;
  _ctrl->_blend = _interpolation;
  if (_maxRoll != 0 && _rollFactor != 0 && _active) {
    // Without a pad, the full factor applies.
    const float s = _pad ? std::fabs(_pad->getStick().x) : 1;
    // How far the old forward has turned toward the new side.
    const float d = dot(_previous.rotate(ePoint3(1, 0, 0)), r.rotate(ePoint3(0, -1, 0)));
    const float limit = _maxRoll * kDegreeFactor;
    // For example, with stick 0.5, rollFactor 2 and d 0.05, the roll is 0.5 before clamping.
    _ctrl->setRotation(lean(clamp(s * _rollFactor * 10 * d, -limit, limit)));
  } else {
    _ctrl->setRotation(eQuat::identity());
  }
  // Stored on every tick, active or not, so that after an "activate" only one tick's turn is
  // measured.
  _previous = r;
}

void eRollCtrl::restart() {
  if (_ctrl) _ctrl->setRotation(eQuat::identity());
  _pad = nullptr;
}
