// Prints how much of the class table is registered, after any class whose
// registration differs from its row. Exit code 1 when a registration differs.
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

// Generated from the registration list: every library, in subsystem order.
void registerLinkedClasses();

int main() {
  registerLinkedClasses();
  TArray<eString> problems;
  const bool ok = checkRegisteredClasses(problems);
  for (const eString& p : problems) std::printf("%s\n", p.c_str());
  std::printf("classes: %i of %i registered\n", countRegisteredClasses(), kClassTableSize);
  return ok ? 0 : 1;
}
