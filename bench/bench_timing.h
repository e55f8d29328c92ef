#pragma once
// Timing shared by the benchmarks: the best of several runs of one piece of work.
#include <chrono>

template <class Work>
double bestOf(int runs, Work work) {
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s < best) best = s;
  }
  return best;
}
