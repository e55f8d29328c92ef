#pragma once
// Double dispatch over the node classes: a node's accept hands itself to the
// operation for its class. The collision queries are such visitors. Each
// operation answers 0 unless a visitor overrides it.
#include <cstdint>

class eNode;
class eGeometry;
class eGeoEdge;
class eTriMesh;
class eGroup;
class eTransform;
class ePivot;
class eCylNode;
class eSphNode;

class eNodeVisitor {
 public:
  virtual int32_t visitNode(eNode*) { return 0; }
  virtual int32_t visitGeometry(eGeometry*) { return 0; }
  virtual int32_t visitGeoEdge(eGeoEdge*) { return 0; }
  virtual int32_t visitTriMesh(eTriMesh*) { return 0; }
  virtual int32_t visitGroup(eGroup*) { return 0; }
  virtual int32_t visitTransform(eTransform*) { return 0; }
  virtual int32_t visitPivot(ePivot*) { return 0; }
  // Actors are pivots; an actor visits only while it has its collision.
  virtual int32_t visitActor(ePivot*) { return 0; }
  virtual int32_t visitCylNode(eCylNode*) { return 0; }
  virtual int32_t visitSphNode(eSphNode*) { return 0; }

 protected:
  ~eNodeVisitor() = default;
};
