// The hero query's triangle test: the vertical probe and the hull sections.
#include <cmath>

#include "collision/BoxTree.h"
#include "collision/HullShapes.h"
#include "collision/ShapeTests.h"
#include "collision/TovikIA.h"
#include "scene/TriMesh.h"

using namespace eHeroContactTable;

namespace {

constexpr float kTovikTiny = 1e-6f;
// Triangles flatter than this give the hull no walls.
constexpr float kFlatNormalZ = 0.95f;
// With the long-edge filter, clipped edges rising this much or more are no walls.
constexpr float kLongEdgeRise = 2.5f;
// The straight section meets edges within this distance beyond its radius.
constexpr float kSideReach = 5;

constexpr uint32_t kSectionFlags[3] = {eHeroContact::ACTIVE | eHeroContact::LOWER,
                                       eHeroContact::ACTIVE | eHeroContact::MIDDLE,
                                       eHeroContact::ACTIVE | eHeroContact::UPPER};

// The point of p-q at height z (p and q on different sides of it).
ePoint3 crossingAt(const ePoint3& p, const ePoint3& q, float z) {
  const float t = (z - p.z) / (q.z - p.z);
  return ePoint3(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, z);
}

// The triangle clipped to the band 0 < z <= height, closed by repeating its
// first point; answers the point count.
int32_t clipToBand(const ePoint3 c[3], float height, ePoint3 out[10]) {
  auto side = [height](const ePoint3& p) { return p.z <= 0 ? -1 : p.z > height ? 1 : 0; };
  auto plane = [height](int32_t s) { return s < 0 ? 0.0f : height; };
  int32_t n = 0;
  for (int32_t i = 0; i < 3; ++i) {
    const ePoint3& p = c[i];
    const ePoint3& q = c[(i + 1) % 3];
    const int32_t sp = side(p), sq = side(q);
    if (sp == 0) out[n++] = p;
    if (sp == sq) continue;
    // Leaving the band through p's plane side, then entering through q's.
    if (sp != 0) out[n++] = crossingAt(p, q, plane(sp));
    if (sq != 0) out[n++] = crossingAt(p, q, plane(sq));
  }
  if (n > 0) out[n++] = out[0];
  return n;
}

// The cone x² + y² = (k h)², h = h0 + t dh along the segment p + t (q - p):
// the hull's radius where the segment meets it, or false.
bool coneContact(const ePoint3& p, const ePoint3& q, float k, float h0, float dh, float& radius) {
  const float dx = q.x - p.x, dy = q.y - p.y;
  const float a = dx * dx + dy * dy - k * k * dh * dh;
  const float b = 2 * (p.x * dx + p.y * dy - k * k * h0 * dh);
  const float c = p.x * p.x + p.y * p.y - k * k * h0 * h0;
  auto radiusAt = [&](float t) { return k * (h0 + t * dh); };
  auto inSegment = [](float t) { return t >= 0 && t <= 1; };
  if (a == 0) {
    if (b == 0) return false;
    const float t = -c / b;
    if (!inSegment(t)) return false;
    radius = radiusAt(t);
    return true;
  }
  const float disc = b * b - 4 * a * c;
  if (disc < 0) return false;
  const float root = std::sqrt(disc);
  const bool first = inSegment((-b - root) / (2 * a)), second = inSegment((-b + root) / (2 * a));
  if (first && second) {
    // At the segment's point nearest the axis; a vertical segment's upper end.
    const float lengthSquared = dx * dx + dy * dy;
    float t = q.z > p.z ? 1.0f : 0.0f;
    if (lengthSquared > 0) t = std::fmin(1.0f, std::fmax(0.0f, -(p.x * dx + p.y * dy) / lengthSquared));
    radius = radiusAt(t);
    return true;
  }
  if (!first && !second) return false;
  radius = radiusAt(p.x * p.x + p.y * p.y <= q.x * q.x + q.y * q.y ? 0.0f : 1.0f);
  return true;
}

// Whether the segment meets the open disc of the radius around the axis in x and y.
bool meetsDisc(const ePoint3& p, const ePoint3& q, float r) {
  const float dx = q.x - p.x, dy = q.y - p.y;
  if (std::fabs(dx) < 0.001f && std::fabs(dy) < 0.001f) return false;
  const float a = dx * dx + dy * dy, b = 2 * (p.x * dx + p.y * dy), c = p.x * p.x + p.y * p.y - r * r;
  const float disc = b * b - 4 * a * c;
  if (disc <= 0) return false;
  const float root = std::sqrt(disc);
  const float t1 = (-b - root) / (2 * a), t2 = (-b + root) / (2 * a);
  return (t1 >= 0 && t1 <= 1) || c < 0 || (t2 >= 0 && t2 <= 1);
}

}  // namespace

