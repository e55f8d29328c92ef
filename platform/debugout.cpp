/*
 * Sends debugger text to standard error and flushes it at once, and keeps the single fatal-box
 * hook that showFatalBox calls only when one is set.
 */
#include "platform/debugout.h"

#include <cstdio>

namespace {
FatalBoxHook g_fatalBox = nullptr;
}

void outputDebugString(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

void setFatalBoxHook(FatalBoxHook hook) { g_fatalBox = hook; }
FatalBoxHook fatalBoxHook() { return g_fatalBox; }

void showFatalBox(const char* text, const char* title) {
  if (g_fatalBox) g_fatalBox(text, title);
}
