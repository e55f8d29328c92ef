#pragma once
// Axis-aligned box and sphere. A box is empty when max.x < min.x (only x
// decides); a sphere is empty when its radius is negative (-1 is used).
#include "core/math/Point.h"

struct eSRP;
struct eMatrix4;
struct eSphere;

struct eBox3 {
  ePoint3 min, max;

  static constexpr eBox3 emptyBox() { return {ePoint3(0, 0, 0), ePoint3(-1, -1, -1)}; }
  bool isEmpty() const { return max.x < min.x; }

  eBox3& merge(const eBox3& other);
  eBox3& mergeSphere(const eSphere& s);
  // Strict on all three axes: touching boxes do not intersect.
  bool intersects(const eBox3& other) const { return intersects(other.min, other.max); }
  bool intersects(const ePoint3& otherMin, const ePoint3& otherMax) const;
  // Inclusive on all three axes: a point on a face is inside.
  bool contains(const ePoint3& p) const {
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
  }
  // Bit 0 of i selects max.x, bit 1 max.y, bit 2 max.z; i outside 0..7 gives (0, 0, 0).
  ePoint3 getCorner(int i) const;
};

struct eSphere {
  ePoint3 centre;
  float radius = 0;

  bool isEmpty() const { return radius < 0; }
  // The centre stays; the radius grows to enclose other.
  eSphere& merge(const eSphere& other);
  eSphere& setFromBox(const eBox3& box);
  // Centre through the transform, radius times |scale|.
  eSphere transformed(const eSRP& srp) const;
  // Centre through the matrix, radius times the largest magnitude of its 3x3 part.
  eSphere transformed(const eMatrix4& m) const;
};
