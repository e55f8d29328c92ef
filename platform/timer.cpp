/*
 * Reads the counter through a replaceable clock function and keeps the frame start in file-level
 * state, which is zero until resetFrameTimer first runs.
 */
#include "platform/timer.h"

#include <ctime>

namespace {
int64_t monotonicTicks() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Nanoseconds divided by 100 give the 100 ns ticks of the counter.
  return int64_t(now.tv_sec) * kCounterFrequency + now.tv_nsec / 100;
}

eClockSource clockSource = monotonicTicks;
int64_t frameStart = 0;
}  // namespace

int64_t getTime() { return clockSource(); }

float getElapsedSeconds(int64_t t0) {
  const auto ticks = static_cast<int32_t>(static_cast<uint32_t>(getTime() - t0));
  return float(ticks) / float(kCounterFrequency);
}

int64_t getFrameStartTime() { return frameStart; }

void resetFrameTimer() { frameStart = getTime(); }

void setClockSource(eClockSource clock) { clockSource = clock ? clock : monotonicTicks; }
