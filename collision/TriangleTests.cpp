// Cylinders, spheres and boxes against one mesh triangle (ShapeTests.h).
#include <cmath>

#include "collision/BoxTree.h"
#include "collision/IsectAction.h"
#include "collision/ShapeTests.h"
#include "core/math/Matrix4.h"
#include "scene/TriMesh.h"

namespace {

constexpr float kTriangleTiny = 1e-6f;
constexpr float kBand = 0.01f;      // slack of the slab and of the radius at clipped corners
constexpr float kWideBand = 0.02f;  // slack of the slab for rim crossings and the axis point

// A triangle in a routine's working frame with its plane n . p + offset = 0.
struct FrameTriangle {
  ePoint3 t[3];
  ePoint3 n;
  float offset = 0;

  void plane(float out[4]) const {
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
    out[3] = offset;
  }
};

// The triangle's world corners through toFrame; false for a degenerate one:
// two corners equal within kTriangleTiny, or all three on a line (the sides' cross
// product within rounding of nothing), which has no plane.
template <class ToFrame>
bool fetchInFrame(eTriMesh* mesh, const eSRP& meshWorld, int32_t tri, ToFrame toFrame, FrameTriangle& out) {
  ePoint3 local[3];
  fetchTriangle(*mesh->getGeoSet(), uint32_t(tri), local);
  const eMatrix4 world = meshWorld.getMatrix();
  for (int32_t i = 0; i < 3; ++i) out.t[i] = toFrame(world.transformPoint(local[i]));
  const ePoint3* t = out.t;
  if (t[0].nearlyEquals(t[1], kTriangleTiny) || t[1].nearlyEquals(t[2], kTriangleTiny) || t[0].nearlyEquals(t[2], kTriangleTiny))
    return false;
  const ePoint3 side1 = t[1] - t[0], side2 = t[2] - t[0];
  out.n = cross(side1, side2);
  if (out.n.length() <= kTriangleTiny * side1.length() * side2.length()) return false;
  out.n.normalize();
  out.offset = -dot(out.n, t[0]);
  return true;
}

// ---- cylinders

// A cylinder of the radius spanning z = lo .. hi in its working frame;
// `back` moves a frame point to where contacts are reported.
struct Slab {
  float radius, lo, hi;
  ePoint3 back;

