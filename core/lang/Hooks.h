#pragma once
// The seams: hooks through which an earlier library reaches behaviour that a
// later subsystem provides. Each hook has one owner, a class of the class
// table whose subsystem installs the hook when it registers. The library that
// declares hooks describes them once, when it registers its own classes; after
// the whole registration, checkHooks finds every hook whose owner is
// registered but which is still empty (built behaviour silently switched off).
//
// eHookInfo, E_HOOK, registerHooks and checkHooks; docs/ARCHITECTURE.md lists
// the seams.
#include <cstdint>

#include "core/lang/TArray.h"

template <class C>
class eBasicString;
using eString = eBasicString<char>;

struct eHookInfo {
  const char* name;     // as written in code: "theSceneHooks.reapplyMaterial"
  const char* owner;    // the class whose registration brings the hook
  bool (*installed)();  // whether the hook is set now
};

// Describes a hook slot: E_HOOK(theSceneHooks.reapplyMaterial, "eGeometry").
#define E_HOOK(slot, owner) \
  eHookInfo { #slot, owner, [] { return slot != nullptr; } }

// A hook's function where the caller has no behaviour of its own without it:
// while the hook is empty, fatal "hook NAME is not installed." naming it.
#define E_REQUIRED_HOOK(slot) ((slot) ? (slot) : (missingHook(#slot), (slot)))
[[noreturn]] void missingHook(const char* name);

// Records a library's hooks (once per table; registering again changes nothing).
void registerHooks(const eHookInfo* hooks, int32_t count);
template <int32_t N>
void registerHooks(const eHookInfo (&hooks)[N]) {
  registerHooks(hooks, N);
}

// One table: appends to missing every hook whose owner is registered but which
// is not installed (and every owner that is no class of the table), and to
// waiting every empty hook whose owner is not registered yet, with that owner.
void checkHookTable(const eHookInfo* hooks, int32_t count, TArray<eString>& missing, TArray<eString>& waiting);
// Every recorded table; true when nothing is missing.
bool checkHooks(TArray<eString>& missing, TArray<eString>& waiting);
// Hooks recorded so far.
int32_t countHooks();
