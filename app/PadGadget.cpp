/*
 * Turns pad 0 into the per-actor button word and events that scripts read through ePadGadget. Each
 * update samples the pad and shapes both sticks with the dead zone. It then builds a bit word of
 * held buttons and stick directions, moves it into _prevButtons/_buttons through setButtons, and
 * sends press and release events to the owner for the bits its states listen to. begin walks the
 * actor's state with ePadButtonFinder to find that listen mask and the states whose clauses
 * mention cross. status answers script queries from the same word and sticks. The face-button
 * latches are file-wide, so every ePadGadget shares them.
 */
#include "app/PadGadget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

#include "app/Application.h"
#include "app/GameServices.h"
#include "app/KeyBindings.h"
#include "app/Pad.h"
#include "app/Profiler.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "jix/Actor.h"
#include "jix/Property.h"
#include "jix/State.h"
#include "jix/When.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/actions.h"

E_DEFINE_CLASS(ePadGadget, "ePadGadget", 0x0002FBAD, &Gadget::typeInfo, plain, ePadGadget::dispatcher)

// Trail 0 is the pad's own left-stick copy.
ePoint2& padPlotStick = padTrailInput[1];
ePoint2& padPlotEyeDirection = padTrailInput[2];
ePoint2& padPlotHeading = padTrailInput[3];

namespace {

// The release latches of cross, circle, quad and tri.
struct Latch {
  // A face button enters the word only after it has been seen released since its latch was
  // cleared. A button held at the clear stays out until it is let go and pressed again.
  uint32_t bit;
  int32_t action;
  bool released;
};
Latch latches[] = {
    {kPadCross, KF_JUMP, false},
    {kPadCircle, KF_PUNCH, false},
    {kPadQuad, KF_ROLL, false},
    {kPadTri, KF_THROW, false},
};

// The argument of a comparison status (0 without one).
float statusArgument(eObject* argument) {
  // Any argument that is no eFloat, null included, compares as 0.
  const eFloat* value = eKindCast<eFloat>(argument);
  return value ? value->_value : 0;
}

}  // namespace

void clearReleaseLatches(uint32_t which) {
  // Only the latches whose bits are in which are reset; the others keep their state.
  for (Latch& latch : latches)
    if (which & latch.bit) latch.released = false;
}

