#pragma once
// The adjacency a mesh shadow volume finds its silhouette with: one record
// (eShadowEdge) per triangle naming its three vertices and the triangle across
// each edge. buildVolumeData builds it once from the mesh's geometry set, which
// it turns into a welded, indexed triangle list for good (strips to an indexed
// triangle list, fatal "Only indexed meshes are supported."; weldVertices on a
// private index array, by position within 0.001 and on a skin by bone
// influences). The complexity shadowComplexity = triangles + 2 x vertices + 2
// is checked before the quadratic neighbour search: fatal "qwc = %i (max %i),
// reduce shadow complexity." over 650.
#include <cstdint>
#include <vector>

class eGeoSet;

struct eShadowEdge {
  int16_t vertex[3];
  // Across vertex k to vertex (k + 1) mod 3; the record's own triangle when
  // the edge is open.
  int16_t neighbour[3];
  // 1 when the triangle faced away from the light at the last silhouette draw.
  uint8_t facing;
};

// The complexity a shadow mesh may reach ("qwc").
constexpr int32_t kMaxShadowComplexity = 650;
// Triangles + 2 x vertices + 2.
int32_t shadowComplexity(const eGeoSet* set);

// Converts the set to an indexed triangle list, welds it and returns one
// zero-filled record per triangle with its vertices and neighbours. Fatal
// for a set without indices and for one over the complexity limit.
std::vector<eShadowEdge> buildVolumeData(eGeoSet* set);

// Gives the set a private index array, then merges vertices at one position
// (on a skin: also with the same bone influences) and drops the vertices no
// triangle uses, renumbering what stays in its old order. A skin over a
// chained modifier keeps its vertices.
void weldVertices(eGeoSet* set);
