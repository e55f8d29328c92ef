#pragma once
// The heading arithmetic the NPC controllers share: headings about +Z in
// binary units (65536 to the turn), turns taken the short way and clamped.
#include <cstdint>

#include "anim/BinaryAngle.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"

// The heading of a rotation about +Z: the axis-angle's angle, negated for an
// axis that points down.
inline int32_t headingOf(const eQuat& rotation) {
  eAxisAngle a;
  a.fromQuat(rotation);
  return a.axis.z < 0 ? -a.angle : a.angle;
}

// The signed 16-bit turn from heading to target (the shorter way round),
// held to plus or minus limit.
inline int32_t limitedTurn(int32_t target, int32_t heading, int32_t limit) {
  int32_t difference = int16_t(target - heading);
  if (difference > limit) difference = limit;
  if (difference < -limit) difference = -limit;
  return difference;
}

// The rotation about +Z by a binary angle.
inline eQuat headingRotation(int32_t angle) { return eAxisAngle{ePoint3(0, 0, 1), angle}.toQuat(); }

// Degrees or radians (any size) as binary units, the product truncated.
inline int32_t degreeUnits(float degrees) { return truncateAngle(double(degrees) * double(kDegreesToBinary)); }
inline int32_t radianUnits(float radians) { return truncateAngle(double(radians) * double(kRadiansToBinary)); }
