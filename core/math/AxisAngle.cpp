#include "core/math/AxisAngle.h"

#include <cmath>

#include "core/math/Quat.h"

eAxisAngle& eAxisAngle::fromQuat(const eQuat& q) {
  const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (l > 1e-6f) {
    axis = ePoint3(q.x, q.y, q.z) / l;
    // Rounding leaves |w| of a unit quaternion a little over 1 (a body turned
    // and turned back): held to the cosine's range. No number counts as 1.
    double w = q.w < 1 ? double(q.w) : 1;
    if (!(w > -1)) w = -1;
    // In double: in float the product for w = 0 rounds up to a whole quarter turn.
    angle = 2 * int32_t(std::trunc(std::acos(w) * double(kRadiansToBinary)));
  } else {
    axis = ePoint3(0, 0, 1);
    angle = 0;
  }
  return *this;
}

eQuat eAxisAngle::toQuat() const {
  const uint32_t h = uint32_t(uint16_t(angle)) >> 1;
  const double phi = h * 2 * M_PI / 65536;
  const float s = float(std::sin(phi));
  return {axis.x * s, axis.y * s, axis.z * s, float(std::cos(phi))};
}

uint16_t binaryAngleOfDegrees(float degrees) {
  // The remainder is exact, so its low bits are those of the whole product.
  const double units = std::fmod(double(degrees * kDegreesToBinary), 65536.0);
  return std::isfinite(units) ? uint16_t(int32_t(units)) : 0;
}

uint16_t binaryAngleOfRadians(float radians) {
  const double units = std::fmod(std::trunc(double(radians) * double(kRadiansToBinary)), 65536.0);
  return std::isfinite(units) ? uint16_t(int32_t(units)) : 0;
}

int32_t binaryAngleApproach(int32_t step, int32_t target, int32_t current) {
  if (step == 0) return current;
  const int32_t difference = int16_t(uint16_t(target - current));
  const int32_t size = step < 0 ? -step : step;
  if (step > 0 && (difference < 0 ? -difference : difference) < size) return target;
  const int32_t toward = difference < 0 ? -size : size;
  return current + (step > 0 ? toward : -toward);
}

eSinCos sinCos16(int32_t angle) {
  const double phi = double(angle & 0xFFFF) * M_PI / 32768;
  return {float(std::sin(phi)), float(std::cos(phi))};
}
