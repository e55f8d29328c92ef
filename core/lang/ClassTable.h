#pragma once
// The class table as data: every class of the engine with the values it must
// be registered with. Classes are registered by their own libraries; this
// table checks them and names what is still missing.
//
// classtable.inc holds all 449 rows; findClassRow, countRegisteredClasses and
// checkRegisteredClasses (the conformance check; any test binary may call it
// after registration).
#include <cstdint>

#include "core/lang/TypeInfo.h"

template <class C>
class eBasicString;
using eString = eBasicString<char>;

enum class eTableDispatch : int32_t {
  own,             // a dispatcher of the class's own
  asClass,         // the dispatcher of the class named in dispatchAs
  defaultHandler,  // noHandler
  none,            // null (the two interfaces)
};

struct eClassRow {
  int32_t subsystem;
  const char* name;
  uint32_t id;
  const char* parent;  // "" for none
  eCreation creation;
  eTableDispatch dispatch;
  const char* dispatchAs;  // "" unless dispatch is asClass
};

inline constexpr int32_t kClassTableSize = 449;
extern const eClassRow kClassTable[kClassTableSize];

// The row of this registration name, or null.
const eClassRow* findClassRow(const char* name);

// Rows whose class is registered.
int32_t countRegisteredClasses();

// Compares every registered class with its row (id, parent, interface flag,
// creation kind, dispatcher kind) and reports classes without a row and a
// lookup of the no-id value that does not find Property first. Appends one
// text per problem; true when there is none.
bool checkRegisteredClasses(TArray<eString>& problems);
