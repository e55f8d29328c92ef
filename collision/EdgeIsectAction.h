#pragma once
// The ledge test of a jump (eEdgeIsectAction): which edge of the edge nodes
// (eGeoEdge segments) crosses the jump's grab zone (drawn under debug key 'w').
// The query frame maps a world point W to inverse(_rotation) applied to (W -
// _position), minus _offset; an edge grabs when it runs across the frame's x =
// 0 plane from x <= -10 to x >= 10 and crosses it within _radius of the frame's
// origin. Meshes and actors are passed over; the first grabbing edge ends the
// query.
#include "collision/IsectAction.h"

class eDrawContext;

class eEdgeIsectAction : public eIsectAction {
 public:
  // Segments (0, 1), (2, 3), ... of the node; a grab answers 2.
  int32_t visitGeoEdge(eGeoEdge* edge) override;
  int32_t visitTriMesh(eTriMesh*) override { return 0; }
  int32_t visitActor(ePivot*) override { return 0; }
  // Far beyond any level.
  void getWorldBox(eBox3& out) override;
  int32_t processTri(eTriMesh*, int32_t, int32_t, int32_t) override { return 0; }
  // The grab zone as a white wire cylinder while the debug key 'w' is on.
  void drawDebug(eDrawContext& context);

  float _radius = 0;
  ePoint3 _position;
  ePoint3 _offset;
  eQuat _rotation = eQuat::identity();
  ePoint3 _hitPoint;   // the grab point in the edge node's space
  ePoint3 _edgeStart;  // the grabbed segment as the edge node stores it,
  ePoint3 _edgeEnd;    // ordered with _edgeNormal
  ePoint3 _edgeNormal;  // world, horizontal, facing the query
  eNode* _edgeNode = nullptr;
  bool _found = false;

 private:
  bool grab(eGeoEdge* edge, const ePoint3& a, const ePoint3& b);
  ePoint3 toFrame(const ePoint3& world) const;
};
