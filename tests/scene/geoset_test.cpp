/*
 * Checks the geometry set. The tests cover how its primitive kind and triangle count follow from
 * which index and strip-length arrays are present, its box and memory size, and vertex editing.
 * They also cover conversions among lists, strips and unindexed form, winding flips, cloning with
 * and without a modifier, the box-tree hook run by endEdit, and the archive form. Most sets come
 * from lineSet, so vertex k sits at x = k and a position read back names the vertex it came from.
 * Archive cases either round-trip a set or load hand-written Bytes, some of them malformed so that
 * the process must end.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/support/death_output.h"
#include "core/lang/Cloner.h"
#include "core/math/SRP.h"
#include "scene/GeoSet.h"
#include "tests/scene/geometry_fixtures.h"

namespace {

using namespace geotest;

TEST(GeoSetTest, TriangleCountsAndKinds) {
  struct Case {
    const char* name;
    eRef<eGeoSet> set;
    int32_t triangles;
    int32_t kind;
  } cases[] = {
      {"linear list", lineSet(9), 3, eGeoSet::LinearTriSet},
      {"indexed list of 9", lineSet(4, indices({0, 1, 2, 1, 2, 3, 2, 3, 0})), 3, eGeoSet::IndexedTriSet},
      {"strips of 5 and 4", lineSet(9, nullptr, indices({5, 4})), 5, eGeoSet::LinearStripSet},
      {"indexed strips", lineSet(4, indices({0, 1, 2, 3}), indices({4})), 2, eGeoSet::IndexedStripSet},
  };
  // Nine unindexed vertices make 3 triangles, and nine indices make 3. Strips of 5 and 4 give
  // (5-2)+(4-2) = 5, and one indexed strip of 4 gives 2.
  for (const Case& c : cases) {
    EXPECT_EQ(c.triangles, c.set->getTriangleCount()) << c.name;
    EXPECT_EQ(c.kind, c.set->getPrimitiveKind()) << c.name;
  }
}

TEST(GeoSetTest, BoxOfPositionsAndOfNoVertices) {
  eRef<eGeoSet> set = lineSet(3);
  set->_positions[0]->data[1] = ePoint4(-1, 5, 2, 1);
  // The box spans x = 0, x = 2 and the moved vertex (-1, 5, 2), so min is (-1, 0, 0) and max is
  // (2, 5, 2).
  const eBox3 box = set->getBox();
  EXPECT_EQ(ePoint3(-1, 0, 0), box.min);
  EXPECT_EQ(ePoint3(2, 5, 2), box.max);

  eRef<eGeoSet> empty = new eGeoSet;
  EXPECT_TRUE(empty->getBox().isEmpty());
  // A position array with zero vertices still gives an empty box.
  empty->beginEdit(eGeoSet::HAS_POSITIONS);
  EXPECT_TRUE(empty->getBox().isEmpty());
}

TEST(GeoSetTest, SetVertexCountKeepsElementsAndCreatesFlaggedArrays) {
  eRef<eGeoSet> set = lineSet(3);
  // Two texture-coordinate sets, so HAS_TEXCOORDS fills slots 0 and 1 and leaves slot 2 empty.
  set->truncateTexCoordSets(2);
  set->beginEdit(eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS);
  // Growing to 5 keeps the old positions (vertex 2 still at x = 2) and sizes every flagged array
  // to 5.
  set->setVertexCount(5);
  EXPECT_EQ(5, set->_positions[0]->count);
  EXPECT_FLOAT_EQ(2, set->_positions[0]->data[2].x);
  EXPECT_TRUE(set->_positions[0]->isKindOf(&e3fXArray::typeInfo));
  EXPECT_TRUE(set->_normals[0]->isKindOf(&e3fXArray::typeInfo));
  EXPECT_FALSE(set->_colors->isKindOf(&e3fXArray::typeInfo));
  EXPECT_EQ(5, set->_texCoords[1]->count);
  EXPECT_EQ(nullptr, set->_texCoords[2].get());
  // The expected 320 bytes are 16 per vertex for positions, normals and colours plus 8 per vertex
  // for each of the two texture sets, over 5 vertices.
  EXPECT_EQ(16 * 5 * 3 + 8 * 5 * 2, set->getMemorySize());
}

TEST(GeoSetTest, InterpolatedVertex) {
  eRef<eGeoSet> set = lineSet(2);
  set->beginEdit(eGeoSet::HAS_TEXCOORDS);
  set->_texCoords[0]->data[0] = ePoint2(0, 1);
  set->_texCoords[0]->data[1] = ePoint2(1, 0);
  // The new vertex goes at index 2, and each attribute is a + 0.25 * (b - a): x = 0.25, and
  // texture y = 1 + 0.25 * (0 - 1) = 0.75.
  const int32_t v = set->addInterpolatedVertex(0, 1, 0.25f);
  EXPECT_EQ(2, v);
  EXPECT_EQ(3, set->_vertexCount);
  EXPECT_FLOAT_EQ(0.25f, set->_positions[0]->data[2].x);
  EXPECT_FLOAT_EQ(0.75f, set->_texCoords[0]->data[2].y);
}

TEST(GeoSetTest, DeindexGathersThroughTheIndices) {
  eRef<eGeoSet> set = lineSet(4, indices({0, 1, 2, 2, 1, 3, 3, 2, 0, 0, 3, 1}));
  // Output vertex i copies vertex indices[i]; entry 5 is 3 and entry 11 is 1, hence x = 3 and x =
  // 1.
  ASSERT_TRUE(set->deindex());
  EXPECT_EQ(eGeoSet::LinearTriSet, set->getPrimitiveKind());
  EXPECT_EQ(12, set->_vertexCount);
  EXPECT_EQ(12, set->_positions[0]->count);
  EXPECT_FLOAT_EQ(3, set->_positions[0]->data[5].x);
  EXPECT_FLOAT_EQ(1, set->_positions[0]->data[11].x);
  // With no index array left, a second call reports false and changes nothing.
  EXPECT_FALSE(set->deindex());
  EXPECT_EQ(12, set->_vertexCount);
}

// Deindexing one of two sets that share a position array copies the array.
TEST(GeoSetTest, DeindexCopiesASharedArray) {
  eRef<eGeoSet> a = lineSet(3, indices({2, 1, 0}));
  eRef<eGeoSet> b = new eGeoSet;
  b->_flags = eGeoSet::HAS_POSITIONS;
  b->_vertexCount = 3;
  b->_positions[0] = a->_positions[0];
  // shared stays alive after a replaces its array because b still refers to it.
  eGeoArray<ePoint4>* shared = a->_positions[0];
  // The gathered positions go into a new array, so a's first vertex is the old vertex 2 while b
  // keeps the shared array with x = 0.
  a->deindex();
  EXPECT_NE(shared, a->_positions[0].get());
  EXPECT_TRUE(a->_positions[0]->isKindOf(&e3fXArray::typeInfo));
  EXPECT_FLOAT_EQ(2, a->_positions[0]->data[0].x);
  EXPECT_EQ(shared, b->_positions[0].get());
  EXPECT_FLOAT_EQ(0, b->_positions[0]->data[0].x);
}

TEST(GeoSetTest, DestripifyExample) {
  eRef<eGeoSet> set = lineSet(5, nullptr, indices({5}));
  // The strip 0..4 yields (0, 1, 2), (2, 1, 3) and (2, 3, 4). Every second triangle swaps its
  // first two indices so that all of them keep the strip's winding.
  set->destripify();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 2, 1, 3, 2, 3, 4}), indexList(*set));
  EXPECT_EQ(nullptr, set->_stripLengths.get());
  EXPECT_EQ(eGeoSet::IndexedTriSet, set->getPrimitiveKind());
}

TEST(GeoSetTest, StripifyThenDestripifyKeepsTheTriangles) {
  eRef<eGeoSet> set = lineSet(5, indices({0, 1, 2, 2, 1, 3, 2, 3, 4}));
  // The three triangles chain into the single strip 0 1 2 3 4, the inverse of the destripify case
  // above.
  set->stripify(nullptr);
  EXPECT_EQ(eGeoSet::IndexedStripSet, set->getPrimitiveKind());
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), indexList(*set));
  EXPECT_EQ(3, set->getTriangleCount());
  set->stripify(nullptr);  // already strips: unchanged
  EXPECT_EQ(1, set->stripCount());
  set->destripify();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 2, 1, 3, 2, 3, 4}), indexList(*set));
}

TEST(GeoSetTest, DumpLine) {
  eRef<eGeoSet> set = lineSet(3, indices({0, 1, 2}));
  set->truncateTexCoordSets(2);
  set->beginEdit(eGeoSet::HAS_TEXCOORDS);
  std::ostringstream out;
  set->dump(out, 2);
  // The line gives the counts, then the size of each present array, with the texture sets' sizes
  // separated by a bar.
  EXPECT_EQ("   3 verts, 1 tris, 0 strips, 3 indices, P[3], TC[3 | 3], I[3]\n", out.str());
}

struct TriangleCollector : eTriAction {
  std::vector<std::vector<int>> tris;
  // Receives each triangle's three vertex indices during the walk and records them in order.
  void indexedTriangle(eGeoSet*, int32_t a, int32_t b, int32_t c) override { tris.push_back({a, b, c}); }
};

TEST(GeoSetTest, TriangleWalkKeepsStripOrientation) {
  // Strip lengths 4 and 3 split the indices into 0 1 2 3 and 5 4 3. The alternation restarts with
  // each strip, so the second strip's first triangle keeps its order.
  eRef<eGeoSet> set = lineSet(6, indices({0, 1, 2, 3, 5, 4, 3}), indices({4, 3}));
  TriangleCollector c;
  set->forEachTriangle(c);
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 1, 2}, {2, 1, 3}, {5, 4, 3}}), c.tris);
}

TEST(GeoSetTest, FlipWindingReversesTriples) {
  eRef<eGeoSet> set = lineSet(4, indices({0, 1, 2, 3}), indices({4}));
  set->flipWinding();
  // The strip's triangles (0, 1, 2) and (2, 1, 3) come out reversed as a plain list of six
  // indices.
  EXPECT_EQ((std::vector<int>{2, 1, 0, 3, 1, 2}), indexList(*set));
}

TEST(GeoSetTest, MirroringTransformFlipsWindingAndCopiesPositions) {
  eRef<eGeoSet> set = lineSet(3, indices({0, 1, 2}));
  eGeoArray<ePoint4>* before = set->_positions[0];
  // keep holds the old array so it can still be read after transform replaces it.
  eRef<eGeoArray<ePoint4>> keep = before;
  // Scale -2 with offset y = 10 sends vertex 2 from (2, 0, 0) to (-4, 10, 0). The negative scale
  // mirrors the set, so the triangle's indices are reversed to keep its facing.
  set->transform(eSRP{eQuat::identity(), ePoint3(0, 10, 0), -2});
  EXPECT_NE(before, set->_positions[0].get());
  EXPECT_FLOAT_EQ(-4, set->_positions[0]->data[2].x);
  EXPECT_FLOAT_EQ(10, set->_positions[0]->data[2].y);
  EXPECT_FLOAT_EQ(2, before->data[2].x);
  EXPECT_EQ((std::vector<int>{2, 1, 0}), indexList(*set));
}

class CountingModifier : public eModifier {
 public:
  CountingModifier() = default;
  // The cloning constructor used by clone, so a cloned set gets a modifier object of its own.
  CountingModifier(const CountingModifier& source, eCloner& cloner) : eModifier(source, cloner) {}
  eObject* clone(eCloner& cloner) override { return new CountingModifier(*this, cloner); }
  // apply counts its calls, and deindex records the index array it was handed, for the tests below
  // to inspect.
  void apply(eGeoSet*) override { ++applies; }
  void deindex(eGeoArray<uint16_t>* indices) override { deindexed = indices; }
  int applies = 0;
  eGeoArray<uint16_t>* deindexed = nullptr;
};

TEST(GeoSetTest, ClonesShareArraysUnlessModified) {
  eRef<eGeoSet> plain = lineSet(3, indices({0, 1, 2}));
  // Without a modifier the clone refers to the same position and index arrays.
  eCloner cloner(1);
  eRef<eGeoSet> copy = cloner.cloneAs(plain.get());
  EXPECT_EQ(plain->_positions[0].get(), copy->_positions[0].get());
  EXPECT_EQ(plain->_indices.get(), copy->_indices.get());

  eRef<eGeoSet> modified = lineSet(3, indices({0, 1, 2}));
  modified->setModifier(new CountingModifier);
  eCloner second(1);
  eRef<eGeoSet> own = second.cloneAs(modified.get());
  // With a modifier, the positions and the modifier are copied, while the indices stay shared.
  EXPECT_NE(modified->_positions[0].get(), own->_positions[0].get());
  EXPECT_NE(modified->_modifier.get(), own->_modifier.get());
  EXPECT_EQ(modified->_indices.get(), own->_indices.get());
}

TEST(GeoSetTest, ModifierSeesTheIndicesBeforeDeindexDropsThem) {
  eRef<eGeoSet> set = lineSet(3, indices({0, 1, 2}));
  auto* m = new CountingModifier;
  set->setModifier(m);
  // idx is read before deindex, which drops the set's index array.
  eGeoArray<uint16_t>* idx = set->_indices;
  set->deindex();
  EXPECT_EQ(idx, m->deindexed);
}

TEST(GeoSetTest, EndEditRebuildsTheBoxTreeThroughTheHook) {
  // static because only a lambda without captures converts to the hook's function-pointer type.
  static int builds;
  builds = 0;
  auto* const installed = eGeoSet::buildABBTreeHook;  // put back for the tests after this one
  eGeoSet::buildABBTreeHook = [](eGeoSet*) { ++builds; };
  eRef<eGeoSet> set = lineSet(3);
  set->endEdit();
  // Without HAS_BOX_TREE, endEdit builds nothing.
  EXPECT_EQ(0, builds);
  set->beginEdit(eGeoSet::HAS_BOX_TREE);
  set->endEdit();
  EXPECT_EQ(1, builds);
  // A failed EXPECT does not return early, so this restore always runs.
  eGeoSet::buildABBTreeHook = installed;
}

// Without the collision library's hook a set asked for a tree does not go on
// without one, which its mesh's collisions would read as one triangle.
TEST(GeoSetDeathTest, ATreeAskedForWithoutTheHookIsFatal) {
  // The hook is cleared inside the death-test child, so the parent process keeps it for later
  // tests.
  EXPECT_DEATH(
      {
        eGeoSet::buildABBTreeHook = nullptr;
        eRef<eGeoSet> set = lineSet(3);
        set->beginEdit(eGeoSet::HAS_BOX_TREE);
        set->endEdit();
      },
      "hook eGeoSet::buildABBTreeHook is not installed\\.");
}

// ---- archive form

TEST(GeoSetArchiveTest, RoundTrip) {
  eRef<eGeoSet> set = lineSet(4, indices({0, 1, 2, 3}), indices({4}));
  set->truncateTexCoordSets(2);
  set->beginEdit(eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_NORMALS);
  set->_texModes[1] = eGeoSet::TEXCOORD_ENVMAP;
  set->_texCoords[1]->data[3] = ePoint2(0.5f, 0.25f);
  // A texture mode and one coordinate of set 1 are changed, so the round trip shows they are
  // stored per set.
  eRef<eGeoSet> back = eKindCast<eGeoSet>(loaded(saved(set)));
  ASSERT_NE(nullptr, back.get());
  EXPECT_EQ(set->_flags, back->_flags);
  EXPECT_EQ(4, back->_vertexCount);
  EXPECT_EQ(2, back->_texSetCount);
  EXPECT_EQ(eGeoSet::TEXCOORD_ENVMAP, back->_texModes[1]);
  EXPECT_FLOAT_EQ(0.25f, back->_texCoords[1]->data[3].y);
  EXPECT_FLOAT_EQ(3, back->_positions[0]->data[3].x);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), indexList(*back));
  EXPECT_EQ(1, back->stripCount());
}

// The set's fields up to and including the texture-coordinate set count.
Bytes setHead(int32_t version, uint32_t flags, int32_t vertices, int32_t texSets) {
  Bytes b(version);
  b.object(0x00003004).put(flags).put(uint32_t(vertices)).null().null().null().put(uint32_t(texSets));
  return b;
}

TEST(GeoSetArchiveTest, NoTextureSetsClearsEverySlot) {
  Bytes b = setHead(137, 0, 0, 0);
  // With zero sets, nothing per set comes between the count and these four null references.
  b.null().null().null().null();
  eRef<eGeoSet> set = eKindCast<eGeoSet>(b.load());
  ASSERT_NE(nullptr, set.get());
  EXPECT_EQ(0, set->_texSetCount);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(nullptr, set->_texCoords[i].get());
}

TEST(GeoSetArchiveTest, PositionsAlwaysLoadAsE3fXArray) {
  Bytes b(137);
  // Flags 1 and two vertices. The second of the three references is an object holding a count of 2
  // and eight floats.
  b.object(0x00003004).put(1).put(2).null();
  b.object(0xEEEEEEE3).put(2);
  for (float f : {1.f, 2.f, 3.f, 1.f, 4.f, 5.f, 6.f, 1.f}) b.putFloat(f);
  b.null().put(0).null().null().null().null();
  eRef<eGeoSet> set = eKindCast<eGeoSet>(b.load());
  ASSERT_NE(nullptr, set.get());
  EXPECT_EQ(&e3fXArray::typeInfo, set->_positions[0]->getTypeInfo());
  EXPECT_EQ(2, set->_positions[0]->count);
  // The second point is (4, 5, 6, 1), hence y = 5.
  EXPECT_FLOAT_EQ(5, set->_positions[0]->data[1].y);
}

TEST(GeoSetArchiveTest, Version98HasNoModeFields) {
  Bytes b = setHead(98, 0, 0, 2);
  b.null().null();  // two texture-coordinate sets, no modes
  b.null().null().null().null();
  eRef<eGeoSet> set = eKindCast<eGeoSet>(b.load());
  ASSERT_NE(nullptr, set.get());
  EXPECT_EQ(2, set->_texSetCount);
  EXPECT_EQ(0, set->_texModes[0]);
  EXPECT_EQ(0, set->_texModes[1]);
}

// A box tree stored before version 121 is dropped and built again; the
// stored tree is freed when the load ends.
TEST(GeoSetArchiveTest, Version120RebuildsTheBoxTree) {
  static int builds;
  builds = 0;
  auto* const installed = eGeoSet::buildABBTreeHook;
  eGeoSet::buildABBTreeHook = [](eGeoSet*) { ++builds; };
  // The set claims a box tree, and the stored tree object comes after two null references.
  Bytes b = setHead(120, eGeoSet::HAS_BOX_TREE, 0, 0);
  b.null().null();
  b.object(0xEEEEEEE4).put(1);
  // Eight zero words follow a count of 1.
  for (int i = 0; i < 8; ++i) b.put(0);
  b.null();
  const int32_t before = Object::IC;
  eRef<eGeoSet> set = eKindCast<eGeoSet>(b.load());
  // The hook is put back before any ASSERT, which would return early and leave it replaced for
  // later tests.
  eGeoSet::buildABBTreeHook = installed;
  ASSERT_NE(nullptr, set.get());
  // The stored tree is not kept and its flag is cleared, and the hook still ran once.
  EXPECT_EQ(nullptr, set->_boxTree.get());
  EXPECT_FALSE(set->_flags & eGeoSet::HAS_BOX_TREE);
  EXPECT_EQ(1, builds);
  EXPECT_EQ(before + 1, Object::IC);  // the set alone
  set = nullptr;
  EXPECT_EQ(before, Object::IC);
}

using GeoSetArchiveDeathTest = ::testing::Test;

TEST(GeoSetArchiveDeathTest, FiveTextureSetsAreFatal) {
  // The count 5 is refused as soon as it is read, so the image can stop there.
  Bytes b = setHead(137, 0, 0, 5);
  EXPECT_EXIT(
      {
        prepareToDie();
        b.load();
      },
      ::testing::ExitedWithCode(1), "Error\\[TriMesh.cpp\\([0-9]+\\)\\]: invlid number of tex coord arrays: 5\n");
}

TEST(GeoSetArchiveDeathTest, IndexBeyondTheVerticesIsFatal) {
  Bytes b(137);
  b.object(0x00003004).put(1).put(1);
  // A three-entry array of 16-bit values 0, 0 and 5, while the set has one vertex, so 5 lies past
  // the last vertex, 0.
  b.object(0xEEEEEEE0).put(3).putShort(0).putShort(0).putShort(5);
  // A one-element array of four floats, the single vertex.
  b.object(0xEEEEEEDF).put(1).putFloat(0).putFloat(0).putFloat(0).putFloat(1);
  b.null().put(0).null().null().null().null();
  EXPECT_EXIT(
      {
        prepareToDie();
        b.load();
      },
      ::testing::ExitedWithCode(1), "damaged geometry set");
}

}  // namespace
