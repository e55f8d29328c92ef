/*
 * Checks pad presses against a string of button characters, one step at a time. Status "eq"
 * compares the pressed button with the character at _position, and getNext advances it.
 * "tryAgain", begin and restart set it back to the start.
 */
#include "game/gadgets/PadSequence.h"

#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(ePadSeqeunce, "ePadSeqeunce", 0x3F1A9115, &Gadget::typeInfo, plain, ePadSeqeunce::dispatcher)

int32_t ePadSeqeunce::dispatcher(eObject* object, eMsg* message) {
  using T = ePadSeqeunce;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("string", eField<&T::_sequence>(), " xotq.");
    e->enumMessage("getNext", nullptr);
    e->enumMessage("tryAgain", nullptr);
    e->enumStatus("eq", &eFloat::typeInfo);
    e->enumEvent("sequenceComplete", nullptr);
    e->enumFloatConst("cross", 1);
    e->enumFloatConst("quad", 2);
    e->enumFloatConst("circle", 3);
    e->enumFloatConst("tri", 4);
    return noHandler(object, message);
  }
  T* self = static_cast<T*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("getNext")) {
    self->getNext();
  } else if (message->is("tryAgain")) {
    self->_position = 0;
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void ePadSeqeunce::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _position = 0;
}

char ePadSeqeunce::buttonChar(int32_t button) {
  switch (button) {
    case 1: return 'x';
    case 2: return 'q';
    case 3: return 'o';
    case 4: return 't';
    case 5: return '.';
    default: return 0;
  }
}

bool ePadSeqeunce::status(const eString& name, eObject* argument) {
  if (name.equalsText("eq")) {
    const eFloat* button = eKindCast<eFloat>(argument);
    // Truncated; a number outside the buttons is never converted.
    const float number = button ? button->_value : 0;
    // Example: 2.7 truncates to 2, which gives 'q'; 0.5 or 6 give 0 and fall through to the gadget
    // default.
    const char wanted = number >= 1 && number < 6 ? buttonChar(int32_t(number)) : 0;
    if (wanted) {
      // A string shortened under a later position matches nothing there.
      return _position >= 0 && _position < _sequence.length() && _sequence.c_str()[_position] == wanted;
    }
  }
  return Gadget::status(name, argument);
}

void ePadSeqeunce::getNext() {
  // Advances until the last character. From there, each further getNext sends "sequenceComplete"
  // again without moving. An empty string sends it at once.
  if (_position < _sequence.length() - 1) {
    ++_position;
    return;
  }
  if (!_owner) return;
  const eRef<eMsg> complete = new eMsg(eString("sequenceComplete"));
  send(_owner, complete);
}
