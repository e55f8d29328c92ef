#pragma once
// Vectors of two, three and four floats. ePoint4 also serves as colour,
// homogeneous point and plane (normal x, y, z and offset w: n·p + w = 0).
#include <cmath>

struct ePoint2 {
  float x = 0, y = 0;

  constexpr ePoint2() = default;
  constexpr ePoint2(float x_, float y_) : x(x_), y(y_) {}

  ePoint2 operator+(const ePoint2& b) const { return {x + b.x, y + b.y}; }
  float length() const { return std::sqrt(x * x + y * y); }
  // A vector of length 0 is left unchanged.
  ePoint2& normalize();
  // Normalises and answers the length it had; a zero vector stays and gives 0.
  float normalizeLen();
  bool operator==(const ePoint2&) const = default;
};

struct ePoint3 {
  float x = 0, y = 0, z = 0;

  constexpr ePoint3() = default;
  constexpr ePoint3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  ePoint3 operator+(const ePoint3& b) const { return {x + b.x, y + b.y, z + b.z}; }
  ePoint3 operator-(const ePoint3& b) const { return {x - b.x, y - b.y, z - b.z}; }
  ePoint3 operator-() const { return {-x, -y, -z}; }
  ePoint3 operator*(float s) const { return {x * s, y * s, z * s}; }
  ePoint3 operator/(float s) const { return *this * (1.0f / s); }
  ePoint3& operator+=(const ePoint3& b) { return *this = *this + b; }
  ePoint3& operator-=(const ePoint3& b) { return *this = *this - b; }
  ePoint3& operator*=(float s) { return *this = *this * s; }
  // Multiplies by the reciprocal.
  ePoint3& operator/=(float s) { return *this *= 1.0f / s; }
  ePoint3& mulComponents(const ePoint3& v) {
    x *= v.x;
    y *= v.y;
    z *= v.z;
    return *this;
  }

  float lengthSquared() const { return x * x + y * y + z * z; }
  float length() const { return std::sqrt(lengthSquared()); }
  // A vector of squared length 0 is left unchanged.
  ePoint3& normalize();
  // Normalises and answers the length it had; a zero vector stays and gives 0.
  float normalizeLen();
  ePoint3 normalized() const { return ePoint3(*this).normalize(); }
  // Each component within tolerance of b's.
  bool nearlyEquals(const ePoint3& b, float tolerance) const {
    return std::fabs(x - b.x) <= tolerance && std::fabs(y - b.y) <= tolerance && std::fabs(z - b.z) <= tolerance;
  }
  bool operator==(const ePoint3&) const = default;
};

inline ePoint3 operator*(float s, const ePoint3& v) { return v * s; }
inline float dot(const ePoint3& a, const ePoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline ePoint3 cross(const ePoint3& a, const ePoint3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline ePoint3 lerp(const ePoint3& a, const ePoint3& b, float t) { return a + (b - a) * t; }
inline ePoint3 pointMin(const ePoint3& a, const ePoint3& b) {
  return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
inline ePoint3 pointMax(const ePoint3& a, const ePoint3& b) {
  return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

struct ePoint4 {
  float x = 0, y = 0, z = 0, w = 0;

  constexpr ePoint4() = default;
  constexpr ePoint4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr ePoint4(const ePoint3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

  ePoint4& set(float x_, float y_, float z_, float w_) { return *this = {x_, y_, z_, w_}; }
  ePoint4& set(const ePoint3& v, float w_) { return *this = {v, w_}; }
  ePoint3 xyz() const { return {x, y, z}; }

  ePoint4& operator+=(const ePoint4& b) { return *this = {x + b.x, y + b.y, z + b.z, w + b.w}; }
  ePoint4& operator*=(float s) { return *this = {x * s, y * s, z * s, w * s}; }
  ePoint4 operator-(const ePoint4& b) const { return {x - b.x, y - b.y, z - b.z, w - b.w}; }
  // Multiplies by the reciprocal.
  ePoint4 operator/(float s) const { return ePoint4(*this) *= 1.0f / s; }
  bool operator==(const ePoint4&) const = default;

  // As a plane: the normal n through the point p.
  ePoint4& setPlane(const ePoint3& n, const ePoint3& p) { return set(n, -dot(n, p)); }
  // As a plane: n·p + d, the signed distance for a unit normal.
  float distance(const ePoint3& p) const { return x * p.x + y * p.y + z * p.z + w; }
};

inline ePoint4 operator*(float s, const ePoint4& v) { return ePoint4(v) *= s; }

using ePlane = ePoint4;
