#pragma once
// Plane and line intersections. A plane is an ePoint4 (n, d) with n·p + d = 0.
#include "core/math/Point.h"

struct eSRP;

// The line shared by two planes: false when they are (nearly) parallel.
bool intersectPlanes(const ePlane& a, const ePlane& b, ePoint3& point, ePoint3& direction);
// The plane moved by the transform (its equation scaled by the transform's scale).
ePlane transformPlane(const eSRP& srp, const ePlane& plane);
// The point of the line p0-p1 nearest to the line q0-q1; false for parallel lines.
bool closestPointOnLine(const ePoint3& p0, const ePoint3& p1, const ePoint3& q0, const ePoint3& q1, ePoint3& result);
// Lines given as (A, B, C) with A·X + B·Y + C = 0; false when parallel.
bool intersectLines2D(const ePoint3& line1, const ePoint3& line2, ePoint2& result);
