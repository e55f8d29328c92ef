/*
 * Tests the scene preparation passes and the bitmap tools on small scenes made of procedural
 * planes. The passes convert overall colours to vertex colours, switch lighting, drop extra
 * composite maps, round-trip strips and indices, and size, scale, flatten, whiten, quantise and
 * smooth textures. The plane and filled helpers build the meshes and bitmaps that each test shares
 * across several passes, so later checks see the effects of earlier passes. A last test checks the
 * text layout of the mesh dump.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "render/Material.h"
#include "scene/BitmapTools.h"
#include "scene/MeshDump.h"
#include "scene/ProcGeo.h"
#include "scene/prepare.h"
#include "scene_support.h"

namespace {

// A one-by-one plane under parent, with the given material and number of texture sets.
eTriMesh* plane(eGroup* parent, eMaterial* m, int32_t texSets = 1) {
  return new egeo::Plane(eString("p"), parent, m, 1, 1, false, texSets, 2);
}

ePoint4 firstColour(eTriMesh* mesh) { return mesh->getGeoSet()->_colors->data[0]; }

TEST(PrepareTest, OverallColourBecomesVertexColours) {
  eRef<eGroup> root = new eGroup;
  eTriMesh* plain = plane(root, nullptr);
  plain->_color = 0x00FF8000;  // blue 255, green 128, red 0
  eRef<eMaterial> m = new eMaterial(nullptr);
  m->_state = new eMaterialState;
  m->_state->_emissive = ePoint4(0.25f, 0.5f, 0.75f, 0.5f);
  eTriMesh* stated = plane(root, m);
  eTriMesh* kept = plane(root, m);
  kept->getGeoSet()->beginEdit(eGeoSet::HAS_COLORS);
  kept->getGeoSet()->_colors->data[0] = ePoint4(9, 9, 9, 9);
  eTriMesh* own = plane(root, m);
  own->setNoMaterialColor();

  convertOverallColorToPerVertexColor(root, ePoint4(0, 0, 0, 0), true);
  // A mesh with no material takes its own _color as floats: red 0, green 128/255, blue 1, and
  // alpha 1.
  EXPECT_EQ(firstColour(plain), ePoint4(0, 128 / 255.0f, 1, 1));
  EXPECT_EQ(plain->getGeoSet()->_colors->count, plain->getGeoSet()->_vertexCount);
  // With a material state and no colours of its own, the mesh takes the emissive colour.
  EXPECT_EQ(firstColour(stated), m->_state->_emissive);
  EXPECT_EQ(firstColour(kept), ePoint4(9, 9, 9, 9));
  EXPECT_FALSE(own->getGeoSet()->_colors);

  // Overwrites even existing per-vertex colours, and gives the mesh that had none a colour array.
  setWhiteVertexColors(root);
  EXPECT_EQ(firstColour(kept), ePoint4(1, 1, 1, 1));
  EXPECT_EQ(firstColour(own), ePoint4(1, 1, 1, 1));
}

TEST(PrepareTest, MeshConversions) {
  eRef<eGroup> root = new eGroup;
  eRef<eMaterial> m = new eMaterial(nullptr);
  m->setMapCount(3);
  eTriMesh* mesh = plane(root, m, 3);
  mesh->getGeoSet()->setLit(true);

  setupLightEnableOnGeoSets(root);
  EXPECT_EQ(mesh->getGeoSet()->_flags & eGeoSet::LIT, 0u) << "no environment: unlit";

  // Keeps one map on the material and one texture set on the mesh, removing the second coordinate
  // array.
  removeCompositeMaterialMaps(root, 1);
  EXPECT_EQ(m->getMapCount(), 1);
  EXPECT_EQ(mesh->getGeoSet()->_texSetCount, 1);
  EXPECT_FALSE(mesh->getGeoSet()->_texCoords[1]);

  // Saved so that the strip round trip and deindexing can be shown to keep the triangle count.
  const int32_t triangles = mesh->getGeoSet()->getTriangleCount();
  stripify(root);
  destripify(root);
  EXPECT_FALSE(mesh->getGeoSet()->_stripLengths);
  deindexGeometry(root);
  EXPECT_FALSE(mesh->getGeoSet()->_indices);
  EXPECT_EQ(mesh->getGeoSet()->getTriangleCount(), triangles);
}

// Fills every pixel byte, and the palette if there is one, with value.
eBitmap* filled(int32_t w, int32_t h, int32_t format, uint8_t value) {
  eBitmap* b = new eBitmap(w, h, format);
  memset(b->_pixels, value, size_t(b->getDataSize()));
  if (b->_palette) memset(b->_palette, value, eBitmap::kPaletteSize);
  return b;
}

TEST(BitmapToolsTest, OpaqueWhiteSizeAndScale) {
  eRef<eGroup> root = new eGroup;
  eRef<eBitmap> alpha = filled(256, 64, eBitmap::RGBA8, 3);
  eRef<eBitmap> palette = filled(16, 16, eBitmap::PAL8_RGBA8, 3);
  eRef<eMaterial> a = new eMaterial(new eTexture(alpha));
  a->_flags = eMaterial::TM_BLEND << 1 | eMaterial::TWO_SIDED;
  a->addTexture(new eTexture(palette));
  a->addTexture(nullptr);
  eRef<eMaterial> b = new eMaterial(new eTexture(alpha));
  plane(root, a);
  plane(root, b);

  // 256 * 64 * 4 = 65536 for the RGBA bitmap shared by both materials, 16 * 16 = 256 index bytes
  // plus the 1024-byte palette, and nothing for the null texture.
  EXPECT_EQ(totalTexturesSize(root, false), 256 * 64 * 4 + 256 + 1024) << "each bitmap once";
  // The limits only shrink: 256 wide becomes 128, while 64 high and the 16 by 16 bitmap stay as
  // they are.
  scaleTextures(root, 128, 128);
  EXPECT_EQ(alpha->_width, 128);
  EXPECT_EQ(alpha->_height, 64);
  EXPECT_EQ(palette->_width, 16);

  // The blend mode is cleared from the flags, leaving TWO_SIDED, and both alpha formats lose their
  // alpha.
  makeTexturesOpaque(root);
  EXPECT_EQ(a->_flags, eMaterial::TWO_SIDED);
  EXPECT_EQ(alpha->_format, eBitmap::RGBX8);
  EXPECT_EQ(palette->_format, eBitmap::RGBX8);

  eRef<eBitmap> pal = filled(2, 2, eBitmap::PAL8_RGBA8, 3);
  eRef<eMaterial> c = new eMaterial(new eTexture(pal));
  plane(root, c);
  // Whitening rewrites pal's palette and alpha's pixels, which are first maps, but not palette,
  // which is a second map.
  makeTexturesWhite(root);
  EXPECT_EQ(pal->_format, eBitmap::PAL8_RGBX8);
  EXPECT_EQ(0, memcmp(pal->_palette, "\xff\xff\xff\xff", 4));
  EXPECT_EQ(0, memcmp(alpha->_pixels, "\xff\xff\xff\xff", 4));
  EXPECT_EQ(palette->_pixels[0], 3) << "only first maps turn white";
}

TEST(BitmapToolsTest, QuantisingOnlyWhereThePaletteFormIsSmaller) {
  eRef<eGroup> root = new eGroup;
  eRef<eBitmap> small = filled(16, 16, eBitmap::RGBA8, 40);  // 1024 bytes: not above 256 + 1024
  // 64 * 64 * 4 = 16384 bytes, above the 4096 + 1024 of its palette form, so it is quantised;
  // rgb's 12288 bytes likewise.
  eRef<eBitmap> big = filled(64, 64, eBitmap::RGBA8, 40);
  eRef<eBitmap> rgb = filled(64, 64, eBitmap::RGB8, 40);
  eRef<eBitmap> pal = filled(64, 64, eBitmap::PAL8_RGBX8, 40);
  eRef<eMaterial> m = new eMaterial(new eTexture(small));
  for (eBitmap* b : {big.get(), rgb.get(), pal.get()}) m->addTexture(new eTexture(b));
  plane(root, m);
  quantizeTextures(root);
  EXPECT_EQ(small->_format, eBitmap::RGBA8);
  EXPECT_EQ(big->_format, eBitmap::PAL8_RGBA8);
  // The palette entry behind a pixel holds the fill value 40 in every channel.
  EXPECT_EQ(0, memcmp(big->_palette + 4 * big->_pixels[100], "\x28\x28\x28\x28", 4));
  EXPECT_EQ(rgb->_format, eBitmap::PAL8_RGBX8);
  EXPECT_EQ(pal->_format, eBitmap::PAL8_RGBX8);
  EXPECT_EQ(pal->_pixels[0], 40) << "palette bitmaps are left alone";
}

TEST(BitmapToolsTest, SmoothingKeepsFlatImagesAndSpreadsAPoint) {
  eRef<eBitmap> flat = filled(3, 3, eBitmap::RGBA8, 77);
  smoothBitmap(flat);
  // A 3 by 3 RGBA bitmap is 36 bytes; a flat image must come back unchanged.
  for (int i = 0; i < 36; i++) ASSERT_EQ(flat->_pixels[i], 77);

  eRef<eBitmap> point = filled(3, 3, eBitmap::RGBA8, 0);
  // Sets the centre pixel, index 4, to 255 in all channels.
  memset(point->_pixels + 4 * 4, 255, 4);
  smoothBitmap(point);
  EXPECT_EQ(point->_pixels[4 * 4], 127);
  EXPECT_EQ(point->_pixels[0], 15);
  // The corner sees the centre once; the edge pixel next to it too.
  EXPECT_EQ(point->_pixels[4 * 1], 15);
}

}  // namespace

namespace {

TEST(MeshDumpTest, ListsKindStripsAndArrays) {
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  eTriMesh* mesh = new egeo::Tri(eString("tri"), root, nullptr, 1, 1, false, 1, 2);
  std::ostringstream os;
  dumpMesh(os, mesh, "label");
  const std::string text = os.str();
  // The dump opens with a blank line, then the label and the mesh path.
  EXPECT_EQ(text.find("\n\nlabel: " + std::string(mesh->getPath().c_str()) + "\n"), 0u) << text;
  EXPECT_NE(text.find("\n3 verts\n1 tris\ntype: "), std::string::npos) << text;
  EXPECT_NE(text.find(" - texcoord array #0: 3 items\n#0: "), std::string::npos) << text;
  EXPECT_NE(text.find(" - point array: 3 items\n#0: "), std::string::npos) << text;
  const std::string tail = "\n\n // ---------------------------------------------------------------\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace
