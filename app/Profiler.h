#pragma once
// The profiler's module-wide state: seven graph series of 200 samples drawn by
// the statistics overlay (profilerSeries), the probes any code may add to for
// the generic modes (profilerProbes), the four pad trails (padTrailInput,
// padTrails), the times other code accumulates between two samples (the
// script system's actorsTime and heroScriptTime), resetProfiler for tests,
// percentOf, and the text sink of the overlay (overlayText, where the overlay's
// screen texts go: drawScreenText; tests record them). Main thread only.
#include <cstdint>

#include "core/math/Point.h"
#include "jix/ScriptTimes.h"

inline constexpr int32_t kProfilerSeriesCount = 7;
inline constexpr int32_t kProfilerSamples = 200;
inline constexpr int32_t kPadTrailCount = 4;
inline constexpr int32_t kPadTrailSamples = 50;

// In the order they are drawn and named by their colour: yellow, blue, green,
// red, magenta, white, cyan.
struct eProfilerSeries {
  float values[kProfilerSamples];
  const char* name;  // null until a mode names it
};
extern eProfilerSeries profilerSeries[kProfilerSeriesCount];
// Plotted and cleared by the modes other than 0, 9 and 10.
extern float profilerProbes[kProfilerSeriesCount];

// What the pad code publishes each frame; every sample appends it to the trails.
extern ePoint2 padTrailInput[kPadTrailCount];
extern ePoint2 padTrails[kPadTrailCount][kPadTrailSamples];


// Puts every series, probe, trail and accumulator back to the start.
void resetProfiler();

// a × 100 / (a + b); 0 when both are 0.
float percentOf(int32_t a, int32_t b);

// Where the overlay's screen texts go: drawScreenText, unless a test records them.
extern void (*overlayText)(int32_t x, int32_t y, const char* text);