  // Rim crossings and the axis point count within the wider band.
  bool inCylinderBand(const ePoint3& p) const {
    const float r = radius + kBand;
    return p.z > lo - kWideBand && p.z < hi + kWideBand && p.x * p.x + p.y * p.y <= r * r;
  }
  // -1 below, 1 above, 0 inside the slab widened by the band.
  int32_t side(const ePoint3& p) const { return p.z <= lo - kBand ? -1 : p.z >= hi + kBand ? 1 : 0; }
  float planeOf(int32_t side) const { return side > 0 ? hi : lo; }
};

// On each axis between the segment's ends, widened by the band.
bool inSegmentBox(const ePoint3& p, const ePoint3& a, const ePoint3& b) {
  auto within = [](float v, float e1, float e2) {
    return v >= std::fmin(e1, e2) - kBand && v <= std::fmax(e1, e2) + kBand;
  };
  return within(p.x, a.x, b.x) && within(p.y, a.y, b.y) && within(p.z, a.z, b.z);
}

// Where the segment a-b, projected on x-y, crosses the rim circle; only
// crossings in the band and near the segment count. Answers their number
// (0 to 2) in order.
int32_t segmentVsCircle(const ePoint3& a, const ePoint3& b, const Slab& slab, ePoint3 out[2]) {
  // The line la x + lb y + lc = 0.
  const float la = a.y - b.y, lb = b.x - a.x, lc = a.x * b.y - a.y * b.x;
  const float r2 = slab.radius * slab.radius;
  // A segment seen end-on has no line.
  if (la == 0 && lb == 0) return 0;
  ePoint2 found[2];
  int32_t count = 0;
  if (la == 0) {
    const float y = -lc / lb, q = r2 - y * y;
    if (q < 0) return 0;
    if (q == 0) {
      found[count++] = {0, y};
    } else {
      found[count++] = {-std::sqrt(q), y};
      found[count++] = {std::sqrt(q), y};
    }
  } else if (lb == 0) {
    const float x = -lc / la, q = r2 - x * x;
    if (q < 0) return 0;
    if (q == 0) {
      found[count++] = {x, 0};
    } else {
      found[count++] = {x, -std::sqrt(q)};
      found[count++] = {x, std::sqrt(q)};
    }
  } else {
    const float k = la * la + lb * lb, n = r2 * k - lc * lc;
    if (n < 0) return 0;
    const ePoint2 foot(-la * lc / k, -lb * lc / k);
    if (n == 0) {
      found[count++] = foot;
    } else {
      const float w = std::sqrt(n) / k;
      found[count++] = {foot.x - w * lb, foot.y + w * la};
      found[count++] = {foot.x + w * lb, foot.y - w * la};
    }
  }
  int32_t counted = 0;
  for (int32_t i = 0; i < count; ++i) {
    // The height along the segment by the parameter of x (of y when the
    // segment runs along y).
    const float t = lb == 0 ? (found[i].y - a.y) / (b.y - a.y) : (found[i].x - a.x) / (b.x - a.x);
    const ePoint3 p(found[i].x, found[i].y, a.z + (b.z - a.z) * t);
    if (slab.inCylinderBand(p) && inSegmentBox(p, a, b)) out[counted++] = p;
  }
  return counted;
}

// The shared steps of both cylinder routines, in the working frame.
bool cylinderVsFrameTriangle(eIsectAction& query, const Slab& slab, const FrameTriangle& tri, eTriMesh* mesh,
                             int32_t ref) {
  const ePoint3* t = tri.t;
  if (t[0].z > slab.hi && t[1].z > slab.hi && t[2].z > slab.hi) return false;
  if (t[0].z < slab.lo && t[1].z < slab.lo && t[2].z < slab.lo) return false;
  float plane[4];
  tri.plane(plane);
  bool reported = false;
  auto report = [&](const ePoint3& p) {
    query.onTriHit(p + slab.back, mesh, ref, plane);
    reported = true;
  };

  // Clip to the slab, edges T0-T2, T2-T1, T1-T0; a crossing is taken from B
  // toward A and lies exactly on its plane.
  ePoint3 clipped[8];
  int32_t n = 0;
  auto crossing = [](const ePoint3& a, const ePoint3& b, float z) {
    ePoint3 p = b + (a - b) * ((z - b.z) / (a.z - b.z));
    p.z = z;
    return p;
  };
  const ePoint3* walk[4] = {&t[0], &t[2], &t[1], &t[0]};
  for (int32_t e = 0; e < 3; ++e) {
    const ePoint3 &a = *walk[e], &b = *walk[e + 1];
    const int32_t sa = slab.side(a), sb = slab.side(b);
    if (sa == 0) {
      clipped[n++] = a;
      if (sb != 0) clipped[n++] = crossing(a, b, slab.planeOf(sb));
    } else if (sb == 0) {
      clipped[n++] = crossing(a, b, slab.planeOf(sa));
    } else if (sa != sb) {
      clipped[n++] = crossing(a, b, slab.planeOf(sa));
      clipped[n++] = crossing(a, b, slab.planeOf(sb));
    }
  }

  const float r2 = slab.radius * slab.radius;
  for (int32_t i = 0; i < n; ++i) {
    const ePoint3& p = clipped[i];
    if (p.z > slab.lo - kBand && p.z < slab.hi + kBand && r2 + kBand > p.x * p.x + p.y * p.y) report(p);
  }
  for (int32_t i = 0; i < n; ++i) {
    ePoint3 rim[2];
    const int32_t count = segmentVsCircle(clipped[i], clipped[(i + 1) % n], slab, rim);
    for (int32_t k = 0; k < count; ++k) report(rim[k]);
  }
  if (reported) return true;

  // The plane's point on the axis, or for a sloped triangle its highest or
  // lowest point on the rim.
  if (std::fabs(tri.n.z) < kTriangleTiny) return false;
  const ePoint3& nrm = tri.n;
  const float m = std::sqrt(nrm.x * nrm.x + nrm.y * nrm.y), axisZ = dot(nrm, t[0]) / nrm.z;
  const float r = slab.radius;
  const ePoint3 candidate = m < kBand ? ePoint3(0, 0, axisZ)
                                      : ePoint3(-r * nrm.z * nrm.x / m, -r * nrm.z * nrm.y / m, axisZ + m * r);
  if (pointInTriangleXY(candidate, tri.t, tri.n) && slab.inCylinderBand(candidate)) report(candidate);
  return reported;
}

// ---- spheres

// Where the line from `from` toward `target` enters the sphere.
ePoint3 sphereLineEntry(const ePoint3& centre, float radius, const ePoint3& from, const ePoint3& target) {
  const ePoint3 dir = (target - from).normalized(), p = centre - from;
  const float c = dot(p, dir);
  return from + dir * (c - std::sqrt(radius * radius - (p.lengthSquared() - c * c)));
}

// The projection of P on the edge a-b when it falls within the edge.
bool closestPointOnEdge(const ePoint3& p, const ePoint3& a, const ePoint3& b, ePoint3& out) {
  ePoint3 u = b - a;
  const float length = u.normalizeLen();
  const float t1 = dot(p - a, u), t2 = dot(p - b, u);
  if (std::fabs(t1 + t2) > length) return false;
  out = a + u * t1;
  return true;
}

// The point of the triangle nearest to p: a contact point found by the
// sphere's entry or at its centre is moved onto the triangle by it.
ePoint3 nearestOnTriangle(const ePoint3& p, const ePoint3 t[3]) {
  const ePoint3 ab = t[1] - t[0], ac = t[2] - t[0], ap = p - t[0];
  const float d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return t[0];
  const ePoint3 bp = p - t[1];
  const float d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return t[1];
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return t[0] + ab * (d1 / (d1 - d3));
  const ePoint3 cp = p - t[2];
  const float d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return t[2];
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return t[0] + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return t[1] + (t[2] - t[1]) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float inverse = 1 / (va + vb + vc);
  return t[0] + ab * (vb * inverse) + ac * (vc * inverse);
}

// An edge of the triangle in its plane: the inward-or-outward normal, a point
// on it and the opposite corner.
struct PlaneEdge {
  ePoint3 normal;
  const ePoint3* from;
  const ePoint3* to;
  const ePoint3* opposite;

