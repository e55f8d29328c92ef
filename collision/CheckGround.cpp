/*
 * Keeps the highest non-water triangle hit of a trace, in world space; the enemy probe also skips
 * its own actor and every mesh whose parent chain reaches it.
 */
#include "collision/CheckGround.h"

#include "jix/Actor.h"
#include "render/SurfaceInfo.h"
#include "scene/TriMesh.h"

int32_t eCheckGround::onTriHit(const ePoint3& point, eNode* node, int32_t, const float* normal) {
  const eSurfaceInfo* surface = surfaceOf(node);
  if (surface && (surface->pp & PP_WATER)) return 0;
  const ePoint3 world = toWorld(point);
  // A hit no higher than the kept one, equal z included, is dropped.
  if (_found && _point.z >= world.z) return 0;
  _point = world;
  _normal = normalToWorld(normal);
  _found = true;
  return 0;
}

int32_t eEnemyCheckGround::visitActor(ePivot* actor) {
  return actor == _self ? 0 : eCheckGround::visitActor(actor);
}

int32_t eEnemyCheckGround::skipMesh(eTriMesh* mesh) {
  for (const eNode* n = mesh; n; n = n->getParent())
    if (n == _self) return 1;
  return eCheckGround::skipMesh(mesh);
}
