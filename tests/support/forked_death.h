#pragma once
// Death tests whose children are plain forks while this process runs no
// thread but its own. The binary's usual child starts afresh and reruns the
// test up to the dying statement: the sanitizers' start, every class's
// registration and the fixture, once per statement. With another thread
// alive (a sound device's, a driver's) the fresh child stays: a fork beside
// it could hang on a lock that thread held.
//
// A fresh child runs the test again with a single thread of its own: it keeps
// the style it was started with. Made "fast" there, it would fork the dying
// statement once more and oversee that grandchild itself, so it wrote nothing
// to its own standard error and ran on to the test's end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

class ForkedDeathTests {
 public:
  ForkedDeathTests() : _style(GTEST_FLAG_GET(death_test_style)) {
    if (GTEST_FLAG_GET(internal_run_death_test).empty() && threads() == 1)
      GTEST_FLAG_SET(death_test_style, "fast");
  }
  ~ForkedDeathTests() { GTEST_FLAG_SET(death_test_style, _style); }
  ForkedDeathTests(const ForkedDeathTests&) = delete;
  ForkedDeathTests& operator=(const ForkedDeathTests&) = delete;

  // The process's threads, 0 when the count cannot be read.
  static int threads() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return 0;
  }

 private:
  std::string _style;
};
