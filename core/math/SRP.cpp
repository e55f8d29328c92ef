/*
 * Composition, inversion and matrix forms of eSRP. operator* chains two transforms, and inverse
 * undoes scale, rotation and translation in reverse order. fillRotation writes the scaled
 * quaternion matrix shared by both matrix fills, which then add the translation.
 */
#include "core/math/SRP.h"

#include <cmath>

#include "core/math/Matrix4.h"

eSRP operator*(const eSRP& a, const eSRP& b) {
  eSRP r;
  r.rotation.setProduct(a.rotation, b.rotation);
  // a's position is carried through all of b, so it lands where applying a then b puts a's origin.
  r.position = b.transformPoint(a.position);
  // Uniform scales multiply: 2 followed by 3 gives 6.
  r.scale = a.scale * b.scale;
  return r;
}

eSRP eSRP::inverse() const {
  eSRP r;
  r.rotation = rotation.inverse();
  // The inverse of p -> sRp + t is p -> (1/s)R⁻¹(p − t), whose offset is −(1/s)R⁻¹t.
  r.scale = 1 / scale;
  r.position = -(r.scale * r.rotation.rotate(position));
  return r;
}

eSRP eSRP::mulInverse(const eSRP& a, const eSRP& b) { return a * b.inverse(); }

namespace {

// The scaled rotation layout of a quaternion into the 3x3 part of m.
void fillRotation(eMatrix4& m, const eQuat& q, float s) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  m[0] = s * (1 - 2 * y * y - 2 * z * z);
  m[1] = s * (2 * x * y - 2 * z * w);
  m[2] = s * (2 * x * z + 2 * y * w);
  m[4] = s * (2 * x * y + 2 * z * w);
  m[5] = s * (1 - 2 * x * x - 2 * z * z);
  m[6] = s * (2 * y * z - 2 * w * x);
  m[8] = s * (2 * x * z - 2 * y * w);
  m[9] = s * (2 * y * z + 2 * w * x);
  m[10] = s * (1 - 2 * x * x - 2 * y * y);
  // Entries 12 to 14 are left for the caller's translation.
  m[3] = m[7] = m[11] = 0;
  m[15] = 1;
}

}  // namespace

void eSRP::fillMatrix(eMatrix4& m) const {
  fillRotation(m, rotation, scale);
  m[12] = position.x;
  m[13] = position.y;
  m[14] = position.z;
}

eMatrix4 eSRP::getMatrix() const {
  eMatrix4 m;
  fillMatrix(m);
  return m;
}

void eSRP::fillInverseMatrix(eMatrix4& m) const {
  // The conjugate serves as the inverse rotation. The translation is the position sent through
  // this inverse 3x3 part, then negated, as in inverse().
  fillRotation(m, rotation.conjugate(), 1 / scale);
  const ePoint3 t = m.rotateVector(position);
  m[12] = -t.x;
  m[13] = -t.y;
  m[14] = -t.z;
}

eMatrix4 eSRP::getInverseMatrix() const {
  eMatrix4 m;
  fillInverseMatrix(m);
  return m;
}

bool eSRP::isIdentity() const {
  // Scale is compared exactly, while position and each quaternion component allow 1e-6.
  return scale == 1 && position.nearlyEquals(ePoint3(), 1e-6f) && std::fabs(rotation.x) <= 1e-6f &&
         std::fabs(rotation.y) <= 1e-6f && std::fabs(rotation.z) <= 1e-6f && std::fabs(rotation.w - 1) <= 1e-6f;
}