  float distance(const ePoint3& p) const { return dot(normal, p - *from); }
  bool holdsOnInside(const ePoint3& p) const { return distance(p) * distance(*opposite) >= 0; }
};

// ---- boxes

// The crossing of the segment a-b (of the given length) with the plane
// n . p + d = 0; none when both ends lie on one side or the segment lies in
// the plane.
bool edgeVsPlane(const ePoint3& a, const ePoint3& b, float length, const ePoint3& n, float d, ePoint3& out) {
  const float da = dot(n, a) + d;
  if (da * (dot(n, b) + d) > 0) return false;
  if (length == 0) {
    out = b;
    return true;
  }
  const ePoint3 dir = (b - a) / length;
  const float along = dot(dir, n);
  if (along == 0) return false;
  out = a - dir * (da / along);
  return true;
}

bool pointInHalfExtents(const ePoint3& p, const ePoint3& h) {
  return std::fabs(p.x) <= h.x && std::fabs(p.y) <= h.y && std::fabs(p.z) <= h.z;
}

// A point of the triangle's plane inside it, edges included: seen from
// above, or, for a triangle seen edge-on from above (an upright wall),
// along the larger horizontal component of its normal.
bool pointInTriangle(const ePoint3& p, const ePoint3 t[3], const ePoint3& n) {
  if (std::fabs(n.z) >= kTriangleTiny) return pointInTriangleXY(p, t, n);
  // The wall's plane across x seen as (y, z), across y as (z, x): the
  // corners wind as the normal's component there says.
  const bool acrossX = std::fabs(n.x) >= std::fabs(n.y);
  auto u = [acrossX](const ePoint3& q) { return acrossX ? q.y : q.z; };
  auto v = [acrossX](const ePoint3& q) { return acrossX ? q.z : q.x; };
  auto e = [&](const ePoint3& x, const ePoint3& y) {
    return (v(p) - v(x)) * (u(x) - u(y)) - (u(p) - u(x)) * (v(x) - v(y));
  };
  if ((acrossX ? n.x : n.y) < 0) return e(t[0], t[1]) >= 0 && e(t[1], t[2]) >= 0 && e(t[2], t[0]) >= 0;
  return e(t[2], t[1]) >= 0 && e(t[1], t[0]) >= 0 && e(t[0], t[2]) >= 0;
}

}  // namespace

