#pragma once
// Pushes a sphere out of the level (eSphereResponseIA): a sphere query that
// builds one contact record per triangle (face, edge or corner), cylinder or
// sphere it touches and resolves them, largest distance first (stable, NaN
// last), into a push-out that moves the centre clear of all of them, a later
// push that opposes the earlier ones losing its part along them. Per step:
// begin with the sphere, set the owner (and an ignored node), exclude surface
// kinds from the second pass as needed, iterateColliders over the mover's
// collision box, resolve, then add getPushOut to the position (zero under debug
// key ']'). Up to 16 contacts are kept; a further one is examined in a
// seventeenth slot and dropped. It is an eMaterialService: kinds left out of
// the second pass are not met, hurting ones are met but not listed. Mirroring
// transforms keep faces, their insides and shape normals facing out; a centre
// on a cylinder's axis or at a sphere's centre hits without a record.
#include <cstdint>

#include "collision/MaterialService.h"
#include "collision/VolumeQueries.h"

class eSphereResponseIA : public eSphereIsectAction, public eMaterialService {
 public:
  enum Kind : int32_t { NONE = 0, CUT_TRI = 1, CUT_EDGE = 2, V_INSIDE = 3, CYLINDER = 4, SPHERE = 5 };
  static constexpr int32_t kMaxContacts = 16;

  struct Contact {
    float plane[4] = {};  // unit normal, then d: normal . p + d = 0 on the plane
    float edgePlanes[3][4] = {};
    ePoint3 corners[3];  // world
    // The plane distance at which the centre just touches the feature.
    float optimalDistance = 0;
    // The centre's signed plane distance when the contact was made.
    float distance = 0;
    int32_t kind = NONE;

    ePoint3 normal() const { return ePoint3(plane[0], plane[1], plane[2]); }
    float planeDistance(const ePoint3& p) const { return dot(normal(), p) + plane[3]; }
    // Where a sphere of the radius centred at c touches the triangle: sets
    // kind, distance and optimal distance; false when it does not.
    bool classify(const ePoint3& c, float radius);

   private:
    bool edgeTest(const ePoint3& c, float radius, float inPlaneDistance, const ePoint3& a, const ePoint3& b);
  };

  eSphereResponseIA() : eSphereIsectAction(0, 0, 0, 0) {}

  // A new sphere: no contacts, no push, nothing touched, every collider walked.
  void begin(float radius, float x, float y, float z);
  // The contacts, largest distance first, turned into the push-out.
  void resolve();
  // Zero while the debug key ']' is on.
  ePoint3 getPushOut() const;

  int32_t visitTriMesh(eTriMesh* mesh) override;
  int32_t visitCylNode(eCylNode* node) override;
  int32_t visitSphNode(eSphNode* node) override;
  int32_t visitCollisionCylinder(eQueryGadget* gadget) override;
  int32_t visitCollisionSphere(eQueryGadget* gadget) override;
  // A collision mesh: solid as its heroResponse says.
  int32_t visitItemNode(eQueryGadget* gadget) override;
  int32_t processTri(eTriMesh* mesh, int32_t a, int32_t b, int32_t c) override;
  // Also the sphere in the node's space.
  void computeLocalBox() override;

  int32_t _contactCount = 0;
  // 0 to 15 the list; 16 the work slot of a contact that finds the list full.
  Contact _contacts[kMaxContacts + 1];
  ePoint3 _pushOut;
  bool _pushProjected = false;  // a later push was cut against the earlier ones
  // The normalised sum of the contact normals, made by resolve when a push
  // was cut.
  ePoint3 _meanNormal;
  bool _solid = true;  // contacts of a non-solid node or gadget are not listed
  ePoint3 _localCentre;
  float _localRadius = 0;

 private:
  // The node's surface: answers false when the second pass leaves it out;
  // a hurting surface is not solid.
  bool enterSurfaceOf(eNode* node);
  void leaveNode(eNode* node);
  Contact& workSlot() { return _contacts[_contactCount < kMaxContacts ? _contactCount : kMaxContacts]; }
  // Lists the work slot when solid and there is room.
  void keep();
  bool sphereTest(const ePoint3& centre, float radius);
  // The cylinder standing on the origin of _nodeSRP.
  bool cylinderTest(float radius, float height);
};
