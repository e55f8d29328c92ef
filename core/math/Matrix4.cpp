/*
 * Builds, applies, multiplies and inverts column-major 4x4 matrices, with row and column access
 * through at(). Inversion uses 3x3 minors, and a box is transformed through its eight corners.
 */
#include "core/math/Matrix4.h"

#include <cmath>

#include "core/math/Box3.h"
#include "core/math/Quat.h"

eMatrix4& eMatrix4::setRotation(const eQuat& q) {
  // Each line of values fills one column (m[0..3] first), so the layout here reads transposed. q
  // is not normalised, so the result is a pure rotation only for a unit q.
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  *this = {1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w,     2 * x * z + 2 * y * w,     0,
           2 * x * y + 2 * z * w,     1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * w * x,     0,
           2 * x * z - 2 * y * w,     2 * y * z + 2 * w * x,     1 - 2 * x * x - 2 * y * y, 0,
           0,                         0,                         0,                         1};
  return *this;
}

eMatrix4& eMatrix4::setAxisAngle(const ePoint3& axis, float s, float c) {
  // The diagonal x² + (1 - x²)c equals c + x²t. The layout is the same as in setRotation, and the
  // axis must be unit length.
  const float x = axis.x, y = axis.y, z = axis.z, t = 1 - c;
  *this = {x * x + (1 - x * x) * c, x * y * t - z * s,        x * z * t + y * s,        0,
           x * y * t + z * s,       y * y + (1 - y * y) * c,  y * z * t - x * s,        0,
           x * z * t - y * s,       y * z * t + x * s,        z * z + (1 - z * z) * c,  0,
           0,                       0,                        0,                        1};
  return *this;
}

eMatrix4& eMatrix4::setAxisAngle(const ePoint3& axis, float radians) {
  return setAxisAngle(axis, std::sin(radians), std::cos(radians));
}

ePoint4 eMatrix4::transform(const ePoint4& v) const {
  // Component j of v scales column j, so the elements m[12..14] add translation times w.
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

ePoint3 eMatrix4::rotateVector(const ePoint3& v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Points get column 3 added, as with w = 1; rotateVector leaves it out for directions.
ePoint3 eMatrix4::transformPoint(const ePoint3& p) const { return rotateVector(p) + ePoint3(m[12], m[13], m[14]); }

void eMatrix4::transformArray(const ePoint4* in, ePoint4* out, int n) const {
  for (int i = 0; i < n; ++i) out[i] = transform(in[i]);
}

eBox3 eMatrix4::transformBox(const eBox3& box) const {
  const ePoint3 first = transformPoint(box.getCorner(0));
  eBox3 r{first, first};
  for (int i = 1; i < 8; ++i) {
    const ePoint3 p = transformPoint(box.getCorner(i));
    r.min = pointMin(r.min, p);
    r.max = pointMax(r.max, p);
  }
  return r;
}

eMatrix4& eMatrix4::operator*=(float s) {
  for (float& e : m) e *= s;
  return *this;
}

eMatrix4 eMatrix4::operator/(float s) const { return eMatrix4(*this) *= 1.0f / s; }

eMatrix4 operator*(const eMatrix4& a, const eMatrix4& b) {
  eMatrix4 r;
  // Each entry is a row of a dotted with a column of b, read through at().
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      r.at(row, c) = a.at(row, 0) * b.at(0, c) + a.at(row, 1) * b.at(1, c) + a.at(row, 2) * b.at(2, c) +
                     a.at(row, 3) * b.at(3, c);
  return r;
}

namespace {

// The determinant of the 3x3 matrix left when row and column are removed.
float minor3(const eMatrix4& a, int row, int column) {
  // e is filled column by column, skipping the removed row and column, which matches
  // determinant3's column order.
  float e[9];
  int k = 0;
  for (int c = 0; c < 4; ++c) {
    if (c == column) continue;
    for (int r = 0; r < 4; ++r)
      if (r != row) e[k++] = a.at(r, c);
  }
  return determinant3(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
}

}  // namespace

float eMatrix4::determinant() const {
  // Expansion along row 0, whose element in column j is m[4j], with alternating signs.
  return m[0] * minor3(*this, 0, 0) - m[4] * minor3(*this, 0, 1) + m[8] * minor3(*this, 0, 2) -
         m[12] * minor3(*this, 0, 3);
}

float eMatrix4::getInverse(eMatrix4& out) const {
  const float det = determinant();
  const float k = 1.0f / det;
  eMatrix4 r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) {
      // Entry (row, c) of the inverse is the cofactor of (c, row): the adjugate is the transposed
      // cofactor matrix.
      const float cofactor = ((row + c) & 1 ? -1.0f : 1.0f) * minor3(*this, c, row);
      r.at(row, c) = cofactor * k;
    }
  // The result is built in r and copied last, so out may be this matrix itself, as invert passes
  // it.
  out = r;
  return det;
}

float eMatrix4::invert() {
  const float det = determinant();
  if (std::fabs(det) < 1e-6f) return det;
  getInverse(*this);
  return det;
}

bool eMatrix4::nearlyEquals(const eMatrix4& b, float rotationTolerance, float translationTolerance) const {
  for (int i = 0; i < 16; ++i)
    if (std::fabs(m[i] - b.m[i]) > (i < 12 ? rotationTolerance : translationTolerance)) return false;
  return true;
}