int32_t ePadGadget::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // Both properties act on change through the "propChanged" branch below.
    e->enumBoolProp("resetJump", false);
    e->enumBoolProp("resetPunch", false);
    e->enumFloatField("perFrameAngleIncrease", eField<&ePadGadget::perFrameAngleIncrease>(), 0.1f);
    e->enumFloatField("perFrameMaximumAngle", eField<&ePadGadget::perFrameMaximumAngle>(), 10);
    e->enumFloatField("staticAngleTime", eField<&ePadGadget::staticAngleTime>(), 3);
    e->enumBoolField("waitForDirection", eField<&ePadGadget::waitForDirection>(), false);
    e->enumFloatField("staticDeltaAngle", eField<&ePadGadget::staticDeltaAngle>(), 90);
    e->enumFloatField("firstRangeZone", eField<&ePadGadget::firstRangeZone>(), 0.6f);
    e->enumFloatField("deadZone", eField<&ePadGadget::deadZone>(), 0.1f);
    e->enumBoolField("allowRotationFromRightStick", eField<&ePadGadget::allowRotationFromRightStick>(), false);
    e->enumBoolField("allowInvertDirectionTracking", eField<&ePadGadget::allowInvertDirectionTracking>(), false);
    e->enumBoolField("invertRotation", eField<&ePadGadget::invertRotation>(), false);
    e->enumFloatField("toDemandVelocity", eField<&ePadGadget::toDemandVelocity>(), 25);
    e->enumFloatField("toDemandVelocityIncrease", eField<&ePadGadget::toDemandVelocityIncrease>(), 0.1f);
    e->enumBoolField("remapActionKeysToArrows", eField<&ePadGadget::remapActionKeysToArrows>(), false);
    e->enumBoolField("stickUpIsCross", eField<&ePadGadget::stickUpIsCross>(), false);
    e->enumBoolField("autoEyeDirectionEnabled", eField<&ePadGadget::autoEyeDirectionEnabled>(), false);
    e->enumName("pad");
    for (const char* name : {"jumpContinous", "punchContinous", "invertDirection", "directionOK"})
      e->enumStatus(name, nullptr);
    e->enumName("pad");
    for (const char* name : {"stickLength0", "stickLength1", "stickRight", "stickLeft", "stickUp", "stickDown", "stick",
                             "noStick", "cross", "circle", "tri", "quad", "L1", "L2", "R1", "R2"})
      e->enumStatus(name, nullptr);
    for (const char* name : {"absleftXLt", "absleftYLt", "absrightXLt", "absrightYLt", "rightXGt", "rightXLt",
                             "leftXGt", "leftXLt", "leftLengthGT"})
      e->enumStatus(name, &eFloat::typeInfo);
    for (const char* name : {"sb1", "sb2", "start"}) e->enumStatus(name, nullptr);
    e->enumStatus("inDeadZoneTimeGT", &eFloat::typeInfo);
    for (const char* name : {"stickRight", "stickLeft", "stickUp", "stickDown", "cross", "circle", "circleUp",
                             "crossUp", "tri", "triUp", "quad", "quadUp", "L1", "L1Up", "L2", "L2Up", "R1", "R1Up",
                             "R2", "R2Up", "sb1", "sb2", "sb1Up", "sb2Up"})
      e->enumEvent(name, nullptr);
    e->enumMessage("enableSteering", nullptr);
    e->enumMessage("disableSteering", nullptr);
    return noHandler(object, message);
  }
  ePadGadget* pad = static_cast<ePadGadget*>(object);
  // A null object goes straight to noHandler.
  if (!pad) return noHandler(object, message);
  // The steering and view messages answer -1: the actor offers them to its
  // other handlers as well.
  if (message->is("beginSubjectiveView")) {
    pad->_subjectiveView = true;
    return -1;
  }
  if (message->is("endSubjectiveView")) {
    pad->_subjectiveView = false;
    return -1;
  }
  if (message->is("enableSteering")) {
    pad->passSteering(message, "enableUI");
    pad->_steeringDisabled = false;
    return -1;
  }
  if (message->is("disableSteering")) {
    // Only the hero's steering switches the application and the interface off.
    if (pad->_owner && theGameFlowHooks.getHero && theGameFlowHooks.getHero() == pad->_owner)
      pad->passSteering(message, "disableUI");
    pad->_steeringDisabled = true;
    return -1;
  }
  if (message->is("propChanged")) {
    // Answered 1 even when the object is no Property.
    if (Property* property = eKindCast<Property>(refMsgObject(message))) pad->propertyChanged(property->_name, property);
    return 1;
  }
  return noHandler(object, message);
}

void ePadGadget::propertyChanged(const eString& name, Property* property) {
  // Only a bool property set to true acts. Any other name leaves bit at 0, so both lines below
  // change nothing.
  if (property->_type != Property::T_BOOL || !property->_value.b) return;
  uint32_t bit = 0;
  if (name.equalsText("resetJump")) bit = kPadCross;
  if (name.equalsText("resetPunch")) bit = kPadCircle;
  // The held button counts as newly pressed on the next update and stays
  // "continuous" until released.
  _buttons &= ~bit;
  _continuous |= bit;
}

void ePadGadget::passSteering(eMsg* message, const char* uiMessage) {
  // Forwards the same message to the application; the interface node gets a separate message named
  // uiMessage.
  if (theApplication) send(theApplication, message);
  if (_uiNode) {
    eMsg ui{eString(uiMessage)};
    send(_uiNode, &ui);
  }
}

// Without an owner, the identity is used.
eQuat ePadGadget::ownerRotation() const { return _owner ? _owner->getWorld().rotation : eQuat::identity(); }

void ePadGadget::clearHistory() {
  for (ePoint3& h : _history) h = ePoint3();
}

void ePadGadget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _crossOnly = false;
  _targetRotation = ownerRotation();
  _invertDirection = false;
  clearHistory();
  _inDeadZoneTime = 0;
  _staticSpeed = 0;
  // A begin after an earlier one lists the cross states afresh.
  _crossStates.clear();
  ePadButtonFinder finder(this, &_crossStates);
  // With no state the mask stays 0, so no button events are sent.
  if (state) state->accept(&finder);
  _listenMask = finder._mask;
  eScene* scene = eScene::getCurrent();
  _uiNode = scene ? findNode(scene, eString("UserInterfaceGadget")) : nullptr;
  _inCrossState = false;
  _crossOnly = finder._crossCount <= 3 && _listenMask == kPadCross;
}

