#include "core/math/Point.h"

ePoint2& ePoint2::normalize() {
  const float l = length();
  if (l != 0) {
    x /= l;
    y /= l;
  }
  return *this;
}

ePoint3& ePoint3::normalize() {
  const float sq = lengthSquared();
  if (sq != 0) *this *= 1.0f / std::sqrt(sq);
  return *this;
}
