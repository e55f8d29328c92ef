// The seam check: a hook whose owner class is registered must be installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/Hooks.h"
#include "core/lang/String.h"
#include "tests/support/death_output.h"

namespace {

struct Slots {
  void (*ready)() = nullptr;
  void (*empty)() = nullptr;
  void (*later)() = nullptr;
  void (*typo)() = nullptr;
};
Slots theSlots;

std::vector<std::string> stringsOf(const TArray<eString>& list) {
  std::vector<std::string> out;
  for (const eString& s : list) out.push_back(s.c_str());
  return out;
}

// eRefCounter is registered in every test binary; Actor belongs to a later
// subsystem and is not.
TEST(HookCheckTest, ReportsEmptyHooksOfRegisteredOwnersAndListsTheWaitingOnes) {
  theSlots.ready = [] {};
  const eHookInfo hooks[] = {
      E_HOOK(theSlots.ready, "eRefCounter"),
      E_HOOK(theSlots.empty, "eRefCounter"),
      E_HOOK(theSlots.later, "Actor"),
      E_HOOK(theSlots.ready, "State"),  // installed ahead of its owner: neither
      E_HOOK(theSlots.typo, "eRefCountr"),
  };
  TArray<eString> missing, waiting;
  checkHookTable(hooks, 5, missing, waiting);
  EXPECT_EQ(stringsOf(missing),
            (std::vector<std::string>{
                "hook theSlots.empty is not installed although eRefCounter (subsystem 1) is registered",
                "hook theSlots.typo: owner eRefCountr is no class of the table"}));
  EXPECT_EQ(stringsOf(waiting), (std::vector<std::string>{"hook theSlots.later waits for Actor (subsystem 6)"}));
  theSlots.ready = nullptr;
}

TEST(HookCheckTest, ARequiredHookIsItsFunctionAndFatalWhileEmpty) {
  static int calls = 0;
  theSlots.ready = [] { ++calls; };
  E_REQUIRED_HOOK(theSlots.ready)();
  EXPECT_EQ(calls, 1);
  theSlots.ready = nullptr;
  EXPECT_DEATH((prepareToDie(), E_REQUIRED_HOOK(theSlots.empty)()), "hook theSlots\\.empty is not installed\\.");
}

}  // namespace
