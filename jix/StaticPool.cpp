/*
 * Keeps registered gadgets in a fixed array that add fills in order and that is searched from slot
 * 0 by object, by name or by exact class. Slot numbers are array positions, and they stay stable
 * because only clear removes entries. beginAll, endAll and restartAll go over slots 0 to count-1.
 * serializeRef stores a reference as the gadget's class and finds it again on load through
 * indexOfType, which works because add refuses a second gadget of the same class.
 */
#include "jix/StaticPool.h"

#include "core/io/Archive.h"
#include "jix/Gadget.h"
#include "jix/ScriptError.h"

Gadget* StaticPool::s_slots[MAX_INSTANCES] = {};
int32_t StaticPool::s_count = 0;

int32_t StaticPool::add(Gadget* gadget) {
  // Name and class text are read before the checks so that every fatal message can quote them.
  const char* name = gadget->_name.c_str();
  const char* type = gadget->getTypeInfo()->name;
  if (indexOf(gadget) >= 0)
    scriptFatal(__FILE__, __LINE__, "StaticPool: gadget %s [%s] already registered (object duplication).", name, type);
  if (indexOfName(name) >= 0)
    scriptFatal(__FILE__, __LINE__, "StaticPool: gadget %s [%s] already registered (name duplication).", name, type);
  // This check keeps each class to one slot, so indexOfType, and with it serializeRef, names at
  // most one gadget.
  if (indexOfType(gadget->getTypeInfo()) >= 0)
    scriptFatal(__FILE__, __LINE__, "StaticPool: gadget %s [%s] already registered (type duplication).", name, type);
  if (s_count == MAX_INSTANCES)
    scriptFatal(__FILE__, __LINE__, "StaticPool: too many gadgets in pool [increase MAX_INSTANCES(%i)]; gadget: %s [%s]",
                MAX_INSTANCES, name, type);
  s_slots[s_count] = gadget;
  // Returns the slot before counting it: the first add returns 0 and leaves the count at 1.
  return s_count++;
}

int32_t StaticPool::indexOf(const Gadget* gadget) {
  for (int32_t i = 0; i < s_count; ++i)
    if (s_slots[i] == gadget) return i;
  return -1;
}

int32_t StaticPool::indexOfName(const char* name) {
  for (int32_t i = 0; i < s_count; ++i)
    if (s_slots[i]->_name.equalsText(name)) return i;
  return -1;
}

int32_t StaticPool::indexOfType(const eTypeInfo* type) {
  for (int32_t i = 0; i < s_count; ++i)
    if (s_slots[i]->getTypeInfo() == type) return i;
  return -1;
}

void StaticPool::beginAll() {
  for (int32_t i = 0; i < s_count; ++i) s_slots[i]->begin(nullptr, nullptr);
}

void StaticPool::endAll() {
  for (int32_t i = 0; i < s_count; ++i) s_slots[i]->end(nullptr, nullptr);
}

void StaticPool::restartAll() {
  for (int32_t i = 0; i < s_count; ++i) s_slots[i]->restart();
}

void StaticPool::serializeRef(eArchive& ar, Gadget*& gadget) {
  // When saving, a null reference writes a null class.
  const eTypeInfo* type = gadget ? gadget->getTypeInfo() : nullptr;
  ar.serializeTypeInfo(type);
  // Saving ends here; only loading resolves the class back to a gadget.
  if (!ar.isLoading()) return;
  // When no gadget has that class, indexOfType gives -1, at turns that into null, and the fatal
  // message follows.
  gadget = at(indexOfType(type));
  if (!gadget)
    scriptFatal(__FILE__, __LINE__, "StaticPool: %s: static gadget \"%s\" not found.", ar.displayName(),
                type ? type->name : "<none>");
}

void StaticPool::clear() {
  // Every one of the MAX_INSTANCES slots is nulled, not only the used ones.
  for (Gadget*& slot : s_slots) slot = nullptr;
  s_count = 0;
}
