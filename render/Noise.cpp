/*
 * Builds small lattice tables once and evaluates gradient noise from them. The lattice corners
 * around a point are hashed through the permutation table to gradients, and each gradient is
 * dotted with the offset from its corner to the point. The corner values are then blended along
 * each axis with a smooth curve. Until noiseInit runs, the static tables are all zero, so every
 * noise function returns 0.
 */
#include "render/Noise.h"

#include <cmath>
#include <cstdint>

#include "render/WrappedCut.h"

namespace {

constexpr int32_t kB = 4;  // lattice cells per axis
constexpr int32_t kMask = kB - 1;
// Two copies of the kB permutation entries plus two more, because a hashed index (at most 3) plus
// a cell (at most 3) reaches 6, so lookups never need wrapping.
constexpr int32_t kEntries = kB + kB + 2;
constexpr float kOffset = 4096;  // keeps coordinates of ordinary size positive

struct Tables {
  int32_t p[kEntries];
  float g1[kEntries];
  float g2[kEntries][2];
  float g3[kEntries][3];
  bool built = false;
};
Tables tables;

// The tables' own linear congruential sequence, seeded with 0 on each build.
class TableRandom {
 public:
  int32_t next() {
    // The result keeps bits 16 to 30 of the state, a value from 0 to 32767.
    _state = _state * 214013u + 2531011u;
    return int32_t((_state >> 16) & 0x7FFF);
  }
  // One of -1, -0.75, ..., 0.75.
  float gradient() { return float(next() % 8 - 4) / 4; }

 private:
  uint32_t _state = 0;
};

// The fixed seed draws no zero gradient.
template <int N>
void normalise(float (&v)[N]) {
  float s = 0;
  for (float c : v) s += c * c;
  s = std::sqrt(s);
  for (float& c : v) c = c / s;
}

// 3r² - 2r³ is 0 at 0 and 1 at 1, flat at both ends; r = 0.25 gives 0.15625.
float sCurve(float r) { return r * r * (3 - 2 * r); }
float lerp(float t, float a, float b) { return a + t * (b - a); }

// The two lattice cells around one coordinate and the offsets to them.
struct Axis {
  int32_t b0, b1;
  float r0, r1;
  explicit Axis(float c) {
    const float t = c + kOffset;
    b0 = cutWrapped(t) & kMask;
    b1 = (b0 + 1) & kMask;
    // The fraction within the cell: for c = 1.25, t = 4097.25, r0 = 0.25 and r1 = -0.75, the
    // offsets from the lower and upper lattice points.
    r0 = t - std::trunc(t);
    r1 = r0 - 1;
  }
};

}  // namespace

void noiseInit() {
  if (tables.built) return;
  Tables& t = tables;
  TableRandom random;
  for (int32_t i = 0; i < kB; ++i) {
    t.p[i] = i;
    t.g1[i] = random.gradient();
    for (float& c : t.g2[i]) c = random.gradient();
    normalise(t.g2[i]);
    for (float& c : t.g3[i]) c = random.gradient();
    normalise(t.g3[i]);
  }
  // Swaps each entry, from the last down to index 1, with one drawn from all four; these draws
  // continue the stream the gradients used, so changing the gradient draws changes the permutation
  // too.
  for (int32_t i = kB - 1; i > 0; --i) {
    const int32_t j = random.next() % kB;
    const int32_t k = t.p[i];
    t.p[i] = t.p[j];
    t.p[j] = k;
  }
  // The second half repeats the first, so t.p[k] equals t.p[k modulo kB] for every index sum up to
  // 6.
  for (int32_t i = 0; i < kB + 2; ++i) {
    t.p[kB + i] = t.p[i];
    t.g1[kB + i] = t.g1[i];
    for (int c = 0; c < 2; ++c) t.g2[kB + i][c] = t.g2[i][c];
    for (int c = 0; c < 3; ++c) t.g3[kB + i][c] = t.g3[i][c];
  }
  t.built = true;
}

