/*
 * Quaternion algebra for eQuat. The Hamilton product underlies mulConjugate and rotateByProduct,
 * while rotate expands the same rotation into matrix terms. nlerp and slerp blend along the
 * shorter arc and renormalise, and exp and log move between half-angle axis vectors and
 * quaternions.
 */
#include "core/math/Quat.h"

#include <cmath>

eQuat& eQuat::setProduct(const eQuat& a, const eQuat& b) {
  // The product goes into a temporary first, so a or b may be this quaternion without being
  // overwritten halfway.
  const eQuat r{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  return *this = r;
}

eQuat& eQuat::mulConjugate(const eQuat& b) { return setProduct(*this, b.conjugate()); }

// For a unit quaternion the squared length is 1, so this equals the conjugate.
eQuat eQuat::inverse() const { return conjugate() / lengthSquared(); }

eQuat& eQuat::normalize() {
  const float sq = lengthSquared();
  if (sq != 0) {
    const float l = std::sqrt(sq);
    x /= l;
    y /= l;
    z /= l;
    w /= l;
  }
  return *this;
}

ePoint3 eQuat::rotate(const ePoint3& v) const {
  // Doubled products of the rotation matrix; for the identity (0,0,0,1) every one is zero and v
  // returns unchanged.
  const float xx = 2 * x * x, yy = 2 * y * y, zz = 2 * z * z;
  const float xy = 2 * x * y, xz = 2 * x * z, yz = 2 * y * z;
  const float wx = 2 * w * x, wy = 2 * w * y, wz = 2 * w * z;
  return {(1 - yy - zz) * v.x + (xy + wz) * v.y + (xz - wy) * v.z,
          (xy - wz) * v.x + (1 - xx - zz) * v.y + (yz + wx) * v.z,
          (xz + wy) * v.x + (yz - wx) * v.y + (1 - xx - yy) * v.z};
}

ePoint3 eQuat::rotateByProduct(const ePoint3& v) const {
  eQuat r;
  // The conjugate stands in for q⁻¹, which holds only for unit quaternions.
  r.setProduct(conjugate(), eQuat(v.x, v.y, v.z, 0));
  r.setProduct(r, *this);
  return {r.x, r.y, r.z};
}

eQuat eQuat::nlerp(const eQuat& a, const eQuat& b, float t) {
  const float u = 1 - t;
  // q and −q are the same rotation, so a negative dot flips b's weight to take the shorter arc.
  const float wb = dot(a, b) < 0 ? -t : t;
  eQuat r{u * a.x + wb * b.x, u * a.y + wb * b.y, u * a.z + wb * b.z, u * a.w + wb * b.w};
  return r.normalize();
}

eQuat eQuat::slerp(const eQuat& a, const eQuat& b, float t) {
  const float c = dot(a, b);
  const float m = std::fabs(c);
  float w0, w1;
  // Near-parallel inputs make sin(theta) almost zero, so linear weights are used instead; t = 0.25
  // gives 0.75 and 0.25.
  if (1 - m > 0.00001f) {
    const float theta = std::acos(m);
    const float s = std::sin(theta);
    w0 = std::sin((1 - t) * theta) / s;
    w1 = std::sin(t * theta) / s;
  } else {
    w0 = 1 - t;
    w1 = t;
  }
  if (c < 0) w1 = -w1;
  eQuat r{w0 * a.x + w1 * b.x, w0 * a.y + w1 * b.y, w0 * a.z + w1 * b.z, w0 * a.w + w1 * b.w};
  return r.normalize();
}

eQuat eQuat::exp(const ePoint3& v) {
  const float theta = v.length();
  const float s = std::sin(theta);
  const float c = std::cos(theta);
  // When sin(theta) is tiny, v itself becomes the vector part, since sin(theta)/theta is then
  // about 1.
  if (std::fabs(s) < 1e-6f) return {v.x, v.y, v.z, c};
  const float k = s / theta;
  return {v.x * k, v.y * k, v.z * k, c};
}

eQuat eQuat::log() const {
  // For |w| of 1 or more, acos has no valid angle, so the plain vector part is returned.
  if (std::fabs(w) < 1) {
    const float theta = std::acos(w);
    const float s = std::sin(theta);
    if (std::fabs(s) >= 1e-6f) {
      // Dividing by sin(theta) and multiplying by theta turns sin(theta)·axis back into
      // theta·axis, undoing exp.
      const float k = theta / s;
      return {x * k, y * k, z * k, 0};
    }
  }
  return {x, y, z, 0};
}

eQuat eQuat::operator/(float s) const {
  const float r = 1.0f / s;
  return {x * r, y * r, z * r, w * r};
}