void ePadGadget::applyProperties(State* state) {
  // applyProperties and leaveState mark entering and leaving one of the listed cross states.
  if (std::find(_crossStates.begin(), _crossStates.end(), state) != _crossStates.end()) _inCrossState = true;
}

void ePadGadget::leaveState(State* state) {
  if (std::find(_crossStates.begin(), _crossStates.end(), state) != _crossStates.end()) _inCrossState = false;
}

bool ePadGadget::status(const eString& name, eObject* argument) {
  const float length = _stickLength;
  struct Bit {
    const char* name;
    uint32_t bit;
  };
  static const Bit bits[] = {
      {"stick", kPadStick},         {"stickRight", kPadStickRight}, {"stickLeft", kPadStickLeft},
      {"stickUp", kPadStickUp},     {"stickDown", kPadStickDown},   {"circle", kPadCircle},
      {"tri", kPadTri},             {"quad", kPadQuad},             {"L1", kPadL1},
      {"L2", kPadL2},               {"R1", kPadR1},                 {"R2", kPadR2},
      {"sb1", kPadSb1},             {"sb2", kPadSb2},               {"start", kPadStart},
  };
  for (const Bit& b : bits)
    if (name.equalsText(b.name)) return (_buttons & b.bit) != 0;
  // With stickUpIsCross, pushing the stick up also answers "cross".
  if (name.equalsText("cross")) return (_buttons & (stickUpIsCross ? kPadCross | kPadStickUp : kPadCross)) != 0;
  if (name.equalsText("noStick")) return length <= deadZone;
  // With deadZone 0.1 and firstRangeZone 0.6, a length of 0.1 is noStick, 0.6 is stickLength0 and
  // 0.61 is stickLength1. The 0.00001 slack keeps a length that rounds just above its bound
  // inside.
  if (name.equalsText("stickLength0")) return deadZone < length && length <= firstRangeZone + 0.00001f;
  if (name.equalsText("stickLength1")) return firstRangeZone < length && length <= 1.00001f;
  if (name.equalsText("jumpContinous")) return (_continuous & kPadCross) != 0;
  if (name.equalsText("punchContinous")) return (_continuous & kPadCircle) != 0;
  // True unless waitForDirection is set while the direction is inverted.
  if (name.equalsText("directionOK")) return !waitForDirection || !_invertDirection;
  if (name.equalsText("invertDirection")) return _invertDirection;
  struct Compare {
    const char* name;
    float value;
    bool less;  // value < t, else value > t
  };
  const Compare compares[] = {
      {"absleftXLt", std::fabs(_stick.x), true},       {"absleftYLt", std::fabs(_stick.y), true},
      {"absrightXLt", std::fabs(_rightStick.x), true}, {"absrightYLt", std::fabs(_rightStick.y), true},
      {"rightXGt", _rightStick.x, false},              {"rightXLt", _rightStick.x, true},
      {"leftXGt", _stick.x, false},                    {"leftXLt", _stick.x, true},
      {"leftLengthGT", length, false},
  };
  for (const Compare& c : compares) {
    if (!name.equalsText(c.name)) continue;
    // A comparison without an argument compares against 0: "leftXGt" is then true for any stick to
    // the right.
    const float t = statusArgument(argument);
    return c.less ? c.value < t : c.value > t;
  }
  // True at once while steering is disabled.
  if (name.equalsText("inDeadZoneTimeGT")) return _steeringDisabled || _inDeadZoneTime > statusArgument(argument);
  return Gadget::status(name, argument);
}

void ePadGadget::setButtons(uint32_t word) {
  // Cross and circle stay continuous only while still held in the new word; the other continuous
  // bits are kept.
  _continuous &= word | ~(kPadCross | kPadCircle);
  _prevButtons = _buttons;
  _buttons = word;
}

