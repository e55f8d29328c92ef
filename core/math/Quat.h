#pragma once
// Rotation quaternion, w last. Products and rotation sense are fixed: a
// transform applying a first and b second has the rotation a ⊗ b.
#include "core/math/Point.h"

struct eQuat {
  float x = 0, y = 0, z = 0, w = 0;

  constexpr eQuat() = default;
  constexpr eQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr eQuat identity() { return {0, 0, 0, 1}; }

  // this = a ⊗ b (Hamilton product); a or b may be this quaternion.
  eQuat& setProduct(const eQuat& a, const eQuat& b);
  // this = this ⊗ conjugate(b).
  eQuat& mulConjugate(const eQuat& b);
  eQuat conjugate() const { return {-x, -y, -z, w}; }
  // The conjugate divided by the squared length.
  eQuat inverse() const;
  float lengthSquared() const { return x * x + y * y + z * z + w * w; }
  // A quaternion of squared length 0 is left unchanged.
  eQuat& normalize();

  ePoint3 rotate(const ePoint3& v) const;
  // The same rotation for a unit quaternion, as the vector part of q⁻¹ ⊗ (v, 0) ⊗ q.
  ePoint3 rotateByProduct(const ePoint3& v) const;

  static eQuat nlerp(const eQuat& a, const eQuat& b, float t);
  static eQuat slerp(const eQuat& a, const eQuat& b, float t);
  // Exponential of a 3-vector (half-angle times axis) and its inverse.
  static eQuat exp(const ePoint3& v);
  eQuat log() const;

  // Multiplies by the reciprocal.
  eQuat operator/(float s) const;
  bool operator==(const eQuat&) const = default;
};

inline float dot(const eQuat& a, const eQuat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