bool pointInTriangleXY(const ePoint3& p, const ePoint3 t[3], const ePoint3& n) {
  if (std::fabs(n.z) < kTriangleTiny) return false;
  auto e = [&p](const ePoint3& x, const ePoint3& y) { return (p.y - x.y) * (x.x - y.x) - (p.x - x.x) * (x.y - y.y); };
  if (n.z < 0) return e(t[0], t[1]) >= 0 && e(t[1], t[2]) >= 0 && e(t[2], t[0]) >= 0;
  return e(t[2], t[1]) >= 0 && e(t[1], t[0]) >= 0 && e(t[0], t[2]) >= 0;
}

bool cylinderVsTriangle(eIsectAction& query, float radius, float height, const ePoint3& centre, eTriMesh* mesh,
                        const eSRP& meshWorld, int32_t tri) {
  FrameTriangle t;
  if (!fetchInFrame(mesh, meshWorld, tri, [&](const ePoint3& w) { return w - centre; }, t)) return false;
  return cylinderVsFrameTriangle(query, Slab{radius, -(height / 2), height / 2, centre}, t, mesh, tri);
}

bool orientedCylinderVsTriangle(eIsectAction& query, float radius, float height, const eSRP& cylinder,
                                eTriMesh* mesh, const eSRP& meshWorld, int32_t tri) {
  const eMatrix4 toCylinder = cylinder.getInverseMatrix();
  FrameTriangle t;
  if (!fetchInFrame(mesh, meshWorld, tri, [&](const ePoint3& w) { return toCylinder.transformPoint(w); }, t))
    return false;
  return cylinderVsFrameTriangle(query, Slab{radius, 0, height, ePoint3()}, t, mesh, tri);
}

bool sphereVsTriangle(eIsectAction& query, float radius, const ePoint3& centre, eTriMesh* mesh,
                      const eSRP& meshWorld, int32_t tri) {
  FrameTriangle ft;
  if (!fetchInFrame(mesh, meshWorld, tri, [](const ePoint3& w) { return w; }, ft)) return false;
  const ePoint3* t = ft.t;
  const ePoint3& n = ft.n;
  const float r = radius + kBand;
  const float d = dot(n, centre) + ft.offset;
  if (r < std::fabs(d)) return false;
  float plane[4];
  ft.plane(plane);
  auto report = [&](const ePoint3& p) {
    query.onTriHit(nearestOnTriangle(p, t), mesh, tri, plane);
    return true;
  };

  int32_t inside = 0;
  bool in[3];
  for (int32_t i = 0; i < 3; ++i) inside += (in[i] = r > (t[i] - centre).length()) ? 1 : 0;
  if (inside == 3) return report(centre);
  if (inside == 2) {
    const int32_t out = !in[0] ? 0 : !in[1] ? 1 : 2;
    const ePoint3 middle = (t[(out + 1) % 3] + t[(out + 2) % 3]) * 0.5f;
    return report(sphereLineEntry(centre, r, t[out], middle));
  }
  if (inside == 1) {
    const int32_t at = in[0] ? 0 : in[1] ? 1 : 2;
    const ePoint3 middle = (t[(at + 1) % 3] + t[(at + 2) % 3]) * 0.5f;
    return report(sphereLineEntry(centre, r, middle, t[at]));
  }

  // No corner inside: the centre's projection on the plane and the circle
  // the sphere cuts from it.
  const ePoint3 p = centre - n * d;
  const float z = std::sqrt(r * r - d * d);
  const PlaneEdge e01{cross(t[0] - t[1], n).normalized(), &t[0], &t[1], &t[2]};
  const PlaneEdge e20{cross(t[2] - t[0], n).normalized(), &t[2], &t[0], &t[1]};
  const PlaneEdge e12{cross(t[1] - t[2], n).normalized(), &t[1], &t[2], &t[0]};
  const bool in01 = e01.holdsOnInside(p), in20 = e20.holdsOnInside(p), in12 = e12.holdsOnInside(p);
  ePoint3 onEdge;
  auto touchesEdge = [&](const PlaneEdge& e) {
    return z > std::fabs(e.distance(p)) && closestPointOnEdge(p, *e.from, *e.to, onEdge);
  };
  if (in01 && in20 && in12) return report(p);
  if (in01 && in20) return touchesEdge(e12) && report(onEdge);
  if (in01 && in12) return touchesEdge(e20) && report(onEdge);
  if (in20 && in12) return touchesEdge(e01) && report(onEdge);
  // Outside two edges: the corner they share. Where that corner's angle is
  // obtuse the region also holds points nearest to the inside of either
  // edge, which the corner alone would miss.
  struct Region {
    const PlaneEdge *first, *second;
    const ePoint3* corner;
  };
  const Region region = in01 ? Region{&e20, &e12, &t[2]} : in12 ? Region{&e01, &e20, &t[0]}
                        : in20 ? Region{&e01, &e12, &t[1]} : Region{nullptr, nullptr, nullptr};
  if (!region.corner) return false;
  if (z > (p - *region.corner).length()) return report(*region.corner);
  return (touchesEdge(*region.first) || touchesEdge(*region.second)) && report(onEdge);
}

