/*
 * Merges boxes and spheres, tests box overlap, picks box corners, fits spheres around boxes and
 * moves them through transforms; empty inputs are skipped or copied instead of merged.
 */
#include "core/math/Box3.h"

#include <cmath>

#include "core/math/Matrix4.h"
#include "core/math/SRP.h"

eBox3& eBox3::merge(const eBox3& other) {
  // An empty box is copied over instead of merged: emptyBox() has min (0, 0, 0), so min/max with
  // {(5, 5, 5), (6, 6, 6)} would stretch the result to the origin.
  if (isEmpty()) return *this = other;
  if (other.isEmpty()) return *this;
  min = pointMin(min, other.min);
  max = pointMax(max, other.max);
  return *this;
}

eBox3& eBox3::mergeSphere(const eSphere& s) {
  if (s.isEmpty()) return *this;
  const ePoint3 r(s.radius, s.radius, s.radius);
  return merge(eBox3{s.centre - r, s.centre + r});
}

bool eBox3::intersects(const ePoint3& otherMin, const ePoint3& otherMax) const {
  return otherMin.x < max.x && min.x < otherMax.x && otherMin.y < max.y && min.y < otherMax.y &&
         otherMin.z < max.z && min.z < otherMax.z;
}

ePoint3 eBox3::getCorner(int i) const {
  if (i < 0 || i > 7) return {};
  // Example: i = 5 (bits 0 and 2) gives (max.x, min.y, max.z).
  return {i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z};
}

eSphere& eSphere::merge(const eSphere& other) {
  if (other.isEmpty()) return *this;
  // How far other reaches from this centre. The radius only ever grows here.
  const float reach = (other.centre - centre).length() + other.radius;
  if (reach > radius) radius = reach;
  return *this;
}

eSphere& eSphere::setFromBox(const eBox3& box) {
  if (box.isEmpty()) {
    radius = -1;
    return *this;
  }
  centre = (box.min + box.max) * 0.5f;
  // Half the diagonal, so all eight corners lie on the sphere.
  radius = (box.max - centre).length();
  return *this;
}

eSphere eSphere::transformed(const eSRP& srp) const {
  return {srp.getMatrix().transformPoint(centre), radius * std::fabs(srp.scale)};
}

eSphere eSphere::transformed(const eMatrix4& m) const {
  float largest = 0;
  // With a uniform scale of 2 and no rotation, largest is 2.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) largest = std::fmax(largest, std::fabs(m.at(r, c)));
  return {m.transformPoint(centre), radius * largest};
}
