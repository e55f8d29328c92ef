#pragma once
// Segments traced through upright cylinders: the hero query's sweeps of its
// hull against a cylinder node keep the hit nearest to a reference point.
#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/SRP.h"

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
