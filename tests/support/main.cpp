#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/lang/Startup.h"
#include "platform/debugout.h"
#include "tests/support/test_folder.h"

namespace {

// A fatal error ends a death test's child at once, its output flushed: the
// exit handlers are the parent's business (the leak scan of a heap that is
// the parent's, the GL driver's handler that waits for threads a forked
// child does not have).
void endDeathTestChild(const char*, const char*) {
  if (!::testing::internal::InDeathTestChild()) return;
  std::fflush(nullptr);
  // Its own folders go with it; the exit handlers that would take them do not run.
  removeTestFolders();
  _exit(1);
}

// A shard prints only what fails, and a test that ends the whole process
// (an unexpected fatal error) never reaches its failure line: the name of the
// test that was running is written as the process exits.
const ::testing::TestInfo* g_running = nullptr;
pid_t g_testProcess = 0;  // children that tests fork exit on their own terms

class RunningTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& test) override { g_running = &test; }
  void OnTestEnd(const ::testing::TestInfo&) override { g_running = nullptr; }
};

void reportUnfinishedTest() {
  if (g_running && getpid() == g_testProcess)
    std::fprintf(stderr, "[  ENDED   ] %s.%s ended the process\n", g_running->test_suite_name(), g_running->name());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A fresh child for each death test unless its statement finds a fork safe
  // (tests/support/death_style.h).
  if (!std::getenv("GTEST_DEATH_TEST_STYLE")) GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTest);
  g_testProcess = getpid();
  std::atexit(reportUnfinishedTest);
  setFatalBoxHook(endDeathTestChild);
  coreStartup();
  return RUN_ALL_TESTS();
}