void ePadGadget::update(eAnimate&) {
  const bool blocked = _subjectiveView || _steeringDisabled;
  uint32_t word = 0;
  // These buttons go straight into the word, with no release latch.
  const struct {
    int32_t action;
    uint32_t bit;
  } held[] = {{KF_BONUS_1, kPadSb1}, {KF_BONUS_2, kPadSb2}, {KF_START, kPadStart}, {KF_STRAFE, kPadL2}, {KF_FPP, kPadR2}};
  for (const auto& h : held)
    if (isPadButtonDown(h.action)) word |= h.bit;
  for (Latch& latch : latches) {
    if (!isPadButtonDown(latch.action))
      latch.released = true;
    else if (latch.released)
      word |= latch.bit;
  }

  // Y is negated: pushing up gives negative y, which is why stickBits tests y < -deadZone for
  // stickUp.
  ePoint3 left(getPadLeftX(), -getPadLeftY(), 0);
  const float raw = left.normalizeLen();
  // The raw length is shaped by ::deadZone and held to 0..1.
  const float shaped = std::clamp(::deadZone(raw, deadZone), 0.0f, 1.0f);
  // A shaped length of 0.9 or more counts as a full push.
  _stickLength = std::min(shaped / 0.9f, 1.0f);
  _stick = left * _stickLength;
  ePoint3 right(getPadRightX(), -getPadRightY(), 0);
  const float rawRight = right.normalizeLen();
  _rightStick = right * std::clamp(::deadZone(rawRight, deadZone), 0.0f, 1.0f);
  // The shaped length is tested against deadZone again. Below it, the stick is zeroed and the
  // dead-zone time grows by the scene step; otherwise the time is reset.
  if (_stickLength < deadZone) {
    _stick = ePoint3();
    _stickLength = 0;
    _inDeadZoneTime += eScene::currentStep();
  } else {
    _inDeadZoneTime = 0;
  }
  // Blocked input clears the sticks and every button, so all held bits show as released this
  // frame.
  if (blocked) {
    _stick = _rightStick = ePoint3();
    _stickLength = 0;
    word = 0;
  }
  // The plot gets y flipped back, up positive.
  padPlotStick = ePoint2(_stick.x, -_stick.y);

  if (_stickLength <= deadZone)
    word |= kPadIdle;
  else if (!blocked)
    word |= stickBits();
  constexpr uint32_t kOneShot = kPadSb1 | kPadSb2;
  // On the first update after restart, sb1 and sb2 in _buttons are preset from the word.
  // setButtons then copies them to _prevButtons, so a bonus button already held sends no press
  // event.
  if (!_seeded) _buttons = (_buttons & ~kOneShot) | (word & kOneShot);
  _seeded = true;
  setButtons(word);

  if (allowRotationFromRightStick)
    trackDirection(std::fabs(_rightStick.x), ePoint3(_rightStick.x, 0, 0));
  else
    trackDirection(_stickLength, _stick);

  // Blocked input sends no events. A cross-only gadget sends them only inside one of its cross
  // states.
  if (blocked || (_crossOnly && !_inCrossState)) return;
  sendButtonEvents(_listenMask, remapActionKeysToArrows, stickUpIsCross);
}

uint32_t ePadGadget::stickBits() const {
  uint32_t bits = kPadStick;
  // With deadZone 0.1, a _stick of (0.5, -0.05) gives kPadStick | kPadStickRight.
  if (_stick.y > deadZone) bits |= kPadStickDown;
  if (_stick.y < -deadZone) bits |= kPadStickUp;
  if (_stick.x < -deadZone) bits |= kPadStickLeft;
  if (_stick.x > deadZone) bits |= kPadStickRight;
  return bits;
}

void ePadGadget::sendEvent(const char* name) {
  // Held while the actor's clauses run: their code may keep it.
  eRef<eMsg> event = new eMsg(eString(name));
  send(_owner, event);
}

