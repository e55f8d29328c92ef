// Mesh box trees: triangle references, the build and its split, the depth
// bound, the dump, trees in archives (old ones rebuilt, damaged ones refused)
// and the level drawing.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/death_output.h"
#include "collision/BoxTree.h"
#include "core/io/Archive.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/scene/geometry_fixtures.h"
#include "tests/support/archive_bytes.h"

namespace {

using geotest::indices;

// A strip of five entries yields three triangles, each referenced by its first entry. The second
// triangle carries kReversed, and fetching it swaps its last two vertices.
TEST(BoxTreeTest, StripTrianglesAlternateTheirWinding) {
  eRef<eGeoSet> set = geotest::lineSet(5, nullptr, indices({5}));
  eRef<eGeoArray<uint32_t>> list = set->getTriangleList();
  ASSERT_EQ(3, list->count);
  EXPECT_EQ(0u, list->data[0]);
  EXPECT_EQ(1u | eABB::kReversed, list->data[1]);
  EXPECT_EQ(2u, list->data[2]);
  ePoint3 v[3];
  fetchTriangle(*set, list->data[1], v);  // positions 1, 3, 2: x is the position
  EXPECT_EQ(ePoint3(1, 0, 0), v[0]);
  EXPECT_EQ(ePoint3(3, 0, 0), v[1]);
  EXPECT_EQ(ePoint3(2, 0, 0), v[2]);
}

// Strips of one and two entries hold no triangle and shift the next strip.
TEST(BoxTreeTest, ShortStripsAddNoTriangles) {
  // The strip lengths 1 and 2 add no triangles but advance the start to entry 3. The strip of four
  // then gives triangles at 3 and 4, and the second of them is reversed.
  eRef<eGeoSet> set = geotest::lineSet(8, indices({0, 1, 2, 3, 4, 5, 6, 7}), indices({1, 2, 4, 1}));
  eRef<eGeoArray<uint32_t>> list = set->getTriangleList();
  ASSERT_EQ(2, list->count);
  EXPECT_EQ(3u, list->data[0]);
  EXPECT_EQ(4u | eABB::kReversed, list->data[1]);
  buildABBTree(set);
  EXPECT_EQ("", checkTree(*set));
}

// The bounds are x 0..14, y 0..2 and z 0..3. Grown by 2 on every side, they give (-2, -2, -2) to
// (16, 4, 5). The leaf references are 0 and 3, three apart for each unindexed triangle.
TEST(BoxTreeTest, TwoTrianglesMakeOneNodeTwoUnitsLargerThanTheirBounds) {
  eRef<eGeoSet> set = triangleSet({{ePoint3(0, 0, 0), ePoint3(4, 0, 0), ePoint3(0, 2, 0)},
                                   {ePoint3(10, 0, 1), ePoint3(14, 0, 1), ePoint3(10, 2, 3)}});
  ASSERT_NE(nullptr, set->_boxTree.get());
  EXPECT_TRUE(set->_flags & eGeoSet::HAS_BOX_TREE);
  // Two triangles need no inner node: the root's two children are both leaves.
  ASSERT_EQ(1, set->_boxTree->count);
  const eABB& root = set->_boxTree->data[0];
  EXPECT_EQ(int32_t(eABB::kLeaf | 0), root.first);
  EXPECT_EQ(int32_t(eABB::kLeaf | 3), root.second);
  EXPECT_EQ(ePoint3(-2, -2, -2), root.min);
  EXPECT_EQ(ePoint3(16, 4, 5), root.max);
}

// Four copies of one triangle: none lies beyond the split plane, so every
// range is halved by order.
TEST(BoxTreeTest, TrianglesOnOneSideAreHalvedByOrder) {
  // Each inner node holds two leaves: node 1 holds references 0 and 3, and node 2 holds 6 and 9.
  const Triangle t{ePoint3(0, 0, 0), ePoint3(4, 0, 0), ePoint3(0, 2, 0)};
  eRef<eGeoSet> set = triangleSet({t, t, t, t});
  ASSERT_EQ(3, set->_boxTree->count);
  const eABB* n = set->_boxTree->data;
  EXPECT_EQ(1, n[0].first);
  EXPECT_EQ(2, n[0].second);
  EXPECT_EQ(int32_t(eABB::kLeaf | 0), n[1].first);
  EXPECT_EQ(int32_t(eABB::kLeaf | 3), n[1].second);
  EXPECT_EQ(int32_t(eABB::kLeaf | 6), n[2].first);
  EXPECT_EQ(int32_t(eABB::kLeaf | 9), n[2].second);
}

// A single triangle gets no tree, and HAS_BOX_TREE stays clear as well.
TEST(BoxTreeTest, FewerThanTwoTrianglesHaveNoTree) {
  eRef<eGeoSet> set = triangleSet({{ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(0, 1, 0)}});
  EXPECT_EQ(nullptr, set->_boxTree.get());
  EXPECT_FALSE(set->_flags & eGeoSet::HAS_BOX_TREE);
}

TEST(BoxTreeTest, BuiltTreesKeepTheirInvariants) {
  struct Case {
    const char* what;
    std::vector<Triangle> triangles;
  };
  const Case cases[] = {
      {"random soup", soup(1500, 7)},
      {"small soup", soup(3, 11)},
      {"terrain grid", terrain(30, 20)},
      {"skewed slivers", skewed(3000)},
  };
  // checkTree returns an empty string when every invariant holds, so any text it returns fails the
  // case and names it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eRef<eGeoSet> set = triangleSet(c.triangles);
    int32_t depth = 0;
    EXPECT_EQ("", checkTree(*set, &depth));
  }
  // Indexed strips too.
  eRef<eGeoSet> strips = geotest::lineSet(9, indices({0, 1, 2, 3, 4, 8, 7, 6, 5}), indices({5, 4}));
  // With heights k*k % 5 (0, 1, 4, 4, 1, 0, ...), the strip triangles get differing bounds instead
  // of all lying on one line.
  for (int k = 0; k < 9; ++k) strips->_positions[0]->data[k].y = float(k * k % 5);
  buildABBTree(strips);
  EXPECT_EQ("", checkTree(*strips));
}

// Without its bound the midpoint split would make this mesh 2999 levels deep.
TEST(BoxTreeTest, SkewedMeshesStayWithinTheWalkDepth) {
  // A balanced tree over 3000 triangles would need about a dozen levels. The window of 1000 to
  // 1050 shows that the bound, not balance, limits this mesh's depth.
  eRef<eGeoSet> set = triangleSet(skewed(3000));
  int32_t depth = 0;
  ASSERT_EQ("", checkTree(*set, &depth));
  EXPECT_GT(depth, 1000);
  EXPECT_LE(depth, 1050);
}

// A leaf prints as LTRI or RTRI with its raw reference, so the reversed triangle keeps its
// kReversed bit. An inner child prints as l: with its node index.
TEST(BoxTreeTest, DumpListsChildrenAndBoxes) {
  eRef<eGeoSet> set = geotest::lineSet(5, nullptr, indices({5}));
  buildABBTree(set);
  std::ostringstream os;
  dumpABBTree(*set, os);
  // The triangles centre at x 1, 2 and 3: none lies strictly beyond the
  // root's plane at 2, so the root halves by order.
  EXPECT_EQ(
      "ab length : 2\n"
      "i: 0    l: 1 RTRI: 2|(-2, -2, -2)(6, 2, 2)\n"
      "i: 1 LTRI: 0 RTRI: 1073741825|(-2, -2, -2)(5, 2, 2)\n",
      os.str());
}

// ---- archives

// A mesh's set with a tree, as the engine writes it.
ArchiveBytes savedSet(eGeoSet* set, int32_t version) { return saved(set, version); }

