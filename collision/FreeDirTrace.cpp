/*
 * Implements the free-direction traces. onTriHit sorts each crossing into ceiling or ground
 * against the limits, and colliderMatters prunes colliders by their box heights. The vertical
 * trace uses a plain box test for meshes in world space. traceVerticalNoCollision runs one such
 * probe for the level preparation.
 */
#include "collision/FreeDirTrace.h"

#include "collision/ALBox.h"
#include "render/SurfaceInfo.h"
#include "scene/LevelPrep.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"

int32_t eFreeDirTrace::onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) {
  const ePoint3 world = toWorld(point);
  const eSurfaceInfo* surface = surfaceOf(node);
  // Without a surface the type is 0, which still counts as found, since only -1 means none.
  const int32_t pp = surface ? int32_t(surface->pp) : 0;
  if (world.z > _ceilingLimit) {
    // Keeps the lowest ceiling: with limit 10, crossings at 15 and then 12 leave 12.
    if (!hasCeiling() || world.z < _ceilingPoint.z) {
      _ceilingPoint = world;
      _ceilingNormal = normalToWorld(normal);
      _ceilingTri = tri;
      _ceilingNode = node;
      _ceilingType = pp;
    }
    return 0;
  }
  // The water and hurt filters apply only to a crossing that would beat the current ground, so a
  // skipped crossing leaves the previous ground in place.
  if (world.z < _groundLimit && (!hasGround() || world.z > _groundPoint.z)) {
    if ((uint32_t(pp) & PP_WATER) && _skipWater) return 0;
    if ((uint32_t(pp) & PP_HURTS) && _skipHurt) return 0;
    _groundPoint = world;
    _groundNormal = normalToWorld(normal);
    _groundTri = tri;
    _groundNode = node;
    _groundType = pp;
    _groundSound = surface ? surface->soundTag : 0;
  }
  return 0;
}

void eFreeDirTrace::clearResults() {
  _ceilingType = _groundType = -1;
  _ceilingTri = _groundTri = -1;
  _ceilingNode = _groundNode = nullptr;
  _groundSound = 0;
}

bool eFreeDirTrace::colliderMatters(eNode* node) {
  const eALBox* box = node->getALBox();
  if (!box) return true;
  const float low = box->getMin().z, high = box->getMax().z;
  // Ground is wanted if the box reaches below the ground limit, or if a recorded ground lies under
  // the box's top and could be beaten.
  const bool wantGround = _groundLimit > low || (hasGround() && _groundPoint.z < high);
  const bool wantCeiling = _ceilingLimit < high || (hasCeiling() && _ceilingPoint.z > low);
  return wantGround || wantCeiling;
}

int32_t eVerticalTrace::walkBoxTree(eTriMesh* mesh) {
  const eTransform* parent = mesh->getParentTransform();
  // An identity world transform means mesh coordinates are world coordinates, so _from and _to can
  // be tested directly.
  _fastBoxTest = !parent || parent->getWorld() == eSRP::identity();
  return walkSegment(mesh, _fastBoxTest);
}

bool eVerticalTrace::testBox(const eABB& node) {
  if (!_fastBoxTest) return eFreeDirTrace::testBox(node);
  // Only _from's x and y are tested, since a vertical probe shares them with _to; z must overlap
  // the segment's span.
  const float low = _from.z < _to.z ? _from.z : _to.z, high = _from.z < _to.z ? _to.z : _from.z;
  return _from.x >= node.min.x && _from.x <= node.max.x && _from.y >= node.min.y && _from.y <= node.max.y &&
         high >= node.min.z && low <= node.max.z;
}

int32_t eVerticalTraceNoCollisionOnly::skipMesh(eTriMesh* mesh) {
  return mesh->getFlags() & eTriMesh::NF_HIDDEN ? 1 : skipNode(mesh);
}

void traceVerticalNoCollision(eALBox* queryBox, const ePoint3& from, const ePoint3& to, float referenceHeight,
                              eGroundHit& ground, eGroundHit& ceiling) {
  eVerticalTraceNoCollisionOnly trace;
  trace._from = from;
  trace._to = to;
  // Every crossing above the reference height is a ceiling candidate, and every crossing below it
  // a ground candidate.
  trace._groundLimit = trace._ceilingLimit = referenceHeight;
  trace.iterateColliders(queryBox);
  if (trace.hasGround()) ground = {trace._groundNode, trace._groundTri, trace._groundPoint};
  if (trace.hasCeiling()) ceiling = {trace._ceilingNode, trace._ceilingTri, trace._ceilingPoint};
}
