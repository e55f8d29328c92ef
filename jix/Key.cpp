/*
 * Exposes the debug keyboard to scripts. The dispatcher declares one status for each character
 * code from 32 to 127, and status reports a key's toggle, then clears it.
 */
#include "jix/Key.h"

#include "core/lang/EnumMsg.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(Key, "Key", 0x00020003, &Gadget::typeInfo, plain, Key::dispatcher)

Key::Key() { _name = eString("key"); }

int32_t Key::dispatcher(eObject* object, eMsg* message) {
  eEnumMsg* e = eKindCast<eEnumMsg>(message);
  if (!e) return noHandler(object, message);
  e->enumName("key");
  char name[2] = {0, 0};
  for (int32_t c = 32; c < 128; ++c) {
    name[0] = char(c);
    e->enumStatus(name, nullptr);
  }
  return 1;
}

bool Key::status(const eString& name, eObject* argument) {
  if (name.length() != 1) return Gadget::status(name, argument);
  const uint8_t c = uint8_t(name.c_str()[0]);
  if (!isDebugKeyOn(c)) return false;
  // Clearing the toggle means a key answers true once for each time it is switched on.
  setDebugKey(c, 0);
  return true;
}
