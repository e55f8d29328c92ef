#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/death_style.h"

namespace {

std::string pickedStyle() {
  ::testsupport::pickDeathTestStyle();
  return GTEST_FLAG_GET(death_test_style);
}

// A death statement forks plainly only in a process with no other thread and
// no socket: a child forked beside a thread can hang on its lock, and one
// holding the parent's X connection talks on it as it exits.
TEST(DeathTestStyle, AForkOnlyWithoutAnotherThreadOrASocket) {
  if (std::getenv("GTEST_DEATH_TEST_STYLE")) GTEST_SKIP() << "the environment picks the style";
  const std::string kept = GTEST_FLAG_GET(death_test_style);
  EXPECT_EQ(pickedStyle(), "fast");

  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_EQ(pickedStyle(), "threadsafe");
  close(pair[0]);
  close(pair[1]);
  EXPECT_EQ(pickedStyle(), "fast");

  std::string beside;
  std::thread other([&] { beside = pickedStyle(); });
  other.join();
  EXPECT_EQ(beside, "threadsafe");
  EXPECT_EQ(pickedStyle(), "fast");
  GTEST_FLAG_SET(death_test_style, kept);
}

}  // namespace
