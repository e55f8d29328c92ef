/*
 * Defines the profiler's shared arrays and the screen-text sink. resetProfiler zeroes each of them
 * together with the two script-time accumulators.
 */
#include "app/Profiler.h"

#include "render/DebugDraw.h"

eProfilerSeries profilerSeries[kProfilerSeriesCount];
float profilerProbes[kProfilerSeriesCount];
ePoint2 padTrailInput[kPadTrailCount];
ePoint2 padTrails[kPadTrailCount][kPadTrailSamples];

void (*overlayText)(int32_t x, int32_t y, const char* text) = drawScreenText;

void resetProfiler() {
  for (eProfilerSeries& series : profilerSeries) series = eProfilerSeries();
  for (float& probe : profilerProbes) probe = 0;
  for (ePoint2& point : padTrailInput) point = ePoint2();
  for (auto& trail : padTrails)
    for (ePoint2& point : trail) point = ePoint2();
  actorsTime = 0;
  heroScriptTime = 0;
}

float percentOf(int32_t a, int32_t b) {
  if (a == 0 && b == 0) return 0;
  // For example a = 30 and b = 10 gives 3000 / 40 = 75. The both-zero check above keeps 0 / 0 from
  // being computed.
  return float(a) * 100.0f / float(a + b);
}
