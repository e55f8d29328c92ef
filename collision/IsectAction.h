#pragma once
// The base of every narrow-phase collision query (eIsectAction, an
// eTraverseAction and an eNodeVisitor). A query is a stack object: the caller
// sets its shape and options, runs it over a collision box's overlap list
// (iterateColliders), hands it to a subtree (accept) or uses it as a traversal
// action, then reads the result. Nodes are filtered by their enabled flag and
// no-collide word; group visits leave children with their own box to the
// overlap lists; actors are visited through their collision gadgets
// (acceptCollisionsHook), then their subtree, touches reported for the actor
// alone (reportTouch); the query's world box is brought into each tested node's
// space, and mesh box trees are walked down to the triangles in the mesh's
// space with a fixed stack (walkBoxTree), which the concrete query tests in
// processTri; the hit callbacks. Visits answer 0 go on, 1 this node hit (or was
// skipped), 2 stop the whole query. clipSegmentToBox; eQueryGadget, what the
// queries read of a collision gadget.
#include <cstdint>

#include "core/lang/GeoArray.h"
#include "core/math/Box3.h"
#include "core/math/SRP.h"
#include "scene/NodeVisitor.h"
#include "scene/TraverseAction.h"

class Actor;
class Gadget;
class eALBox;
class eGeometry;

// A collision gadget of an actor as the queries see it; the gadgets
// implement it.
class eQueryGadget {
 public:
  virtual void getPosition(ePoint3& out) = 0;  // world position of the shape
  virtual float getRadius() = 0;
  virtual float getHeight() = 0;
  virtual bool getHeroResponse() = 0;
  virtual bool canStandOn() = 0;
  virtual void markHit(int32_t bits) = 0;
  virtual eTriMesh* getMesh() = 0;  // the mesh of a mesh gadget

 protected:
  ~eQueryGadget() = default;
};

class eIsectAction : public eTraverseAction, public eNodeVisitor {
 public:
  // Bits of the no-collide word used as skip masks; 255 means no collision at all.
  enum NoCollide : int32_t { NO_CAMERA = 16, NO_HERO = 32, NO_COLLIDE = 64, NO_OTHERS = 128, NO_COLLISION = 255 };

  eIsectAction() = default;
  eIsectAction(const eIsectAction&) = delete;
  eIsectAction& operator=(const eIsectAction&) = delete;
  virtual ~eIsectAction() = default;

  // As a traversal action: the node's accept with this query.
  int32_t action(eNode* node) override;
  // Hit callbacks: mark the node being visited as hit.
  virtual int32_t onHit(const ePoint3& point);
  // tri: the triangle reference, -1 for other contacts; normal: at least
  // three floats (a triangle's plane: normal, then offset).
  virtual int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal);

  int32_t visitTriMesh(eTriMesh* mesh) override;
  int32_t visitGroup(eGroup* group) override;
  int32_t visitTransform(eTransform* transform) override;
  int32_t visitPivot(ePivot* pivot) override;
  // An actor that has its collision gadget (only Actor::accept calls it): its
  // active collision gadgets answer first, then, when none stopped the visit,
  // its subtree as a pivot's; the owner hears of the actor as one node.
  int32_t visitActor(ePivot* actor) override;
  virtual int32_t visitCollisionCylinder(eQueryGadget*) { return 0; }
  virtual int32_t visitCollisionSphere(eQueryGadget*) { return 0; }
  virtual int32_t visitItemNode(eQueryGadget* gadget);

  // Visits the nodes of the box's overlap list in order; answers whether any hit.
  virtual int32_t iterateColliders(eALBox* box);
  // The world box enclosing the query's shape.
  virtual void getWorldBox(eBox3& out) = 0;
  virtual int32_t walkBoxTree(eTriMesh* mesh);
  // Tests one triangle: a, b, c are the triangle reference and the two after it.
  virtual int32_t processTri(eTriMesh* mesh, int32_t a, int32_t b, int32_t c) = 0;
  // Strict overlap of a tree node's box with the local box.
  virtual bool testBox(const eABB& node);
  // The world box brought into the space of _nodeSRP.
  virtual void computeLocalBox();

  // Filters: nonzero skips the node.
  virtual int32_t skipNode(eNode* node);
  virtual int32_t skipMesh(eTriMesh* mesh);
  virtual int32_t skipActor(Actor* actor);
  virtual int32_t skipGroup(eGroup* group);
  // Also skips shape nodes whose own box misses the query in their space.
  virtual int32_t skipCylNode(eCylNode* node);
  virtual int32_t skipSphNode(eSphNode* node);

  void setOwner(eNode* owner) { _owner = owner; }
  void setSkipFlags(int32_t mask) { _skipFlags = mask; }
  void clearHits();
  bool hasHit() const { return _hit; }
  void setNodeTransform(const eSRP& world) { _nodeSRP = world; }
  // The node's touching state (_hitNow) to the owner's box; inside an actor
  // only the actor itself reports.
  void reportTouch(eNode* node);

  // Runs the query over the collision gadgets that an actor's collision
  // gadget holds: each active one answers its visit, and 1 or 2 ends the
  // list with that answer; 0 otherwise. Installed by the collision gadgets;
  // until then an actor has no gadget list and is visited as a pivot.
  static int32_t (*acceptCollisionsHook)(Gadget* actorCollision, eIsectAction* query);

  int32_t _findAll = 0;  // nonzero: keep going after a hit
  bool _hit = false;     // some node hit during the query
  bool _hitNow = false;  // the node being visited hit
  eBox3 _localBox;
  eSRP _nodeSRP;
  eNode* _owner = nullptr;  // receives touch reports on its box; null: none
  int32_t _skipFlags = 0;
  eNode* _ignored = nullptr;  // never visited
  Actor* _currentActor = nullptr;

 protected:
  // Whether iterateColliders visits a node of the overlap list at all.
  virtual bool colliderMatters(eNode*) { return true; }
  // The nearest transform ancestor's world transform, then the local box.
  void enterSpaceOf(eNode* node);

 private:
  int32_t skipShapeNode(eGeometry* node);
};

// Cohen-Sutherland clipping of the segment a-b to the box: false when it
// misses, else the point where it enters the box (a itself when inside).
bool clipSegmentToBox(const ePoint3& a, const ePoint3& b, const eBox3& box, ePoint3& out);
