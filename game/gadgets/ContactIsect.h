#pragma once
// The contact test of a thrown object: a sphere query that keeps the first
// contact it meets (point and a normal facing the sphere's centre) and notes
// water apart, since water never stops the object. Cylinder nodes never stop
// it either; a destroyable one it meets is told "destroy" by the query's
// owner. Built on the stack for each sample point of a flight step.
#include <cstdint>

#include "collision/VolumeQueries.h"
#include "core/math/Point.h"

class eContactIsectAction : public eSphereIsectAction {
 public:
  eContactIsectAction(float radius, const ePoint3& centre) : eSphereIsectAction(radius, centre.x, centre.y, centre.z) {}

  // A primitive's point: the normal runs from it to the centre (zero when the
  // point is the centre).
  int32_t onHit(const ePoint3& point) override;
  // A water mesh sets only _water; any other triangle is a contact.
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;
  int32_t visitCylNode(eCylNode* node) override;
  // _water belongs to the node about to be visited.
  int32_t skipNode(eNode* node) override;

  bool _contact = false;
  bool _water = false;
  ePoint3 _contactNormal;
  ePoint3 _contactPoint;
};
