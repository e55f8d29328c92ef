/*
 * Counts script warnings and turns any counted warning into a fatal error when checked.
 */
#include "jix/ScriptWarnings.h"

#include "jix/ScriptError.h"

int32_t scriptWarningCount = 0;

void countScriptWarning() { ++scriptWarningCount; }

void checkScriptWarnings() {
  if (scriptWarningCount > 0) scriptFatal(__FILE__, __LINE__, "Too many warnings, %i.", scriptWarningCount);
}
