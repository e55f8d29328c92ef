#pragma once
// 4x4 matrix, column-major as OpenGL expects: row r, column c is element 4c + r.
#include "core/math/Point.h"

struct eQuat;
struct eBox3;

struct eMatrix4 {
  float m[16] = {};

  constexpr eMatrix4() = default;
  constexpr eMatrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                     float m9, float m10, float m11, float m12, float m13, float m14, float m15)
      : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}
  static constexpr eMatrix4 identityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

  eMatrix4& setIdentity() { return *this = identityMatrix(); }
  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }
  float& at(int row, int column) { return m[4 * column + row]; }
  float at(int row, int column) const { return m[4 * column + row]; }
  ePoint4 column(int c) const { return {m[4 * c], m[4 * c + 1], m[4 * c + 2], m[4 * c + 3]}; }

  // The rotation of a quaternion, no translation: M·v equals q.rotate(v).
  eMatrix4& setRotation(const eQuat& q);
  // Rotation about a unit axis given the sine and cosine of the angle, or the angle in radians.
  eMatrix4& setAxisAngle(const ePoint3& axis, float s, float c);
  eMatrix4& setAxisAngle(const ePoint3& axis, float radians);

  ePoint4 transform(const ePoint4& v) const;
  // The 3x3 part times v.
  ePoint3 rotateVector(const ePoint3& v) const;
  // The affine 3x4 part times (p, 1).
  ePoint3 transformPoint(const ePoint3& p) const;
  void transformArray(const ePoint4* in, ePoint4* out, int n) const;
  // The box around the eight transformed corners.
  eBox3 transformBox(const eBox3& box) const;

  eMatrix4& operator*=(float s);
  eMatrix4 operator/(float s) const;

  float determinant() const;
  // In place; a determinant below 1e-6 in magnitude leaves the matrix
  // unchanged. Returns the determinant.
  float invert();
  // The adjugate over the determinant into out, without the near-zero test.
  float getInverse(eMatrix4& out) const;

  // Columns 0 to 2 within rotationTolerance, column 3 within translationTolerance.
  bool nearlyEquals(const eMatrix4& b, float rotationTolerance, float translationTolerance) const;
};

// a·b: applying the result to a column vector applies b first.
eMatrix4 operator*(const eMatrix4& a, const eMatrix4& b);

// ad - bc.
inline float determinant2(float a, float b, float c, float d) { return a * d - b * c; }
// Columns (a, b, c), (d, e, f), (g, h, i).
inline float determinant3(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
  return a * (e * i - f * h) - d * (b * i - c * h) + g * (b * f - e * c);
}
