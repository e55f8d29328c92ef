/*
 * Turns the spiked prop's messages into rocking and rate changes. enableRocking arms the state
 * that update reads each tick. update adds to an angle in degrees and hands it as a rotation about
 * the vertical axis to the extra controller that begin binds to the Root bone.
 */
#include "game/levelactors/Kolec.h"

#include <cmath>

#include "anim/Animate.h"
#include "anim/BinaryAngle.h"
#include "anim/ExtraCtrl.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eKolec, "eKolec", 0x3D0FB836, &Gadget::typeInfo, plain, eKolec::dispatcher)

int32_t eKolec::dispatcher(eObject* object, eMsg* message) {
  using T = eKolec;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("animRateMin", eField<&T::_animRateMin>(), 1);
    e->enumFloatField("animRateMax", eField<&T::_animRateMax>(), 1);
    e->enumMessage("enableRot", &eFloat::typeInfo);
    e->enumMessage("disableRot", nullptr);
    e->enumMessage("setRandomRate", nullptr);
    return noHandler(object, message);
  }
  eKolec* self = static_cast<eKolec*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("enableRot")) {
    const float* period = refMsgFloat(message);
    // A message without a float is not handled, and no draw is taken.
    if (!period) return noHandler(object, message);
    self->enableRocking(*period);
  } else if (message->is("disableRot")) {
    self->_rocking = false;
  } else if (message->is("setRandomRate")) {
    // One draw even when the bounds are equal: the shared sequence stays in step.
    const float rate = self->_animRateMin + (self->_animRateMax - self->_animRateMin) * nextRandom();
    // The new rate blends in over kRateBlend ticks. Without an owner the draw is still taken.
    if (self->_owner) self->_owner->setRate(rate, kRateBlend);
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eKolec::enableRocking(float period) {
  // The draw comes first, so a refused period keeps the shared sequence as it would be.
  const float direction = nextRandom() < 0.5f ? 1 : -1;
  // The negated test also refuses NaN, since NaN compares false.
  if (!(period > 0)) {
    // The rocking divides by it.
    warning("rocking time %g is not positive: no rocking", double(period));
    return;
  }
  _period = period;
  // Only _elapsed restarts, so the swing starts from the current _angle.
  _elapsed = 0;
  _rocking = true;
  _direction = direction;
}

void eKolec::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _root = eKindCast<eTransform>(actor->findNodeByName(eString("Root")));
  if (!_root) error("no bone 'Root'");
  _ctrl = attachExtraRotCtrl(_root);
  _ctrl->resetRotations();
  _angle = 0;
}

void eKolec::update(eAnimate& player) {
  if (!_rocking || !_ctrl) return;
  const float dt = player._lastStep;
  // The sine is positive for the first T ticks of _elapsed and negative for the next T, so the
  // angle swings out and back every 2T ticks. With T = 30 and steps of 1, the peak is near 4 x 2 x
  // 30 / pi, about 76 degrees. The first step adds nothing, because _elapsed is still 0.
  _angle += dt * std::sin(_elapsed / _period * float(M_PI)) * kRockRate * _direction;
  _elapsed += dt;
  // The one converter gives any value, however large, a defined angle.
  _ctrl->setRotation(eAxisAngle{ePoint3(0, 0, 1), truncateAngle(double(_angle) * kDegreesToBinary)}.toQuat());
}
