/*
 * Checks how buildVolumeData turns an indexed or stripped eGeoSet into one eShadowEdge per
 * triangle. The set is rewritten for good as a welded, indexed triangle list. Each record keeps
 * its triangle's three vertex indices and, per edge, the triangle across it. An edge that no other
 * triangle runs backwards names its own triangle; openEdges counts these and expectSymmetric skips
 * them. The tests also cover how welding treats attributes, shared index arrays and skinned
 * vertices, and the fatal exits for unindexed sets and for a shadowComplexity above 650.
 */
#include <gtest/gtest.h>

#include "anim/MorpherMod.h"
#include "render/ShadowEdges.h"
#include "tests/render/shadow_support.h"
#include "tests/scene/scene_support.h"

using namespace shadowtest;

namespace {

// An edge without a partner stores its own triangle's index, so the count of self references is
// the number of open edges; a lone triangle gives 3.
int32_t openEdges(const std::vector<eShadowEdge>& edges) {
  int32_t open = 0;
  for (size_t i = 0; i < edges.size(); ++i)
    for (int k = 0; k < 3; ++k) open += edges[i].neighbour[k] == int16_t(i);
  return open;
}

// Every neighbour relation goes both ways, across the same edge run backwards.
void expectSymmetric(const std::vector<eShadowEdge>& edges) {
  for (size_t i = 0; i < edges.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      const int j = edges[i].neighbour[k];
      // Open edges name their own triangle and have no partner to check.
      if (j == int(i)) continue;
      const eShadowEdge& other = edges[size_t(j)];
      bool back = false;
      // Edge k runs from vertex[k] to vertex[(k + 1) % 3]; the partner must hold i in some slot l
      // whose edge joins the same two vertices the other way round.
      for (int l = 0; l < 3; ++l)
        back |= other.neighbour[l] == int16_t(i) && other.vertex[l] == edges[i].vertex[(k + 1) % 3] &&
                other.vertex[(l + 1) % 3] == edges[i].vertex[k];
      EXPECT_TRUE(back) << "triangle " << i << " edge " << k;
    }
}

// Each case gives the triangle count, the vertex count left after welding, the open edges and the
// expected shadowComplexity.
TEST(ShadowEdgesTest, RecordsNeighboursAndComplexityOfSmallMeshes) {
  struct Case {
    const char* name;
    eRef<eGeoSet> set;
    int32_t triangles, vertices, open, qwc;
  };
  const ePoint3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(1, 1, 0);
  // The cube's 24 corners, repeated per face, weld down to 8 shared ones and close every edge; the
  // 12-vertex disc strip yields 10 triangles whose 12 rim edges stay open.
  const Case cases[] = {
      {"one triangle", indexedSet({a, b, c}, {0, 1, 2}), 1, 3, 3, 9},
      {"two triangles, opposite runs", indexedSet({a, b, c, d}, {0, 1, 2, 2, 1, 3}), 2, 4, 4, 12},
      {"cube of 24 corners", boxSet(), 12, 8, 0, 30},
      {"strip a b c d", indexedSet({a, b, c, d}, {0, 1, 2, 3}, {4}), 2, 4, 4, 12},
      {"disc of 12 as a strip", discStrip(12, 1), 10, 12, 12, 36},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // buildVolumeData rewrites the set in place, so the counts below are read from the set after
    // the call.
    const std::vector<eShadowEdge> edges = buildVolumeData(t.set);
    ASSERT_EQ(size_t(t.triangles), edges.size());
    EXPECT_EQ(t.vertices, t.set->_vertexCount);
    EXPECT_EQ(t.open, openEdges(edges));
    EXPECT_EQ(t.qwc, shadowComplexity(t.set));
    expectSymmetric(edges);
    for (size_t i = 0; i < edges.size(); ++i) {
      EXPECT_EQ(0, edges[i].facing);
      // Triangle i of the records is triangle i of the rewritten index list, entries 3i to 3i + 2.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(t.set->_indices->data[3 * i + size_t(k)], edges[i].vertex[k]);
    }
    // The set became an indexed triangle list for good.
    EXPECT_EQ(nullptr, t.set->_stripLengths.get());
    EXPECT_EQ(t.vertices, t.set->positions()->count);
  }
}

TEST(ShadowEdgesTest, StripBecomesTwoTrianglesJoinedOnTheirMiddleEdge) {
  eRef<eGeoSet> set = indexedSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3}, {4});
  const std::vector<eShadowEdge> edges = buildVolumeData(set);
  ASSERT_EQ(2u, edges.size());
  // The strip's second triangle takes its first two entries swapped, (c, b, d), so both triangles
  // keep the same winding.
  const int16_t first[3] = {0, 1, 2}, second[3] = {2, 1, 3};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(first[k], edges[0].vertex[k]);
    EXPECT_EQ(second[k], edges[1].vertex[k]);
  }
  // (a, b, c) edge b-c is 1; (c, b, d) runs it as c-b, edge 0.
  EXPECT_EQ(1, edges[0].neighbour[1]);
  EXPECT_EQ(0, edges[1].neighbour[0]);
  // Edge 0 of the first triangle (a-b) and edge 2 of the second (d-c) are open, so each names its
  // own triangle.
  EXPECT_EQ(0, edges[0].neighbour[0]);
  EXPECT_EQ(1, edges[1].neighbour[2]);
}

