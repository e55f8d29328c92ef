#pragma once
// Comparing two renderings of the same sound.
#include <cmath>
#include <cstddef>
#include <vector>

// The correlation of a and b over `frames` frames from `from`, b read `lag`
// frames later; samples `stride` apart make one channel of interleaved
// frames (1 for mono). 0 when either side is silent.
template <class T>
double correlationAtLag(const std::vector<T>& a, const std::vector<T>& b, size_t from, size_t frames, size_t lag,
                        size_t stride) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t f = from; f < from + frames; ++f) {
    const double x = double(a[f * stride]), y = double(b[(f + lag) * stride]);
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}
