#pragma once
// Death tests match standard error, while fatal messages go to standard
// output: the dying statement sends one to the other first.
#include <unistd.h>

#include <cerrno>
#include <string>

inline void stdoutToStderr() { dup2(2, 1); }

// Also clears errno, so that no stale cause adds a line to the fatal text.
inline void prepareToDie() {
  stdoutToStderr();
  errno = 0;
}

// The text as a death-test pattern that matches it literally.
inline std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}
