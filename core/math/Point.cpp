/*
 * Normalisation for ePoint2 and ePoint3: each normalize calls normalizeLen and drops the length it
 * returns.
 */
#include "core/math/Point.h"

ePoint2& ePoint2::normalize() {
  normalizeLen();
  return *this;
}

float ePoint2::normalizeLen() {
  const float l = length();
  if (l != 0) {
    x /= l;
    y /= l;
  }
  return l;
}

ePoint3& ePoint3::normalize() {
  normalizeLen();
  return *this;
}

float ePoint3::normalizeLen() {
  const float sq = lengthSquared();
  // Testing the squared length first skips the square root for a zero vector.
  if (sq == 0) return 0;
  const float l = std::sqrt(sq);
  *this *= 1.0f / l;
  return l;
}
