#include "platform/timer.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>

namespace {

int64_t fakeNow = 0;
int64_t fakeClock() { return fakeNow; }

class FakeClockTest : public ::testing::Test {
 protected:
  void SetUp() override { setClockSource(fakeClock); }
  void TearDown() override { setClockSource(nullptr); }
};

TEST_F(FakeClockTest, ElapsedIsASigned32BitTickCount) {
  struct Case {
    int64_t t0, now;
    float seconds;
  } cases[] = {
      {0, kCounterFrequency, 1.0f},
      {5'000'000'000'000'000, 5'000'000'015'000'000, 1.5f},
      {kCounterFrequency, 0, -1.0f},
      // 2^31 ticks and one second more wrap to a negative time.
      {0, (int64_t(1) << 31) + kCounterFrequency, float(-(int64_t(1) << 31) + kCounterFrequency) / kCounterFrequency},
  };
  for (const Case& c : cases) {
    fakeNow = c.now;
    EXPECT_FLOAT_EQ(c.seconds, getElapsedSeconds(c.t0)) << c.t0 << " to " << c.now;
  }
}

TEST_F(FakeClockTest, ResetFrameTimerStartsTheFrameNow) {
  fakeNow = 1234567;
  resetFrameTimer();
  EXPECT_EQ(1234567, getFrameStartTime());
  fakeNow += kCounterFrequency / 4;
  EXPECT_FLOAT_EQ(0.25f, getElapsedSeconds(getFrameStartTime()));
}

// Between two readings of the system's own clock taken round it: a busy
// machine may sleep long, but both clocks see the same time pass.
TEST(TimerTest, CountsTenMillionTicksASecond) {
  const auto before = std::chrono::steady_clock::now();
  const int64_t t0 = getTime();
  const timespec pause{0, 30'000'000};
  nanosleep(&pause, nullptr);
  const float elapsed = getElapsedSeconds(t0);
  const std::chrono::duration<double> outer = std::chrono::steady_clock::now() - before;
  EXPECT_GE(elapsed, 0.029f);
  EXPECT_LE(elapsed, outer.count() + 1e-4);
  EXPECT_GE(getTime(), t0);
}

}  // namespace
