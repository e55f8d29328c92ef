/*
 * Exercises a skinning modifier that blends each vertex's bind-pose position and normal through up
 * to three weighted bone matrices from a shared palette, and writes the result into the mesh's
 * geometry set. Helpers build translations and skin vertices, whose influence count follows which
 * bone slots are filled, with 255 marking an empty slot. The Skinned fixture wires mesh, set,
 * modifier and bones under a root. Tests follow the palette from binds and world transforms,
 * chained morphs deformed in place, bone lookup and sorting, bone release, deindexing, cloning,
 * archive loading, drawing, and fatal checks at load and at deform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/death_output.h"
#include "anim/PhyTriMesh.h"
#include "core/lang/Cloner.h"
#include "core/math/SRP.h"
#include "scene/LevelHooks.h"
#include "scene/Pivot.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "tests/anim/deform_fixtures.h"

using namespace deformtest;

namespace {

// An identity SRP moved to (x, y, z); its matrix keeps the y translation in element 13, as the
// archive test reads back from bind.m[13].
eMatrix4 translation(float x, float y, float z) {
  eSRP t = eSRP::identity();
  t.position = ePoint3(x, y, z);
  return t.getMatrix();
}

ePhyVertex skinVertex(uint8_t b0, uint8_t b1, uint8_t b2, float w0, float w1 = 0, float w2 = 0) {
  ePhyVertex v;
  v.bone[0] = b0;
  v.bone[1] = b1;
  v.bone[2] = b2;
  v.weight[0] = w0;
  v.weight[1] = w1;
  v.weight[2] = w2;
  // Slot 2 counts only when slot 1 is filled, so (2, 255, 99) gives one influence and slot 2 is
  // ignored.
  v.influences = uint8_t(1 + (b1 != 255) + (b1 != 255 && b2 != 255));
  return v;
}

// Component-wise comparison within 1e-5, since blended and renormalized values carry rounding.
void expectPoint4(const ePoint4& p, const ePoint4& q) {
  EXPECT_NEAR(p.x, q.x, 1e-5f);
  EXPECT_NEAR(p.y, q.y, 1e-5f);
  EXPECT_NEAR(p.z, q.z, 1e-5f);
  EXPECT_NEAR(p.w, q.w, 1e-5f);
}

// A mesh "skin" of n vertices under root with a skin of the given bones,
// each bone a transform under root; bind positions (1 + i, 2, 3, 1), bind
// normals (0, 0, 1, 0), every vertex on bone 0.
struct Skinned {
  Skinned(eGroup* root, int32_t n, int32_t bones) {
    mesh = new eTriMesh(eString("skin"), root, nullptr, eBox3{{0, 0, 0}, {1, 1, 1}});
    mesh->setGeoSet(pointSet(n));
    set = mesh->getGeoSet();
    // The skin is built on the set once it is attached to the mesh, then installed as the set's
    // modifier.
    skin = new ePhyTriMesh(mesh, set);
    set->setModifier(skin);
    for (int32_t i = 0; i < n; ++i) skin->_skinVertices->data[i] = skinVertex(0, 255, 255, 1);
    skin->_bindPositions = points(n, 1);
    skin->_bindNormals = new e3fXArray(n);
    for (int32_t i = 0; i < n; ++i) skin->_bindNormals->data[i] = ePoint4(0, 0, 1, 0);
    // Identity binds, added in order, so bone b is named "bone" + b and sits at index b.
    for (int32_t b = 0; b < bones; ++b)
      skin->addBone(new eTransform(eString(("bone" + std::to_string(b)).c_str()), root), eMatrix4::identityMatrix());
  }
  eTriMesh* mesh;
  eGeoSet* set;
  ePhyTriMesh* skin;
};

using SkinTest = DeformTest;

TEST_F(SkinTest, EachVertexBlendsItsBonesFromThePalette) {
  eMatrix4 palette[3] = {eMatrix4::identityMatrix(), translation(10, 0, 0), translation(0, 7, 0)};
  palette[2].setAxisAngle(ePoint3(0, 0, 1), float(M_PI / 2));
  // Element 13 is the y translation; it is written again after setAxisAngle so palette[2] both
  // turns a quarter about z and moves 7 in y.
  palette[2][13] = 7;
  const ePoint4 p(1, 2, 3, 1);
  const ePoint4 n(0, 0, 1, 0);
  const ePoint4 turned = palette[2].transform(p);
  struct Case {
    ePhyVertex vertex;
    ePoint4 position, normal;
  };
  // In the second case, identity and a move of 10 in x, half each, average (1, 2, 3) and (11, 2,
  // 3) to (6, 2, 3). In the fourth, weight 2 on (11, 2, 3, 1) doubles every component to (22, 4,
  // 6, 2).
  const Case cases[] = {
      // Slot 2 is not looked at when slot 1 is empty, whatever it names.
      {skinVertex(2, 255, 99, 1, 0.5f, 0.5f), palette[2].transform(p), n},
      {skinVertex(0, 1, 255, 0.5f, 0.5f), ePoint4(6, 2, 3, 1), n},
      {skinVertex(0, 1, 2, 0.25f, 0.25f, 0.5f),
       ePoint4(0.25f * 1 + 0.25f * 11 + 0.5f * turned.x, 0.25f * 2 + 0.25f * 2 + 0.5f * turned.y, 3, 1), n},
      // Weights are used as stored; the normal is scaled back to unit length.
      {skinVertex(1, 255, 255, 2), ePoint4(22, 4, 6, 2), n},
  };
  eRef<eGroup> root = new eGroup;
  // Four vertices for the four cases, and three bones so every palette slot the cases name is a
  // bone.
  Skinned s(root, 4, 3);
  for (int32_t v = 0; v < 4; ++v) {
    s.skin->_skinVertices->data[v] = cases[v].vertex;
    s.skin->_bindPositions->data[v] = p;
  }
  // deform takes the palette directly, so the bones' world transforms play no part here.
  s.skin->deform(palette);
  for (int32_t v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    expectPoint4(s.set->positions()->data[v], cases[v].position);
    expectPoint4(s.set->normals()->data[v], cases[v].normal);
  }
  // A normal turned by the blend keeps unit length over four components.
  s.skin->_skinVertices->data[0] = skinVertex(0, 2, 255, 0.5f, 0.5f);
  s.skin->deform(palette);
  expectPoint4(s.set->normals()->data[0], ePoint4(0, 0, 1, 0));
  s.skin->_bindNormals->data[0] = ePoint4(1, 0, 0, 0);
  s.skin->deform(palette);
  const ePoint4 r = palette[2].transform(ePoint4(1, 0, 0, 0));  // a quarter turn
  const float h = std::sqrt(0.5f);
  // With bind normal (1, 0, 0) the blend is 0.5 (1, 0, 0) + 0.5 r, where r has only a y part of
  // ±1; scaled to unit length, that gives (h, r.y h) with h = √0.5.
  expectPoint4(s.set->normals()->data[0], ePoint4(h, r.y * h, 0, 0));
}

// palette i = inverse(world of the mesh's transform) × world of bone i × bind i.
TEST_F(SkinTest, ThePaletteTakesBindPoseVerticesIntoTheMeshsSpace) {
  eRef<eTransform> root = new eTransform(eString("root"), nullptr);
  // The root's world transform is the mesh's, so its position (0, 0, 5) and scale 2 are undone by
  // the palette's inverse.
  root->_world.position = ePoint3(0, 0, 5);
  root->_world.scale = 2;
  Skinned s(root, 1, 2);
  s.skin->_skinVertices->data[0] = skinVertex(1, 255, 255, 1);
  eTransform* bone = s.skin->_bones[1].node;
  bone->_world.position = ePoint3(1, 0, 0);
  bone->_world.rotation = eQuat(0, 0, std::sin(float(M_PI / 4)), std::cos(float(M_PI / 4)));
  s.skin->_bones[1].bind = translation(-2, 0, 0);
  // Applying builds the palette from the bones' world transforms and binds, then deforms.
  s.set->applyModifier(*context);
  // (1, 2, 3) by the bind matrix is (-1, 2, 3); by the bone's world transform
  // (x to -y, y to x) plus (1, 0, 0) is (3, 1, 3); into the root's space
  // (scale 2, at (0, 0, 5)) it is (1.5, 0.5, -1).
  expectPoint4(s.set->positions()->data[0], ePoint4(1.5f, 0.5f, -1, 1));
  expectPoint4(s.set->normals()->data[0], ePoint4(0, 0, 1, 0));
  // The palette is a static array shared by all skins, so right after applying, entry 1 holds this
  // mesh's matrix for bone 1.
  expectPoint4(s.set->positions()->data[0], ePhyTriMesh::matrixPalette[1].transform(ePoint4(1, 2, 3, 1)));
}

// A morph chained in front writes the current arrays first; the skin works
// on them in place and ignores its bind arrays. 'P' shows what the skin
// started from.
TEST_F(SkinTest, AChainedModifierIsDeformedInPlace) {
  eRef<eGroup> root = new eGroup;
  Skinned s(root, 2, 2);
  // Bone 1 moves 10 in x with an identity bind, so it adds (10, 0, 0) to vertex 1.
  s.skin->_bones[1].node->_world.position = ePoint3(10, 0, 0);
  s.skin->_skinVertices->data[1] = skinVertex(1, 255, 255, 1);
  eRef<eMorpherMod> morph = new eMorpherMod;
  morph->_targets.append(target(2, 5));
  morph->_targets.append(target(2, 6));
  // The chained morph, with its pulse at weight 0, writes target 0: vertex v gets (5 + v, 10, 15),
  // and the skin deforms that in place.
  s.skin->_chained = morph.get();
  s.set->applyModifier(*context);
  // Vertex 0 on bone 0 stays (5, 10, 15); vertex 1 on bone 1 goes from (6, 10, 15) to (16, 10,
  // 15).
  expectPoint4(s.set->positions()->data[0], ePoint4(5, 10, 15, 1));
  expectPoint4(s.set->positions()->data[1], ePoint4(16, 10, 15, 1));
  {
    // While 'P' is held, the skin outputs its undeformed input: the morph's (6, 10, 15), or
    // without a chain the bind pose (2, 2, 3).
    DebugKeyScope bindPose('P', 1);
    s.set->applyModifier(*context);
    expectPoint4(s.set->positions()->data[1], ePoint4(6, 10, 15, 1));
    s.skin->_chained = nullptr;
    s.set->applyModifier(*context);
    expectPoint4(s.set->positions()->data[1], ePoint4(2, 2, 3, 1));
    expectPoint4(s.set->normals()->data[1], ePoint4(0, 0, 1, 0));
  }
  // Key released and no chain: bind position (2, 2, 3) moved by bone 1 gives (12, 2, 3).
  s.set->applyModifier(*context);
  expectPoint4(s.set->positions()->data[1], ePoint4(12, 2, 3, 1));
}

// Made in code, every skin vertex starts on bone 0 alone, at full weight.
TEST_F(SkinTest, ASkinMadeInCodeStartsWithEveryVertexOnBoneZero) {
  eRef<eGeoSet> set = pointSet(3);
  eRef<ePhyTriMesh> skin = new ePhyTriMesh(nullptr, set);
  // One skin vertex for each vertex of the set.
  ASSERT_EQ(skin->_skinVertices->count, 3);
  for (int32_t v = 0; v < 3; ++v) {
    const ePhyVertex& s = skin->_skinVertices->data[v];
    EXPECT_EQ(s.bone[0], 0);
    EXPECT_EQ(s.bone[1], ePhyTriMesh::kNoBone);
    EXPECT_EQ(s.bone[2], ePhyTriMesh::kNoBone);
    EXPECT_EQ(s.influences, 1);
    EXPECT_EQ(s.weight[0], 1);
    EXPECT_EQ(s.weight[1] + s.weight[2], 0);
  }
}

TEST_F(SkinTest, BonesAreFoundByNodeAndNameAndSortedPerVertex) {
  eRef<eGroup> root = new eGroup;
  Skinned s(root, 1, 3);
  eTransform* twin = new eTransform(eString("bone1"), root);
  // A second node named bone1 still becomes a new bone at index 3, because lookup by node compares
  // nodes, not names.
  EXPECT_EQ(s.skin->addBone(twin, translation(1, 0, 0)), 3);
  EXPECT_EQ(s.skin->boneIndexOf(twin), 3);
  EXPECT_EQ(s.skin->boneIndexOf(root), -1);
  EXPECT_EQ(s.skin->boneIndexByName("bone1"), 1);  // the first of that name
  EXPECT_EQ(s.skin->findBone("bone1"), &s.skin->_bones[1]);
  // Name matching is case-sensitive.
  EXPECT_EQ(s.skin->findBone("Bone1"), nullptr);
  EXPECT_EQ(s.skin->boneIndexByName("none"), -1);
  EXPECT_EQ(s.skin->getSkinDataSize(), 16);
  // The hook reports the skin's bone count, and -1 for a modifier that is not a skin.
  EXPECT_EQ(theLevelHooks.skinBoneCount(s.skin), 4);
  eRef<eMorpherMod> morph = new eMorpherMod;
  EXPECT_EQ(theLevelHooks.skinBoneCount(morph), -1);

  ePhyVertex v = skinVertex(7, 3, 5, 0.7f, 0.3f, 0.1f);
  // Slots are reordered by ascending bone with their weights moved along: bones (7, 3, 5) with
  // (0.7, 0.3, 0.1) become (3, 5, 7) with (0.3, 0.1, 0.7).
  sortByBone(v);
  EXPECT_EQ(std::string(v.bone, v.bone + 3), std::string({3, 5, 7}));
  EXPECT_EQ(v.weight[0], 0.3f);
  EXPECT_EQ(v.weight[2], 0.7f);
  v = skinVertex(7, 3, 255, 0.7f, 0.3f);
  // Only the first influences slots are sorted, so the empty 255 stays last.
  v.influences = 2;
  sortByBone(v);
  EXPECT_EQ(std::string(v.bone, v.bone + 3), std::string({3, 7, char(255)}));
}

TEST_F(SkinTest, UnrefPhysiqueBonesEmptiesEverySkinBelow) {
  eRef<eGroup> root = new eGroup;
  Skinned top(root, 1, 2);
  eGroup* inner = new eGroup(eString("inner"), root);
  Skinned deep(inner, 1, 3);
  eRef<eGroup> elsewhere = new eGroup;
  Skinned other(elsewhere, 1, 1);
  eTriMesh* morphed = new eTriMesh(eString("morphed"), root, nullptr, eBox3{{0, 0, 0}, {1, 1, 1}});
  morphed->setGeoSet(pointSet(1));
  morphed->getGeoSet()->setModifier(new eMorpherMod);
  // Only skins in the subtree below root lose their bones; the skin under elsewhere keeps its
  // single bone, and the morph-only mesh is passed over.
  ePhyTriMesh::unrefPhysiqueBones(root);
  EXPECT_EQ(top.skin->_bones.count, 0);
  EXPECT_EQ(deep.skin->_bones.count, 0);
  EXPECT_EQ(other.skin->_bones.count, 1);

  // A dying pivot drops the bones of its skins before its children go, so a
  // skin held elsewhere keeps no bone of it alive.
  const int32_t transforms = eTransform::IC;
  eRef<ePivot> pivot = new ePivot(eString("actor"), nullptr);
  Skinned held(pivot, 1, 2);
  eRef<ePhyTriMesh> skin = held.skin;
  pivot = nullptr;
  // Dropping the last reference to the pivot empties the skin still held through skin, and
  // eTransform::IC reads as it did before the pivot was made.
  EXPECT_EQ(skin->_bones.count, 0);
  EXPECT_EQ(eTransform::IC, transforms);
}

TEST_F(SkinTest, DeindexingRegathersTheSkinAndItsChain) {
  eRef<eGroup> root = new eGroup;
  Skinned s(root, 2, 2);
  // Vertex 1 is on bone 1 and vertex 0 on bone 0, so the regathered order can be read from
  // bone[0].
  s.skin->_skinVertices->data[1] = skinVertex(1, 255, 255, 1);
  eRef<eMorpherMod> morph = new eMorpherMod;
  morph->_targets.append(target(2, 5));
  s.skin->_chained = morph.get();
  eRef<eGeoArray<ePoint4>> noNormals = new e3fXArray;
  s.skin->_bindNormals = noNormals;
  eRef<eGeoArray<uint16_t>> indices = new eGeoArray<uint16_t>(3);
  indices->data[0] = 1;
  indices->data[1] = 1;
  indices->data[2] = 0;
  s.set->_indices = indices;
  // Indices 1, 1, 0 make new vertices 0 and 1 copies of old vertex 1, and new vertex 2 a copy of
  // old vertex 0, in the skin's arrays and in the chained morph's target alike.
  ASSERT_TRUE(s.set->deindex());
  ASSERT_EQ(s.skin->_skinVertices->count, 3);
  EXPECT_EQ(s.skin->_skinVertices->data[0].bone[0], 1);
  EXPECT_EQ(s.skin->_skinVertices->data[2].bone[0], 0);
  // Bind x of old vertex 1 is 1 + 1 = 2.
  EXPECT_EQ(s.skin->_bindPositions->data[1].x, 2);
  EXPECT_EQ(s.skin->_bindNormals->count, 0);  // an empty array stays empty
  EXPECT_EQ(morph->_targets[0]->_positions->count, 3);
  // Target x of old vertex 0 is 5.
  EXPECT_EQ(morph->_targets[0]->_positions->data[2].x, 5);

  // An empty index array leaves the arrays as they are.
  eRef<eGeoArray<uint16_t>> none = new eGeoArray<uint16_t>;
  s.skin->deindex(none);
  EXPECT_EQ(s.skin->_skinVertices->count, 3);
}

// Cloning a subtree: the copy shares the skin's arrays and follows the
// copied bones, mesh and set.
TEST_F(SkinTest, ACloneFollowsTheCopiedSkeleton) {
  eRef<eGroup> root = new eGroup;
  Skinned s(root, 1, 2);
  s.skin->_chained = new eMorpherMod;
  eCloner cloner(1);
  // The subtree copy carries mesh, set, skin and bones together: the skin's references are
  // remapped to the copies, while its vertex and bind arrays stay shared.
  eRef<eGroup> copy = cloner.cloneAs(root.get());
  eTriMesh* mesh = eKindCast<eTriMesh>(findNode(copy, eString("skin")));
  ASSERT_TRUE(mesh);
  ePhyTriMesh* skin = eKindCast<ePhyTriMesh>(mesh->getGeoSet()->_modifier);
  ASSERT_TRUE(skin);
  ASSERT_NE(skin, s.skin);
  EXPECT_EQ(skin->_meshNode, mesh);
  EXPECT_EQ(skin->_geoSet, mesh->getGeoSet());
  EXPECT_EQ(skin->_skinVertices, s.skin->_skinVertices);
  EXPECT_EQ(skin->_bindPositions, s.skin->_bindPositions);
  ASSERT_EQ(skin->_bones.count, 2);
  EXPECT_EQ(skin->_bones[1].node.get(), findNode(copy, eString("bone1")));
  EXPECT_NE(skin->_bones[1].node.get(), s.skin->_bones[1].node.get());
  EXPECT_TRUE(skin->_chained);
  EXPECT_NE(skin->_chained, s.skin->_chained);
}

TEST_F(SkinTest, ArchivesKeepBonesAndTheChainFromVersion123) {
  eRef<eGroup> root = new eGroup;
  Skinned s(root, 2, 3);
  s.skin->_bones[2].bind = translation(1, 2, 3);
  s.skin->_skinVertices->data[1] = skinVertex(2, 0, 255, 0.5f, 0.5f);
  eRef<eMorpherMod> morph = new eMorpherMod;
  morph->_targets.append(target(2, 5));
  s.skin->_chained = morph.get();
  // Archives at 123 or later carry the chained modifier; at 122 the skin loads without one, while
  // bones, binds and vertex data come back the same.
  for (int32_t version : {137, 123, 122}) {
    SCOPED_TRACE(version);
    eRef<eGroup> back = loadArchive<eGroup>(saved(root, version));
    ASSERT_TRUE(back);
    eTriMesh* mesh = eKindCast<eTriMesh>(findNode(back, eString("skin")));
    ASSERT_TRUE(mesh);
    ePhyTriMesh* skin = eKindCast<ePhyTriMesh>(mesh->getGeoSet()->_modifier);
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->_meshNode, mesh);
    EXPECT_EQ(skin->_geoSet, mesh->getGeoSet());
    ASSERT_EQ(skin->_bones.count, 3);
    EXPECT_EQ(skin->_bones[2].node.get(), findNode(back, eString("bone2")));
    EXPECT_EQ(skin->_bones[2].bind.m[13], 2);
    EXPECT_EQ(skin->_skinVertices->data[1].weight[1], 0.5f);
    EXPECT_EQ(skin->_bindPositions->data[1].x, 2);
    EXPECT_EQ(skin->_bindNormals->data[1].z, 1);
    EXPECT_EQ(bool(skin->_chained), version >= 123);
  }
}

TEST_F(SkinTest, FortyBonesLoad) {
  eRef<eGroup> root = new eGroup;
  // Forty bones, the most a skin may have, still load; 41 is refused in the death tests.
  Skinned s(root, 1, 40);
  eRef<eGroup> back = loadArchive<eGroup>(saved(root));
  ASSERT_TRUE(back);
  EXPECT_EQ(theLevelHooks.skinBoneCount(eKindCast<eTriMesh>(findNode(back, eString("skin")))->getGeoSet()->_modifier), 40);
}

// A strip along x from 0 to 0.8 in clip space (identity view), 0.1 wide;
// from the joint at x = 0.4 on it follows bone 1. Turning that bone a
// quarter turn swings the outer half down (x to -y).
TEST_F(SkinTest, ABentSkinDrawsWhereItsBoneTurned) {
  eRef<eTransform> root = new eTransform(eString("root"), nullptr);
  Skinned s(root, 6, 2);
  // Two triangles per quad. Vertex pairs 0–1, 2–3 and 4–5 sit at x 0, 0.4 and 0.8, odd ones at y
  // 0.05 and even ones at -0.05.
  static const uint16_t kTriangles[] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
  s.set->_indices = new eGeoArray<uint16_t>(12);
  for (int32_t k = 0; k < 12; ++k) s.set->_indices->data[k] = kTriangles[k];
  for (int32_t v = 0; v < 6; ++v) {
    s.skin->_bindPositions->data[v] = ePoint4(0.4f * float(v / 2), v % 2 ? 0.05f : -0.05f, 0, 1);
    // The two vertices at x 0 follow bone 0; the other four follow bone 1.
    s.skin->_skinVertices->data[v] = skinVertex(v < 2 ? 0 : 1, 255, 255, 1);
  }
  eTransform* bone = s.skin->_bones[1].node;
  bone->_world.position = ePoint3(0.4f, 0, 0);
  // World position 0.4 and bind -0.4 cancel, so the unturned strip draws in its bind pose.
  s.skin->_bones[1].bind = translation(-0.4f, 0, 0);
  // Clip coordinates -1..1 map to pixels 0..64, 32 pixels per unit.
  auto lit = [](float x, float y) { return glwin::pixel(int((x + 1) * 32), int((y + 1) * 32)) != 0; };

  s.mesh->draw(*context);
  EXPECT_TRUE(lit(0.7f, 0));
  EXPECT_FALSE(lit(0.4f, -0.25f));

  glwin::begin();
  // A quarter turn about z at the joint sends the outer end from (0.8, 0) to (0.4, -0.4).
  bone->_world.rotation = eQuat(0, 0, std::sin(float(M_PI / 4)), std::cos(float(M_PI / 4)));
  s.mesh->draw(*context);
  EXPECT_TRUE(lit(0.4f, -0.25f));
  EXPECT_TRUE(lit(0.4f, -0.35f));
  EXPECT_FALSE(lit(0.7f, 0));
  EXPECT_FALSE(lit(0.6f, 0));
  const glwin::Bounds b = glwin::litBounds();
  // The bent strip reaches at most 0.05 right of the joint: (0.45 + 1) · 32 = 46.4.
  EXPECT_LE(b.x1, 47);  // nothing right of the bent half
  // Its lowest point, -0.4, lands on pixel (-0.4 + 1) · 32 = 19.2.
  EXPECT_LE(b.y0, 20);  // which reaches y = -0.4
}

using SkinDeathTest = SkinTest;

TEST_F(SkinDeathTest, DamagedSkinsAreRefusedNamingTheMesh) {
  struct Case {
    int32_t bones;
    void (*damage)(Skinned&);
    const char* message;
  };
  // Each case damages a valid two-vertex skin, saves it, and expects loading in a child process to
  // exit with code 1 and a message naming the mesh. The damage is one of: more than 40 bones; a
  // slot naming a bone past the count, with slot 2 checked once slot 1 is filled; more skin
  // vertices than the smaller of the set's and bind arrays hold; or a chain looping back directly
  // or through another skin.
  const Case cases[] = {
      {41, [](Skinned&) {}, "skin: too many matrices 41 \\[max 40\\]"},
      {2, [](Skinned& s) { s.skin->_skinVertices->data[1] = skinVertex(0, 2, 255, 0.5f, 0.5f); },
       "skin: skin vertex 1 names bone 2 of 2\\."},
      {2, [](Skinned& s) { s.skin->_skinVertices->data[0] = skinVertex(0, 1, 7, 0.5f, 0.25f, 0.25f); },
       "skin: skin vertex 0 names bone 7 of 2\\."},
      {2,
       [](Skinned& s) {
         s.skin->_skinVertices->setCount(3);
         s.skin->_skinVertices->data[2] = skinVertex(0, 255, 255, 1);
       },
       "skin: 3 skin vertices, more than the vertex arrays hold \\(2\\)\\."},
      {2, [](Skinned& s) { s.skin->_bindPositions->setCount(1); },
       "skin: 2 skin vertices, more than the vertex arrays hold \\(1\\)\\."},
      {2, [](Skinned& s) { s.skin->_chained = s.skin; }, "an object of class ePhyTriMesh holds itself\\."},
      {2,
       [](Skinned& s) {
         ePhyTriMesh* other = new ePhyTriMesh(nullptr, nullptr);
         other->_chained = s.skin;
         s.skin->_chained = other;
       },
       "skin: the skin is chained to itself\\."},
  };
  for (const Case& c : cases) {
    eRef<eGroup> root = new eGroup;
    Skinned s(root, 2, c.bones);
    c.damage(s);
    const ArchiveBytes bytes = saved(root);
    // The bytes already hold the damage; clearing the chain undoes any loop the case built in the
    // live objects before they are dropped.
    s.skin->_chained = nullptr;
    EXPECT_EXIT(
        {
          prepareToDie();
          loaded(bytes);
        },
        ::testing::ExitedWithCode(1), c.message);
  }
}

// A skin made in code is checked where it deforms, as loading checks the
// others: the palette holds 128 matrices and only the bones' are filled.
TEST_F(SkinDeathTest, ASkinMadeInCodeIsCheckedWhereItDeforms) {
  struct Case {
    int32_t bones;
    uint8_t bone;
    const char* message;
  };
  // Bone 200 lies past the 128-matrix palette, and bone 2 lies inside it but past the two bones;
  // both are refused with the same wording as at load.
  const Case cases[] = {
      {41, 0, "skin: too many matrices 41 \\[max 40\\]"},
      {2, 200, "skin: skin vertex 1 names bone 200 of 2\\."},  // past the palette
      {2, 2, "skin: skin vertex 1 names bone 2 of 2\\."},
  };
  for (const Case& c : cases) {
    eRef<eGroup> root = new eGroup;
    Skinned s(root, 2, c.bones);
    // Only vertex 1 is damaged, so the message names vertex 1.
    s.skin->_skinVertices->data[1] = skinVertex(0, c.bone, 255, 0.5f, 0.5f);
    EXPECT_EXIT(
        {
          prepareToDie();
          s.set->applyModifier(*context);
        },
        ::testing::ExitedWithCode(1), c.message);
  }
}

}  // namespace
