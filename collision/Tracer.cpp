#include "collision/Tracer.h"

#include <cmath>
#include <iostream>

#include "collision/BoxTree.h"
#include "collision/ShapeTests.h"
#include "core/math/Matrix4.h"
#include "render/DebugDraw.h"
#include "render/Material.h"
#include "scene/Scene.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"

namespace {

// The two coordinates left when the dominant axis is dropped: x gives (y, z),
// y gives (z, x), z gives (x, y).
struct Projected {
  float u, v;
};
Projected project(const ePoint3& p, int32_t axis) {
  return axis == 0 ? Projected{p.y, p.z} : axis == 1 ? Projected{p.z, p.x} : Projected{p.x, p.y};
}

// p on the inner side of the edge x-y of a clockwise triangle, or on the edge.
bool insideEdge(const Projected& p, const Projected& x, const Projected& y) {
  return (p.v - x.v) * (x.u - y.u) >= (p.u - x.u) * (x.v - y.v);
}

bool inUnit(float t) { return t >= 0 && t <= 1; }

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
  const ePoint3 p = _localFrom + (_localTo - _localFrom) * (dFrom / (dFrom - dTo));
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  const int32_t axis = ay <= ax && ax >= az ? 0 : ay >= az && ay >= ax ? 1 : 2;
  const float major = axis == 0 ? n.x : axis == 1 ? n.y : n.z;
  // The corners in the projection wind as the dominant component's sign
  // says; the edge test wants them clockwise.
  const bool turn = major >= 0;
  const Projected A = project(t[turn ? 2 : 0], axis), B = project(t[1], axis), C = project(t[turn ? 0 : 2], axis);
  const Projected P = project(p, axis);
  if (!insideEdge(P, A, B) || !insideEdge(P, B, C) || !insideEdge(P, C, A)) return 0;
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
