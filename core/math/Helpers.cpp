/*
 * Scalar helpers for easing, dead zones, clamping, saturating conversion, angle wrapping and 2x2
 * solving, plus helpers that treat x and y as a horizontal plane apart from z.
 */
#include "core/math/Helpers.h"

#include <cmath>

#include "core/math/Matrix4.h"

float easeInOut(float t, float a, float d) {
  const float s = a + d;
  // a = d = 0 gives linear progress: t comes back unchanged.
  if (s == 0) return t;
  if (s > 1) {
    a /= s;
    d /= s;
  }
  // g makes the three pieces meet: the ramp ends at a·g and the middle reaches 1 - d·g. With a = d
  // = 0.5, g = 1, so t = 0.25 gives 0.125 and t = 0.5 gives 0.5.
  const float g = 1 / (2 - a - d);
  if (t < a) return t * t * g / a;
  if (t <= 1 - d) return g * (2 * t - a);
  const float u = 1 - t;
  return 1 - u * u * g / d;
}

float deadZone(float v, float zone) {
  if (std::fabs(v) <= zone) return 0;
  // Zone 0.2 and v = 0.6 give (0.6 - 0.2) / 0.8 = 0.5.
  return v > 0 ? (v - zone) / (1 - zone) : (v + zone) / (1 - zone);
}

float easedLerp(float from, float to, float t) { return from + (to - from) * easeInOut(t, 0.5f, 0.5f); }

float clamp(float x, float low, float high) {
  if (low > x) return low;
  if (high < x) return high;
  return x;
}

int32_t truncateToInt(double value) {
  // The negated test also catches NaN, which fails every comparison. NaN then gives 0, and values
  // at or below the minimum give INT32_MIN.
  if (!(value > -2147483648.0)) return value != value ? 0 : INT32_MIN;
  // Saturates before the cast, because converting an out-of-range double to int is undefined.
  if (value >= 2147483647.0) return INT32_MAX;
  return int32_t(value);
}

float wrapAngle(float angle) {
  const float pi = 3.1415927f, twoPi = 6.2831855f;
  if (angle < -pi) return angle + twoPi;
  if (angle >= pi) return angle - twoPi;
  return angle;
}

bool solve2x2(float a, float b, float c, float d, float e, float f, float& s, float& t) {
  const float det = a * e - d * b;
  if (std::fabs(det) < 1e-9f) return false;
  s = (c * e - b * f) / det;
  t = (a * f - c * d) / det;
  return true;
}

int32_t clampInt(int32_t x, int32_t low, int32_t high) {
  if (x < low) return low;
  if (x > high) return high;
  return x;
}

float length2D(const ePoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

ePoint3 lineThroughPoints2D(const ePoint3& a, const ePoint3& b) {
  const float nx = a.y - b.y, ny = b.x - a.x;
  const float length = std::sqrt(nx * nx + ny * ny);
  if (length <= 0.001f) return ePoint3();
  const float x = nx / length, y = ny / length;
  return ePoint3(x, y, -(x * a.x + y * a.y));
}

float elevationAngle(const ePoint3& v) { return std::atan2(v.z, length2D(v)); }

ePoint3 rotateZ(const ePoint3& v, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  // (1, 0, z) at angle π/2 gives (0, -1, z).
  return {v.x * c + v.y * s, v.y * c - v.x * s, v.z};
}

float angle2D(const ePoint3& a, const ePoint3& b) {
  const float lengths = length2D(a) * length2D(b);
  if (lengths < 1e-6f) return 0;
  const float c = (a.x * b.x + a.y * b.y) / lengths;
  // Rounding can push the cosine just past ±1, where acos would give NaN, so the ends are returned
  // directly.
  if (c <= -1) return 3.1415927f;
  if (c >= 1) return 0;
  return std::acos(c);
}

void setElevation(ePoint3& v, float angle) {
  v.z = 0;
  // z is cleared first so that normalize works on the horizontal heading alone.
  v.normalize();
  const float c = std::cos(angle);
  v.x *= c;
  v.y *= c;
  v.z = std::sin(angle);
}

ePoint3 rotateAroundAxis(const ePoint3& p, const ePoint3& axis, float angle) {
  eMatrix4 m;
  m.setAxisAngle(axis, angle);
  return m.rotateVector(p);
}

float sqrtF(float v) { return float(std::sqrt(double(v))); }

float acosF(float v) { return float(std::acos(double(v))); }
