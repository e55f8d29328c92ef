#pragma once
// Gradient noise (noise1/2/3, noise, turbulence, bias, gain) over a lattice of
// four cells per axis, so every function repeats with period 4 along each axis.
// noiseInit builds the tables once from a generator of their own, always seeded
// with 0, never the shared seed: the same values in every run, whatever the
// rest of the program drew before. Arithmetic is in single precision.
#include "core/math/Point.h"

// Builds the tables the first time; later calls do nothing.
void noiseInit();

// Values roughly in [-1, 1]; 0 at every lattice point.
float noise1(float x);
float noise2(const ePoint2& p);
float noise3(const ePoint3& p);
// 0 for dimension 0, then noise1 of x, noise2 of (x, y), noise3 above.
float noise(const ePoint3& p, int32_t dimension);
// The sum of |noise3(p × f)| / f for f = frequency, frequency / 2, ... down to 1.
float turbulence(const ePoint3& p, float frequency);
// a ^ (ln b / ln 0.5): bends [0, 1] so that 0.5 goes to b.
float bias(float a, float b);
// An S-curve through (0.5, 0.5), steeper for larger b; 0 below 0.001, 1 above 0.999.
float gain(float a, float b);