int32_t eTovikIA::processTri(eTriMesh* mesh, int32_t a, int32_t, int32_t) {
  const eGeoSet& set = *mesh->getGeoSet();
  ePoint3 q[3];
  fetchTriangle(set, uint32_t(a), q);
  for (ePoint3& corner : q) corner = _meshMatrix.transformPoint(corner);
  if (q[0].nearlyEquals(q[1], kTovikTiny) || q[1].nearlyEquals(q[2], kTovikTiny) || q[0].nearlyEquals(q[2], kTovikTiny)) return 0;
  const ePoint3 n = cross(q[1] - q[0], q[2] - q[0]).normalized();
  const eBox3 box = getTriangleBox(set, uint32_t(a));
  const uint32_t flags = currentFlags();
  if (box.intersects(_probeBoxLocal) && _probeEnabled && _meshSolid && !(flags & NO_PROBE)) {
    const ePoint3 relative[3] = {q[0] - _position, q[1] - _position, q[2] - _position};
    probeTriangle(relative, n, mesh);
  }
  if (box.intersects(_hullBoxLocal) && _hullTestEnabled && !(flags & NO_HULL)) hullTriangle(q, n);
  return 0;
}

// The vertical line through the position against the triangle (corners
// relative to the position).
void eTovikIA::probeTriangle(const ePoint3 q[3], const ePoint3& n, eNode* node) {
  ++_probeCrossings;
  if (std::fabs(n.z) < kTovikTiny) return;
  const ePoint3 p(0, 0, dot(n, q[0]) / n.z);
  if (pointInTriangleXY(p, q, n)) classifyProbePoint(p, n, node);
}

void eTovikIA::classifyProbePoint(const ePoint3& p, const ePoint3& n, eNode* node) {
  const eSurfaceInfo* surface = getCurrentSurface();
  const uint32_t pp = surface->pp;
  if ((pp & PP_WATER) && _waterBandBottom < p.z && p.z < _waterBandTop) {
    _hitNow = true;
    _waterPoint = p;
  }
  const int32_t kind = std::fabs(n.z) > _slopeLimit ? FLAT : STEEP;
  if (p.z >= kCeilingBottom) {
    // The lowest ceiling wins; one at the same height does not replace it.
    if (_ceilingFound && _ceilingPoint.z <= p.z) return;
    _ceilingPoint = p;
    _ceilingFound = true;
    _ceilingNormal = n;
    _ceilingType = int32_t(pp);
  } else if (p.z > kGroundTop) {
    if (pp & PP_WATER) return;
    // The last step found wins.
    _stepPoint = p;
    _stepKind = kind;
    _groundType = int32_t(pp);
    _groundSurface = surface;
  } else {
    // The highest ground wins; one at the same height replaces it.
    if (_groundKind != NONE && _groundPoint.z > p.z) return;
    if ((pp & PP_WATER) && (!(pp & PP_HURTS) || _skipWater)) return;
    if (!(pp & PP_HURTS)) _groundNode = node;
    _groundPoint = p;
    _groundNormal = n;
    _groundType = int32_t(pp);
    _groundSurface = surface;
    _groundKind = kind;
  }
}

// The hull's sections against a triangle (world corners), the upper first.
void eTovikIA::hullTriangle(const ePoint3 q[3], const ePoint3& n) {
  if (std::fabs(n.z) > kFlatNormalZ) return;
  ++_trianglesTested;
  for (int32_t s = 2; s >= 0; --s) {
    _currentSection = s;
    _sliceStart = s * kSliceSize;
    _sliceCount = _sectionCounts[s];
    sectionTest(s, q, n);
    _sectionCounts[s] = _sliceCount;
  }
}

void eTovikIA::sectionTest(int32_t s, const ePoint3 q[3], const ePoint3& n) {
  const float height = _hull->getSectionHeight(s);
  const ePoint3 base = _hull->getSectionBase(_position, s);
  const ePoint3 c[3] = {q[0] - base, q[1] - base, q[2] - base};
  if ((c[0].z > height && c[1].z > height && c[2].z > height) || (c[0].z < 0 && c[1].z < 0 && c[2].z < 0)) return;
  ePoint3 polygon[10];
  const int32_t count = clipToBand(c, height, polygon);
  for (int32_t i = 0; i + 1 < count; ++i) {
    const ePoint3& p = polygon[i];
    const ePoint3& e = polygon[i + 1];
    const float rise = std::fabs(p.z - e.z);
    const float run = std::hypot(p.x - e.x, p.y - e.y);
    if ((_longEdgeFilter && rise >= kLongEdgeRise) || run < 0.5f * rise) continue;
    float radius = 0;
    if (!edgeContact(s, p, e, radius)) continue;
    _hitNow = true;
    eHeroContact contact;
    contact.p0 = p + base;
    contact.p1 = e + base;
    contact.flags = kSectionFlags[s];
    contact.radius = radius;
    contact.normal = n;
    if (!acceptContact(contact)) return;
    if (_sliceCount < kSliceSize) heroContacts[_sliceStart + _sliceCount++] = contact;
  }
}

bool eTovikIA::edgeContact(int32_t s, const ePoint3& p, const ePoint3& q, float& radius) const {
  const float height = _hull->getSectionHeight(s);
  if (s == 1) {
    radius = _hull->getSectionLowerRadius(1);
    return meetsDisc(p, q, radius + kSideReach);
  }
  // Section 0 widens from a point at its base, section 2 closes to one at its top.
  if (s == 0) return coneContact(p, q, _hull->getSectionUpperRadius(0) / height, p.z, q.z - p.z, radius);
  return coneContact(p, q, _hull->getSectionLowerRadius(2) / height, height - p.z, p.z - q.z, radius);
}
