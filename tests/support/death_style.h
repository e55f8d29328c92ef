#pragma once
// Every test binary's sources see this first (engine_tests passes it with
// -include): each death statement picks its child's kind as it runs, since a
// test may start a thread or open a display before it.
//
// A plain fork is several times cheaper than a fresh start (the sanitizers'
// start, every class's registration and the test rerun up to the dying
// statement), and safe only while the process runs no other thread (a fork
// beside one can hang on a lock that thread held) and holds no socket (the
// child shares the parent's connections: its exit would talk on the parent's
// X connection). GTEST_DEATH_TEST_STYLE in the environment still decides
// alone.
#include <gtest/gtest.h>

namespace testsupport {
// Sets the death-test style for the statement that follows; always true.
bool pickDeathTestStyle();
}  // namespace testsupport

#define E_STYLED_DEATH_TEST(statement, predicate, matcher, fail) \
  GTEST_AMBIGUOUS_ELSE_BLOCKER_                               \
  if (!::testsupport::pickDeathTestStyle()) {                 \
  } else                                                      \
    GTEST_DEATH_TEST_(statement, predicate, matcher, fail)

// ASSERT_DEATH and EXPECT_DEATH expand to these.
#undef ASSERT_EXIT
#define ASSERT_EXIT(statement, predicate, matcher) \
  E_STYLED_DEATH_TEST(statement, predicate, matcher, GTEST_FATAL_FAILURE_)
#undef EXPECT_EXIT
#define EXPECT_EXIT(statement, predicate, matcher) \
  E_STYLED_DEATH_TEST(statement, predicate, matcher, GTEST_NONFATAL_FAILURE_)
