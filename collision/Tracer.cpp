#include "collision/Tracer.h"

#include <cmath>
#include <iostream>

#include "collision/BoxTree.h"
#include "collision/ShapeTests.h"
#include "collision/TightTree.h"
#include "collision/TightWalk.h"
#include "core/math/Matrix4.h"
#include "render/DebugDraw.h"
#include "render/Material.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"

namespace {

// The inside test is watertight: a segment through an edge or corner shared
// by triangles of a mesh meets at least one of them. It runs in the
// segment's own frame: the corners relative to its start, sheared so that
// the segment runs along its longest axis, are seen along that axis. Each
// corner lands on one float point there, whichever triangle it is read
// for, and the edge functions of float points are exact in double (the
// products need 48 bits). So every edge has one sign for all triangles that
// share it, and a point on it or on a corner is inside.
class SegmentFrame {
 public:
  SegmentFrame(const ePoint3& from, const ePoint3& to) {
    const double d[3] = {double(to.x) - from.x, double(to.y) - from.y, double(to.z) - from.z};
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    _along = ax > ay && ax > az ? 0 : ay > az ? 1 : 2;
    _u = (_along + 1) % 3;
    _v = (_along + 2) % 3;
    _from[0] = from.x;
    _from[1] = from.y;
    _from[2] = from.z;
    _shearU = d[_u] / d[_along];
    _shearV = d[_v] / d[_along];
  }

  // Where the segment's line meets the triangle seen along it: edges and
  // corners count as inside, both faces count.
  bool inside(const ePoint3 (&t)[3]) const {
    float u[3], v[3];
    for (int32_t i = 0; i < 3; ++i) {
      const double p[3] = {t[i].x - _from[0], t[i].y - _from[1], t[i].z - _from[2]};
      u[i] = float(p[_u] - _shearU * p[_along]);
      v[i] = float(p[_v] - _shearV * p[_along]);
    }
    const double e0 = edge(u[1], v[1], u[2], v[2]), e1 = edge(u[2], v[2], u[0], v[0]);
    const double e2 = edge(u[0], v[0], u[1], v[1]);
    return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
  }

 private:
  // Twice the signed area of the origin and the points a and b; exchanging
  // a and b negates it exactly.
  static double edge(float au, float av, float bu, float bv) {
    return double(au) * double(bv) - double(av) * double(bu);
  }

  int32_t _along, _u, _v;
  double _from[3];
  double _shearU, _shearV;
};

bool inUnit(float t) { return t >= 0 && t <= 1; }

using tightwalk::bits;
using tightwalk::Floats;
using tightwalk::Masks;
using tightwalk::slots;
using tightwalk::toGrid;

Floats pick(Masks which, Floats yes, Floats no) {
  return Floats((Masks(yes) & which) | (Masks(no) & ~which));
}

// Whether the segment meets each slot's box (a bit per slot), by the parts
// of the segment between each pair of axis planes. The boxes are taken a
// little wider, by a millionth of the segment's coordinates and a hundredth
// of a step, so that rounding never loses a point of the segment that lies
// on a box.
class SegmentMeets {
 public:
  SegmentMeets(const eTightTree& tight, const ePoint3& from, const ePoint3& to) {
    float size = 1;
    for (const float c : {from.x, from.y, from.z, to.x, to.y, to.z}) size = std::fmax(size, std::fabs(c));
    const float f[3] = {from.x, from.y, from.z}, t[3] = {to.x, to.y, to.z};
    const float scale[3] = {tight.scale.x, tight.scale.y, tight.scale.z};
    for (int32_t axis = 0; axis < 3; ++axis) {
      const float a = toGrid(tight, f[axis], axis), b = toGrid(tight, t[axis], axis);
      const float room = size * 1e-6f * scale[axis] + std::fabs(a) * 1e-6f + 0.01f;
      _fromBelowLow[axis] = a + room;
      _fromAboveHigh[axis] = a - room;
      _inverse[axis] = inverse(b - a);
    }
  }

