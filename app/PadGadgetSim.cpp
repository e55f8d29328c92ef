/*
 * Drives the pad gadget from a text script instead of the pad. Each update either advances the
 * timed button sequence or swings the stick, builds one button word from that, and passes it
 * through the pad gadget's setButtons and sendButtonEvents. The heading is held on the owner's
 * current rotation.
 */
#include "app/PadGadgetSim.h"

#include <algorithm>

#include "anim/Animate.h"
#include "core/lang/EnumMsg.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(ePadGadgetSim, "ePadGadgetSim", 0x0002EBAD, &ePadGadget::typeInfo, plain, ePadGadgetSim::dispatcher)

int32_t ePadGadgetSim::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // The default matches the member's initializer: sixty idle frames, then one of cross, sixty
    // idle, one of cross, sixty idle, one of circle, then round again.
    e->enumStringField("sequence", eField<&ePadGadgetSim::sequence>(), "60 1x60 1x60 1o");
    e->enumFloatField("maxTime", eField<&ePadGadgetSim::maxTime>(), 180);
    e->enumBoolField("stickOnly", eField<&ePadGadgetSim::stickOnly>(), false);
  }
  return ePadGadget::dispatcher(object, message);
}

void ePadGadgetSim::readNextElement() {
  const char* text = sequence.c_str();
  // Unsigned: -1 starts again too, and so does any position in an empty text.
  if (uint32_t(_pos) >= uint32_t(sequence.length() - 1)) _pos = -1;
  double frames = 0;
  while (text[++_pos] >= '0' && text[_pos] <= '9') frames = frames * 10 + (text[_pos] - '0');
  _timeLeft = float(frames);
  switch (text[_pos]) {
    case ' ':
      _simButtons = 0;
      break;
    case 'x':
      _simButtons = kPadCross;
      break;
    case 'o':
      _simButtons = kPadCircle;
      break;
    case 'q':
      _simButtons = kPadQuad;
      break;
    case 't':
      _simButtons = kPadTri;
      break;
    default: {
      // The text's end stands where a symbol belongs after a bare duration.
      const char symbol[2] = {text[_pos], 0};
      error("unknown symbol in sequence '%s'.", symbol);
    }
  }
}

void ePadGadgetSim::update(eAnimate& player) {
  const float sceneDt = eScene::currentStep();
  if (!stickOnly) {
    // An element of n frames holds for n + 1 updates of one frame.
    if (_timeLeft <= 0)
      readNextElement();
    else
      _timeLeft -= player._lastStep;
  }
  uint32_t word = _simButtons | kPadIdle;
  _stick = _rightStick = ePoint3();
  _stickLength = 0;
  _inDeadZoneTime += sceneDt;
  if (stickOnly) {
    // The ramp counts up by the scene step until it reaches maxTime, then down to zero, and so on.
    // With maxTime 180, after 90 frames the stick is half forward (y -0.5, since y is back).
    if (_timeLeft >= maxTime && !_rampDown) _rampDown = true;
    if (_timeLeft <= 0 && _rampDown) _rampDown = false;
    const float r = std::clamp(_timeLeft / maxTime, 0.0f, 1.0f);
    _stick = ePoint3(0, -r, 0);
    _stickLength = r;
    _timeLeft += _rampDown ? -sceneDt : sceneDt;
    if (_stickLength > deadZone) {
      word |= stickBits();
      _inDeadZoneTime = 0;
    }
  }
  setButtons(word);
  // No heading tracking.
  _targetRotation = ownerRotation();
  _invertDirection = false;
  // Every bit is gated, with no remap and no stick-up-as-cross.
  sendButtonEvents(~0u, false, false);
}

void ePadGadgetSim::restart() {
  ePadGadget::restart();
  _timeLeft = 0;
  // With -1 the next read starts at the first character, and with _timeLeft 0 the next update
  // reads at once.
  _pos = -1;
  _simButtons = 0;
  _rampDown = false;
}
