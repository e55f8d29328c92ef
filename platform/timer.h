#pragma once
// The performance counter and the frame timer. The counter runs at 10 MHz
// from the monotonic clock, so a signed 32-bit difference of two readings
// spans about 214 seconds each way.
//
// getTime reads CLOCK_MONOTONIC in kCounterFrequency ticks; getElapsedSeconds
// is the difference as a signed 32-bit count; the frame timer is
// getFrameStartTime and resetFrameTimer; setClockSource is for tests.
#include <cstdint>

inline constexpr int64_t kCounterFrequency = 10000000;

// The counter now.
int64_t getTime();
// Seconds since t0: the difference taken as a signed 32-bit count, so an
// interval of more than 2^31 ticks wraps.
float getElapsedSeconds(int64_t t0);

// The counter at the start of the current frame; the shell measures each
// frame from it and moves it on.
int64_t getFrameStartTime();
// Starts the frame now, so that the next frame time leaves out a long stop.
void resetFrameTimer();

// Tests replace the clock (null: the monotonic clock again).
using eClockSource = int64_t (*)();
void setClockSource(eClockSource clock);
