/*
 * Formats the message once, then passes it to errorAt through "%s", so percent signs in it stay
 * literal.
 */
#include "jix/ScriptError.h"

#include <cerrno>
#include <cstdarg>

#include "core/error.h"
#include "core/lang/String.h"

void scriptFatal(const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const eString text = formatWhole(format, args);
  va_end(args);
  errno = 0;
  errorAt(file, line)("%s", text.c_str());
}
