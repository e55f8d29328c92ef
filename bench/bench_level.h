#pragma once
// The benchmarks' level: a 256 x 256 height field with long thin walls and
// boxes standing on it, as one plain list of triangle corners. The ray and
// volume benchmarks both run over it.
#include <cmath>
#include <random>
#include <vector>

#include "core/math/Point.h"

constexpr int kGrid = 256;  // vertices per side of the height field
constexpr float kCell = 4;  // units per cell

inline float heightAt(float x, float y) {
  return 20 * std::sin(x * 0.013f) * std::cos(y * 0.017f) + 8 * std::sin(x * 0.05f + y * 0.03f);
}

// The triangles as a plain list of corners: the height field and the given
// number of boxes and walls on it.
inline std::vector<ePoint3> buildLevel(int boxes = 400) {
  std::vector<ePoint3> corners;
  auto triangle = [&](const ePoint3& a, const ePoint3& b, const ePoint3& c) {
    corners.push_back(a);
    corners.push_back(b);
    corners.push_back(c);
  };
  auto at = [](int i, int j) {
    const float x = float(i) * kCell, y = float(j) * kCell;
    return ePoint3(x, y, heightAt(x, y));
  };
  for (int j = 0; j + 1 < kGrid; ++j)
    for (int i = 0; i + 1 < kGrid; ++i) {
      triangle(at(i, j), at(i + 1, j), at(i, j + 1));
      triangle(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }
  // Boxes and long thin walls standing on the ground, twelve triangles each.
  std::mt19937 random(7);
  const float extent = float(kGrid - 1) * kCell;
  std::uniform_real_distribution<float> where(20, extent - 60), size(4, 30), tall(10, 60), thin(1, 2), long_(40, 120);
  for (int k = 0; k < boxes; ++k) {
    const bool wall = k % 4 == 0;
    const float x = where(random), y = where(random);
    const float sx = wall ? long_(random) : size(random), sy = wall ? thin(random) : size(random);
    const float z = heightAt(x, y) - 5, h = tall(random);
    ePoint3 c[8];
    for (int n = 0; n < 8; ++n) c[n] = ePoint3(x + (n & 1 ? sx : 0), y + (n & 2 ? sy : 0), z + (n & 4 ? h : 0));
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
      triangle(c[f[0]], c[f[1]], c[f[2]]);
      triangle(c[f[0]], c[f[2]], c[f[3]]);
    }
  }
  return corners;
}
