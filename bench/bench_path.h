#pragma once
// The walking benchmarks' path over the benchmarks' level (bench_level.h).
#include <array>
#include <cmath>
#include <vector>

#include "bench/bench_level.h"
#include "core/math/Point.h"

// The path: a point going round the level's middle at 12 a frame on a
// radius that swells and shrinks, from a start clear of boxes and walls.
// Each walker is steered at it: the stick points from the walker to the
// point, fully pushed unless the walker is within a frame's step of it.
struct BenchPath {
  explicit BenchPath(const std::vector<ePoint3>& corners) {
    // The boxes, each 36 corners after the ground's.
    const size_t ground = size_t(2 * (kGrid - 1) * (kGrid - 1) * 3);
    for (size_t i = ground; i + 36 <= corners.size(); i += 36) {
      ePoint3 lo = corners[i], hi = lo;
      for (size_t k = i; k < i + 36; ++k) {
        lo = pointMin(lo, corners[k]);
        hi = pointMax(hi, corners[k]);
      }
      boxes.push_back({lo, hi});
    }
    while (!clear(at(0)) && start < 7) start += 0.01f;
  }
  ePoint3 at(int frame) const {
    const float a = start + kPathSpeed / kRadius * float(frame);
    const float r = kRadius + 80 * std::sin(float(frame) * 0.011f);
    return ePoint3(kMiddle + r * std::cos(a), kMiddle + r * std::sin(a), 0);
  }
  // No box within the hull's radius and a little more.
  bool clear(const ePoint3& p) const {
    for (const auto& b : boxes)
      if (p.x > b[0].x - 35 && p.x < b[1].x + 35 && p.y > b[0].y - 35 && p.y < b[1].y + 35) return false;
    return true;
  }
  // Feet within a box's walls, more than 1 under its top.
  bool inside(const ePoint3& p) const {
    for (const auto& b : boxes)
      if (p.x > b[0].x + 1 && p.x < b[1].x - 1 && p.y > b[0].y + 1 && p.y < b[1].y - 1 && p.z < b[1].z - 1)
        return true;
    return false;
  }
  // The stick toward the frame's point: x right, y forward, as world x and y.
  ePoint3 stick(int frame, const ePoint3& from) const {
    ePoint3 d = at(frame) - from;
    d.z = 0;
    const float length = d.length();
    return length > 0 ? d * (std::fmin(1.0f, length / kWalkSpeed) / length) : ePoint3();
  }

  static constexpr float kMiddle = 510, kRadius = 300, kPathSpeed = 12;
  static constexpr float kWalkSpeed = 15;  // the walkers' speed, units a frame
  std::vector<std::array<ePoint3, 2>> boxes;
  float start = 0;  // radians
};
