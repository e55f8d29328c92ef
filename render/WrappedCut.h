#pragma once
// The integer part of a product that a free-running clock drives (scroll
// offsets, phases, lattice cells): cut toward zero as usual while it fits 32
// bits; beyond that the whole part is kept modulo 2^32 instead of
// overflowing, so every low bit that a power-of-two mask reads keeps its
// meaning. Not a number and the infinities give 0.
#include <cmath>
#include <cstdint>

inline int32_t cutWrapped(double v) {
  if (v > -2147483649.0 && v < 2147483648.0) return int32_t(v);
  if (!std::isfinite(v)) return 0;
  return int32_t(int64_t(std::fmod(std::trunc(v), 4294967296.0)));
}