  uint32_t operator()(const eTightNode& node) const {
    Floats near = {0, 0, 0, 0}, far = {1, 1, 1, 1};
    for (int32_t axis = 0; axis < 3; ++axis) {
      const Floats a = (slots(node.low[axis]) - _fromBelowLow[axis]) * _inverse[axis];
      const Floats b = (slots(node.high[axis]) - _fromAboveHigh[axis]) * _inverse[axis];
      const Masks aFirst = a < b;
      const Floats enter = pick(aFirst, a, b), leave = pick(aFirst, b, a);
      near = pick(near < enter, enter, near);
      far = pick(leave < far, leave, far);
    }
    return bits(near <= far);
  }

 private:
  // Finite, so that a start on a plane of an axis the segment does not
  // move along gives 0 instead of a NaN.
  static float inverse(float d) {
    constexpr float kHuge = 1e30f;
    const float i = 1 / d;
    return std::fabs(i) <= kHuge ? i : kHuge;
  }

  float _fromBelowLow[3], _fromAboveHigh[3], _inverse[3];
};

// eVerticalTrace's plain test: the start's x and y inside the box's x-y
// rectangle and the z range of the segment overlapping the box's.
class VerticalMeets {
 public:
  VerticalMeets(const eTightTree& tight, const ePoint3& from, const ePoint3& to)
      : _x(toGrid(tight, from.x, 0)), _y(toGrid(tight, from.y, 1)) {
    const float a = toGrid(tight, from.z, 2), b = toGrid(tight, to.z, 2);
    _low = a < b ? a : b;
    _high = a < b ? b : a;
  }

  uint32_t operator()(const eTightNode& node) const {
    return bits((_x >= slots(node.low[0])) & (_x <= slots(node.high[0])) & (_y >= slots(node.low[1])) &
                (_y <= slots(node.high[1])) & (_high >= slots(node.low[2])) & (_low <= slots(node.high[2])));
  }

 private:
  float _x, _y, _low, _high;
};

}  // namespace

int32_t eTracer::action(eNode* node) {
  if (node->getTypeInfo() != &eTriMesh::typeInfo || node->_noCollide == NO_COLLISION) return TR_CONTINUE;
  return countAndVisitMesh(static_cast<eTriMesh*>(node)) == 2 ? TR_STOP : TR_CONTINUE;
}

int32_t eTracer::onTriHit(const ePoint3&, eNode*, int32_t, const float*) { return 0; }

void eTracer::getWorldBox(eBox3& out) { out = {pointMin(_from, _to), pointMax(_from, _to)}; }

void eTracer::computeLocalBox() {
  const eMatrix4 inverse = _nodeSRP.getInverseMatrix();
  _localFrom = inverse.transformPoint(_from);
  _localTo = inverse.transformPoint(_to);
  _localBox = {pointMin(_localFrom, _localTo), pointMax(_localFrom, _localTo)};
}

bool eTracer::testBox(const eABB& node) {
  ePoint3 entry;
  return clipSegmentToBox(_localFrom, _localTo, eBox3{node.min, node.max}, entry);
}

int32_t eTracer::walkBoxTree(eTriMesh* mesh) { return walkSegment(mesh, false); }

int32_t eTracer::walkSegment(eTriMesh* mesh, bool vertical) {
  const eGeoSet* set = mesh->getGeoSet();
  const eTightTree* tight = set ? currentTightTree(*set) : nullptr;
  if (!tight) return eIsectAction::walkBoxTree(mesh);
  if (const int32_t r = skipMesh(mesh)) return r;
  enterSpaceOf(mesh);
  return vertical ? tightwalk::walk(*this, mesh, *set, *tight, VerticalMeets(*tight, _from, _to))
                  : tightwalk::walk(*this, mesh, *set, *tight, SegmentMeets(*tight, _localFrom, _localTo));
}

