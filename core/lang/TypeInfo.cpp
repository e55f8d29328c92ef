/*
 * Keeps the registry of class records and answers lookups on it. registerTypeInfo creates the
 * registry on first use and appends each record once, rejecting a repeated name or id. The lookups
 * walk it linearly by id or name, and isKindOf walks the parent chain. freeTypeRegistry deletes
 * it, after which lookups answer null. broadcastToClasses offers a message to each record's
 * dispatcher in registration order.
 */
#include "core/lang/TypeInfo.h"

#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "core/lang/TArray.h"

TArray<const eTypeInfo*>* theTypeRegistry = nullptr;

bool eTypeInfo::isKindOf(const eTypeInfo* other) const {
  for (const eTypeInfo* t = this; t; t = t->parent)
    if (t == other) return true;
  return false;
}

const eTypeInfo* eTypeInfo::findByName(const char* name) {
  if (!theTypeRegistry) return nullptr;
  for (const eTypeInfo* t : *theTypeRegistry)
    if (std::strcmp(t->name, name) == 0) return t;
  return nullptr;
}

uint32_t Object::registerTypeInfo(const eTypeInfo* record) {
  if (!theTypeRegistry) theTypeRegistry = new TArray<const eTypeInfo*>();
  for (const eTypeInfo* t : *theTypeRegistry) {
    // The same record address again is only reported: its id is returned and nothing is appended.
    if (t == record) {
      std::printf("class %s registered multiple times...\n", record->name);
      return record->id;
    }
    if (std::strcmp(t->name, record->name) == 0)
      errorAt("lang/lang", __LINE__)("Object::registerTypeInfo(): class/interface %s is duplicated.", record->name);
    // Several classes share kNoClassId, so only other ids must be unique: two records with
    // 0xFFFFFFFF pass, while two with 0x1020F041 are fatal.
    if (record->id != kNoClassId && t->id == record->id)
      errorAt("lang/lang", __LINE__)(
          "Object::registerTypeInfo(): class/interface %s has duplicated uid 0x%04X (see class/interface %s).",
          record->name, record->id, t->name);
  }
  theTypeRegistry->append(record);
  return record->id;
}

const eTypeInfo* TypeInfo::findTypeInfo(uint32_t id) {
  // The first match in registration order wins, which decides the answer for the shared
  // kNoClassId.
  if (theTypeRegistry)
    for (const eTypeInfo* t : *theTypeRegistry)
      if (t->id == id) return t;
  return nullptr;
}

const eTypeInfo* TypeInfo::getTypeInfo(uint32_t id) {
  if (const eTypeInfo* t = findTypeInfo(id)) return t;
  errorAt("lang/lang", __LINE__)("TypeInfo::getTypeInfo(): TypeInfo for Index 0x%08X not found.", id);
}

void freeTypeRegistry() {
  delete theTypeRegistry;
  theTypeRegistry = nullptr;
}

int32_t noHandler(eObject*, eMsg*) { return -1; }

bool broadcastToClasses(eMsg* message) {
  bool taken = false;
  if (!theTypeRegistry) return false;
  for (const eTypeInfo* t : *theTypeRegistry) {
    if (!t->dispatcher) continue;
    const int32_t result = t->dispatcher(nullptr, message);
    // Any answer but -1 marks the message taken, and 0 also stops the walk: answers -1, 1, 0 give
    // true and leave later classes unasked.
    if (result != -1) taken = true;
    if (result == 0) break;
  }
  return taken;
}
