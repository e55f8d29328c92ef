#pragma once
// The ceiling and ground around a point (eFreeDirTrace): every crossing of the
// segment is weighed, the lowest one above _ceilingLimit is the ceiling and the
// highest one below _groundLimit the ground (world heights; crossings between
// the limits are ignored, equal heights keep the first). Water and hurting
// surfaces may be left out of the ground (the filters); colliders are skipped
// by their box heights. A free-direction trace always collects every crossing
// and never ends a query early. Its kinds: eVerticalTrace (the plain box test
// for meshes in world space), eHeroVerticalTrace (the hero's probe, told by its
// physics whether the hero attacks; no class record, as its siblings),
// eVerticalTraceNoCollisionOnly (hidden meshes skipped, collision-off meshes
// found) and traceVerticalNoCollision, the level preparation's probe.
#include <cstdint>

#include "collision/Tracer.h"

class eFreeDirTrace : public eTracer {
 public:
  eFreeDirTrace() { _findAll = 1; }

  // point and normal in the space of the node being tested.
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;
  // Forgets both results.
  void clearResults();
  bool hasCeiling() const { return _ceilingType != -1; }
  bool hasGround() const { return _groundType != -1; }

  int32_t _ceilingType = -1;  // the surface's PP (0 without material), -1: none
  ePoint3 _ceilingPoint;      // world
  ePoint3 _ceilingNormal;     // world
  int32_t _groundType = -1;
  ePoint3 _groundPoint;
  ePoint3 _groundNormal;
  float _ceilingLimit = 0;  // world z
  float _groundLimit = 0;
  bool _skipWater = false;
  bool _skipHurt = false;
  int32_t _ceilingTri = -1;  // triangle reference, -1 for shape nodes and none
  eNode* _ceilingNode = nullptr;
  int32_t _groundTri = -1;
  eNode* _groundNode = nullptr;
  int32_t _groundSound = 0;  // the ground surface's sound tag

 protected:
  // A collider whose box lies wholly between the limits, and cannot beat
  // what is recorded, is not visited.
  bool colliderMatters(eNode* node) override;
};

// A vertical probe: _from and _to share x and y. Meshes already in world
// space are entered by a plain box test instead of the segment clip.
class eVerticalTrace : public eFreeDirTrace {
 public:
  int32_t walkBoxTree(eTriMesh* mesh) override;
  bool testBox(const eABB& node) override;

  bool _fastBoxTest = false;  // the mesh being walked is in world space
};

// The hero's vertical probe. Its physics tells it whether the hero is in
// the middle of an attack, for its own callbacks to read; the trace itself
// finds what eVerticalTrace finds.
class eHeroVerticalTrace : public eVerticalTrace {
 public:
  bool _attacking = false;
};

// The level preparation's ground probe: finds drawn ground whether it
// collides or not, and skips hidden meshes.
class eVerticalTraceNoCollisionOnly : public eVerticalTrace {
 public:
  int32_t skipMesh(eTriMesh* mesh) override;
};

struct eGroundHit;
class eALBox;

// theLevelPrepHooks.traceVertical: an eVerticalTraceNoCollisionOnly over the
// query box's colliders with both limits at referenceHeight.
void traceVerticalNoCollision(eALBox* queryBox, const ePoint3& from, const ePoint3& to, float referenceHeight,
                              eGroundHit& ground, eGroundHit& ceiling);
