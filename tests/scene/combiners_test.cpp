/*
 * Checks the combiners that replace equal bitmaps, textures, material states and materials under a
 * tree with shared ones, and the equality and path rules they apply. The helpers make 4x4 bitmaps
 * filled with one byte, materials with a single texture, and plane meshes; bitmapOf reads back a
 * geometry's first bitmap. Each run returns how many objects it merged, so a repeated run
 * returning 0 shows that nothing equal is left. Images, textures, states and materials are
 * combined in that order, because each later test depends on the sharing the earlier runs
 * produced.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "render/Material.h"
#include "scene/Combiners.h"
#include "scene/ProcGeo.h"
#include "scene_support.h"

namespace {

eBitmap* bitmap(const char* name, int32_t format = eBitmap::RGBA8, uint8_t fill = 7) {
  eBitmap* b = new eBitmap(4, 4, format);
  b->_name = name;
  // Every byte gets the same fill value, and any palette is zeroed. Two bitmaps of one format and
  // size then differ only if their fill differs or a byte is changed afterwards.
  memset(b->_pixels, fill, size_t(b->getDataSize()));
  if (b->_palette) memset(b->_palette, 0, eBitmap::kPaletteSize);
  return b;
}

eMaterial* textured(eBitmap* b, int32_t flags = eTexture::LINEAR) {
  eMaterial* m = new eMaterial(new eTexture(b));
  m->_maps[0]->_flags = flags;
  return m;
}

eTriMesh* mesh(eGroup* parent, eMaterial* m) {
  return new egeo::Plane(eString("m"), parent, m, 1, 1, false, 1, 2);
}

eBitmap* bitmapOf(eNode* node) { return static_cast<eGeometry*>(node)->getMaterial()->_maps[0]->_bitmap; }

TEST(CombinerTest, BitmapsMergeByNameOrByEqualContents) {
  eRef<eGroup> root = new eGroup;
  eBitmap* first = bitmap("Tex\\Wall.TGA", eBitmap::RGBA8, 1);
  mesh(root, textured(first));
  // Child 1 differs from child 0 only in the case of its name, and its pixels differ. It is still
  // merged into first, so names match without regard to case, whatever the contents.
  mesh(root, textured(bitmap("tex\\wall.tga", eBitmap::RGBA8, 2)));  // other pixels, same file
  mesh(root, textured(bitmap("", eBitmap::RGBA8, 9)));
  mesh(root, textured(bitmap("", eBitmap::RGBA8, 9)));
  eBitmap* changed = bitmap("", eBitmap::RGBA8, 9);
  // One changed byte is enough to keep this unnamed bitmap apart from children 2 and 3.
  changed->_pixels[63] = 8;
  mesh(root, textured(changed));
  mesh(root, textured(bitmap("", eBitmap::PAL8_RGBA8, 9)));
  mesh(root, textured(bitmap("", eBitmap::PAL8_RGBX8, 9)));  // same bytes, no alpha

  // Two merges: child 1 by name and child 3 by contents. The palette formats stay separate from
  // each other and from the RGBA bitmaps.
  EXPECT_EQ(runImageCombiner(root, false), 2);
  EXPECT_EQ(bitmapOf(root->childAt(1)), first);
  EXPECT_EQ(bitmapOf(root->childAt(3)), bitmapOf(root->childAt(2)));
  EXPECT_NE(bitmapOf(root->childAt(4)), bitmapOf(root->childAt(2)));
  EXPECT_NE(bitmapOf(root->childAt(6)), bitmapOf(root->childAt(5)));
  EXPECT_EQ(runImageCombiner(root, false), 0) << "a second run combines nothing";
}

TEST(CombinerTest, TexturesMaterialsAndStatesBuildOnTheSharingBefore) {
  eRef<eGroup> root = new eGroup;
  eRef<eBitmap> b = bitmap("a.tga");
  eMaterial* a = textured(b);
  a->_name = "first";
  a->_state = new eMaterialState;
  eMaterial* same = textured(bitmap("A.TGA"), eTexture::LINEAR | 0x8);  // flag 0x8 is not compared
  same->_name = "second";
  same->_state = new eMaterialState;
  eMaterial* clampT = textured(b, eTexture::LINEAR | eTexture::CLAMP_T);
  clampT->_state = new eMaterialState;
  eMaterial* stateless = textured(b);
  mesh(root, a);
  mesh(root, same);
  mesh(root, same);
  mesh(root, clampT);
  mesh(root, stateless);

  // Only the "A.TGA" bitmap folds into "a.tga".
  EXPECT_EQ(runImageCombiner(root, false), 1);
  // Same's texture, whose 0x8 flag is ignored, and stateless's texture join a's. clampT's texture
  // differs by its clamp flag.
  EXPECT_EQ(runTextureCombiner(root, false), 2) << "the clamp-in-T texture stays apart";
  // Same's state and clampT's state are merged into a's.
  EXPECT_EQ(runMaterialStateCombiner(root, false), 2);
  // Here the count is geometries switched: children 1 and 2 both move from same to a. clampT
  // differs by texture, and stateless differs by having no state.
  EXPECT_EQ(runMaterialCombiner(root, false), 2) << "geometries switched";
  for (int32_t i : {1, 2}) EXPECT_EQ(static_cast<eGeometry*>(root->childAt(i))->getMaterial(), a);
  EXPECT_NE(static_cast<eGeometry*>(root->childAt(3))->getMaterial(), a);
  EXPECT_NE(static_cast<eGeometry*>(root->childAt(4))->getMaterial(), a) << "a state against none";

  // After the combined run, no single combiner finds anything more to merge.
  runCombiners(root, false);
  EXPECT_EQ(runImageCombiner(root, false) + runTextureCombiner(root, false) +
                runMaterialStateCombiner(root, false) + runMaterialCombiner(root, false),
            0);
}

TEST(CombinerTest, TexturesWithOtherTransformsStayApart) {
  eRef<eBitmap> b = bitmap("a.tga");
  eRef<eTexture> t1 = new eTexture(b), t2 = new eTexture(b);
  EXPECT_TRUE(texturesEqual(t1, t2, false));
  t1->_transform = new eTexTransform;
  // Transforms are compared by object: none against one is unequal, and two holders of the same
  // transform are equal.
  EXPECT_FALSE(texturesEqual(t1, t2, false));
  t2->_transform = t1->_transform;
  EXPECT_TRUE(texturesEqual(t1, t2, false));
}

TEST(CombinerTest, MaterialEqualityRules) {
  eRef<eTexture> t = new eTexture;
  auto make = [&]() {
    eMaterial* m = new eMaterial(t);
    // Every case starts from alpha test, two-sided and a blend mode, so each change is measured
    // against those bits.
    m->_flags = eMaterial::ALPHA_TEST | eMaterial::TM_BLEND << 1 | eMaterial::TWO_SIDED;
    m->_alphaRef = 0.5f;
    return eRef<eMaterial>(m);
  };
  eRef<eMaterial> base = make();
  const struct {
    const char* what;
    void (*change)(eMaterial*);
    bool equal;
  } cases[] = {
      {"name", [](eMaterial* m) { m->_name = "other"; }, true},
      {"untextured flag", [](eMaterial* m) { m->_flags |= eMaterial::UNTEXTURED; }, true},
      {"alpha reference", [](eMaterial* m) { m->_alphaRef = 0.25f; }, false},
      {"mode", [](eMaterial* m) { m->_flags ^= 0x06; }, false},
      {"two-sided", [](eMaterial* m) { m->_flags &= ~eMaterial::TWO_SIDED; }, false},
      {"map count", [](eMaterial* m) { m->addTexture(nullptr); }, false},
      {"map", [](eMaterial* m) { m->_maps[0] = new eTexture; }, false},
      {"surface", [](eMaterial* m) { m->_surface.soundTag = 3; }, false},
      {"state", [](eMaterial* m) { m->_state = new eMaterialState; }, false},
  };
  for (const auto& c : cases) {
    eRef<eMaterial> other = make();
    c.change(other);
    EXPECT_EQ(materialsEqual(base, other, false), c.equal) << c.what;
  }
  // Without the alpha test the reference does not count.
  eRef<eMaterial> a = make(), b = make();
  // Both flags are cleared, so there is no alpha test, and the different alpha reference is
  // ignored.
  a->_flags = b->_flags = 0;
  b->_alphaRef = 0.9f;
  EXPECT_TRUE(materialsEqual(a, b, false));
}

TEST(CombinerTest, AuthoringFoldersLeaveBitmapNames) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\\\\ArtServer\\Project\\tex\\a.tga", "tex\\a.tga"},
      {"D:\\PROJECT\\tex\\a.tga", "tex\\a.tga"},
      {"\\\\artserver\\world\\w1\\a.tga", "levels\\w1\\a.tga"},
      {"\\\\artserver\\worlds\\w1\\a.tga", "levels\\w1\\a.tga"},
      {"tex\\a.tga", "tex\\a.tga"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(normalizeBitmapPath(eString(c.in)).c_str(), c.out) << c.in;

  eRef<eGroup> root = new eGroup;
  eBitmap* b = bitmap("D:\\project\\x.tga");
  mesh(root, textured(b));
  runImageCombiner(root, false);
  // Running the image combiner applies the same normalization to the bitmap's own name:
  // "D:\project\x.tga" becomes "x.tga", matching the folder without regard to case.
  EXPECT_STREQ(b->_name.c_str(), "x.tga");
}

}  // namespace
