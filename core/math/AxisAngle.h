#pragma once
// A unit axis and an angle in binary units (65536 to the full turn); users
// take the angle's low 16 bits as an unsigned value.
#include <cstdint>

#include "core/math/Point.h"

struct eQuat;

// Radians per binary angle unit and binary units per radian, as floats.
inline constexpr float kBinaryToRadians = 9.58738e-05f;
inline constexpr float kRadiansToBinary = 10430.378f;
inline constexpr float kDegreesToBinary = 182.04445f;

// Degrees as a binary angle: the product truncated toward zero, its low 16
// bits. Any finite value converts; one that is not a number gives 0.
uint16_t binaryAngleOfDegrees(float degrees);

// Sine and cosine of a binary angle's low 16 bits, computed in double and
// rounded once: exact to float, unlike the 16-unit steps of the sine table.
struct eSinCos {
  float sin = 0;
  float cos = 1;
};
eSinCos sinCos16(int32_t angle);

struct eAxisAngle {
  ePoint3 axis;
  int32_t angle = 0;

  // The half angle in binary units truncated toward zero, then doubled: the
  // angle is even and lies in 0..65536. No rotation axis gives (0, 0, 1), 0.
  // A w beyond +-1 (rounding) counts as +-1.
  eAxisAngle& fromQuat(const eQuat& q);
  eQuat toQuat() const;
};

// Radians as a binary angle: the product formed in double and truncated
// toward zero (a float pi / 2 gives 16383), its low 16 bits; a value that is
// not a number gives 0.
uint16_t binaryAngleOfRadians(float radians);

// One step of a binary angle toward target by |step| units the short way
// (reaching it when nearer than that), or away from it for a negative step;
// a step of 0 keeps current. The result's low 16 bits are the angle.
int32_t binaryAngleApproach(int32_t step, int32_t target, int32_t current);
