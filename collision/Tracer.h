#pragma once
// Segment queries: where a straight segment from _from to _to meets the
// world. A tracer tests mesh triangles by a strict plane crossing and a
// watertight inside test, and cylinder and sphere nodes analytically, in
// each node's own space, and hands every crossing to onTriHit; this base
// records nothing, its subclasses decide what a crossing means. Run one
// through traceScene (a subtree), iterateColliders (a box's overlap list)
// or as a traversal action (meshes only). A trace allocates nothing.
//
// The statistics line is drawStats. Triangles are tested in the segment's
// sheared frame (corners rounded once to float there, edge functions exact in
// double: a segment through a shared edge or corner never falls through the
// mesh).
#include <cstdint>

#include "collision/IsectAction.h"
#include "core/lang/String.h"

struct eSurfaceInfo;

class eTracer : public eIsectAction {
 public:
  // As a traversal action: plain triangle meshes that collide go to
  // countAndVisitMesh; only an answer of 2 ends the walk.
  int32_t action(eNode* node) override;
  // Records nothing.
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;
  // A vertical cylinder standing on the node's origin: the side, then the
  // top and bottom caps.
  int32_t visitCylNode(eCylNode* node) override;
  int32_t visitSphNode(eSphNode* node) override;
  void getWorldBox(eBox3& out) override;
  // Both faces count; a segment ending on the plane or lying in it misses;
  // points on an edge are inside, and a segment through an edge or corner
  // that triangles of the mesh share crosses at least one of them.
  int32_t processTri(eTriMesh* mesh, int32_t a, int32_t b, int32_t c) override;
  // A tree node is entered when the local segment meets its box.
  bool testBox(const eABB& node) override;
  // Reads the set's tight boxes (TightTree.h) when it has current ones,
  // meeting the same triangles in the same order as the stored tree's walk
  // with testBox; else that walk. A subclass that changes testBox overrides
  // this as well.
  int32_t walkBoxTree(eTriMesh* mesh) override;
  // The segment in the space of _nodeSRP, and its box.
  void computeLocalBox() override;

  virtual int32_t countAndVisitMesh(eTriMesh* mesh);
  virtual void resetStats();
  // The statistics line at the window position (pixels from the left and
  // bottom edges).
  virtual void drawStats(int32_t x, int32_t y);
  // Not meant to be reached: warns on the console and answers 0.
  virtual int32_t processTriPoints(const ePoint3& a, const ePoint3& b, const ePoint3& c);

  // accept of the root with the segment; counts the trace.
  int32_t traceScene(eNode* root, const ePoint3& from, const ePoint3& to);
  // traceScene over the current scene (none: nothing is traced).
  int32_t trace(const ePoint3& from, const ePoint3& to);
  // What drawStats writes.
  eString statsText() const;

  int32_t _tris = 0;      // printed, never advanced here
  int32_t _traces = 0;    // traces run through traceScene
  int32_t _objects = 0;   // meshes visited as a traversal action
  int32_t _abbNodes = 0;  // printed, never advanced here
  ePoint3 _from, _to;     // world
  ePoint3 _localFrom, _localTo;

 protected:
  // walkBoxTree; with vertical set the boxes are tested as eVerticalTrace's
  // plain test does.
  int32_t walkSegment(eTriMesh* mesh, bool vertical);
  // onTriHit for a crossing of a shape node at the local point p with the
  // plane of normal n through it; nonzero answers end the node's test.
  int32_t reportShapeHit(const ePoint3& p, eNode* node, const ePoint3& n);
  // A point and a normal of the node being tested, in the world.
  ePoint3 toWorld(const ePoint3& p) const { return _nodeSRP.transformPoint(p); }
  ePoint3 normalToWorld(const float* normal) const;
  // The surface of a geometry node's material; null without one.
  static const eSurfaceInfo* surfaceOf(eNode* node);
};