TEST(ShadowEdgesTest, SharedEdgesRunInOneDirectionStayOpenAndTheLastPairingWins) {
  const ePoint3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(1, 1, 0), e(1, -1, 0);
  // The second triangle runs b-c in the same direction as the first.
  eRef<eGeoSet> same = indexedSet({a, b, c, d}, {0, 1, 2, 3, 1, 2});
  // b-c runs from 1 to 2 in both triangles, so no edge pairs and all six stay open.
  EXPECT_EQ(6, openEdges(buildVolumeData(same)));
  // Three triangles on edge a-b: the first is paired with the last one that
  // runs it backwards.
  eRef<eGeoSet> fan = indexedSet({a, b, c, d, e}, {0, 1, 2, 1, 0, 3, 1, 0, 4});
  const std::vector<eShadowEdge> edges = buildVolumeData(fan);
  // Triangles 1 and 2 both run a-b as b to a and each names triangle 0, but triangle 0 keeps only
  // 2, so here the relation is not symmetric.
  EXPECT_EQ(2, edges[0].neighbour[0]);
  EXPECT_EQ(0, edges[1].neighbour[0]);
  EXPECT_EQ(0, edges[2].neighbour[0]);
}

TEST(ShadowEdgesTest, WeldKeepsTheFirstVertexAttributesAndDropsUnusedOnes) {
  // Vertex 3 sits on vertex 1 within the tolerance, so it drops out with
  // vertex 4, which no triangle uses; vertex 5 is 0.002 away from vertex 2.
  eRef<eGeoSet> set = indexedSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1.0005f, 0, 0.001f}, {9, 9, 9}, {0, 1.002f, 0}},
                                 {0, 1, 2, 2, 3, 5});
  // Colours and texture coordinates are added so the weld's choice of surviving attributes can be
  // seen.
  set->beginEdit(eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS);
  for (int32_t v = 0; v < 6; ++v) {
    set->_colors->data[v] = ePoint4(float(v), 0, 0, 1);
    set->_texCoords[0]->data[v] = ePoint2(float(v), 0);
  }
  // Another set sharing the index array keeps it as it was.
  eRef<eGeoSet> other = new eGeoSet;
  other->_indices = set->_indices;
  eRef<eGeoArray<uint16_t>> original = set->_indices;

  buildVolumeData(set);
  ASSERT_EQ(4, set->_vertexCount);
  // Vertex 5 becomes vertex 3 once 3 and 4 drop out, which turns {0, 1, 2, 2, 3, 5} into {0, 1, 2,
  // 2, 1, 3}.
  const uint16_t expected[6] = {0, 1, 2, 2, 1, 3};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(expected[k], set->_indices->data[k]) << k;
  // Colour x and texture x hold the old vertex number, showing where each survivor came from:
  // vertex 1 keeps its own values, not those of vertex 3 welded onto it.
  const float kept[4] = {0, 1, 2, 5};
  for (int32_t v = 0; v < 4; ++v) {
    EXPECT_EQ(kept[v], set->_colors->data[v].x) << v;
    EXPECT_EQ(kept[v], set->_texCoords[0]->data[v].x) << v;
  }
  EXPECT_EQ(ePoint4(1, 0, 0, 1), set->positions()->data[1]);
  EXPECT_EQ(ePoint4(0, 1.002f, 0, 1), set->positions()->data[3]);
  EXPECT_EQ(4, set->positions()->count);
  EXPECT_EQ(4, set->normals()->count);
  // The welded indices go into a new array; the old one, still shared with other, keeps its 3 at
  // entry 4.
  EXPECT_NE(original.get(), set->_indices.get());
  EXPECT_EQ(original.get(), other->_indices.get());
  EXPECT_EQ(3, original->data[4]);
}

// A skin of the set whose vertices 0 and 3 share a position; vertex 3 uses
// the bones given.
eRef<ePhyTriMesh> skinOf(eTriMesh* mesh, uint8_t bone, float weight) {
  eRef<ePhyTriMesh> skin = rigidSkin(mesh);
  // rigidSkin puts every vertex wholly on bone 0 with the current positions as its bind pose; here
  // only vertex 3's first influence changes.
  skin->_skinVertices->data[3].bone[0] = bone;
  skin->_skinVertices->data[3].weight[0] = weight;
  return skin;
}

