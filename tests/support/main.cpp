#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/lang/Startup.h"
#include "platform/debugout.h"

namespace {

// A fatal error ends a death test's child at once, its output flushed: the
// exit handlers are the parent's business (the leak scan of a heap that is
// the parent's, the GL driver's handler that waits for threads a forked
// child does not have).
void endDeathTestChild(const char*, const char*) {
  if (!::testing::internal::InDeathTestChild()) return;
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A fresh child for each death test unless the binary's entries ask for
  // plain forks (FAST_DEATH_TESTS in cmake/engine.cmake).
  if (!std::getenv("GTEST_DEATH_TEST_STYLE")) GTEST_FLAG_SET(death_test_style, "threadsafe");
  setFatalBoxHook(endDeathTestChild);
  coreStartup();
  return RUN_ALL_TESTS();
}
