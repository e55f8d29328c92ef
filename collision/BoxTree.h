#pragma once
// The collision box tree of a geometry set (eGeoSet::_boxTree): n - 1 inner
// nodes over n triangles in the set's local space, numbered in pre-order, node
// 0 the root. Each triangle's box is its vertex box grown by 1 on every side;
// each node's box is the union of its triangles' boxes grown by 1 more.
//
// buildABBTree, installed as eGeoSet::buildABBTreeHook, builds it over the
// set's triangles (midpoint split of the longest axis by the triangle box's
// centre, halving by list order when one side is empty and beyond depth 1000,
// so every built tree fits the walk's eGeoSet::kMaxABBDepth stack);
// fetchTriangle (the triangle fetch every query uses), getTriangleBox,
// dumpABBTree, drawABBLevel at the level abbDrawLevel. The triangle list is
// eGeoSet::getTriangleList; a stored tree of version 121 on is checked when its
// set loads (eGeoSet::checkBoxTree: n - 1 nodes, children in pre-order, each
// reached once, triangles inside the vertices, depth within the stack).
#include <cstdint>
#include <iosfwd>

#include "core/lang/GeoArray.h"
#include "core/math/Box3.h"

class eGeoSet;

// Rebuilds the set's tree from its current triangles, or drops it when the
// set has fewer than two (eGeoSet::buildABBTreeHook).
void buildABBTree(eGeoSet* set);
// The three vertices of a triangle reference, in winding order.
void fetchTriangle(const eGeoSet& set, uint32_t ref, ePoint3 out[3]);
eBox3 getTriangleBox(const eGeoSet& set, uint32_t ref);
// The node count, then per node its children and its box.
void dumpABBTree(const eGeoSet& set, std::ostream& os);

// The tree level drawABBLevel shows (0: the root), moved by debug keys.
extern int32_t abbDrawLevel;
// At level abbDrawLevel: node boxes in red and the triangle boxes of leaves
// there in green, in the current OpenGL matrix.
void drawABBLevel(const eGeoSet& set);