int32_t eTracer::processTri(eTriMesh* mesh, int32_t a, int32_t, int32_t) {
  ePoint3 t[3];
  fetchTriangle(*mesh->getGeoSet(), uint32_t(a), t);
  // The side test needs no unit normal: most triangles end here. A
  // degenerate triangle has no sides.
  ePoint3 n = cross(t[1] - t[0], t[2] - t[0]);
  const float offset = -dot(n, t[0]);
  const float dFrom = dot(n, _localFrom) + offset;
  const float dTo = dot(n, _localTo) + offset;
  if (!((dFrom > 0 && dTo < 0) || (dFrom < 0 && dTo > 0))) return 0;
  // Only triangles whose plane the segment crosses pay for the frame: a
  // handful per probe.
  if (!SegmentFrame(_localFrom, _localTo).inside(t)) return 0;
  const ePoint3 p = _localFrom + (_localTo - _localFrom) * (dFrom / (dFrom - dTo));
  const float length = n.normalizeLen();
  const float plane[4] = {n.x, n.y, n.z, offset / length};
  return onTriHit(p, mesh, int32_t(uint32_t(a) & ~eABB::kReversed), plane);
}

int32_t eTracer::reportShapeHit(const ePoint3& p, eNode* node, const ePoint3& n) {
  const float plane[4] = {n.x, n.y, n.z, -dot(n, p)};
  return onTriHit(p, node, -1, plane);
}

ePoint3 eTracer::normalToWorld(const float* normal) const {
  return _nodeSRP.rotation.rotate(ePoint3(normal[0], normal[1], normal[2]));
}

const eSurfaceInfo* eTracer::surfaceOf(eNode* node) {
  const eGeometry* geometry = eKindCast<eGeometry>(node);
  const eMaterial* material = geometry ? geometry->getMaterial() : nullptr;
  return material ? &material->_surface : nullptr;
}

int32_t eTracer::visitCylNode(eCylNode* node) {
  if (const int32_t r = skipCylNode(node)) return r;
  return crossLocalCylinder(*this, _localFrom, _localTo, node->_radius, node->_height, node);
}

int32_t eTracer::visitSphNode(eSphNode* node) {
  if (const int32_t r = skipSphNode(node)) return r;
  const ePoint3 p = _localFrom, d = _localTo - _localFrom;
  const float a = dot(d, d), b = 2 * dot(p, d), c = dot(p, p) - node->_radius * node->_radius;
  const float disc = b * b - 4 * a * c;
  // A segment of no length crosses nothing.
  if (a == 0 || disc < 0) return 0;
  for (const float t : {(std::sqrt(disc) - b) / (2 * a), (-std::sqrt(disc) - b) / (2 * a)}) {
    if (!inUnit(t)) continue;
    const ePoint3 q = p + d * t;
    if (const int32_t r = reportShapeHit(q, node, q.normalized())) return r;
  }
  return 0;
}

int32_t eTracer::countAndVisitMesh(eTriMesh* mesh) {
  ++_objects;
  return visitTriMesh(mesh);
}

void eTracer::resetStats() { _tris = _traces = _objects = _abbNodes = 0; }

eString eTracer::statsText() const {
  if (_traces <= 0) return eString("no traces");
  const float traces = float(_traces);
  return eString::format("%i traces, %i objects [%6.2f o/t], %i tris [%6.2f t/t], %i abb nodes [%6.2f n/t]", _traces,
                         _objects, double(_objects / traces), _tris, double(_tris / traces), _abbNodes,
                         double(_abbNodes / traces));
}

void eTracer::drawStats(int32_t x, int32_t y) { drawScreenText(x, y, statsText().c_str()); }

int32_t eTracer::processTriPoints(const ePoint3&, const ePoint3&, const ePoint3&) {
  std::cout << "WARNING : eTracer::processTri(ePoint3,ePoint3,ePoint3) - nie powiniens tu byc...." << std::endl;
  return 0;
}

int32_t eTracer::traceScene(eNode* root, const ePoint3& from, const ePoint3& to) {
  _from = from;
  _to = to;
  const int32_t r = root->accept(this);
  ++_traces;
  return r;
}

int32_t eTracer::trace(const ePoint3& from, const ePoint3& to) {
  eScene* scene = eScene::getCurrent();
  return scene ? traceScene(scene, from, to) : 0;
}