void ePadGadget::sendButtonEvents(uint32_t gates, bool remap, bool upIsCross) {
  // Each pair: the event of a press and of a release, gated by the bit of
  // the input that caused it.
  struct Pair {
    uint32_t bit;
    const char* pressed;
    const char* released;
  };
  auto edges = [this, gates](const Pair& p) {
    if (!(gates & p.bit)) return;
    if (wasPressed(p.bit)) sendEvent(p.pressed);
    if (wasReleased(p.bit)) sendEvent(p.released);
  };
  static const Pair faces[] = {
      {kPadCross, "cross", "crossUp"},
      {kPadCircle, "circle", "circleUp"},
      {kPadTri, "tri", "triUp"},
      {kPadQuad, "quad", "quadUp"},
  };
  // The stick directions stand in for the face events, and the face buttons themselves send
  // nothing then.
  if (remap) {
    static const Pair arrows[] = {
        {kPadStickRight, "cross", "crossUp"},
        {kPadStickUp, "circle", "circleUp"},
        {kPadStickLeft, "tri", "triUp"},
        {kPadStickDown, "quad", "quadUp"},
    };
    for (const Pair& p : arrows) edges(p);
  } else if (upIsCross) {
    // Stick up and cross share one "cross" event. Pressing both in one frame sends it once.
    auto gated = [gates](uint32_t bit, bool edge) { return (gates & bit) && edge; };
    if (gated(kPadStickUp, wasPressed(kPadStickUp)) || gated(kPadCross, wasPressed(kPadCross))) sendEvent("cross");
    if (gated(kPadStickUp, wasReleased(kPadStickUp)) || gated(kPadCross, wasReleased(kPadCross)))
      sendEvent("crossUp");
    for (const Pair& p : faces)
      if (p.bit != kPadCross) edges(p);
  } else {
    for (const Pair& p : faces) edges(p);
  }
  static const Pair others[] = {
      {kPadL2, "L2", "L2Up"}, {kPadR1, "R1", "R1Up"}, {kPadR2, "R2", "R2Up"},
  };
  for (const Pair& p : others) edges(p);
  // L1 reports its release first.
  if (gates & kPadL1) {
    if (wasReleased(kPadL1)) sendEvent("L1Up");
    if (wasPressed(kPadL1)) sendEvent("L1");
  }
  static const Pair bonus[] = {{kPadSb1, "sb1", "sb1Up"}, {kPadSb2, "sb2", "sb2Up"}};
  for (const Pair& p : bonus) edges(p);
}

void ePadGadget::restart() {
  // Clears the per-run state without calling begin, so the listen mask, the cross states and the
  // interface node stay.
  _staticDelta = _staticStart = _staticTime = 0;
  _prevButtons = _buttons = _continuous = 0;
  _seeded = false;
  _subjectiveView = _steeringDisabled = false;
  // Only cross's latch is cleared, so a jump held across the restart must be released before it
  // counts again. The other latches are left as they are.
  clearReleaseLatches(kPadCross);
  _invertDirection = false;
  clearHistory();
  _staticSpeed = 0;
  _targetRotation = ownerRotation();
  _inDeadZoneTime = 0;
}

void ePadButtonFinder::visit(State* state) {
  // Kept for addName, which appends the state being visited.
  _state = state;
  for (When* clause : state->_whens) visitWhen(clause);
}

void ePadButtonFinder::visitWhen(When* clause) {
  const GadgetClassWhen* when = eKindCast<GadgetClassWhen>(clause);
  // Only clauses on ePadGadget's class count; other gadgets' clauses are skipped.
  if (when && when->_gadgetClass == &ePadGadget::typeInfo) addName(when->_message);
}

void ePadButtonFinder::addName(const eString& name) {
  static const struct {
    const char* part;
    uint32_t bit;
  } keys[] = {
      {"cross", kPadCross},     {"circle", kPadCircle},         {"tri", kPadTri},
      {"quad", kPadQuad},       {"L2", kPadL2},                 {"R1", kPadR1},
      {"R2", kPadR2},           {"L1", kPadL1},                 {"sb1", kPadSb1},
      {"sb2", kPadSb2},         {"stickLeft", kPadStickLeft},   {"stickRight", kPadStickRight},
      {"stickUp", kPadStickUp}, {"stickDown", kPadStickDown},
  };
  bool known = false;
  for (const auto& key : keys) {
    // Takes the first table entry found as a substring and stops there, so "circleUp" gives
    // kPadCircle and "sb1Up" gives kPadSb1.
    if (std::strstr(name.c_str(), key.part)) {
      _mask |= key.bit;
      known = true;
      break;
    }
  }
  // Names that match nothing are logged and add no bit.
  if (!known) std::clog << "unknown key" << std::endl;
  // At most three cross states are appended, but the count keeps rising, so a fourth mention makes
  // begin's _crossCount <= 3 test fail. A state with two cross clauses is appended twice.
  if (std::strstr(name.c_str(), "cross") && ++_crossCount <= 3) _crossStates->append(_state);
}
