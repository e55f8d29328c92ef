#pragma once
// Segments traced through upright cylinders: the hero query's vertical probe
// through a cylinder node (eTIACyilinderTrace: crossings become probe points,
// or in destroy mode "destroy" for those under the feet), and the sweeps of its
// hull against one (eTraceCylinderAndGetClosest), which keep the hit nearest to
// a reference point in x and y.
#include <cstdint>

#include "collision/Tracer.h"
#include "core/math/Matrix4.h"
#include "core/math/SRP.h"

class eTovikIA;

// The hero query's probe through a cylinder node (the query calls
// visitCylNode with the node). Every crossing is a probe point of the
// target query, sorted into ground, step or ceiling by its height above the
// position. In destroy mode a crossing less than 1 above the position sends
// the node "destroy" through the owner instead, and the others are ignored.
class eTIACyilinderTrace : public eTracer {
 public:
  eTIACyilinderTrace(const ePoint3& from, const ePoint3& to, eTovikIA* target, float x, float y, float z,
                     bool destroyMode);

  // Answers 0: the trace goes on.
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;

  eTovikIA* _target;  // not owned
  ePoint3 _position;  // world; the crossings' heights are measured from it
  bool _destroyMode;
};

// Intersects world segments with one cylinder, given by its node's world
// transform: in the node's space it stands on z = 0 along +z. Of all hits
// the one nearest to the reference point in x and y is kept, whatever its
// height. The fields are the results; a user may clear _found between
// traces to keep only later hits that beat the best distance so far.
class eTraceCylinderAndGetClosest {
 public:
  explicit eTraceCylinderAndGetClosest(const ePoint3& reference) : _reference(reference) {}
  virtual ~eTraceCylinderAndGetClosest() = default;

  void setTransform(const eSRP& world);
  // Every crossing of p-q with the cylinder of the radius and height goes
  // to onHit: the side, then the top and bottom faces.
  void trace(const ePoint3& p, const ePoint3& q, float radius, float height);
  // A crossing in the node's space, with the surface's normal there.
  virtual void onHit(const ePoint3& point, const ePoint3& normal);

  bool _found = false;
  ePoint3 _reference;
  eMatrix4 _toCylinder = eMatrix4::identityMatrix();
  eMatrix4 _toWorld = eMatrix4::identityMatrix();
  ePoint3 _closestPoint;   // world
  ePoint3 _closestNormal;  // world, unit
  float _bestDistance = 99999;
};
