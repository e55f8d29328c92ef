#include "render/ShadowEdges.h"

#include <cmath>

#include "anim/PhyTriMesh.h"
#include "core/error.h"
#include "core/lang/Cloner.h"
#include "scene/GeoSet.h"

namespace {

constexpr float kWeldTolerance = 0.001f;

bool near(float a, float b) { return std::fabs(a - b) <= kWeldTolerance; }

// What decides whether two vertices are one: their positions and, on a skin,
// their bone influences (all three slots, whatever the influence count). A
// vertex past the end of an array equals no other.
struct WeldData {
  const eGeoArray<ePoint4>* positions = nullptr;
  const eGeoArray<ePhyVertex>* skin = nullptr;

  bool equal(int32_t a, int32_t b) const {
    if (a >= positions->count || b >= positions->count) return false;
    const ePoint4& p = positions->data[a];
    const ePoint4& q = positions->data[b];
    if (!near(p.x, q.x) || !near(p.y, q.y) || !near(p.z, q.z)) return false;
    if (!skin) return true;
    if (a >= skin->count || b >= skin->count) return false;
    const ePhyVertex& s = skin->data[a];
    const ePhyVertex& t = skin->data[b];
    if (s.influences != t.influences) return false;
    for (int k = 0; k < 3; ++k)
      if (s.bone[k] != t.bone[k] || !near(s.weight[k], t.weight[k])) return false;
    return true;
  }
};

// Element k of the array becomes old element keep[k]. Absent and empty
// arrays stay as they are (an empty skin array means the skin has none).
template <class T>
void keepVertices(eRef<eGeoArray<T>>& array, const eGeoArray<uint16_t>& keep) {
  if (array && array->count > 0) gatherArray(array, keep);
}

// Two runs of one edge in opposite directions: a's edge k is b's edge l.
bool sameEdgeReversed(const eShadowEdge& a, int k, const eShadowEdge& b, int l) {
  return a.vertex[k] == b.vertex[(l + 1) % 3] && a.vertex[(k + 1) % 3] == b.vertex[l];
}

}  // namespace

void weldVertices(eGeoSet* set) {
  {
    eCloner cloner(1);
    set->_indices = cloner.cloneAs(set->_indices.get());
  }
  WeldData data;
  data.positions = set->positions();
  ePhyTriMesh* skin = eKindCast<ePhyTriMesh>(set->_modifier.get());
  if (skin) {
    // The chained modifier's vertices follow the set's numbering: leave them.
    if (skin->_chained) return;
    // A skin without bind positions deforms the set's own.
    if (skin->_bindPositions) data.positions = skin->_bindPositions;
    if (skin->_skinVertices && skin->_skinVertices->count > 0) data.skin = skin->_skinVertices;
  }
  if (!data.positions) return;

  // Each vertex goes to the first vertex equal to it.
  const int32_t vertices = set->_vertexCount;
  std::vector<int32_t> first(size_t(vertices > 0 ? vertices : 0));
  for (int32_t v = 0; v < vertices; ++v) {
    first[size_t(v)] = v;
    for (int32_t j = 0; j < v; ++j)
      if (data.equal(v, j)) {
        first[size_t(v)] = j;
        break;
      }
  }
  eGeoArray<uint16_t>& indices = *set->_indices;
  const int32_t slots = 3 * (indices.count / 3);
  for (int32_t s = 0; s < slots; ++s)
    if (indices.data[s] < vertices) indices.data[s] = uint16_t(first[indices.data[s]]);

  // The vertices still used, numbered in their old order.
  std::vector<int32_t> renumber(size_t(vertices), -1);
  for (int32_t s = 0; s < slots; ++s)
    if (indices.data[s] < vertices) renumber[indices.data[s]] = 0;
  int32_t kept = 0;
  for (int32_t v = 0; v < vertices; ++v)
    if (renumber[size_t(v)] == 0) renumber[size_t(v)] = kept++;
  eRef<eGeoArray<uint16_t>> keep = new eGeoArray<uint16_t>(kept);
  for (int32_t v = 0; v < vertices; ++v)
    if (renumber[size_t(v)] >= 0) keep->data[renumber[size_t(v)]] = uint16_t(v);

  if (skin) {
    keepVertices(skin->_skinVertices, *keep);
    keepVertices(skin->_bindPositions, *keep);
    keepVertices(skin->_bindNormals, *keep);
  } else {
    eRef<eGeoArray<ePoint4>> positions = set->positions();
    eRef<eGeoArray<ePoint4>> normals = set->normals();
    keepVertices(positions, *keep);
    keepVertices(normals, *keep);
    set->_positions[0] = positions;
    set->setNormals(normals);
  }
  for (int32_t i = 0; i < set->_texSetCount && i < eGeoSet::kMaxTexSets; ++i) keepVertices(set->_texCoords[i], *keep);
  eRef<eGeoArray<ePoint4>> colors = set->_colors;
  keepVertices(colors, *keep);
  set->setColors(colors);

  for (int32_t s = 0; s < slots; ++s)
    if (indices.data[s] < vertices) indices.data[s] = uint16_t(renumber[indices.data[s]]);
  set->setVertexCount(keep->count);
}

int32_t shadowComplexity(const eGeoSet* set) { return set->getTriangleCount() + 2 * set->_vertexCount + 2; }

std::vector<eShadowEdge> buildVolumeData(eGeoSet* set) {
  set->destripify();
  if (!set->_indices) E_FATAL("Only indexed meshes are supported.");
  weldVertices(set);

  const int32_t n = set->_indices->count / 3;
  // The limit is checked before the quadratic search, whose outcome it does
  // not depend on; it also keeps every number within the records' 16 bits.
  const int32_t qwc = shadowComplexity(set);
  if (qwc > kMaxShadowComplexity) E_FATAL("qwc = %i (max %i), reduce shadow complexity.", qwc, kMaxShadowComplexity);

  std::vector<eShadowEdge> edges(size_t(n), eShadowEdge{});
  const uint16_t* index = set->_indices->data;
  for (int32_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      edges[size_t(i)].vertex[k] = int16_t(index[3 * i + k]);
      edges[size_t(i)].neighbour[k] = int16_t(i);
    }
  // Later matches overwrite earlier ones; runs in the same direction stay open.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l)
          if (sameEdgeReversed(edges[size_t(i)], k, edges[size_t(j)], l)) {
            edges[size_t(i)].neighbour[k] = int16_t(j);
            edges[size_t(j)].neighbour[l] = int16_t(i);
          }
  return edges;
}
