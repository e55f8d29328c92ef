/*
 * Builds the constant class table by expanding each E_CLASS_ROW of classtable.inc into one
 * eClassRow, and compares the type registry against it. findClassRow and countRegisteredClasses
 * scan the table linearly. checkRegisteredClasses walks every registered record, finds its row by
 * name and appends one text per mismatching attribute, so one class can add several problems. The
 * check only reads the registry, so it reports rightly only after registration.
 */
#include "core/lang/ClassTable.h"

#include <cstring>

#include "core/lang/String.h"
#include "core/lang/TArray.h"

// The creation and dispatch columns of the .inc are bare enumerator names, which the macro
// qualifies with their enum types.
const eClassRow kClassTable[kClassTableSize] = {
#define E_CLASS_ROW(sub, name, id, parent, creation, dispatch, as) \
  {sub, name, id, parent, eCreation::creation, eTableDispatch::dispatch, as},
#include "core/lang/classtable.inc"
#undef E_CLASS_ROW
};

const eClassRow* findClassRow(const char* name) {
  for (const eClassRow& row : kClassTable)
    if (std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

int32_t countRegisteredClasses() {
  int32_t n = 0;
  for (const eClassRow& row : kClassTable)
    if (eTypeInfo::findByName(row.name)) ++n;
  return n;
}

namespace {

const char* creationName(eCreation c) {
  switch (c) {
    case eCreation::abstract:
      return "abstract";
    case eCreation::zeroFilled:
      return "zero-filled";
    case eCreation::plain:
      return "plain";
  }
  // Reached only for a value outside the three enumerators.
  return "?";
}

// Whether the record's dispatcher is the one its row asks for. An "as X" row
// whose X is not registered here cannot be checked and passes.
bool dispatcherMatches(const eTypeInfo* t, const eClassRow& row) {
  switch (row.dispatch) {
    case eTableDispatch::none:
      return t->dispatcher == nullptr;
    case eTableDispatch::defaultHandler:
      return t->dispatcher == &noHandler;
    case eTableDispatch::asClass: {
      const eTypeInfo* as = eTypeInfo::findByName(row.dispatchAs);
      return !as || t->dispatcher == as->dispatcher;
    }
    case eTableDispatch::own:
      // An own dispatcher must be neither null nor noHandler, nor equal to any ancestor's, so a
      // class that inherits its parent's dispatcher fails.
      if (!t->dispatcher || t->dispatcher == &noHandler) return false;
      for (const eTypeInfo* a = t->parent; a; a = a->parent)
        if (a->dispatcher == t->dispatcher) return false;
      return true;
  }
  return false;
}

}  // namespace

bool checkRegisteredClasses(TArray<eString>& problems) {
  const int32_t before = problems.count;
  // Without a registry there is nothing to compare, and the check passes.
  if (!theTypeRegistry) return true;
  for (const eTypeInfo* t : *theTypeRegistry) {
    const eClassRow* row = findClassRow(t->name);
    if (!row) {
      problems.append(eString::format("%s: registered but not in the class table", t->name));
      continue;
    }
    if (t->id != row->id)
      problems.append(eString::format("%s: id 0x%08X, the table has 0x%08X", t->name, t->id, row->id));
    const char* parent = t->parent ? t->parent->name : "";
    if (std::strcmp(parent, row->parent) != 0)
      problems.append(eString::format("%s: parent \"%s\", the table has \"%s\"", t->name, parent, row->parent));
    // The expected flag derives from the row: only rows without a dispatcher are interfaces (1);
    // every other row expects 0.
    const int32_t isInterface = row->dispatch == eTableDispatch::none ? 1 : 0;
    if (t->isInterface != isInterface)
      problems.append(eString::format("%s: interface flag %i, the table has %i", t->name, t->isInterface, isInterface));
    if (t->creation != row->creation)
      problems.append(eString::format("%s: creation %s, the table has %s", t->name, creationName(t->creation),
                                      creationName(row->creation)));
    if (!dispatcherMatches(t, *row)) problems.append(eString::format("%s: dispatcher differs from the table", t->name));
  }
  const eTypeInfo* property = eTypeInfo::findByName("Property");
  // A lookup of kNoClassId must return Property; when another record answers that id first, that
  // record is named. Without a Property record this is skipped.
  if (property && TypeInfo::getTypeInfo(kNoClassId) != property)
    problems.append(eString::format("id 0x%08X finds %s before Property", kNoClassId,
                                    TypeInfo::getTypeInfo(kNoClassId)->name));
  // Success is judged against the count on entry, so problems already in the list do not fail this
  // check.
  return problems.count == before;
}
