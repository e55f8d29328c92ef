#pragma once
// The walk of a tight tree (TightTree.h) shared by the queries that read it:
// a query hands the walk its processTri and a test that says which of a
// node's four slots its shape meets. The walk meets the triangles in the
// stored tree's order, less those whose tight boxes the shape misses, so a
// query whose triangle test drops every triangle outside its box answers
// as over the stored tree's walk.
#include <cstdint>
#include <cstring>

#include "collision/ABStat.h"
#include "collision/TightTree.h"
#include "scene/GeoSet.h"

class eTriMesh;

namespace tightwalk {

// The four slots of a node at once, in vector registers.
using Floats = float __attribute__((vector_size(16)));
using Masks = int32_t __attribute__((vector_size(16)));
using Steps = uint16_t __attribute__((vector_size(16)));
using Halves = uint64_t __attribute__((vector_size(16)));

// The steps widened beside zeros to four ints, then converted at once: a
// plain conversion of the 16-bit lanes compiles to one scalar conversion a
// lane, the most of a node test's cost. Either way the values are exact.
inline Floats slots(const uint16_t (&steps)[4]) {
  uint64_t packed;
  std::memcpy(&packed, steps, sizeof packed);
  const Halves halves = {packed, 0};
  Steps v;
  std::memcpy(&v, &halves, sizeof v);
  const Steps wide = __builtin_shufflevector(v, Steps{}, 0, 8, 1, 9, 2, 10, 3, 11);
  Masks whole;
  std::memcpy(&whole, &wide, sizeof whole);
  return __builtin_convertvector(whole, Floats);
}

inline uint32_t bits(Masks m) {
  return uint32_t(m[0] & 1) | uint32_t(m[1] & 2) | uint32_t(m[2] & 4) | uint32_t(m[3] & 8);
}

// A coordinate of the set on the tree's grid: (c - origin) * scale.
inline float toGrid(const eTightTree& tight, float c, int32_t axis) {
  return axis == 0   ? (c - tight.origin.x) * tight.scale.x
         : axis == 1 ? (c - tight.origin.y) * tight.scale.y
                     : (c - tight.origin.z) * tight.scale.z;
}

// Its first corner's entry, or the corner itself in a set without indices.
inline void prefetchTriangle(const eGeoSet& set, uint32_t ref) {
  const uint32_t a = ref & ~(eABB::kLeaf | eABB::kReversed);
  if (set._indices)
    __builtin_prefetch(&set._indices->data[a]);
  else
    __builtin_prefetch(&set.positions()->data[a]);
}

// Whether an axis-aligned box of the set's space meets each slot's box (a
// bit per slot), edges included. The box is taken a hundredth of a step
// wider: the rounding of its move to the grid never loses a slot it touches.
class BoxMeets {
 public:
  BoxMeets(const eTightTree& tight, const eBox3& box) {
    const float low[3] = {box.min.x, box.min.y, box.min.z}, high[3] = {box.max.x, box.max.y, box.max.z};
    for (int32_t axis = 0; axis < 3; ++axis) {
      _low[axis] = toGrid(tight, low[axis], axis) - 0.01f;
      _high[axis] = toGrid(tight, high[axis], axis) + 0.01f;
    }
  }

  uint32_t operator()(const eTightNode& node) const {
    Masks m = (slots(node.low[0]) <= _high[0]) & (slots(node.high[0]) >= _low[0]);
    for (int32_t axis = 1; axis < 3; ++axis)
      m &= (slots(node.low[axis]) <= _high[axis]) & (slots(node.high[axis]) >= _low[axis]);
    return bits(m);
  }

 private:
  float _low[3], _high[3];
};

// Walks the mesh's tight tree: each triangle whose box meets goes to
// query.processTri, whose answer 1 or 2 ends the walk with it.
template <class Query, class Meets>
int32_t walk(Query& query, eTriMesh* mesh, const eGeoSet& set, const eTightTree& tight, const Meets& meets) {
  ABStatPerMesh* meshStat = currentMeshStat();
  ABStat none;
  ABStat& perMesh = meshStat ? *meshStat : none;
  uint32_t stack[eTightTree::kMaxStack];
  int32_t top = 0;
  // The whole grid is the root's box.
  eTightNode all{};
  for (int32_t axis = 0; axis < 3; ++axis) all.high[axis][0] = 65535;
  if (!(meets(all) & 1)) return 0;
  uint32_t current = 0;
  for (;;) {
    if (current & eABB::kLeaf) {
      ++theABStat.triBoxCountS;
      ++perMesh.triBoxCountS;
      const int32_t t = int32_t(current & ~eABB::kLeaf);
      const int32_t r = query.processTri(mesh, t, t + 1, t + 2);
      if (r == 1 || r == 2) return r;
    } else {
      ++theABStat.isectABBox;
      ++perMesh.isectABBox;
      const eTightNode& node = tight.nodes[current];
      // The children are read next: their fetch overlaps the tests.
      for (const uint32_t c : node.child)
        if (c != eTightNode::kNone && !(c & eABB::kLeaf)) __builtin_prefetch(&tight.nodes[c]);
      const uint32_t hits = meets(node);
      // The triangles met are tested next: their fetches overlap too.
      for (int32_t s = 0; s < 4; ++s)
        if ((hits >> s & 1) && (node.child[s] & eABB::kLeaf)) prefetchTriangle(set, node.child[s]);
      // Later slots wait on the stack, the first one met is next.
      int32_t next = -1;
      for (int32_t s = 3; s >= 0; --s) {
        const uint32_t c = node.child[s];
        if (c == eTightNode::kNone) continue;
        if (!(hits >> s & 1)) {
          if (c & eABB::kLeaf) {
            ++theABStat.triBoxCountF;
            ++perMesh.triBoxCountF;
          }
          continue;
        }
        if (next >= 0) stack[top++] = node.child[next];
        next = s;
      }
      if (next >= 0) {
        current = node.child[next];
        continue;
      }
    }
    if (top == 0) return 0;
    current = stack[--top];
  }
}

}  // namespace tightwalk
