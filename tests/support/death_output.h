#pragma once
// Death tests match standard error, while fatal messages go to standard
// output: the dying statement sends one to the other first.
#include <unistd.h>

#include <cerrno>

inline void stdoutToStderr() { dup2(2, 1); }

// Also clears errno, so that no stale cause adds a line to the fatal text.
inline void prepareToDie() {
  stdoutToStderr();
  errno = 0;
}
