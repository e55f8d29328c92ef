#pragma once
// A mesh of the actor as its collision shape. General queries skip the mesh
// (its collision-off flag stays set while the gadget lives); a query that
// visits the actor tests it through this gadget. The actor's box takes over
// the mesh's box.
#include "collision/CollisionGadget.h"
#include "core/lang/WeakLink.h"
#include "scene/TriMesh.h"

class eCollisionMesh : public eCollision {
  E_DECLARE_CLASS(eCollisionMesh);

 public:
  // The instance's "findFirst", "meshName" and "meshNameStartsWith", then
  // eCollision's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the mesh (fatal when missing or without a box tree for two or
  // more triangles), turns its general collision off and moves its box to
  // the actor.
  void begin(Actor* actor, State* state) override;
  // The mesh collides with everything again.
  void end(Actor* actor, State* state) override;
  void restart() override;

  eTriMesh* getMesh() override { return _mesh; }
  // The item visit with the mesh's collision on for its length.
  int32_t acceptQuery(eIsectAction* query) override;

  eWeakLink<eTriMesh> _mesh;

 private:
  // The first mesh of the actor's subtree the instance's properties ask for.
  eTriMesh* findMesh(Actor* actor, State* state);
  // The mesh's box gives way to the actor's, which covers the mesh.
  void moveBoxToActor(Actor* actor);
};
