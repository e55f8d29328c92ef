#pragma once
// Waiting for what a test expects to happen rather than for a time: builds
// beside the suite can make anything slow, so the limit only catches a hang.
#include <chrono>
#include <thread>

inline constexpr std::chrono::minutes kHangLimit{5};

// Asks until `done` answers true (true) or the hang limit has passed (false).
template <class Done>
bool waitUntil(Done done, std::chrono::microseconds poll = std::chrono::milliseconds(10)) {
  const auto end = std::chrono::steady_clock::now() + kHangLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(poll);
  }
  return true;
}
