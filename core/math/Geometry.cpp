/*
 * Intersects planes and lines: two planes give their shared line, and two 3D lines are projected
 * into a plane and met as 2D lines.
 */
#include "core/math/Geometry.h"

#include <cmath>

#include "core/math/Helpers.h"
#include "core/math/SRP.h"

bool intersectPlanes(const ePlane& a, const ePlane& b, ePoint3& point, ePoint3& direction) {
  const ePoint3 m = a.xyz(), n = b.xyz();
  direction = cross(m, n);
  // Below 0.01 counts as parallel; for unit normals that is a sine of the angle under 0.1.
  if (direction.lengthSquared() < 0.01f) return false;
  const float mn = dot(m, n);
  float s, t;
  // With point = m·s + n·t, lying on both planes gives (m·m)s + (m·n)t = -a.w and (m·n)s + (n·n)t
  // = -b.w.
  if (!solve2x2(dot(m, m), mn, -a.w, mn, dot(n, n), -b.w, s, t)) return false;
  point = m * s + n * t;
  return true;
}

ePlane transformPlane(const eSRP& srp, const ePlane& plane) {
  const ePoint3 n = srp.rotation.rotate(plane.xyz());
  return {n, plane.w * srp.scale - dot(n, srp.position)};
}

bool closestPointOnLine(const ePoint3& p0, const ePoint3& p1, const ePoint3& q0, const ePoint3& q1, ePoint3& result) {
  ePoint3 u = p1 - p0;
  const ePoint3 v = q1 - q0;
  const ePoint3 n = cross(u, v);
  if (n.nearlyEquals(ePoint3(), 1e-6f)) return false;
  // u × n is perpendicular to u and lies in the plane the two line directions span.
  ePoint3 s = cross(u, n);
  u.normalize();
  s.normalize();
  // Line 2 in the plane through p0 spanned by u and s, where line 1 is the first axis.
  const ePoint2 a(dot(u, q0 - p0), dot(s, q0 - p0));
  const ePoint2 b(dot(u, q1 - p0), dot(s, q1 - p0));
  const float A = b.y - a.y, B = a.x - b.x;
  const ePoint3 line2(A, B, -(A * a.x + B * a.y));
  ePoint2 hit;
  if (!intersectLines2D(ePoint3(0, 1, 0), line2, hit)) return false;
  result = p0 + u * hit.x + s * hit.y;
  return true;
}

bool intersectLines2D(const ePoint3& line1, const ePoint3& line2, ePoint2& result) {
  const float det = line1.x * line2.y - line1.y * line2.x;
  if (det == 0) return false;
  result = {(line1.y * line2.z - line1.z * line2.y) / det, (line2.x * line1.z - line1.x * line2.z) / det};
  return true;
}
