#include "game/camera/CameraCDR.h"

#include <GL/gl.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/Profiler.h"
#include "collision/BoxTree.h"
#include "collision/TightTree.h"
#include "collision/TightWalk.h"
#include "core/math/Helpers.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/DebugKeys.h"
#include "scene/GeoSet.h"
#include "scene/ShapeNodes.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"

namespace ecameraCDR {

namespace {

constexpr float kRadius = kCameraRadius;
constexpr float kSquaredRadius = 841;
constexpr float kBoxGrowth = 2 * kRadius;
// Kept in front of the back plane for meshes that block only close by.
constexpr float kNearOnlyDepth = 60;
// reduceDistance fails when it would bring the eye this close.
constexpr float kMinFreeDistance = 60;
// How far the separated lists' nearest vertices must lie apart.
constexpr float kSeparation = 21;
constexpr float kListRatio = 2.5f;
constexpr float kYawVelRate = 0.2f;
constexpr float kAutoYawRate = 0.05235988f;  // 3 degrees
constexpr float kSweepBack = 100;
constexpr float kDegrees = 0.017453292f;
const ePoint3 kUp(0, 0, 1);
constexpr int32_t kGraphPage = 5;
constexpr int32_t kGraphPages = 13;
constexpr int32_t kDrawModulus = 3;
constexpr float kDrawHalfSize = 300;

bool overflowReported = false;
bool disabledReported = false;

float distanceTo(const ePoint4& plane, const ePoint3& p) {
  return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// Bit for bit: a volume built from -0 may differ in the signs of its zeros.
bool sameBits(const ePoint3& a, const ePoint3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

float horizontalLength(const ePoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// atan2(x, y): the heading convention of the cameras.
float azimuthOf(const ePoint3& v) { return std::atan2(v.x, v.y); }

// The planes through a[i], b[i] and c[i] whose positive sides hold inside,
// the first count of four made at once: each lane takes the cross product
// and its normalisation (a zero normal kept) in ePoint3's order of
// operations, so each plane has the bits it would have alone, while the
// clip planes' square roots and divisions overlap (a third of a volume's
// cost, three volumes a camera frame).
void planesThrough(ePoint4* out, int32_t count, const ePoint3 (&a)[4], const ePoint3 (&b)[4], const ePoint3 (&c)[4],
                   const ePoint3& inside) {
  using tightwalk::Floats;
  const auto lanes = [](const ePoint3 (&p)[4], float ePoint3::*axis) {
    return Floats{p[0].*axis, p[1].*axis, p[2].*axis, p[3].*axis};
  };
  const Floats ax = lanes(a, &ePoint3::x), ay = lanes(a, &ePoint3::y), az = lanes(a, &ePoint3::z);
  const Floats e1x = lanes(b, &ePoint3::x) - ax, e1y = lanes(b, &ePoint3::y) - ay, e1z = lanes(b, &ePoint3::z) - az;
  const Floats e2x = lanes(c, &ePoint3::x) - ax, e2y = lanes(c, &ePoint3::y) - ay, e2z = lanes(c, &ePoint3::z) - az;
  const Floats nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
  const Floats sq = nx * nx + ny * ny + nz * nz;
  const Floats scale = 1.0f / Floats(_mm_sqrt_ps(sq));
  const Floats ux = nx * scale, uy = ny * scale, uz = nz * scale;
  for (int32_t i = 0; i < count; ++i) {
    const ePoint3 n = sq[i] == 0 ? ePoint3(nx[i], ny[i], nz[i]) : ePoint3(ux[i], uy[i], uz[i]);
    ePoint4 plane(n, -dot(n, a[i]));
    if (distanceTo(plane, inside) < 0) plane = ePoint4(-n, dot(n, a[i]));
    out[i] = plane;
  }
}

float wrapAngle(float a) {
  constexpr float kPi = 3.14159265f, kTwoPi = 6.2831853f;
  while (a >= kPi) a -= kTwoPi;
  while (a < -kPi) a += kTwoPi;
  return a;
}

eBox3 boxAround(const ePoint3& a, const ePoint3& b, float grow) {
  const ePoint3 g(grow, grow, grow);
  return {pointMin(a, b) - g, pointMax(a, b) + g};
}

bool isDistanceFamily(float code) {
  const int32_t type = int32_t(code);
  return type == RT_RD || type == RT_SEP_YRR_RD || type == RT_SEP_YRL_RD || type == RT_SEP_RD;
}

}  // namespace

float cameraRadius() { return kCameraRadius; }

ePoint3 turnAbout(const ePoint3& v, const ePoint3& axis, float angle) {
  // Rodrigues' rotation by -angle: positive angles turn clockwise seen from the axis' tip.
  const float c = std::cos(angle), sn = -std::sin(angle);
  return v * c + cross(axis, v) * sn + axis * (dot(axis, v) * (1 - c));
}

bool CameraPolygon::buildPlane() {
  const ePoint3 a = at(0).point();
  ePoint3 n = cross(at(1).point() - a, at(2).point() - a);
  if (n.normalizeLen() < 1e-6f) return false;
  plane = ePoint4(n, -dot(n, a));
  return true;
}

bool clipPolygon(CameraPolygon& p, const ePoint4& plane, uint32_t bit) {
  if (p.count < 3) return false;
  // Each clip writes one slot lower; the deepest path ends on slot 0.
  assert(p.first > 0 && "camera polygon clipped below its first slot");
  if (p.first <= 0) {
    p.count = 0;
    return false;
  }
  const int32_t base = p.first - 1;
  int32_t n = 0;
  CameraPolygon::Vertex prev = p.v[p.first + p.count - 1];
  float dPrev = distanceTo(plane, prev.point());
  for (int32_t i = 0; i < p.count; ++i) {
    // Read before the write below can reach its slot.
    const CameraPolygon::Vertex cur = p.v[p.first + i];
    const float dCur = distanceTo(plane, cur.point());
    if ((dPrev > 0 && dCur < 0) || (dPrev < 0 && dCur > 0)) {
      const CameraPolygon::Vertex& out = dCur < 0 ? cur : prev;
      const CameraPolygon::Vertex& in = dCur < 0 ? prev : cur;
      const float dOut = dCur < 0 ? dCur : dPrev, dIn = dCur < 0 ? dPrev : dCur;
      const float t = dOut / (dOut - dIn);
      const ePoint3 q = out.point() + (in.point() - out.point()) * t;
      p.v[base + n++] = {q.x, q.y, q.z, bit | (prev.bits & cur.bits)};
    }
    if (dCur >= 0) p.v[base + n++] = cur;
    prev = cur;
    dPrev = dCur;
  }
  p.first = base;
  p.count = n;
  if (n < 3) {
    p.count = 0;
    return false;
  }
  return true;
}

CameraIsectAction::CameraIsectAction() {
  _findAll = 1;
  _skipFlags = 40;
}

CameraIsectAction& cameraIsectAction() {
  static CameraIsectAction action;
  return action;
}

void CameraIsectAction::resetOverflowReport() {
  overflowReported = false;
  disabledReported = false;
}

void CameraIsectAction::buildClipVolume(const ePoint3& eye, const ePoint3& lookAt, bool pass) {
  // Nine square roots and divisions: six builds a frame, two of three the same.
  if (_volumeBuilt && pass == _volumePass && sameBits(eye, _eye) && sameBits(lookAt, _lookAt)) return;
  _volumeBuilt = true;
  _volumePass = pass;
  _eye = eye;
  _lookAt = lookAt;
  D = lookAt - eye;
  f = D.normalized();
  s = cross(kUp, f).normalized();
  u = cross(f, s).normalized();
  _eyePlane = ePoint4(f, -dot(f, eye));
  eyeDistance = (eye - lookAt).length();
  splitPlane = ePoint4(s, -dot(s, lookAt));
  backDepth = pass ? 36 : 30;
  const float g = backDepth;
  const auto behind = [&](float a, float b) { return eye + s * (kRadius * a) + u * (kRadius * b) - f * g; };
  const ePoint3 lookPos = lookAt + s * kRadius, lookNeg = lookAt - s * kRadius;
  const ePoint3 lowPos = lookPos - kUp * 0.01f, lowNeg = lookNeg - kUp * 0.01f;
  // Half way from the back square's centre to the look edge lies inside every plane.
  const ePoint3 inside = (eye - f * g + lookAt) * 0.5f;
  const ePoint3 backPosLow = behind(1, -1), backPosHigh = behind(1, 1), backNegHigh = behind(-1, 1),
                backNegLow = behind(-1, -1);
  // Lower, upper, the sides, back and front; the last two lanes of the
  // second four repeat back and front.
  planesThrough(planes, 4, {lowPos, backPosHigh, lookPos, lookNeg}, {lowNeg, lookPos, lowPos, lowNeg},
                {backPosLow, lookNeg, backPosHigh, backNegHigh}, inside);
  planesThrough(planes + 4, 2, {backPosLow, lookPos, backPosLow, lookPos}, {backPosHigh, lookNeg, backPosHigh, lookNeg},
                {backNegLow, lowPos, backNegLow, lowPos}, inside);
  nearOnlyPlane = ePoint4(-planes[4].x, -planes[4].y, -planes[4].z, -planes[4].w + kNearOnlyDepth);
}

// ---- the query

int32_t CameraIsectAction::visitTriMesh(eTriMesh* mesh) {
  meshIsNoCamera = (mesh->_noCollide & NO_CAMERA) != 0;
  const int32_t r = eIsectAction::visitTriMesh(mesh);
  meshIsNoCamera = false;
  return r;
}

int32_t CameraIsectAction::skipMesh(eTriMesh* mesh) {
  if (const int32_t r = eIsectAction::skipMesh(mesh)) return r;
  const eMaterial* material = mesh->getMaterial();
  if (skipWater && material && (material->_surface.pp & PP_WATER)) return 1;
  eTransform* parent = mesh->getParentTransform();
  _meshWorld = parent ? parent->getWorld() : eSRP::identity();
  _meshInWorld = _meshWorld == eSRP::identity();
  return 0;
}

int32_t CameraIsectAction::visitItemNode(eQueryGadget* gadget) {
  return gadget->getHeroResponse() ? walkBoxTree(gadget->getMesh()) : 0;
}

int32_t CameraIsectAction::visitCylNode(eCylNode* node) {
  if (const int32_t r = skipCylNode(node)) return r;
  if (node->_noCollide & NO_CAMERA) return 0;
  const float scale = std::fabs(_nodeSRP.scale);
  const float r = node->_radius * scale, height = node->_height * scale;
  const ePoint3 base = _nodeSRP.position;
  const ePoint3 axis = _nodeSRP.rotation.rotate(ePoint3(0, 0, 1));
  // The axis point closest to the line of sight, clamped to the segment.
  const ePoint3 w = base - _eye;
  const float b = dot(axis, f), d = dot(axis, w), e = dot(f, w);
  const float denominator = 1 - b * b;
  float h = denominator > 1e-6f ? (b * e - d) / denominator : 0;
  if (h <= -r || h >= height + r) return 0;
  h = clamp(h, 0, height);
  addObstaclePush(base + axis * h, r);
  return 0;
}

int32_t CameraIsectAction::visitSphNode(eSphNode* node) {
  if (const int32_t r = skipSphNode(node)) return r;
  if (node->_noCollide & NO_CAMERA) return 0;
  addObstaclePush(_nodeSRP.position, node->_radius * std::fabs(_nodeSRP.scale));
  return 0;
}

namespace {

using tightwalk::Floats;
using tightwalk::Masks;
using tightwalk::slots;

// The local box's test, and for a mesh in world space each clip plane's:
// a slot whose box lies clearly outside one plane holds only triangles
// that outsideAPlane drops, so the walk skips it. A thin wedge seen from
// above the ground leaves out most of the ground its box holds. The margin
// holds outsideAPlane's own for any point of the tree's box, and the
// rounding of both sides' sums many times over. While the polygon list is
// full every triangle the box meets is met, as the overflow report asks.
class CameraWedgeMeets {
 public:
  CameraWedgeMeets(const eTightTree& tight, const eBox3& box, const ePoint4 (&planes)[6], bool inWorld,
                   const int32_t& polygonCount)
      : _box(tight, box), _planeCount(inWorld ? 6 : 0), _polygonCount(polygonCount) {
    const ePoint3 far = tight.origin + ePoint3(65535 / tight.scale.x, 65535 / tight.scale.y, 65535 / tight.scale.z);
    float size = 1;
    for (const float c : {tight.origin.x, tight.origin.y, tight.origin.z, far.x, far.y, far.z})
      size = std::max(size, std::fabs(c));
    const float scale[3] = {tight.scale.x, tight.scale.y, tight.scale.z};
    for (int32_t i = 0; i < _planeCount; ++i) {
      const ePoint4& plane = planes[i];
      const float n[3] = {plane.x, plane.y, plane.z};
      // A grid point g is at origin + g / scale: the plane over the grid.
      for (int32_t axis = 0; axis < 3; ++axis) {
        _slope[i][axis] = n[axis] / scale[axis];
        _nearHigh[i][axis] = _slope[i][axis] >= 0;
      }
      _offset[i] = dot(plane.xyz(), tight.origin) + plane.w;
      _outside[i] = -2e-4f * (size + std::fabs(plane.w));
    }
  }

  uint32_t operator()(const eTightNode& node) const {
    uint32_t hits = _box(node);
    if (!hits || _polygonCount == kMaxPolygons) return hits;
    Floats low[3], high[3];
    for (int32_t axis = 0; axis < 3; ++axis) {
      low[axis] = slots(node.low[axis]);
      high[axis] = slots(node.high[axis]);
    }
    for (int32_t i = 0; i < _planeCount && hits; ++i) {
      // The distance of each slot's corner farthest inside the plane.
      Floats d = Floats{} + _offset[i];
      for (int32_t axis = 0; axis < 3; ++axis) d += (_nearHigh[i][axis] ? high[axis] : low[axis]) * _slope[i][axis];
      hits &= ~tightwalk::bits(d < _outside[i]);
    }
    return hits;
  }

 private:
  tightwalk::BoxMeets _box;
  int32_t _planeCount;
  const int32_t& _polygonCount;
  float _slope[6][3], _offset[6], _outside[6];
  bool _nearHigh[6][3];
};

}  // namespace

int32_t CameraIsectAction::walkBoxTree(eTriMesh* mesh) {
  const eGeoSet* set = mesh->getGeoSet();
  const eTightTree* tight = set ? currentTightTree(*set) : nullptr;
  if (!tight) return eIsectAction::walkBoxTree(mesh);
  if (const int32_t r = skipMesh(mesh)) return r;
  enterSpaceOf(mesh);
  return tightwalk::walk(*this, mesh, *set, *tight,
                         CameraWedgeMeets(*tight, _localBox, planes, _meshInWorld, _polygonCount));
}

void CameraIsectAction::computeLocalBox() {
  const ePoint3 far = meshIsNoCamera ? _eye + f * kNearOnlyDepth : _lookAt;
  // A mesh in world space, as most level meshes are, takes the points as
  // they are: the identity's inverse moves no finite point, only the signs
  // of zeros, which the grown box does not keep. Two rotations a response.
  const bool finite = std::isfinite(_eye.x + _eye.y + _eye.z + far.x + far.y + far.z);
  ePoint3 a = _eye, b = far;
  if (!finite || !(_nodeSRP == eSRP::identity())) {
    const eSRP inverse = _nodeSRP.inverse();
    a = inverse.transformPoint(_eye);
    b = inverse.transformPoint(far);
  }
  const float scale = std::fabs(_nodeSRP.scale);
  const float grow = scale == 0 ? 1 : kBoxGrowth / scale;
  _localBox = boxAround(a, b, grow);
}

// Whether all three corners lie clearly outside one clip plane: most
// triangles of the box end here, before the six clips. "Clearly" leaves
// room for the rounding of the points the clips make, which lie between the
// corners: a triangle taken here would have been clipped away.
bool CameraIsectAction::outsideAPlane(const ePoint3 (&corners)[3]) const {
  float size = 1;
  for (const ePoint3& c : corners) size = std::max({size, std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
  const float margin = -size * 1e-4f;
  for (const ePoint4& plane : planes)
    if (distanceTo(plane, corners[0]) < margin && distanceTo(plane, corners[1]) < margin &&
        distanceTo(plane, corners[2]) < margin)
      return true;
  return false;
}

int32_t CameraIsectAction::processTri(eTriMesh* mesh, int32_t a, int32_t, int32_t) {
  ++_triangleCount;
  if (_polygonCount == kMaxPolygons) {
    if (!overflowReported) std::printf("eCameraIsectAction::processTri: overflow\n");
    overflowReported = true;
    return 0;
  }
  CameraPolygon& p = _polygons[_polygonCount];
  p.first = CameraPolygon::kFirstSlot;
  p.count = 3;
  ePoint3 corners[3];
  fetchTriangle(*mesh->getGeoSet(), uint32_t(a), corners);
  for (int32_t i = 0; i < 3; ++i) {
    if (!_meshInWorld) corners[i] = _meshWorld.transformPoint(corners[i]);
    p.v[p.first + i] = {corners[i].x, corners[i].y, corners[i].z, 0};
  }
  if (outsideAPlane(corners)) return 0;
  for (int32_t i = 0; i < 6; ++i)
    if (!clipPolygon(p, planes[i], 1u << i)) return 0;
  if (meshIsNoCamera && !clipPolygon(p, nearOnlyPlane, 0)) return 0;
  if (!p.buildPlane()) return 0;
  int32_t negative = 0, positive = 0;
  p.cutBits = 0;
  for (int32_t i = 0; i < p.count; ++i) {
    const CameraPolygon::Vertex& v = p.at(i);
    if (distanceTo(splitPlane, v.point()) < 0)
      ++negative;
    else
      ++positive;
    p.cutBits |= v.bits;
  }
  if (negative > 0) _listA.refs[_listA.count++] = &p;
  if (positive > 0) _listB.refs[_listB.count++] = &p;
  if (negative > 0 && positive > 0) ++_straddling;
  _all.refs[_all.count++] = &p;
  ++_polygonCount;
  _vertexCount += p.count;
  _cutBits |= p.cutBits;
  if (!p.cutBits) ++_insideCount;
  return 0;
}

void CameraIsectAction::addObstaclePush(const ePoint3& c, float r) {
  const float a = dot(f, c - _eye);
  const ePoint3 p = c - f * a - _eye;
  const float p2 = p.lengthSquared();
  if (a < 0 || a >= eyeDistance - kRadius || p2 > r * r) return;
  if (p2 < 1e-6f) {
    _pushSum[0] += f.x;
    _pushSum[1] += f.y;
    _pushSum[2] += f.z;
    return;
  }
  const float m = std::sqrt((1 - a / eyeDistance) * 0.5f);
  const ePoint3 q = p * (r * m / p2);
  yawPush += dot(q, s);
  pitchPush += dot(q, u);
  _pushSum[0] += q.x;
  _pushSum[1] += q.y;
  _pushSum[2] += q.z;
}

// ---- the moves

void CameraIsectAction::sweepSphere(const ePoint3& from, const ePoint3& d, const CameraPolygon& polygon, float& t) {
  const ePoint3 n = polygon.plane.xyz();
  const float along = dot(n, d);
  if (std::fabs(along) >= 1e-6f) {
    const float d0 = distanceTo(polygon.plane, from);
    const float side = d0 >= 0 ? 1.f : -1.f;
    const float travel = (side * kRadius - d0) / along;
    if (travel >= 0 && travel < t) {
      const ePoint3 contact = from + d * travel - n * (side * kRadius);
      bool inside = true;
      for (int32_t i = 0; i < polygon.count && inside; ++i) {
        const ePoint3 a = polygon.at(i).point(), b = polygon.at((i + 1) % polygon.count).point();
        inside = dot(cross(b - a, contact - a), n) >= 0;
      }
      // A face contact is nearer than any edge or vertex contact.
      if (inside) {
        t = travel;
        return;
      }
    }
  }
  for (int32_t i = 0; i < polygon.count; ++i) {
    const ePoint3 a = polygon.at(i).point(), b = polygon.at((i + 1) % polygon.count).point();
    // The vertex.
    const ePoint3 m = from - a;
    const float half = dot(m, d), c = m.lengthSquared() - kSquaredRadius, disc = half * half - c;
    if (disc >= 0) {
      const float travel = -half - std::sqrt(disc);
      if (travel >= 0 && travel < t) t = travel;
    }
    // The edge: the sphere's centre meets the cylinder of radius 29 around it.
    ePoint3 e = b - a;
    const float length = e.normalizeLen();
    if (length == 0) continue;
    const ePoint3 dd = d - e * dot(d, e), mm = m - e * dot(m, e);
    const float qa = dd.lengthSquared();
    if (qa < 1e-12f) continue;
    const float qb = dot(mm, dd), qc = mm.lengthSquared() - kSquaredRadius, qdisc = qb * qb - qa * qc;
    if (qdisc < 0) continue;
    const float travel = (-qb - std::sqrt(qdisc)) / qa;
    const float h = dot(m + d * travel, e);
    if (travel >= 0 && travel < t && h >= 0 && h <= length) t = travel;
  }
}

bool CameraIsectAction::reduceDistance(ePoint3& out, const ePoint3& start, const PolygonList& set, bool lenient,
                                       float maxDistance) {
  ePoint3 v = start - _lookAt;
  const float current = v.normalizeLen();
  float t = kNoContact;
  for (int32_t i = 0; i < set.count; ++i) sweepSphere(_lookAt, v, *set.refs[i], t);
  const float growth = std::min(4 * dt, 6.f);
  if (t == kNoContact) {
    out = maxDistance > 0 && maxDistance > current ? _lookAt + v * std::min(maxDistance, current + growth) : start;
    return true;
  }
  if (!relaxed && !lenient && t <= kMinFreeDistance) return false;
  if (maxDistance != 0 || t < current) {
    if (maxDistance > 0 && dt > 0 && t < current - 30 * dt) return false;
    float limit = current;
    if (maxDistance > 0) {
      t = std::min(t, current + growth);
      limit = maxDistance;
    }
    out = _lookAt + v * std::min(t, limit);
  } else {
    out = start;
  }
  return true;
}

void CameraIsectAction::yawRotate(ePoint3& out, const ePoint3& start, const PolygonList& set, int32_t mode,
                                  bool backSweep) {
  const ePoint3 toEye = start - _lookAt;
  const float c = horizontalLength(toEye);
  const float r = std::atan2(kRadius, c);
  const float eyeAzimuth = azimuthOf(toEye);
  ePoint3 toLook(-toEye.x, -toEye.y, 0);
  toLook.normalize();
  const ePoint4 front(toLook, -dot(toLook, start)), back(-toLook, dot(toLook, start));
  const ePoint3 k = mode == 2 ? s : -s;
  float angle = 0;
  for (int32_t i = 0; i < set.count; ++i) {
    const CameraPolygon& polygon = *set.refs[i];
    if (polygon.count <= 2) continue;
    CameraPolygon part = polygon;
    if (clipPolygon(part, front, 0)) {
      for (int32_t j = 0; j < part.count; ++j) {
        const float delta = wrapAngle(azimuthOf(part.at(j).point() - _lookAt) - eyeAzimuth);
        angle = mode == 2 ? std::min(angle, delta - r) : std::max(angle, delta + r);
        yawMode = mode;
      }
    }
    part = polygon;
    if (backSweep && clipPolygon(part, back, 0)) {
      float h = kNoContact;
      sweepSphere(start - k * kSweepBack, k, part, h);
      if (h != kNoContact) {
        if (mode == 3) h = -h;
        const float candidate = -std::atan2(kSweepBack - h, c);
        angle = mode == 2 ? std::min(angle, candidate) : std::max(angle, candidate);
      }
    }
  }
  angle = clamp(angle, -2 * r, 2 * r);
  out = _lookAt + turnAbout(toEye, kUp, angle);
}

namespace {

// The elevation of v seen from the look point in the eye's vertical plane.
float elevationFacing(const ePoint3& v, float eyeAzimuth) {
  const ePoint3 w = turnAbout(v, kUp, -eyeAzimuth);
  return std::atan2(w.z, w.y);
}

}  // namespace

void CameraIsectAction::pitchRotateDown(ePoint3& out, const ePoint3& start, const PolygonList& set) {
  const ePoint3 toEye = _eye - _lookAt;
  const float a0 = azimuthOf(toEye), c = horizontalLength(toEye);
  const float top = elevationFacing(toEye + u * kRadius, a0);
  const ePoint4 front(f, -dot(f, start)), back(-f, dot(f, start));
  float angle = 0;
  for (int32_t i = 0; i < set.count; ++i) {
    const CameraPolygon& polygon = *set.refs[i];
    if (polygon.count <= 2) continue;
    CameraPolygon part = polygon;
    if (clipPolygon(part, front, 0))
      for (int32_t j = 0; j < part.count; ++j)
        angle = std::max(angle, top - elevationFacing(part.at(j).point() - _lookAt, a0));
    part = polygon;
    if (clipPolygon(part, back, 0)) {
      float h = kNoContact;
      sweepSphere(start - u * kSweepBack, u, part, h);
      if (h != kNoContact) angle = std::max(angle, -std::atan2(kSweepBack + h, c));
    }
  }
  out = _lookAt + turnAbout(toEye, s, angle);
}

void CameraIsectAction::pitchRotateUp(ePoint3& out, const ePoint3& start, const PolygonList& set) {
  const ePoint3 toEye = _eye - _lookAt;
  const float a0 = azimuthOf(toEye);
  const float bottom = elevationFacing(toEye - u * kRadius, a0);
  const ePoint4 front(f, -dot(f, start));
  float angle = 0;
  for (int32_t i = 0; i < set.count; ++i) {
    if (set.refs[i]->count <= 2) continue;
    CameraPolygon part = *set.refs[i];
    if (clipPolygon(part, front, 0))
      for (int32_t j = 0; j < part.count; ++j)
        angle = std::min(angle, bottom - elevationFacing(part.at(j).point() - _lookAt, a0));
  }
  out = _lookAt + turnAbout(toEye, s, angle);
}

float CameraIsectAction::extentAcross(const PolygonList& set, const ePoint4& plane) const {
  float lo = kNoContact, hi = -kNoContact;
  for (int32_t i = 0; i < set.count; ++i)
    for (int32_t j = 0; j < set.refs[i]->count; ++j) {
      const float d = distanceTo(plane, set.refs[i]->at(j).point());
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  return hi >= lo ? hi - lo : 0;
}

float CameraIsectAction::nearestTo(const PolygonList& set, const ePoint4& plane) const {
  float nearest = kNoContact;
  for (int32_t i = 0; i < set.count; ++i)
    for (int32_t j = 0; j < set.refs[i]->count; ++j)
      nearest = std::min(nearest, distanceTo(plane, set.refs[i]->at(j).point()));
  return nearest;
}

// ---- the choice

// Sets _rc->_type and out for the cut bits of the call; false when the move fails.
bool CameraIsectAction::chooseMove(ePoint3& out, const ePoint3& start) {
  float& type = _rc->_type;
  const uint32_t bits = _cutBits;
  if (!bits) {
    type = RT_NONE;
    out = start;
    return true;
  }
  const bool lower = bits & LOWER, upper = bits & UPPER;
  // One side free: yaw away from the cut side, or pitch when the cut spreads
  // more across the side plane than across the upper plane.
  if (!(bits & SIDE_NEG) || !(bits & SIDE_POS)) {
    const bool right = !(bits & SIDE_NEG);
    const int32_t mode = right ? 2 : 3;
    if (lower && upper) {
      type = right ? RT_YRR_BT : RT_YRL_BT;
      yawRotate(out, start, _all, mode, true);
    } else if (extentAcross(_all, planes[right ? 3 : 2]) > extentAcross(_all, planes[1])) {
      if (lower) {
        type = right ? RT_YRR_PRU : RT_YRL_PRU;
        pitchRotateUp(out, start, _all);
      } else {
        type = right ? RT_YRR_PRD : RT_YRL_PRD;
        pitchRotateDown(out, start, _all);
      }
    } else {
      type = right ? RT_YRR_SIMPLE : RT_YRL_SIMPLE;
      yawRotate(out, start, _all, mode, true);
    }
    return true;
  }
  // Both side planes are cut, so both lists hold the polygons with vertices
  // on them: neither list is empty from here on.
  if (!lower) {
    const float extentA = extentAcross(_listA, splitPlane), extentB = extentAcross(_listB, splitPlane);
    const bool yawLeft = extentB * kListRatio < extentA;
    const bool yawRight = extentB > extentA * kListRatio;
    if (yawLeft || yawRight) {
      // Pitch under the smaller list, then yaw from the pitched eye away from the other.
      PolygonList& pitched = yawLeft ? _listB : _listA;
      PolygonList& yawed = yawLeft ? _listA : _listB;
      type = yawLeft ? RT_PRD_YRL : RT_PRD_YRR;
      ePoint3 eye;
      pitchRotateDown(eye, start, pitched);
      buildClipVolume(eye, _lookAt, firstPass);
      for (int32_t i = 0; i < yawed.count; ++i) clipPolygon(*yawed.refs[i], planes[1], UPPER);
      yawRotate(out, eye, yawed, yawLeft ? 3 : 2, true);
      return true;
    }
    type = RT_PRD;
    pitchRotateDown(out, start, _all);
    buildClipVolume(out, _lookAt, firstPass);
    return true;
  }
  if (!upper) {
    type = RT_PRU;
    pitchRotateUp(out, start, _all);
    buildClipVolume(out, _lookAt, firstPass);
    return true;
  }
  // Squeezed from both sides, above and below.
  bool ok;
  const float nearestA = nearestTo(_listA, planes[5]), nearestB = nearestTo(_listB, planes[5]);
  if (nearestA > nearestB + kSeparation || nearestB > nearestA + kSeparation) {
    const bool right = nearestA > nearestB + kSeparation;
    type = right ? RT_SEP_YRR_RD : RT_SEP_YRL_RD;
    ePoint3 yawed;
    yawRotate(yawed, start, right ? _listB : _listA, right ? 2 : 3, false);
    ok = reduceDistance(out, yawed, right ? _listA : _listB, false, 0);
  } else {
    type = RT_SEP_RD;
    ok = reduceDistance(out, start, _all, true, 0);
  }
  return ok && horizontalLength(out - _lookAt) >= kRadius;
}

bool CameraIsectAction::chooseResponse(ePoint3& outEye, CameraResponse* response, const ePoint3& desiredEye,
                                       const ePoint3& lookBase, eALBox* box, float lookHeight, bool pass, bool water,
                                       float maxDistance, bool relax, float step) {
  const ePoint3 lookAt = lookBase + ePoint3(0, 0, lookHeight);
  dt = step;
  skipWater = water;
  firstPass = pass;
  relaxed = relax;
  _rc = response;
  _polygonCount = _vertexCount = _insideCount = _straddling = _triangleCount = 0;
  _listA.count = _listB.count = _all.count = 0;
  _cutBits = 0;
  yawMode = 0;

  ePoint3 start = desiredEye;
  float autoYaw = 0;
  const float yawVel = response->_yawVel;
  if (yawVel != 0 && dt > 0) {
    const float sign = std::fabs(yawVel) < 0.001f ? 0.f : (yawVel > 0 ? 1.f : -1.f);
    autoYaw = -sign * easeInOut(std::fabs(yawVel), 0.5f, 0.5f) * kAutoYawRate * dt;
    if (response->_yawSum * autoYaw >= 0) start = lookAt + turnAbout(desiredEye - lookAt, kUp, autoYaw);
  }
  buildClipVolume(desiredEye, lookAt, firstPass);
  _queryBox = boxAround(start, lookAt, kBoxGrowth);
  _pushSum[0] = _pushSum[1] = _pushSum[2] = 0;
  yawPush = pitchPush = 0;
  if (box) iterateColliders(box);
  if (isDebugKeyOn(']')) yawPush = pitchPush = 0;
  if (!relaxed && yawPush != 0 && pitchPush != 0) {
    const ePoint3 view = turnAbout(turnAbout(lookAt - start, s, pitchPush * kDegrees), kUp, -3 * yawPush * kDegrees);
    start = lookAt - view;
    buildClipVolume(start, lookAt, firstPass);
  }

  ePoint3 eye = start;
  bool ok = false;
  if (firstPass) {
    response->_type = RT_RD_TUNING;
    ok = reduceDistance(eye, start, _all, false, maxDistance);
  }
  if (!ok) ok = chooseMove(eye, start);

  if (yawMode && dt > 0)
    response->_yawVel =
        yawMode == 2 ? std::min(yawVel + kYawVelRate * dt, 1.f) : std::max(yawVel - kYawVelRate * dt, -1.f);
  else if (response->_yawVel > 0)
    response->_yawVel = std::max(response->_yawVel - kYawVelRate * dt, 0.f);
  else
    response->_yawVel = std::min(response->_yawVel + kYawVelRate * dt, 0.f);

  if (ok) {
    outEye = eye;
    if (horizontalLength(eye - lookAt) > 0.001f) buildClipVolume(eye, lookAt, firstPass);
  } else {
    response->_type = RT_FAIL;
    outEye = start;
  }
  _lastSuccess = ok;
  _lastEye = outEye;
  ++responseCount;
  trianglesVisited += _triangleCount;
  if (isDebugKeyOn('l')) {
    if (!disabledReported) std::printf("cameraCDR disabled.\n");
    disabledReported = true;
    if (theApplication && _drawRegistered != theApplication) {
      theApplication->addPostDrawCallback(this);
      _drawRegistered = theApplication;
    }
    outEye = start;
  }
  debugReport(autoYaw / kDegrees);
  return isDistanceFamily(response->_type);
}

void CameraIsectAction::debugReport(float autoYawDegrees) {
  if (isDebugKeyOn(')')) {
    std::printf("%i tris, %i polys, %i verts, %i polysInside\n", _triangleCount, _polygonCount, _vertexCount,
                _insideCount);
    char clip[7] = "______";
    for (int32_t i = 0; i < 6; ++i)
      if (_cutBits & (1u << i)) clip[i] = "NFRLBT"[i];
    std::printf("CLIP: %s\n", clip);
  }
  if (getDebugKeyCount('\\') % kGraphPages != kGraphPage) return;
  const float values[] = {_rc->_type, 30.f + autoYawDegrees * 5.f, 11.f + _rc->_yawVel * 10.f};
  const char* names[] = {"_rc->_type", "30.f + autoYawDegs * 5.f", "11.f + _rc->_yawVel * 10.f"};
  for (int32_t i = 0; i < 3; ++i) {
    profilerProbes[i] = values[i];
    profilerSeries[i].name = names[i];
  }
}

void CameraIsectAction::postDraw(eDrawContext* context) {
  if (getDebugKeyCount('Z') % kDrawModulus != 1) return;
  context->beginDebugDraw();
  context->beginOrtho2D(-kDrawHalfSize, kDrawHalfSize, -kDrawHalfSize, kDrawHalfSize);
  glPushMatrix();
  // The view direction up the screen (+y), the look point in the middle.
  glRotatef(-std::atan2(-f.x, f.y) / kDegrees, 0, 0, 1);
  glTranslatef(-_lookAt.x, -_lookAt.y, 0);
  for (int32_t i = 0; i < _polygonCount; ++i) {
    const CameraPolygon& p = _polygons[i];
    if (p.cutBits)
      glColor3f(1, 0, 0);
    else
      glColor3f(0, 1, 0);
    glBegin(GL_LINE_LOOP);
    for (int32_t j = 0; j < p.count; ++j) glVertex2f(p.at(j).x, p.at(j).y);
    glEnd();
  }
  // The volume's outline from above: the back square's side edges to the look edge.
  const ePoint3 back = _eye - f * backDepth;
  glColor3f(0, 0, 1);
  glBegin(GL_LINE_LOOP);
  for (const ePoint3& p : {back + s * kRadius, _lookAt + s * kRadius, _lookAt - s * kRadius, back - s * kRadius})
    glVertex2f(p.x, p.y);
  glEnd();
  glColor3f(1, 1, 1);
  glBegin(GL_LINES);
  glVertex2f(_eye.x, _eye.y);
  glVertex2f(_lookAt.x, _lookAt.y);
  glEnd();
  glPopMatrix();
  context->endOrtho2D();
}

bool computeResponse(ePoint3& outEye, CameraResponse* response, const ePoint3& desiredEye, const ePoint3&,
                     const ePoint3& lookBase, const ePoint3&, eALBox* box, float lookHeight, bool firstPass,
                     bool skipWater, float maxDistance, bool relaxed, float dt) {
  return cameraIsectAction().chooseResponse(outEye, response, desiredEye, lookBase, box, lookHeight, firstPass,
                                            skipWater, maxDistance, relaxed, dt);
}

// ---- spherical approach

namespace {

constexpr float kBinaryAngle = 10430.378f;  // 16-bit angle units a radian
constexpr float kAngleRate = 0.17453292f;   // 10 degrees a unit
constexpr float kRadiusRate = 40000;

float approachAngle(float state, float target, float dt) {
  const int32_t from = truncateToInt(double(state * kBinaryAngle)), to = truncateToInt(double(target * kBinaryAngle));
  const int16_t delta = int16_t(uint16_t(uint32_t(to - from) & 0xFFFF));
  const float limit = kAngleRate * dt * kBinaryAngle;
  return state + clamp(float(delta), -limit, limit) / kBinaryAngle;
}

}  // namespace

ePoint3 SphericalApproach::approach(const ePoint3& eye, const ePoint3& lookAt, float dt) {
  const ePoint3 v = eye - lookAt;
  const float h = horizontalLength(v);
  const float targetRadius = v.length(), targetAzimuth = std::atan2(v.y, v.x), targetElevation = std::atan2(v.z, h);
  if (_takeNext) {
    radius = targetRadius;
    azimuth = targetAzimuth;
    elevation = targetElevation;
    _takeNext = false;
  }
  const float step = kRadiusRate * dt;
  radius = std::max(0.f, clamp(targetRadius, radius - step, radius + step));
  azimuth = approachAngle(azimuth, targetAzimuth, dt);
  elevation = approachAngle(elevation, targetElevation, dt);
  const float ce = std::cos(elevation);
  return lookAt +
         ePoint3(radius * ce * std::cos(azimuth), radius * ce * std::sin(azimuth), radius * std::sin(elevation));
}

}  // namespace ecameraCDR