TEST(ShadowEdgesTest, SkinnedVerticesWeldOnlyWithTheSameInfluences) {
  struct Case {
    const char* name;
    uint8_t bone;
    float weight;
    int32_t vertices;
  };
  // A weight 0.0005 off still welds and one 0.01 off does not; a different bone never welds.
  const Case cases[] = {
      {"same bone and weight", 0, 1, 3},
      {"weight within the tolerance", 0, 0.9995f, 3},
      {"another bone", 1, 1, 4},
      {"another weight", 0, 0.99f, 4},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eRef<eGeoSet> set = indexedSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {0, 1, 2, 3, 2, 1});
    eRef<ePhyTriMesh> skin = skinOf(meshOf(set, root), t.bone, t.weight);
    // The set's current positions are a pose: only the bind pose counts.
    set->positions()->data[3] = ePoint4(5, 5, 5, 1);
    buildVolumeData(set);
    EXPECT_EQ(t.vertices, set->_vertexCount);
    // The weld also shrinks the skin's per-vertex arrays to the new count and leaves no bind
    // normals.
    EXPECT_EQ(t.vertices, skin->_skinVertices->count);
    EXPECT_EQ(t.vertices, skin->_bindPositions->count);
    EXPECT_EQ(nullptr, skin->_bindNormals.get());
    EXPECT_EQ(t.vertices, set->positions()->count);
    // Triangle (3, 2, 1) becomes (0, 2, 1) when vertex 3 welds onto vertex 0.
    EXPECT_EQ(t.vertices == 3 ? 0 : 3, set->_indices->data[3]);
  }
}

TEST(ShadowEdgesTest, SkinOverAChainedModifierKeepsItsVertices) {
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  eRef<eGeoSet> set = indexedSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {0, 1, 2, 3, 2, 1});
  eRef<ePhyTriMesh> skin = skinOf(meshOf(set, root), 0, 1);
  // With a modifier chained behind the skin, no vertex welds, yet the index array is still
  // replaced by a new one.
  skin->_chained = new eMorpherMod;
  eRef<eGeoArray<uint16_t>> original = set->_indices;
  const std::vector<eShadowEdge> edges = buildVolumeData(set);
  EXPECT_EQ(4, set->_vertexCount);
  EXPECT_EQ(3, set->_indices->data[3]);
  EXPECT_NE(original.get(), set->_indices.get());
  // Unwelded, (0, 1, 2) and (3, 2, 1) share only edge 1-2, leaving 4 open; welded, all three edges
  // would pair.
  EXPECT_EQ(4, openEdges(edges));
}

TEST(ShadowEdgesDeathTest, UnindexedAndTooComplexMeshesAreFatal) {
  eRef<eGeoSet> linear = new eGeoSet;
  linear->beginEdit(eGeoSet::HAS_POSITIONS);
  linear->setVertexCount(3);
  // stdoutToStderr lets EXPECT_EXIT, which matches standard error, see the error line.
  EXPECT_EXIT(
      {
        stdoutToStderr();
        buildVolumeData(linear);
      },
      ::testing::ExitedWithCode(1), "\nError\\[ShadowEdges.cpp\\([0-9]+\\)\\]: Only indexed meshes are supported\\.\n");

  // 600 triangles over every one of n distinct vertices.
  auto mesh = [](int n) {
    std::vector<ePoint3> positions;
    // Points on y = x² are distinct and no three are collinear, so nothing welds and no triangle
    // is degenerate.
    for (int v = 0; v < n; ++v) positions.push_back(ePoint3(float(v), float(v * v), 0));
    std::vector<uint16_t> entries;
    for (int i = 0; i < 600; ++i)
      for (int k = 0; k < 3; ++k) entries.push_back(uint16_t((i + k) % n));
    return indexedSet(positions, entries);
  };
  // With 24 vertices the 600 triangles reach the limit of 650 exactly.
  eRef<eGeoSet> limit = mesh(24);
  EXPECT_EQ(600u, buildVolumeData(limit).size());
  EXPECT_EQ(650, shadowComplexity(limit));
  // Twenty-five vertices give 652, which buildVolumeData rejects.
  eRef<eGeoSet> over = mesh(25);
  EXPECT_EXIT(
      {
        stdoutToStderr();
        buildVolumeData(over);
      },
      ::testing::ExitedWithCode(1),
      "\nError\\[ShadowEdges.cpp\\([0-9]+\\)\\]: qwc = 652 \\(max 650\\), reduce shadow complexity\\.\n");
}

}  // namespace
