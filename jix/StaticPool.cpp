#include "jix/StaticPool.h"

#include "jix/ScriptError.h"
#include "jix/Gadget.h"

Gadget* StaticPool::s_slots[MAX_INSTANCES] = {};
int32_t StaticPool::s_count = 0;

int32_t StaticPool::add(Gadget* gadget) {
  const char* name = gadget->_name.c_str();
  const char* type = gadget->getTypeInfo()->name;
  for (int32_t i = 0; i < s_count; ++i)
    if (s_slots[i] == gadget) scriptFatal(__FILE__, __LINE__, "StaticPool: gadget %s [%s] already registered (object duplication).", name, type);
  for (int32_t i = 0; i < s_count; ++i)
    if (s_slots[i]->_name == gadget->_name)
      scriptFatal(__FILE__, __LINE__, "StaticPool: gadget %s [%s] already registered (name duplication).", name, type);
  for (int32_t i = 0; i < s_count; ++i)
    if (s_slots[i]->getTypeInfo() == gadget->getTypeInfo())
      scriptFatal(__FILE__, __LINE__, "StaticPool: gadget %s [%s] already registered (type duplication).", name, type);
  if (s_count == MAX_INSTANCES)
    scriptFatal(__FILE__, __LINE__, "StaticPool: too many gadgets in pool [increase MAX_INSTANCES(%i)]; gadget: %s [%s]", MAX_INSTANCES, name,
            type);
  s_slots[s_count] = gadget;
  return s_count++;
}

void StaticPool::restartAll() {
  for (int32_t i = 0; i < s_count; ++i) s_slots[i]->restart();
}

void StaticPool::clear() {
  for (Gadget*& slot : s_slots) slot = nullptr;
  s_count = 0;
}
