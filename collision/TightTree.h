#pragma once
// Tight boxes of a geometry set's box tree for the tracers' walk (eTightTree):
// the tracers and the camera response walk the set's current tight tree
// (TightWalk.h: the walk and its box test). The stored tree's boxes are padded
// (BoxTree.h) and a leaf's box has to be made from its vertices; this copy,
// derived when a tree is set or loaded (eGeoSet::boxTreeSetHook =
// deriveTightTree, kept in eGeoSet::_tightTree, never stored, shared by
// clones), keeps the boxes around the vertices as they were then. Each node
// stands for a stored node and its inner children, two stored levels per
// 64-byte node (one cache line): it holds up to four children (the
// grandchildren, or a child that is a triangle) with their boxes in 16-bit
// steps of a grid over the whole tree, rounded outwards with room for rounding,
// tested four at once (the steps widened to ints and converted together). The
// walk meets the same triangles in the same order as the stored tree's walk.
// The camera response's walk of a mesh in world space also leaves out boxes
// clearly outside one of the wedge's clip planes (while its polygon list has
// room), whose triangles its plane test would drop. It serves only while the
// set holds the tree, positions and indices it was made from and has no
// modifier (currentTightTree); otherwise, and for trees it refuses (beyond the
// walk's depth, triangles outside the vertices, non-finite vertices), the
// stored tree is walked.
#include <cstdint>
#include <vector>

#include "core/lang/GeoArray.h"
#include "core/math/Box3.h"
#include "scene/GeoSet.h"

struct alignas(64) eTightNode {
  static constexpr uint32_t kNone = 0;  // an unused slot (the root is nobody's child)
  uint16_t low[3][4];   // per axis, the lower bound of each slot's box
  uint16_t high[3][4];  // and the upper one
  uint32_t child[4];    // a triangle reference (with eABB::kLeaf), a node, or kNone
};

struct eTightTree {
  // A node covers two levels of a stored tree no deeper than the walk allows
  // and pushes at most three slots.
  static constexpr int32_t kMaxStack = 3 * (eGeoSet::kMaxABBDepth / 2 + 1);
  // A point p of the set lies at (p - origin) * scale on the grid, whose
  // steps run from 0 to 65535 across the tree.
  ePoint3 origin, scale;
  std::vector<eTightNode> nodes;  // node 0 stands for the stored root
  // What the boxes were made from: the copy serves only while the set holds
  // these very arrays.
  eRef<eGeoArray<eABB>> tree;
  eRef<eGeoArray<ePoint4>> positions;
  eRef<eGeoArray<uint16_t>> indices;
};

// eGeoSet::boxTreeSetHook: derives the set's tight tree, or leaves none when
// the tree does not fit its vertices or the walk's depth (the walks then
// read the stored tree alone).
void deriveTightTree(eGeoSet* set);
// The set's tight tree when it still matches the set and the set's vertices
// stay put (no modifier rewrites them); else null.
const eTightTree* currentTightTree(const eGeoSet& set);
