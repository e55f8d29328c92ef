#pragma once
// How the modes' collision responses split a frame's motion into sub-steps:
// a motion no float holds moves nothing, and the count is held to its range
// while still a float (converting a NaN or an infinite one is undefined).
#include <cmath>
#include <cstdint>

#include "core/math/Point.h"

// The motion, or none when a coordinate is NaN or infinite: such a step
// would carry the hero's position with it.
inline ePoint3 finiteMotion(const ePoint3& m) {
  return std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.z) ? m : ePoint3();
}

// A count of sub-steps worked out as a float, its fraction dropped, held to
// 1 to most (NaN gives 1).
inline int32_t subStepCount(float n, int32_t most) {
  if (n >= float(most)) return most;
  return n > 1 ? int32_t(n) : 1;
}
