#include "core/lang/Startup.h"

#include "core/math/SinTable.h"

// Generated for each binary from the libraries it links (cmake/engine.cmake):
// the core names no engine library itself.
void registerLinkedClasses();

void coreStartup() {
  registerLinkedClasses();
  initSinTable();
}
