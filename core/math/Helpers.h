#pragma once
// Scalar and horizontal-plane helpers shared by gameplay, cameras, animation
// and rendering. x and y are the horizontal axes, z the vertical one.
#include <cstdint>

#include "core/math/Point.h"

// Eased position for progress t in [0, 1] with acceleration fraction a and
// deceleration fraction d; a + d above 1 is scaled down to 1.
float easeInOut(float t, float a, float d);
// 0 inside the zone; outside it rescaled so that ±1 stays ±1.
float deadZone(float v, float zone);
float easedLerp(float from, float to, float t);
// low when x is below it, else high when x is above that, else x: with
// low > high the lower bound wins.
float clamp(float x, float low, float high);
// low when x is below it, else high when x is above it, else x.
int32_t clampInt(int32_t x, int32_t low, int32_t high);
// Truncated toward zero after being held to the int32 range; NaN gives 0.
int32_t truncateToInt(double value);
// One turn added below -π or taken away from π on: [-π, π) for inputs within one extra turn.
float wrapAngle(float angle);
// a·s + b·t = c and d·s + e·t = f by Cramer's rule; false when nearly singular.
bool solve2x2(float a, float b, float c, float d, float e, float f, float& s, float& t);

float length2D(const ePoint3& v);
// Angle above the horizontal plane, radians.
float elevationAngle(const ePoint3& v);
ePoint3 rotateZ(const ePoint3& v, float angle);
// Unsigned angle between the horizontal parts; 0 when either has none.
float angle2D(const ePoint3& a, const ePoint3& b);
// The line through the horizontal parts of a and b as (nx, ny, c): n the unit
// normal (a.y - b.y, b.x - a.x), c = -(n · a); all zero when the points lie
// within 0.001 of each other.
ePoint3 lineThroughPoints2D(const ePoint3& a, const ePoint3& b);
// Keeps the horizontal heading and tilts it by angle (a zero vector keeps only z).
void setElevation(ePoint3& v, float angle);

// The same rotation sense as eQuat::rotate of a quaternion built from axis and angle.
ePoint3 rotateAroundAxis(const ePoint3& p, const ePoint3& axis, float angle);

// Float square root and arc cosine computed in double precision.
float sqrtF(float v);
float acosF(float v);
