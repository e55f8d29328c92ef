#pragma once
// Shared set-up of the fuzz targets. A fatal error would end the process, so
// here the fatal-box hook turns it into an exception that ends only the input.
#include "platform/debugout.h"

#include "core/lang/Startup.h"

struct eFuzzRejected {};

// Runs one input through body; an input the readers reject ends quietly.
template <class F>
int fuzzOneInput(F&& body) {
  static const bool ready = [] {
    coreStartup();
    setFatalBoxHook([](const char*, const char*) { throw eFuzzRejected{}; });
    return true;
  }();
  (void)ready;
  try {
    body();
  } catch (const eFuzzRejected&) {
  }
  return 0;
}
