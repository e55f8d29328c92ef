#pragma once
// The validation pass of raw levels: decides for every node whether it must
// be updated each tick (node flag NF_UPDATED, which group updates test),
// fits static collision boxes to their world bounds and bakes constant
// transform controllers into the local transforms. Every visit takes the
// parent's world transform and force (an ancestor moves, so nodes with
// collision boxes must follow) and answers whether the node needs updates.
//
// Classes of later subsystems are told apart by late kinds.
#include "core/math/SRP.h"

class eGeometry;
class eGroup;
class eNode;
class ePivot;
class eTransform;
class eXRefManager;

class eValidateEverything {
 public:
  eValidateEverything() = default;
  eValidateEverything(const eValidateEverything&) = delete;
  eValidateEverything& operator=(const eValidateEverything&) = delete;
  virtual ~eValidateEverything() = default;

  virtual void validate(eNode* root);
  // Something animates its alpha, or something besides its parent holds it.
  virtual bool needsUpdate(eNode* node, const eSRP& world, bool force);
  // Fits the collision box of geometry to its world box; false without one.
  virtual bool updateBox(eGeometry* node, const eSRP& world);
  virtual bool visitSphNode(eGeometry* node, const eSRP& world, bool force);
  virtual bool visitCylNode(eGeometry* node, const eSRP& world, bool force);
  virtual bool visitGeometry(eGeometry* node, const eSRP& world, bool force);
  // A constant controller becomes the local transform and is dropped; true
  // when the controller is animated.
  virtual bool bakeController(eTransform* node);
  virtual bool visitPivot(ePivot* node, const eSRP& world, bool force);
  virtual bool visitActor(ePivot* node, const eSRP& world, bool force);
  virtual bool visitObserver(eTransform* node, const eSRP& world, bool force);
  virtual bool visitListener(eNode* node, const eSRP& world, bool force);
  virtual bool visitMenu(eGroup* node, const eSRP& world, bool force);
  virtual bool visitWSGroup(eGroup* node, const eSRP& world, bool force);
  virtual bool visitSndEmiter(eTransform* node, const eSRP& world, bool force);
  virtual bool visitGroundTest(eNode* node, const eSRP& world, bool force);
  virtual bool visitLight(eNode* node, const eSRP& world, bool force);
  virtual bool visitParticleEmiter(eGroup* node, const eSRP& world, bool force);
  virtual bool visitBillboard(eTransform* node, const eSRP& world, bool force);
  virtual bool visitTransform(eTransform* node, const eSRP& world, bool force);
  virtual bool visitBoxZone(eNode* node, const eSRP& world, bool force);
  virtual bool visitBezierSplineNode(eNode* node, const eSRP& world, bool force);
  virtual bool visitProxy(eTransform* node, const eSRP& world, bool force);
  virtual bool visitXRefProxy(eNode* node, const eSRP& world, bool force);
  // Validates each external scene on its own; the manager itself needs none.
  virtual bool visitXRefManager(eXRefManager* node, const eSRP& world, bool force);
  // Sets or clears each child's NF_UPDATED by its visit's answer.
  virtual bool visitChildren(eGroup* group, const eSRP& world, bool force);

  // Picks the visit by the first class of the dispatch list that the node is.
  bool visit(eNode* node, const eSRP& world, bool force);

  eNode* _root = nullptr;  // not owned
};

void validateEverything(eNode* root);
