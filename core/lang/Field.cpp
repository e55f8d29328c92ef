/*
 * Keeps a process-wide table of field descriptions, where each entered description gets a token
 * one above its index, and writes typed values into objects through those tokens. Every
 * eFieldWrite first has checkedField confirm that the token exists, that the object holds that
 * field and that the value's kind matches, so any mismatch is fatal before assign runs.
 */
#include "core/lang/Field.h"

#include <cerrno>

#include "core/error.h"
#include "core/lang/TArray.h"

// No system call failed: no stale "because:" line may follow.
#define FIELD_FATAL(...) (errno = 0, E_FATAL(__VA_ARGS__))

namespace {

TArray<const eFieldInfo*>& fields() {
  // A function-local static is built on first use, so the table exists whenever enter first runs.
  static TArray<const eFieldInfo*> table;
  return table;
}

const char* kindName(eFieldKind kind) {
  switch (kind) {
    case eFieldKind::boolean: return "bool";
    case eFieldKind::floating: return "float";
    case eFieldKind::integer: return "int";
    case eFieldKind::text: return "string";
    case eFieldKind::object: return "object";
  }
  return "?";
}

// The field a write may use: the token names one, of this kind, in a class the
// object is built on (whatever its registered parents).
const eFieldInfo* checkedField(eObject* object, int32_t token, eFieldKind kind) {
  const eFieldInfo* info = eFields::find(token);
  if (!info) FIELD_FATAL("field token %i names no field.", token);
  // A null object is fatal too, and is named "nothing" in the message.
  if (!object || !info->holds(object))
    FIELD_FATAL("field token %i: a field of %s written into %s.", token, info->owner->name,
            object ? object->getTypeInfo()->name : "nothing");
  if (info->kind != kind)
    FIELD_FATAL("field token %i: %s field of %s written with %s value.", token, kindName(info->kind), info->owner->name,
            kindName(kind));
  return info;
}

}  // namespace

namespace eFields {

// Tokens start at 1: the entry at index 0 gets token 1, so 0 never names a field.
int32_t enter(const eFieldInfo* info) { return fields().append(info) + 1; }

// Token 0, negative tokens and tokens beyond the count give null.
const eFieldInfo* find(int32_t id) { return id > 0 && id <= fields().count ? fields()[id - 1] : nullptr; }

}  // namespace eFields

void eFieldWrite(eObject* object, int32_t token, bool value) {
  checkedField(object, token, eFieldKind::boolean)->assign(object, &value);
}

void eFieldWrite(eObject* object, int32_t token, float value) {
  checkedField(object, token, eFieldKind::floating)->assign(object, &value);
}

void eFieldWrite(eObject* object, int32_t token, int32_t value) {
  checkedField(object, token, eFieldKind::integer)->assign(object, &value);
}

void eFieldWrite(eObject* object, int32_t token, const eString& value) {
  checkedField(object, token, eFieldKind::text)->assign(object, &value);
}

void eFieldWrite(eObject* object, int32_t token, eObject* value) {
  const eFieldInfo* info = checkedField(object, token, eFieldKind::object);
  // A null value passes unchecked, so the field can be cleared; a non-null value must be a kind of
  // the field's pointee class.
  if (value && !value->isKindOf(info->pointee))
    FIELD_FATAL("field token %i: %s written into a field of %s that holds %s.", token, value->getTypeInfo()->name,
            info->owner->name, info->pointee->name);
  info->assign(object, &value);
}