TEST(BoxTreeArchiveTest, Version120TreesAreRebuiltAndLaterOnesReadAsStored) {
  eRef<eGeoSet> set = triangleSet(terrain(4, 3));
  ASSERT_NE(nullptr, set->_boxTree.get());
  // A valid tree that the builder would not make: the root's halves swapped.
  std::swap(set->_boxTree->data[0].first, set->_boxTree->data[0].second);
  eRef<eGeoSet> fresh = triangleSet(terrain(4, 3));
  // This copy keeps the swapped root, to compare with what a later-version load keeps.
  const eABB stored = set->_boxTree->data[0];

  // At version 120 the stored tree is discarded and rebuilt, so the root matches a fresh build's
  // root, not the swapped one.
  eRef<eGeoSet> old = loadedRef<eGeoSet>(savedSet(set, 120));
  ASSERT_NE(nullptr, old.get());
  ASSERT_NE(nullptr, old->_boxTree.get());
  EXPECT_TRUE(old->_flags & eGeoSet::HAS_BOX_TREE);
  EXPECT_EQ(fresh->_boxTree->data[0].first, old->_boxTree->data[0].first);
  EXPECT_EQ("", checkTree(*old));

  // From version 121 on, the stored nodes are read back unchanged, swapped halves included.
  eRef<eGeoSet> current = loadedRef<eGeoSet>(savedSet(set, 121));
  ASSERT_NE(nullptr, current.get());
  EXPECT_EQ(stored.first, current->_boxTree->data[0].first);
  EXPECT_EQ(stored.second, current->_boxTree->data[0].second);
}

TEST(BoxTreeArchiveTest, TreesAsDeepAsTheWalkAllowsLoad) {
  // One triangle more than kMaxABBDepth gives exactly kMaxABBDepth nodes, the deepest chain the
  // load accepts.
  eRef<eGeoSet> set = chainSet(eGeoSet::kMaxABBDepth + 1);
  eRef<eGeoSet> back = loadedRef<eGeoSet>(savedSet(set, 137));
  ASSERT_NE(nullptr, back.get());
  EXPECT_EQ(eGeoSet::kMaxABBDepth, back->_boxTree->count);
}

using BoxTreeArchiveDeathTest = ::testing::Test;

TEST(BoxTreeArchiveDeathTest, DamagedTreesAreRefused) {
  struct Case {
    const char* why;
    void (*damage)(eGeoSet& set);
  };
  // Each damage breaks one rule of a valid tree. The load must exit with code 1 and name that rule
  // in the message.
  const Case cases[] = {
      {"box tree child out of order", [](eGeoSet& s) { s._boxTree->data[1].first = 1; }},
      {"box tree child out of order", [](eGeoSet& s) { s._boxTree->data[0].second = s._boxTree->count; }},
      {"box tree node with two parents",
       [](eGeoSet& s) {
         s._boxTree->data[0].first = 1;
         s._boxTree->data[0].second = 1;
       }},
      {"box tree triangle beyond the vertices",
       [](eGeoSet& s) { s._boxTree->data[0].first = int32_t(eABB::kLeaf | uint32_t(s._vertexCount - 2)); }},
      {"box tree size differs from the triangles", [](eGeoSet& s) { s._boxTree->setCount(s._boxTree->count - 1); }},
      {"box tree node without parent",
       [](eGeoSet& s) { s._boxTree->data[0].first = int32_t(eABB::kLeaf | 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    eRef<eGeoSet> set = triangleSet(terrain(3, 3));
    // More than two nodes are needed, so that data[1] exists and the root's children are inner
    // nodes that the damage can reorder.
    ASSERT_GT(set->_boxTree->count, 2);
    c.damage(*set);
    // Saving does not check the tree, so the damaged tree reaches the bytes and only the load
    // refuses it.
    const ArchiveBytes bytes = savedSet(set, 137);
    EXPECT_EXIT(
        {
          prepareToDie();
          loaded(bytes);
        },
        ::testing::ExitedWithCode(1),
        std::string("Error\\[TriMesh.cpp\\([0-9]+\\)\\]: <memory image>: damaged geometry set \\(") + c.why + "\\)\\.");
  }
}

TEST(BoxTreeArchiveDeathTest, TreesDeeperThanTheWalkAreRefused) {
  // Two triangles beyond kMaxABBDepth make the chain one level deeper than the accepted case
  // above, and the load refuses it.
  eRef<eGeoSet> set = chainSet(eGeoSet::kMaxABBDepth + 2);
  const ArchiveBytes bytes = savedSet(set, 137);
  EXPECT_EXIT(
      {
        prepareToDie();
        loaded(bytes);
      },
      ::testing::ExitedWithCode(1), "damaged geometry set \\(box tree too deep\\)\\.");
}

}  // namespace
