#pragma once
// A product giving a binary angle (truncateAngle; 65536 to the full turn),
// truncated toward zero and wrapping whole turns beyond 32 bits instead of
// overflowing. Products are formed in double: in single precision the quarter
// turn of a float pi / 2 rounds up to 16384 instead of truncating to 16383.
#include <cmath>
#include <cstdint>

// Values beyond 32 bits (angles run up by a free-running clock) lose whole
// pairs of turns instead of overflowing: the low 16 bits and the halved angle
// keep their meaning. Not a number gives 0.
inline int32_t truncateAngle(double v) {
  if (v > -2147483649.0 && v < 2147483648.0) return int32_t(v);
  if (std::isnan(v) || std::isinf(v)) return 0;
  return int32_t(std::fmod(std::trunc(v), 131072.0));
}
