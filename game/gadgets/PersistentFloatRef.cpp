#include "game/gadgets/PersistentFloatRef.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "core/TextNumber.h"
#include "core/error.h"
#include "core/lang/EnumMsg.h"
#include "jix/OptionText.h"
#include "zib2/game/LevelList.h"

E_DEFINE_CLASS(ePersistentFloatRef, "ePersistentFloatRef", 0xEEEF70A7, &Float::typeInfo, plain,
               ePersistentFloatRef::dispatcher)

namespace {

const char kSetOption[] = "-setpf";

}  // namespace

bool ePersistentFloatRef::parseSetOption(const eString& option) {
  const size_t prefix = std::strlen(kSetOption);
  if (std::strncmp(option.c_str(), kSetOption, prefix) != 0) return false;
  // The slot is a decimal number and the value is read without the process
  // locale, so "-setpf010=1" is slot 10 and "2.5" is 2.5 on any desktop.
  const char* text = option.c_str() + prefix;
  const char* end = text;
  const int32_t slot = textToInt(text, &end);
  const bool haveSlot = end != text;
  const char* valueText = end + 1;
  const char* valueEnd = valueText;
  const double number = haveSlot && *end == '=' ? textToDouble(valueText, &valueEnd) : 0.0;
  // The number readers may leave errno set, which the fatal report would
  // name as the cause.
  errno = 0;
  // A value no float holds (nan, inf, 1e39) would reach the save game and
  // every reader of the slot: it is as unreadable as no number.
  if (!haveSlot || *end != '=' || valueEnd == valueText || !(std::fabs(number) <= FLT_MAX))
    E_FATAL("unable to parse %s", option.c_str());
  const float value = float(number);
  if (slot < 0 || slot >= eLevelList::kPersistentFloats)
    E_FATAL("%s: ID <%i> out of range. Valid range is [0..%i>", option.c_str(), slot, eLevelList::kPersistentFloats);
  theGame.setDefaultPersistentFloat(slot, value);
  std::cout << "setpf #" << slot << " = " << value << std::endl;
  return true;
}

int32_t ePersistentFloatRef::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumIntField("ID", eField<&ePersistentFloatRef::_id>(), 0);
  } else if (const eString* option = optionText(message)) {
    if (parseSetOption(*option)) return 1;
  }
  ePersistentFloatRef* ref = static_cast<ePersistentFloatRef*>(object);
  if (ref) ref->load();
  const int32_t answer = Float::dispatcher(object, message);
  if (ref && answer != -1) ref->store();
  return answer;
}

bool ePersistentFloatRef::status(const eString& name, eObject* argument) {
  load();
  return Float::status(name, argument);
}

void ePersistentFloatRef::checkSlot() {
  if (_id < 0 || _id >= eLevelList::kPersistentFloats)
    error("ID <%i> out of range. Valid range is [0..%i>", _id, eLevelList::kPersistentFloats);
}

void ePersistentFloatRef::load() {
  checkSlot();
  _value = theGame.getPersistentFloat(_id);
}

void ePersistentFloatRef::store() {
  checkSlot();
  theGame.setPersistentFloat(_id, _value);
}
