#pragma once
// Geometry sets for the box tree and query tests: plain triangle lists,
// strips, terrain grids, random soups and a skewed mesh that defeats the
// midpoint split, plus a check of every tree invariant the walk relies on.
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "collision/BoxTree.h"
#include "scene/GeoSet.h"

using Triangle = std::array<ePoint3, 3>;

// A set of plain triangles (no indices, no strips), with its tree built.
inline eGeoSet* triangleSet(const std::vector<Triangle>& triangles) {
  eGeoSet* set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(int32_t(3 * triangles.size()));
  for (size_t t = 0; t < triangles.size(); ++t)
    for (int v = 0; v < 3; ++v) set->_positions[0]->data[3 * t + v] = ePoint4(triangles[t][v], 1);
  buildABBTree(set);
  return set;
}

// A w by h grid of unit squares at z = 0, two triangles each, scaled.
inline std::vector<Triangle> terrain(int w, int h, float cell = 10) {
  std::vector<Triangle> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const ePoint3 a(x * cell, y * cell, 0), b((x + 1) * cell, y * cell, 0);
      const ePoint3 c(x * cell, (y + 1) * cell, 0), d((x + 1) * cell, (y + 1) * cell, 1);
      out.push_back({a, b, c});
      out.push_back({b, d, c});
    }
  return out;
}

inline std::vector<Triangle> soup(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> at(-500, 500), size(-20, 20);
  std::vector<Triangle> out;
  for (int i = 0; i < n; ++i) {
    const ePoint3 p(at(random), at(random), at(random));
    out.push_back({p, p + ePoint3(size(random), size(random), size(random)),
                   p + ePoint3(size(random), size(random), size(random))});
  }
  return out;
}

// Slivers along x, each starting 2 further right and ending 1 further left
// than the one before: every midpoint split peels off a single sliver.
inline std::vector<Triangle> skewed(int n) {
  std::vector<Triangle> out;
  for (int k = 0; k < n; ++k) {
    const float lo = 2.0f * k, hi = 20000.0f - k;
    out.push_back({ePoint3(lo, 0, 0), ePoint3(hi, 0, 0), ePoint3(lo, 1, 0)});
  }
  return out;
}

inline bool contains(const eBox3& outer, const eBox3& inner) {
  return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
         outer.max.x >= inner.max.x && outer.max.y >= inner.max.y && outer.max.z >= inner.max.z;
}

// Empty when the tree holds every triangle of the list once, in pre-order,
// each box containing its children's, within the walk's depth; else what is
// wrong. depth receives the number of inner nodes on the longest path.
inline std::string checkTree(const eGeoSet& set, int32_t* depth = nullptr) {
  const eGeoArray<eABB>* tree = set._boxTree;
  eRef<eGeoArray<uint32_t>> list = set.getTriangleList();
  if (!tree) return list->count < 2 ? "" : "no tree";
  if (tree->count != list->count - 1) return "node count";
  std::vector<int> seen(size_t(list->count), 0), level(size_t(tree->count), 0);
  level[0] = 1;
  int32_t deepest = 0;
  for (int32_t i = 0; i < tree->count; ++i) {
    const eABB& node = tree->data[i];
    if (!level[size_t(i)]) return "node " + std::to_string(i) + " not reached";
    deepest = std::max(deepest, level[size_t(i)]);
    for (const int32_t c : {node.first, node.second}) {
      eBox3 inner;
      if (uint32_t(c) & eABB::kLeaf) {
        const uint32_t ref = uint32_t(c) & ~eABB::kLeaf;
        int k = 0;
        while (k < list->count && list->data[k] != ref) ++k;
        if (k == list->count || seen[size_t(k)]++) return "triangle " + std::to_string(ref) + " not once";
        inner = getTriangleBox(set, ref);
      } else {
        if (c <= i || c >= tree->count || level[size_t(c)]) return "child order at " + std::to_string(i);
        level[size_t(c)] = level[size_t(i)] + 1;
        inner = {tree->data[c].min, tree->data[c].max};
      }
      if (!contains({node.min, node.max}, inner)) return "box of node " + std::to_string(i);
    }
  }
  if (depth) *depth = deepest;
  return deepest <= eGeoSet::kMaxABBDepth ? "" : "too deep";
}

// A tree of n triangles (3n plain vertices) that is one chain of n - 1 nodes
// down the first children: the walk's stack grows by one per node.
inline eGeoSet* chainSet(int32_t n) {
  const std::vector<Triangle> triangles(size_t(n), Triangle{ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(0, 1, 0)});
  eGeoSet* set = triangleSet(triangles);
  eRef<eGeoArray<eABB>> chain = new eGeoArray<eABB>(n - 1);
  for (int32_t i = 0; i < n - 1; ++i) {
    chain->data[i] = set->_boxTree->data[0];
    chain->data[i].first = i + 1 < n - 1 ? i + 1 : int32_t(eABB::kLeaf | uint32_t(3 * i + 3));
    chain->data[i].second = int32_t(eABB::kLeaf | uint32_t(3 * i));
  }
  set->setBoxTree(chain);
  return set;
}
