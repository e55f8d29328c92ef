// Prints how much of the class table is registered, after any class whose
// registration differs from its row; then the seam check: the hooks still
// waiting for their owner's subsystem, and any hook that its registered
// owner left empty. Exit code 1 when a registration differs or a hook is missing.
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/Hooks.h"
#include "core/lang/Startup.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

int main() {
  coreStartup();
  TArray<eString> problems;
  const bool ok = checkRegisteredClasses(problems);
  for (const eString& p : problems) std::printf("%s\n", p.c_str());
  std::printf("classes: %i of %i registered\n", countRegisteredClasses(), kClassTableSize);
  TArray<eString> missing, waiting;
  const bool hooked = checkHooks(missing, waiting);
  for (const eString& w : waiting) std::printf("%s\n", w.c_str());
  for (const eString& m : missing) std::printf("%s\n", m.c_str());
  std::printf("hooks: %i of %i installed, %i waiting\n", countHooks() - waiting.count - missing.count, countHooks(),
              waiting.count);
  return ok && hooked ? 0 : 1;
}
