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
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
    if (target.rfind("socket:", 0) == 0) return true;
  }
  return static_cast<bool>(error);  // unreadable: assume the worst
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
