/*
 * Defines the four test classes with their registry ids under eRefCounter, and ScopedClasses,
 * which registers given type records while it lives.
 */
#include "archive_test_classes.h"

E_DEFINE_CLASS(TestLink, "TestLink", 0x7E570001, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(TestSelf, "TestSelf", 0x7E570002, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(TestInline, "TestInline", 0x7E570004, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(TestDrop, "TestDrop", 0x7E570003, &eRefCounter::typeInfo, zeroFilled, noHandler)

ScopedClasses::ScopedClasses(std::initializer_list<const eTypeInfo*> records) {
  for (const eTypeInfo* r : records) {
    Object::registerTypeInfo(r);
    _records.append(r);
  }
}

ScopedClasses::~ScopedClasses() {
  for (const eTypeInfo* r : _records) {
    const int32_t i = theTypeRegistry->indexOf(r);
    // A record already gone from the registry gives a negative index and is skipped.
    if (i >= 0) theTypeRegistry->remove(i);
  }
}
