/*
 * Checks the fatal error path and its helpers: the Error[name(line)]: message format, the because
 * line errno adds, the fatal report for an allocation that cannot succeed, the cut of an overlong
 * message, baseName with both slash kinds, silent cout and clog, and the zeroed allocator's
 * counter.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <unistd.h>

#include "tests/support/death_output.h"
#include "core/error.h"
#include "core/platform/mem.h"

namespace {


// The path ends in a backslash part, so only "F" appears in the report.
TEST(ErrorDeathTest, ReportsBaseNameLineAndMessage) {
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        errorFile = "some/dir\\F";
        errorLine = 10;
        errorf("x=%i", 5);
      },
      ::testing::ExitedWithCode(1), "^\nError\\[F\\(10\\)\\]: x=5\n");
}

TEST(ErrorDeathTest, PathWithoutSeparatorsIsPrintedWhole) {
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        errorAt("plain.cpp", 3)("boom");
      },
      ::testing::ExitedWithCode(1), "Error\\[plain.cpp\\(3\\)\\]: boom\n");
}

// A nonzero errno appends "because: [2] " followed by strerror's text for that number.
TEST(ErrorDeathTest, ErrnoAddsTheBecauseLine) {
  const std::string because = std::string("because: \\[2\\] ") + std::strerror(2);
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 2;
        E_FATAL("open failed");
      },
      ::testing::ExitedWithCode(1), "open failed\n" + because);
}

// 1 << 60 is 1152921504606846976 bytes; the volatile pointer keeps the call from being dropped.
TEST(ErrorDeathTest, ImpossibleAllocationIsFatal) {
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        void* volatile p = operator new(size_t(1) << 60);
        (void)p;
      },
      ::testing::ExitedWithCode(1), "Error\\[mem\\([0-9]+\\)\\]: Failed to allocate 1152921504606846976 bytes");
}

// 20000 characters go in; a run of 10239 z's must appear and one of 10240 must not, so the message
// is held to 10239 of them.
TEST(ErrorDeathTest, OverlongMessageIsCutNotOverrun) {
  const std::string big(20000, 'z');
  EXPECT_EXIT(
      {
        errno = 0;
        errorf("%s", big.c_str());
      },
      ::testing::ExitedWithCode(1),
      ::testing::AllOf(::testing::HasSubstr(std::string(10239, 'z')),
                       ::testing::Not(::testing::HasSubstr(std::string(10240, 'z')))));
}

TEST(ErrorTest, BaseName) {
  EXPECT_STREQ(baseName("a/b\\c.cpp"), "c.cpp");
  EXPECT_STREQ(baseName("c.cpp"), "c.cpp");
  // A trailing separator leaves an empty base name.
  EXPECT_STREQ(baseName("dir/"), "");
}

// cout and clog must write nothing and still stay good, while cerr still reaches standard error.
TEST(LogStreamsTest, StandardOutputAndLogStreamsAreSilent) {
  testing::internal::CaptureStdout();
  std::cout << "warning" << std::endl;
  std::clog << "progress" << std::endl;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(std::cout.good());
  EXPECT_TRUE(std::clog.good());
  testing::internal::CaptureStderr();
  std::cerr << "seen";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "seen");
}

TEST(MemTest, ZeroedAllocationAndCounter) {
  const int32_t before = g_allocCount;
  auto* p = static_cast<unsigned char*>(newZeroed(64));
  for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(g_allocCount, before + 1);
  operator delete(p);
  void* raw = memAlloc(16);
  ASSERT_NE(raw, nullptr);
  memFree(raw);
  // After newZeroed's one count, memAlloc, memFree and operator delete leave the counter at before
  // + 1.
  EXPECT_EQ(g_allocCount, before + 1);  // operator delete leaves the counter alone
}

}  // namespace
