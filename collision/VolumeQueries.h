#pragma once
// Queries whether a volume touches the world: a vertical cylinder
// (eCylinderIsectAction, a character's body), a sphere (eSphereIsectAction:
// projectiles, attack zones, floating things; gadgets that do not answer the
// hero only with _allGadgets), an oriented box (eBoxIsectAction: boards,
// pushable bodies; its callback stops unless find-all is 1), an oriented
// cylinder (eOCylinderIsectAction, the walking physics) and the enemies' body
// query that lists what it touched (eEnemyIA: find-all, the touched list).
// Build one on the stack, set find-all, skip mask, ignored node and owner as
// needed, and run iterateColliders over a collision box. Node, gadget and
// triangle visits answer 1 when they found a contact and find-all is off (so
// the walk stops there), else 0; the contacts reach onHit and onTriHit, which
// here only mark the node being visited as hit.
#include "collision/IsectAction.h"
#include "core/lang/TArray.h"
#include "core/math/Quat.h"

// A visit's answer for a test that found a contact or not.
inline int32_t volumeAnswer(const eIsectAction& query, bool contact) { return contact && !query._findAll ? 1 : 0; }

class eCylinderIsectAction : public eIsectAction {
 public:
  // A vertical cylinder reaching height/2 above and below its centre.
  eCylinderIsectAction(float radius, float height, float x, float y, float z)
      : _radius(radius), _height(height), _centre(x, y, z) {}

  // Both cylinders' axes tested against each other.
  int32_t visitCylNode(eCylNode* node) override;
  int32_t visitSphNode(eSphNode* node) override;
  int32_t visitCollisionCylinder(eQueryGadget* gadget) override;
  int32_t visitCollisionSphere(eQueryGadget* gadget) override;
  void getWorldBox(eBox3& out) override;
  int32_t processTri(eTriMesh* mesh, int32_t a, int32_t b, int32_t c) override;

  float _radius;
  float _height;
  ePoint3 _centre;  // world

 protected:
  // The cylinder as a local cylinder: origin at its base.
  virtual eSRP frame() const;
};

class eSphereIsectAction : public eIsectAction {
 public:
  eSphereIsectAction(float radius, float x, float y, float z) : _radius(radius), _centre(x, y, z) {}

  int32_t visitCylNode(eCylNode* node) override;
  int32_t visitSphNode(eSphNode* node) override;
  // Collision gadgets count only when they answer the hero or _allGadgets is set.
  int32_t visitCollisionCylinder(eQueryGadget* gadget) override;
  int32_t visitCollisionSphere(eQueryGadget* gadget) override;
  void getWorldBox(eBox3& out) override;
  int32_t processTri(eTriMesh* mesh, int32_t a, int32_t b, int32_t c) override;
  // The sphere brought into the node's space, not its box.
  void computeLocalBox() override;
  // A sphere node is tested without its box.
  int32_t skipSphNode(eSphNode* node) override;

  float _radius;
  ePoint3 _centre;  // world
  bool _allGadgets = false;
};

class eBoxIsectAction : public eIsectAction {
 public:
  // The box's extents in its own frame, its world position and its rotation.
  eBoxIsectAction(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float x, float y, float z,
                  float rx, float ry, float rz, float rw)
      : _box{{minX, minY, minZ}, {maxX, maxY, maxZ}}, _rotation(rx, ry, rz, rw), _position(x, y, z) {}

  // Marks the hit and stops the triangle test unless find-all is exactly 1.
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;
  // The box of the placed corners.
  void getWorldBox(eBox3& out) override;
  // The extents of _box centred on _position.
  int32_t processTri(eTriMesh* mesh, int32_t a, int32_t b, int32_t c) override;

  eBox3 _box;
  eQuat _rotation;
  ePoint3 _position;  // world
};

class eOCylinderIsectAction : public eCylinderIsectAction {
 public:
  // The base lies height/2 below the centre in world z, also for a tilted
  // cylinder.
  eOCylinderIsectAction(float radius, float height, float x, float y, float z, float rx, float ry, float rz, float rw)
      : eCylinderIsectAction(radius, height, x, y, z),
        _rotation(rx, ry, rz, rw),
        _frame{_rotation, _centre - ePoint3(0, 0, height / 2), 1} {}

  int32_t visitSphNode(eSphNode* node) override;
  int32_t visitCollisionCylinder(eQueryGadget*) override { return 0; }
  int32_t visitCollisionSphere(eQueryGadget* gadget) override;
  // The box of the cylinder placed by _frame.
  void getWorldBox(eBox3& out) override;
  int32_t processTri(eTriMesh* mesh, int32_t a, int32_t b, int32_t c) override;

  eQuat _rotation;
  eSRP _frame;  // the local cylinder: axis +z from the origin, z from 0 to height

 protected:
  eSRP frame() const override { return _frame; }
};

// The enemies' body query: every contact is collected (find-all), nodes
// that do not collide with others' movement are skipped, and the meshes and
// actors visited while the current collider has hit are listed. Only this
// list allocates.
class eEnemyIA : public eCylinderIsectAction {
 public:
  eEnemyIA(float radius, float height, float x, float y, float z);

  int32_t visitTriMesh(eTriMesh* mesh) override;
  int32_t visitActor(ePivot* actor) override;
  // Empties the list first.
  int32_t iterateColliders(eALBox* box) override;

  TArray<eNode*> _touched;
};
