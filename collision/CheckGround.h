#pragma once
// The highest ground a segment crosses, water left out (eCheckGround); equal
// heights keep the first crossing. The enemies' probe (eEnemyCheckGround) never
// sees its own actor nor a mesh under it and skips what does not collide with
// others' movement.
#include "collision/Tracer.h"

class eCheckGround : public eTracer {
 public:
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;

  bool _found = false;
  ePoint3 _point;   // world
  ePoint3 _normal;  // world
};

class eEnemyCheckGround : public eCheckGround {
 public:
  eEnemyCheckGround() { setSkipFlags(NO_COLLIDE); }
  int32_t visitActor(ePivot* actor) override;
  // Also the enemy's own meshes: before the actor has a box of its own they
  // have theirs and are listed without it.
  int32_t skipMesh(eTriMesh* mesh) override;

  Actor* _self = nullptr;  // the enemy that owns the probe
};
