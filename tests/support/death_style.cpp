#include "tests/support/death_style.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {
namespace {

bool onlyThread() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8)) == 1;
  return false;
}

bool holdsSocket() {
  std::error_code error;
  std::filesystem::directory_iterator fd("/proc/self/fd", error);
  // A descriptor closed while listed is skipped; a list that cannot be read
  // counts as holding one.
  for (; !error && fd != std::filesystem::directory_iterator(); fd.increment(error)) {
    std::error_code gone;
    if (std::filesystem::read_symlink(fd->path(), gone).string().rfind("socket:", 0) == 0) return true;
  }
  return static_cast<bool>(error);
}

}  // namespace

bool pickDeathTestStyle() {
  // A fresh child keeps its style: made "fast" there, it would fork the dying
  // statement once more and oversee that grandchild itself, writing nothing
  // to its own standard error and running on to the test's end.
  if (!GTEST_FLAG_GET(internal_run_death_test).empty() || std::getenv("GTEST_DEATH_TEST_STYLE")) return true;
  GTEST_FLAG_SET(death_test_style, onlyThread() && !holdsSocket() ? "fast" : "threadsafe");
  return true;
}

}  // namespace testsupport
