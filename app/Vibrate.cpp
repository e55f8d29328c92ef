/*
 * Implements the vibration gadget. The dispatcher turns script messages into motor calls and pack
 * state, and update, run each animation step, times pulses and advances packs. Every left-motor
 * power from a script goes through motorPower, so any float becomes 0 to 255. Motor calls reach
 * the pad set by setVibrationPad, or pad 0. Each motor call returns early while vibrationEnabled
 * is false, which also leaves its on flag unchanged.
 */
#include "app/Vibrate.h"

#include <cmath>

#include "anim/Animate.h"
#include "app/Pad.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "scene/MsgArgs.h"

// Registers eVibrate in the type system with Gadget as its parent and this dispatcher.
E_DEFINE_CLASS(eVibrate, "eVibrate", 0x0002FBAE, &Gadget::typeInfo, plain, eVibrate::dispatcher)

bool vibrationEnabled = true;

namespace {

ePadDevice* vibrationPad = nullptr;

// The pad is chosen at each call, so a test pad installed later takes effect at once.
ePadDevice& motors() { return vibrationPad ? *vibrationPad : *getPad(0); }

// A power fraction as the left motor's 0 to 255, truncated; what lies outside
// 0..1 (a number or not) is held to the nearer end, so no script value makes
// an undefined conversion.
int32_t motorPower(float fraction) {
  // !(x > 0) also catches NaN and gives 0; for example 0.5 gives int(127.5), which is 127.
  if (!(fraction > 0)) return 0;
  if (fraction >= 1) return 255;
  return int32_t(fraction * 255);
}

}  // namespace

void setVibrationPad(ePadDevice* pad) { vibrationPad = pad; }

int32_t eVibrate::dispatcher(eObject* object, eMsg* message) {
  // Handled before the object cast because declaring needs no instance; the request still goes on
  // to noHandler afterwards.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("beginVibrateL", &eFloat::typeInfo);
    e->enumMessage("beginVibrateR", nullptr);
    e->enumMessage("endVibrateL", nullptr);
    e->enumMessage("endVibrateR", nullptr);
    e->enumMessage("setLeftTime", &eFloat::typeInfo);
    e->enumMessage("setRightTime", &eFloat::typeInfo);
    e->enumMessage("beginPack", &eFloat::typeInfo);
    e->enumMessage("endPack", nullptr);
    e->enumFloatField("packTime0", eField<&eVibrate::packTime0>(), 4);
    e->enumFloatField("packTime1", eField<&eVibrate::packTime1>(), 10);
    e->enumFloatField("packTime2", eField<&eVibrate::packTime2>(), 18);
    e->enumFloatField("packTime3", eField<&eVibrate::packTime3>(), 25);
    e->enumFloatField("packPower0", eField<&eVibrate::packPower0>(), 0.7f);
    e->enumFloatField("packPower1", eField<&eVibrate::packPower1>(), 0.5f);
    e->enumFloatField("packPower2", eField<&eVibrate::packPower2>(), 0.3f);
    e->enumFloatField("packPower3", eField<&eVibrate::packPower3>(), 0.1f);
    e->enumBoolField("packIsLooped", eField<&eVibrate::packIsLooped>(), false);
    return noHandler(object, message);
  }
  // Option parsing needs no gadget: "-novbr" is consumed (returns 1), and any other option is
  // passed on.
  if (message->is("parseOption")) {
    const eString* option = refMsgString(message);
    if (option && option->equalsText("-novbr")) {
      vibrationEnabled = false;
      return 1;
    }
    return noHandler(object, message);
  }
  // The messages below need an instance; with a null object the message is passed on.
  eVibrate* v = static_cast<eVibrate*>(object);
  if (!v) return noHandler(object, message);
  if (message->is("beginVibrateL")) {
    // A message without a float argument is still answered, and does nothing.
    if (const float* power = refMsgFloat(message)) v->beginLeft(motorPower(*power));
    return 1;
  }
  if (message->is("beginVibrateR")) {
    v->beginRight();
    return 1;
  }
  if (message->is("endVibrateL")) {
    v->endLeft();
    return 1;
  }
  if (message->is("endVibrateR")) {
    v->endRight();
    return 1;
  }
  if (message->is("setLeftTime")) {
    if (const float* time = refMsgFloat(message)) v->leftTime = *time;
    return 1;
  }
  if (message->is("setRightTime")) {
    if (const float* time = refMsgFloat(message)) v->rightTime = *time;
    return 1;
  }
  if (message->is("beginPack")) {
    // The motor starts with the next update.
    v->packElapsed = 0;
    v->packOn = true;
    return 1;
  }
  if (message->is("endPack")) {
    // Clearing packOn first stops update from starting the motor again.
    v->packOn = false;
    v->endLeft();
    v->endRight();
    return 1;
  }
  return noHandler(object, message);
}

void eVibrate::beginLeft(int32_t power) {
  if (!vibrationEnabled) return;
  // The left motor is actuator index 1 with variable power; the right motor is index 0, switched
  // on with 1 and off with 0.
  motors().setActuator(0, 0, 1, power);
  // Restarting resets the pulse clock, so a repeated begin lengthens the pulse.
  leftElapsed = 0;
  leftOn = true;
}

void eVibrate::beginRight() {
  if (!vibrationEnabled) return;
  motors().setActuator(0, 0, 0, 1);
  rightElapsed = 0;
  rightOn = true;
}

void eVibrate::endLeft() {
  if (!vibrationEnabled) return;
  motors().setActuator(0, 0, 1, 0);
  leftOn = false;
}

void eVibrate::endRight() {
  if (!vibrationEnabled) return;
  motors().setActuator(0, 0, 0, 0);
  rightOn = false;
}

void eVibrate::stepPack() {
  // Looping wraps the time into 0..packTime3: an elapsed time of 27 with packTime3 25 becomes 2,
  // which is in phase 0.
  if (packIsLooped) packElapsed = std::fmod(packElapsed, packTime3);
  const float ends[] = {packTime0, packTime1, packTime2, packTime3};
  const float powers[] = {packPower0, packPower1, packPower2, packPower3};
  // Past the last phase nothing changes: the motor holds its last power.
  for (int32_t k = 0; k < 4; ++k) {
    // The first phase whose end has not passed wins: at 12, with ends 4, 10, 18 and 25, phase 2
    // with power 0.3 gives 76.
    if (ends[k] >= packElapsed) {
      beginLeft(motorPower(powers[k]));
      return;
    }
  }
}

void eVibrate::update(eAnimate& player) {
  const float dt = player._lastStep;
  if (packOn) {
    // Every step restarts the left pulse, so its own timer stands still.
    stepPack();
    packElapsed += dt;
  } else if (leftOn && leftTime > 0) {
    leftElapsed += dt;
    if (leftElapsed >= leftTime) endLeft();
  }
  // The right motor is timed on its own, whether or not a pack is playing.
  if (rightOn && rightTime > 0) {
    rightElapsed += dt;
    if (rightElapsed >= rightTime) endRight();
  }
}

void eVibrate::restart() {
  // packOn goes off first so that a later update does not start the left motor again.
  packOn = false;
  endLeft();
  endRight();
}

void eVibrate::end(Actor* actor, State* state) {
  endLeft();
  endRight();
  // Reads the keys once more outside the frame.
  pollInputDevices();
  Gadget::end(actor, state);
}