int32_t boxVsTriangle(eIsectAction& query, const eBox3& box, const eQuat& rotation, const ePoint3& centre,
                      eTriMesh* mesh, const eSRP& meshWorld, int32_t tri) {
  const eQuat toBox = rotation.inverse();
  FrameTriangle ft;
  if (!fetchInFrame(mesh, meshWorld, tri, [&](const ePoint3& w) { return toBox.rotate(w - centre); }, ft)) return 0;
  const ePoint3 h = (box.max - box.min) * 0.5f;
  float plane[4];
  ft.plane(plane);

  // The box edges against the triangle.
  const ePoint3 corners[8] = {{h.x, h.y, h.z},  {h.x, h.y, -h.z},  {h.x, -h.y, h.z},  {h.x, -h.y, -h.z},
                              {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}};
  const struct {
    int32_t from, to;
    float length;
  } edges[12] = {{0, 1, 2 * h.z}, {0, 2, 2 * h.y}, {0, 4, 2 * h.x}, {3, 1, 2 * h.y}, {3, 2, 2 * h.z}, {3, 7, 2 * h.x},
                 {5, 1, 2 * h.x}, {5, 4, 2 * h.z}, {5, 7, 2 * h.y}, {6, 2, 2 * h.x}, {6, 4, 2 * h.y}, {6, 7, 2 * h.z}};
  ePoint3 p;
  bool reported = false;
  for (const auto& e : edges) {
    if (!edgeVsPlane(corners[e.from], corners[e.to], e.length, ft.n, ft.offset, p)) continue;
    if (!pointInHalfExtents(p, h) || !pointInTriangle(p, ft.t, ft.n)) continue;
    if (const int32_t r = query.onTriHit(p, mesh, tri, plane)) return r;
    reported = true;
  }

  // The triangle edges against the faces: the lower faces, then the upper.
  // A crossing lies on its face: rounding must not move it off the box.
  const ePoint3* t = ft.t;
  const int32_t triEdges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  const ePoint3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const float extents[3] = {h.x, h.y, h.z};
  for (const float side : {1.0f, -1.0f})
    for (const auto& e : triEdges) {
      const ePoint3 &a = t[e[0]], &b = t[e[1]];
      for (int32_t axis = 0; axis < 3; ++axis) {
        if (!edgeVsPlane(a, b, (b - a).length(), axes[axis], side * extents[axis], p)) continue;
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = -side * extents[axis];
        if (!pointInHalfExtents(p, h)) continue;
        if (const int32_t r = query.onTriHit(p, mesh, tri, plane)) return r;
        reported = true;
      }
    }
  // A triangle wholly inside crosses nothing: its first corner touches.
  if (!reported && pointInHalfExtents(t[0], h)) return query.onTriHit(t[0], mesh, tri, plane);
  return 0;
}
