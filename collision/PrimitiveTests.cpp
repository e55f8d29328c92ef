// Spheres and cylinders against each other (ShapeTests.h).
#include <cmath>

#include "collision/IsectAction.h"
#include "collision/ShapeTests.h"
#include "core/math/Matrix4.h"

namespace {

// Below this, a quadratic's leading term, a linear term or a direction's dot with a cap normal
// counts as zero.
constexpr float kTiny = 1e-6f;
// Axes closer than this (cosine) count as parallel.
constexpr float kParallel = 0.999f;

// A sphere of radius r whose centre is hd from the axis of a cylinder of the
// radius spanning bottom..top, at height z. Above or below the cylinder the
// sphere meets the end plane in a circle that must reach the rim.
bool sphereTouchesCylinder(float radius, float bottom, float top, float hd, float z, float r) {
  // Outside the height span, the sphere's section in the nearer end plane has radius
  // sqrt(r²-gap²). Example: r 5 and gap 3 give a section of 4, which touches when hd is at most 4
  // plus the cylinder radius.
  if (top < z || z < bottom) {
    const float gap = top < z ? z - top : bottom - z;
    // A sphere that falls short of the end plane misses, which also keeps the square root's
    // argument non-negative.
    if (r < gap) return false;
    return hd <= std::sqrt(r * r - gap * gap) + radius;
  }
  return hd - r <= radius;
}

float flatDistance(const ePoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

ePoint3 axisOf(const eSRP& srp) { return srp.rotation.rotate(ePoint3(0, 0, 1)); }

}  // namespace

bool sphereVsSphere(eIsectAction& query, float radius1, const ePoint3& centre1, float radius2,
                    const ePoint3& centre2) {
  ePoint3 u = centre1 - centre2;
  // The centre distance is returned, and u is left pointing from centre2 toward centre1.
  const float d = u.normalizeLen();
  // The test is negated, so a NaN distance counts as a miss.
  if (!(d < radius1 + radius2)) return false;
  query.onHit(centre1 + u * (d - radius2));
  return true;
}

bool cylinderVsSphere(eIsectAction& query, float radius, float height, const ePoint3& centre, float sphereRadius,
                      const ePoint3& sphereCentre) {
  // The vertical span is passed as the bottom and top, centre.z minus and plus half the height;
  // only the horizontal offset goes in as hd.
  const float hd = flatDistance(sphereCentre - centre);
  if (!sphereTouchesCylinder(radius, centre.z - height / 2, centre.z + height / 2, hd, sphereCentre.z, sphereRadius))
    return false;
  query.onHit(sphereCentre);
  return true;
}

bool cylinderVsCylinder(eIsectAction& query, float radius1, float height1, const ePoint3& centre1, float radius2,
                        float height2, const ePoint3& centre2) {
  const ePoint3 half1(radius1, radius1, height1 / 2), half2(radius2, radius2, height2 / 2);
  const eBox3 box1{centre1 - half1, centre1 + half1};
  // The box test already covers the vertical overlap, so the circle check only needs the
  // horizontal distance.
  if (!box1.intersects(centre2 - half2, centre2 + half2)) return false;
  if (!(flatDistance(centre1 - centre2) < radius1 + radius2)) return false;
  query.onHit(centre1);
  return true;
}

int32_t crossLocalCylinder(eCylinderCrossings& out, const ePoint3& from, const ePoint3& to, float radius,
                           float height) {
  const ePoint3 d = to - from;
  // The side. A segment along the axis has no quadratic: it meets the side
  // at most where its linear term says.
  const float a = d.x * d.x + d.y * d.y, b = 2 * (from.x * d.x + from.y * d.y);
  // The side x²+y²=radius² along from+d·t gives a t²+b t+c=0; c is negative when from starts
  // inside the circle.
  const float c = from.x * from.x + from.y * from.y - radius * radius;
  float roots[2];
  int32_t count = 0;
  // A vertical segment has a and b both zero and gets no side crossing. The linear root only
  // serves a nearly vertical segment.
  if (std::fabs(a) < kTiny) {
    if (std::fabs(b) > kTiny) roots[count++] = -c / b;
  } else if (const float disc = b * b - 4 * a * c; disc >= 0) {
    roots[count++] = (std::sqrt(disc) - b) / (2 * a);
    roots[count++] = (-std::sqrt(disc) - b) / (2 * a);
  }
  for (int32_t i = 0; i < count; ++i) {
    if (roots[i] < 0 || roots[i] > 1) continue;
    const ePoint3 q = from + d * roots[i];
    // Side points above the top or below the base are left to the caps.
    if (q.z < 0 || q.z > height) continue;
    if (const int32_t r = out.crossing(q, ePoint3(q.x, q.y, 0).normalized())) return r;
  }
  // The caps: top, then bottom.
  const ePoint3 dir = d.normalized();
  const struct {
    ePoint3 normal;
    float offset;
  } caps[2] = {{{0, 0, 1}, -height}, {{0, 0, -1}, 0}};
  for (const auto& cap : caps) {
    const float along = dot(dir, cap.normal);
    const float start = dot(cap.normal, from) + cap.offset, end = dot(cap.normal, to) + cap.offset;
    // A segment parallel to the cap, or with both ends on one side of its plane, cannot cross it.
    if (std::fabs(along) <= kTiny || start * end > 0) continue;
    // Example: from.z is 2, height is 5, and the segment goes straight up. Then start is -3 and
    // along is 1, so q lies 3 further along, at z 5.
    const ePoint3 q = from - dir * (start / along);
    // Only points strictly inside the rim count here.
    if (!(radius * radius > q.x * q.x + q.y * q.y)) continue;
    if (const int32_t r = out.crossing(q, cap.normal)) return r;
  }
  return 0;
}

int32_t crossLocalCylinder(eIsectAction& query, const ePoint3& from, const ePoint3& to, float radius, float height,
                           eNode* node) {
  struct ToQuery final : eCylinderCrossings {
    eIsectAction& query;
    eNode* node;
    ToQuery(eIsectAction& q, eNode* n) : query(q), node(n) {}
    int32_t crossing(const ePoint3& at, const ePoint3& normal) override {
      // The offset -dot(normal, at) puts the point on the reported plane.
      const float plane[4] = {normal.x, normal.y, normal.z, -dot(normal, at)};
      return query.onTriHit(at, node, -1, plane);
    }
  } toQuery(query, node);
  return crossLocalCylinder(toQuery, from, to, radius, height);
}

bool segmentVsLocalCylinder(eIsectAction& query, const ePoint3& start, const ePoint3& end, const eSRP& cylinder,
                            float radius, float height, eNode* node) {
  // Both ends move into the cylinder's space, so the crossings reach onTriHit in that space.
  const eMatrix4 inverse = cylinder.getInverseMatrix();
  return crossLocalCylinder(query, inverse.transformPoint(start), inverse.transformPoint(end), radius, height,
                            node) != 0;
}

bool orientedCylinderVsCylinder(eIsectAction& query, const eSRP& a, float radiusA, float heightA, const eSRP& b,
                                float radiusB, float heightB, eNode* node) {
  const ePoint3 axisA = axisOf(a), axisB = axisOf(b);
  const float scaledRadiusB = radiusB * b.scale, scaledHeightB = heightB * b.scale;
  // The absolute value makes opposite axes count as parallel as well.
  if (std::fabs(dot(axisA, axisB)) > kParallel) {
    const float scaledRadiusA = radiusA * a.scale, scaledHeightA = heightA * a.scale;
    // Both cylinders are read as upright and centred half their scaled height above their
    // positions, so their rotations are ignored.
    return cylinderVsCylinder(query, scaledRadiusA, scaledHeightA, a.position + ePoint3(0, 0, scaledHeightA / 2),
                              scaledRadiusB, scaledHeightB, b.position + ePoint3(0, 0, scaledHeightB / 2));
  }
  // B's axis, moved toward A's origin by at most B's radius.
  const ePoint3 toA = a.position - b.position;
  // across is the part of toA perpendicular to B's axis, and its length w is A's origin's distance
  // from that axis.
  ePoint3 across = toA - axisB * dot(toA, axisB);
  const float w = across.normalizeLen();
  // Example: with w 10 and a scaled radius of 2, the segment shifts 2 toward A, onto B's surface.
  // With w 1 it shifts 1, onto the line through A's origin.
  const ePoint3 shift = across * std::fmin(w, scaledRadiusB);
  // The segment runs from B's top down to its base. A's unscaled radius and height are used
  // because the test works in A's local units.
  return segmentVsLocalCylinder(query, b.position + axisB * scaledHeightB + shift, b.position + shift, a, radiusA,
                                heightA, node);
}

bool sphereVsLocalCylinder(eIsectAction& query, const eSRP& cylinder, float radius, float height,
                           const ePoint3& sphereCentre, float sphereRadius) {
  const ePoint3 local = cylinder.getInverseMatrix().transformPoint(sphereCentre);
  // The radius is scaled as the inverse transform scales lengths; the absolute value keeps it
  // positive under a mirroring scale.
  const float localRadius = sphereRadius / std::fabs(cylinder.scale);
  if (!sphereTouchesCylinder(radius, 0, height, flatDistance(local), local.z, localRadius)) return false;
  query.onHit(local);
  return true;
}
