/*
 * Keeps the list of hook tables that libraries record and checks them once registration is done.
 * registerHooks appends a table only once, keyed by its array address. checkHooks runs
 * checkHookTable over every recorded table, which sorts each hook by looking up its owner in the
 * class table and among the registered type records.
 */
#include "core/lang/Hooks.h"

#include <cstdio>

#include "core/error.h"
#include "core/lang/ClassTable.h"
#include "core/lang/String.h"
#include "core/lang/TypeInfo.h"

namespace {

struct Table {
  const eHookInfo* hooks;
  int32_t count;
};

// A function-local static, so the list exists whenever a library records hooks during start-up,
// whatever the order of static initialisation.
TArray<Table>& tables() {
  static TArray<Table> list;
  return list;
}

// Every format receives the hook name, the owner and the subsystem in that order, and may leave
// the subsystem unused; text past 511 characters is cut.
eString line(const char* format, const eHookInfo& hook, int32_t subsystem) {
  char text[512];
  std::snprintf(text, sizeof text, format, hook.name, hook.owner, subsystem);
  return eString(text);
}

}  // namespace

void missingHook(const char* name) { E_FATAL("hook %s is not installed.", name); }

void registerHooks(const eHookInfo* hooks, int32_t count) {
  for (const Table& t : tables())
    if (t.hooks == hooks) return;
  tables().append(Table{hooks, count});
}

// An owner missing from the class table is reported even when its hook is set; otherwise a set
// hook is skipped, and an empty one waits while no type record of the owner's name exists and is
// missing once one does.
void checkHookTable(const eHookInfo* hooks, int32_t count, TArray<eString>& missing, TArray<eString>& waiting) {
  for (int32_t i = 0; i < count; ++i) {
    const eHookInfo& hook = hooks[i];
    const eClassRow* row = findClassRow(hook.owner);
    if (!row)
      missing.append(line("hook %s: owner %s is no class of the table", hook, 0));
    else if (hook.installed())
      continue;
    else if (!eTypeInfo::findByName(hook.owner))
      waiting.append(line("hook %s waits for %s (subsystem %i)", hook, row->subsystem));
    else
      missing.append(line("hook %s is not installed although %s (subsystem %i) is registered", hook,
                          row->subsystem));
  }
}

// True when this call added nothing to missing; lines that were already in the list do not count.
bool checkHooks(TArray<eString>& missing, TArray<eString>& waiting) {
  const int32_t before = missing.count;
  for (const Table& t : tables()) checkHookTable(t.hooks, t.count, missing, waiting);
  return missing.count == before;
}

int32_t countHooks() {
  int32_t n = 0;
  for (const Table& t : tables()) n += t.count;
  return n;
}
