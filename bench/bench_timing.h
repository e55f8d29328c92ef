#pragma once
// Timing shared by the benchmarks: the best of several runs of one piece of work.
#include <chrono>

template <class Work>
double timeOnce(Work& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Work>
double bestOf(int runs, Work work) {
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    const double s = timeOnce(work);
    if (s < best) best = s;
  }
  return best;
}
