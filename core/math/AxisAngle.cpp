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
  // The half angle's sine and cosine: h * pi / 32768, as sinCos16 takes it.
  const eSinCos half = sinCos16(int32_t(uint32_t(uint16_t(angle)) >> 1));
  return {axis.x * half.sin, axis.y * half.sin, axis.z * half.sin, half.cos};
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

namespace {
// Sines and cosines in double of the angle's high byte (steps of 256 units)
// and of its low byte. The sum formulas over them land within a few units
// of double's last place of sin and cos of the angle formed in double, so
// rounded to float they give the same bits (every angle is checked in the
// tests), at a fraction of the cost of the library's double sine and cosine
// (a quaternion of a binary angle, two of them in each turn of a camera).
// A sine beside its cosine: an angle reads two cache lines.
struct AxisAngleSinCosTables {
  struct Pair {
    double sin, cos;
  };
  Pair high[256], low[256];
  AxisAngleSinCosTables() {
    for (int32_t i = 0; i < 256; ++i) {
      const double h = double(i * 256) * M_PI / 32768, l = double(i) * M_PI / 32768;
      high[i] = {std::sin(h), std::cos(h)};
      low[i] = {std::sin(l), std::cos(l)};
    }
  }
};
}  // namespace

eSinCos sinCos16(int32_t angle) {
  static const AxisAngleSinCosTables tables;
  const AxisAngleSinCosTables::Pair& h = tables.high[uint32_t(angle & 0xFFFF) >> 8];
  const AxisAngleSinCosTables::Pair& l = tables.low[uint32_t(angle) & 0xFF];
  const double s = h.sin * l.cos + h.cos * l.sin;
  const double c = h.cos * l.cos - h.sin * l.sin;
  return {float(s), float(c)};
}