float noise1(float x) {
  const Tables& t = tables;
  const Axis ax(x);
  // Each end's gradient is scaled by the offset to that end, so at a lattice point r0 = 0 makes u
  // and the curve weight 0.
  const float u = ax.r0 * t.g1[t.p[ax.b0]];
  const float v = ax.r1 * t.g1[t.p[ax.b1]];
  return lerp(sCurve(ax.r0), u, v);
}

float noise2(const ePoint2& point) {
  const Tables& t = tables;
  const Axis ax(point.x), ay(point.y);
  const int32_t i = t.p[ax.b0], j = t.p[ax.b1];
  // Hashes the x cell, adds the y cell and hashes again, giving each of the four corners its own
  // gradient index.
  const int32_t b00 = t.p[i + ay.b0], b10 = t.p[j + ay.b0], b01 = t.p[i + ay.b1], b11 = t.p[j + ay.b1];
  auto at = [&](int32_t b, float rx, float ry) { return rx * t.g2[b][0] + ry * t.g2[b][1]; };
  const float sx = sCurve(ax.r0), sy = sCurve(ay.r0);
  const float a = lerp(sx, at(b00, ax.r0, ay.r0), at(b10, ax.r1, ay.r0));
  const float b = lerp(sx, at(b01, ax.r0, ay.r1), at(b11, ax.r1, ay.r1));
  return lerp(sy, a, b);
}

float noise3(const ePoint3& point) {
  const Tables& t = tables;
  const Axis ax(point.x), ay(point.y), az(point.z);
  const int32_t i = t.p[ax.b0], j = t.p[ax.b1];
  const int32_t b00 = t.p[i + ay.b0], b10 = t.p[j + ay.b0], b01 = t.p[i + ay.b1], b11 = t.p[j + ay.b1];
  auto at = [&](int32_t b, float rx, float ry, float rz) {
    return rx * t.g3[b][0] + ry * t.g3[b][1] + rz * t.g3[b][2];
  };
  const float sx = sCurve(ax.r0), sy = sCurve(ay.r0), sz = sCurve(az.r0);
  auto layer = [&](int32_t bz, float rz) {
    // The z cell is added to the 2D corner index without another permutation lookup; indices stay
    // within 6.
    const float a = lerp(sx, at(b00 + bz, ax.r0, ay.r0, rz), at(b10 + bz, ax.r1, ay.r0, rz));
    const float b = lerp(sx, at(b01 + bz, ax.r0, ay.r1, rz), at(b11 + bz, ax.r1, ay.r1, rz));
    return lerp(sy, a, b);
  };
  const float c = layer(az.b0, az.r0);
  const float d = layer(az.b1, az.r1);
  return lerp(sz, c, d);
}

float noise(const ePoint3& p, int32_t dimension) {
  switch (dimension) {
    // Only 1 and 2 choose the lower dimensions; a negative dimension also takes noise3.
    case 0: return 0;
    case 1: return noise1(p.x);
    case 2: return noise2(ePoint2(p.x, p.y));
    default: return noise3(p);
  }
}

float turbulence(const ePoint3& p, float frequency) {
  float sum = 0;
  // A frequency of 8 sums octaves at 8, 4, 2 and 1, each weighted by 1/f; a frequency below 1 sums
  // nothing and gives 0.
  for (float f = frequency; f >= 1; f /= 2) sum += std::fabs(noise3(ePoint3(p.x * f, p.y * f, p.z * f))) / f;
  return sum;
}

// b = 0.5 gives exponent 1 and leaves a unchanged; b = 0.25 gives exponent 2, so bias(0.5, 0.25) =
// 0.25.
float bias(float a, float b) { return std::pow(a, std::log(b) / std::log(0.5f)); }

float gain(float a, float b) {
  if (a < 0.001f) return 0;
  if (a > 0.999f) return 1;
  // b = 0.75 gives e = 2, so a = 0.25 maps to 0.125 and a = 0.75 to 0.875; both halves meet at
  // 0.5.
  const float e = std::log(1 - b) / std::log(0.5f);
  if (a < 0.5f) return std::pow(2 * a, e) / 2;
  return 1 - std::pow(2 * (1 - a), e) / 2;
}
