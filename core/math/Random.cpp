#include "core/math/Random.h"

#include <cmath>

uint32_t g_randomSeed = 18;

float nextRandom() {
  g_randomSeed = g_randomSeed * 214013u + 2531011u;
  const float x = float(g_randomSeed / 4294967296.0);
  // Seeds within 2^7 of 2^32 round to 1 as a float; the range excludes it.
  return x < 1.0f ? x : std::nextafter(1.0f, 0.0f);
}
