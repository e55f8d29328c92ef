#pragma once
// The contact test of a thrown object: a sphere query that keeps the first
// contact it meets (point and a normal facing the sphere's centre) and notes
// water apart, since water never stops the object. Cylinder nodes never stop
// it either; a destroyable one it meets is told "destroy" by the query's
// owner. Sphere nodes and collision gadgets give the point of their surface
// nearest the centre, with the surface's outward normal (the shape tests'
// points do not lie there). Built on the stack for each sample point of a
// flight step.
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
  int32_t visitSphNode(eSphNode* node) override;
  int32_t visitCollisionCylinder(eQueryGadget* gadget) override;
  int32_t visitCollisionSphere(eQueryGadget* gadget) override;
  // _water belongs to the node about to be visited.
  int32_t skipNode(eNode* node) override;

  bool _contact = false;
  bool _water = false;
  ePoint3 _contactNormal;
  ePoint3 _contactPoint;

 private:
  // The contact on a sphere, or on an upright cylinder centred on its position.
  void touchSphere(const ePoint3& centre, float radius);
  void touchCylinder(const ePoint3& centre, float radius, float height);
};
