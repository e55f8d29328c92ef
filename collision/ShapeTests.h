#pragma once
// Exact tests of spheres, cylinders and boxes against one mesh triangle and
// against each other, shared by every volume query. Each routine reports the
// contacts it finds through the query's callbacks: onHit with one point, or
// onTriHit with the point, the node, the triangle reference (-1 when the
// contact is not a triangle) and the plane (normal, then offset).
// PrimitiveTests.cpp: spheres and vertical or local cylinders against each
// other, a segment against a local cylinder (crossLocalCylinder hands its
// crossings to any eCylinderCrossings). TriangleTests.cpp: vertical and local
// cylinders, spheres and oriented boxes against one mesh triangle, in their own
// working frames.
//
// A vertical cylinder has its axis along +z through its centre and reaches
// height/2 above and below it. A local cylinder is given by a transform: its
// axis runs along local +z from the local origin, local z from 0 to height,
// radius and height in local units. Triangles are fetched in their mesh's space
// and moved into each routine's working frame with the mesh's world transform;
// a triangle with two corners equal within 1e-6, or with its corners on a line,
// has no plane and touches nothing. A box edge's crossing of a face is put on
// the face exactly; a box meets upright walls (seen along their normal) and
// triangles wholly inside it (their first corner); a sphere near an obtuse
// corner also tests the corner's edges, and its contact point is moved onto the
// triangle (its nearest point) where the centre or a sphere entry lies off it.
#include <cstdint>

#include "core/math/Box3.h"
#include "core/math/Quat.h"
#include "core/math/SRP.h"

class eIsectAction;
class eNode;
class eTriMesh;

// Touch when the centres are closer than the radius sum (strict). The
// reported point lies at distance d - radius2 from the query's centre on the
// side away from the other sphere, not toward it: no caller reads it, and a
// caller that wants a contact point must compute its own. onHit; true.
bool sphereVsSphere(eIsectAction& query, float radius1, const ePoint3& centre1, float radius2,
                    const ePoint3& centre2);
// A vertical cylinder against a sphere: onHit with the sphere's centre; true
// on contact.
bool cylinderVsSphere(eIsectAction& query, float radius, float height, const ePoint3& centre, float sphereRadius,
                      const ePoint3& sphereCentre);
// Two vertical cylinders: their boxes overlap (strict) and their centres are
// closer horizontally than the radius sum (strict). onHit with the first
// centre; true on contact.
bool cylinderVsCylinder(eIsectAction& query, float radius1, float height1, const ePoint3& centre1, float radius2,
                        float height2, const ePoint3& centre2);
// What hears of the crossings of a segment with a cylinder.
class eCylinderCrossings {
 public:
  // A crossing at the point, with the cylinder's outward normal there;
  // nonzero ends the test.
  virtual int32_t crossing(const ePoint3& at, const ePoint3& normal) = 0;

 protected:
  ~eCylinderCrossings() = default;
};
// The segment from-to, in the space of a cylinder standing on the origin
// (z from 0 to height), against it: the side crossings (the larger root
// first), then the top and bottom caps. The first nonzero answer ends the
// test and is returned; else 0.
int32_t crossLocalCylinder(eCylinderCrossings& out, const ePoint3& from, const ePoint3& to, float radius,
                           float height);
// The same, each crossing reported with onTriHit with triangle -1 and the
// plane through the point.
int32_t crossLocalCylinder(eIsectAction& query, const ePoint3& from, const ePoint3& to, float radius, float height,
                           eNode* node);
// A world segment against a local cylinder: the side crossings (the larger
// root first), then the top and bottom caps, each reported with onTriHit in
// the cylinder's space with triangle -1. True only when a callback answered
// nonzero, which ends the test.
bool segmentVsLocalCylinder(eIsectAction& query, const ePoint3& start, const ePoint3& end, const eSRP& cylinder,
                            float radius, float height, eNode* node);
// Cylinder A against cylinder B, each a local cylinder whose transform's
// scale multiplies its radius and height. Nearly parallel axes compare both
// as vertical cylinders; otherwise B's axis, moved toward A by at most B's
// radius, is tested against A as a segment.
bool orientedCylinderVsCylinder(eIsectAction& query, const eSRP& a, float radiusA, float heightA, const eSRP& b,
                                float radiusB, float heightB, eNode* node);
// A world sphere against a local cylinder: onHit with the sphere's centre in
// the cylinder's space; true on contact.
bool sphereVsLocalCylinder(eIsectAction& query, const eSRP& cylinder, float radius, float height,
                           const ePoint3& sphereCentre, float sphereRadius);

// Whether p seen from above lies in the triangle t (edges included), its
// winding read from the sign of the normal's z; never for a triangle seen
// edge-on (|n.z| < 1e-6).
bool pointInTriangleXY(const ePoint3& p, const ePoint3 t[3], const ePoint3& n);

// A vertical cylinder against a triangle: every contact of the clipped
// triangle's corners, its edges' crossings of the rim and, failing those,
// the plane's point on the axis or rim, in world space. Callback answers do
// not stop it; true when anything was reported.
bool cylinderVsTriangle(eIsectAction& query, float radius, float height, const ePoint3& centre, eTriMesh* mesh,
                        const eSRP& meshWorld, int32_t tri);
// The same for a local cylinder given by its transform (origin at its base);
// contacts in the cylinder's space.
bool orientedCylinderVsTriangle(eIsectAction& query, float radius, float height, const eSRP& cylinder,
                                eTriMesh* mesh, const eSRP& meshWorld, int32_t tri);
// A sphere against a triangle, in world space: one contact (the centre, the
// point where a line through the touching corners enters the sphere, the
// centre's projection on the face or an edge, or a corner), moved onto the
// triangle where it lies off it; true on contact.
bool sphereVsTriangle(eIsectAction& query, float radius, const ePoint3& centre, eTriMesh* mesh,
                      const eSRP& meshWorld, int32_t tri);
// A box of the extents of `box`, centred at `centre` and turned by
// `rotation`, against a triangle: the box edges' crossings of the triangle
// (an upright wall seen along its normal's larger horizontal component),
// then the triangle edges' crossings of the box faces, in box space, one
// onTriHit each; failing all of them, the first corner of a triangle wholly
// inside. A nonzero answer ends the test and is returned; else 0.
int32_t boxVsTriangle(eIsectAction& query, const eBox3& box, const eQuat& rotation, const ePoint3& centre,
                      eTriMesh* mesh, const eSRP& meshWorld, int32_t tri);
