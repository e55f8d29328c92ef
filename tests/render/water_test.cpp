/*
 * Tests the water texture generator. installWaterTexGens walks a scene and attaches an
 * eWaterTexGen to each geometry set whose material's pp includes PP_WATER and which has no
 * modifier yet. The generator keeps base copies of the set's arrays and samples a fixed number of
 * moments per vertex from noise at world positions. Each apply blends moments by animation time,
 * lifting positions along the base normal, writing normals and shading colours. Most tests
 * install, then overwrite the moments with known values so that apply's output can be checked
 * exactly. The last two tests cover the vertex-normal, ripple-map and luminance-alpha helpers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/lang/GeoArray.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Noise.h"
#include "render/SurfaceInfo.h"
#include "render/WaterTexGen.h"
#include "scene/Group.h"
#include "scene/ProcGeo.h"
#include "scene/Transform.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// A pp without PP_WATER, such as PP_SWAMP | 3, gives a material the installer skips.
eRef<eMaterial> waterMaterial(uint32_t pp = PP_WATER | 3) {
  eRef<eMaterial> m = new eMaterial(nullptr);
  m->_surface.pp = pp;
  return m;
}

// A flat square of half size `half` in the z = 0 plane, facing z.
eTriMesh* square(const char* name, eGroup* parent, eMaterial* material, float half = 0.5f) {
  return new egeo::Plane(eString(name), parent, material, half, half, false, 1, 2);
}

// Reads the generator back from the set's modifier slot.
eWaterTexGen* waterOf(eTriMesh* mesh) { return eKindCast<eWaterTexGen>(mesh->getGeoSet()->_modifier.get()); }

// Every moment k holds element value(k) for every vertex.
template <class F>
void setMoments(eWaterTexGen* water, F value) {
  // Overwriting every moment removes the noise, so the results of apply can be worked out by hand.
  for (int32_t k = 0; k < eWaterTexGen::kMoments; ++k)
    for (int32_t j = 0; j < water->_frames[k]->count; ++j) water->_frames[k]->data[j] = value(k);
}

class WaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    context = new eDrawContext;
    context->_frustumClass = VF_INSIDE;
    root = new eGroup;
  }
  void applyAt(eWaterTexGen* water, float time) {
    // apply takes only the set, so the time it blends at is set on the context first.
    context->_animTime = time;
    water->apply(water->_geoset);
  }
  eRef<eDrawContext> context;
  eRef<eGroup> root;
};

TEST_F(WaterTest, InstallsOnWaterMeshesWithoutModifierOnly) {
  eRef<eMaterial> water = waterMaterial(), dry = waterMaterial(PP_SWAMP | 3);
  eTransform* deep = new eTransform(eString("deep"), root);
  eTriMesh* lake = square("lake", deep, water);
  eTriMesh* field = square("field", root, dry);
  eTriMesh* bare = square("bare", root, nullptr);
  eTriMesh* morphed = square("morphed", root, water);
  eRef<eModifier> own = new eWaterTexGen;  // stands for a skin or morph
  morphed->getGeoSet()->setModifier(own);
  // Two meshes sharing one set: the set gets one generator.
  eTriMesh* twin = square("twin", root, water);
  twin->setGeoSet(lake->getGeoSet());

  installWaterTexGens(root);
  eWaterTexGen* gen = waterOf(lake);
  ASSERT_NE(gen, nullptr);
  EXPECT_EQ(gen->_mesh, lake);
  EXPECT_EQ(gen->_geoset, lake->getGeoSet());
  EXPECT_EQ(gen->_texSet, 0);
  // Installing also marks the set with HAS_MODIFIER.
  EXPECT_TRUE(lake->getGeoSet()->_flags & eGeoSet::HAS_MODIFIER);
  EXPECT_EQ(field->getGeoSet()->_modifier.get(), nullptr);
  EXPECT_EQ(bare->getGeoSet()->_modifier.get(), nullptr);
  // A set that already had a modifier keeps it. field is not water and bare has no material, so
  // neither gets one.
  EXPECT_EQ(morphed->getGeoSet()->_modifier.get(), own.get());
  installWaterTexGens(root);  // a second run finds every water set taken
  EXPECT_EQ(waterOf(lake), gen);

  // One made by the factory (a set's record naming it) changes nothing.
  const ePoint4 before = morphed->getGeoSet()->positions()->data[0];
  context->_animTime = 40;
  // At time 40, a generator built by the default constructor must leave the first position as it
  // was.
  morphed->getGeoSet()->applyModifier(*context);
  EXPECT_EQ(morphed->getGeoSet()->positions()->data[0], before);
}

TEST_F(WaterTest, ConstructionKeepsBaseArraysAndGivesNormalsAndWhiteColours) {
  eTriMesh* mesh = square("lake", root, waterMaterial());
  eGeoSet* set = mesh->getGeoSet();
  // The normals are dropped first to show that installing adds them, all (0, 0, 1) for this plane.
  set->setNormals(nullptr);
  // Another set sharing the positions keeps them untouched by the swell.
  eRef<eGeoSet> other = new eGeoSet;
  // other holds the very same position array, so any write into that array through set would show
  // up here.
  other->_positions[0] = set->_positions[0];
  const ePoint4 corner = set->positions()->data[1];

  installWaterTexGens(root);
  eWaterTexGen* gen = waterOf(mesh);
  ASSERT_NE(gen, nullptr);
  const int32_t n = set->_vertexCount;
  ASSERT_NE(set->normals(), nullptr);
  for (int32_t j = 0; j < n; ++j) {
    EXPECT_EQ(set->normals()->data[j], ePoint4(0, 0, 1, 0));
    EXPECT_EQ(set->_colors->data[j], ePoint4(1, 1, 1, 1));
    EXPECT_EQ(gen->_basePositions->data[j], set->positions()->data[j]);
  }
  // With no colours on the set there are no base colours, and the set is given white ones instead.
  EXPECT_EQ(gen->_baseColors.get(), nullptr);
  ASSERT_NE(gen->_baseTexCoords.get(), nullptr);
  // The base tex coords and normals are separate arrays from the set's own.
  EXPECT_NE(gen->_baseTexCoords.get(), set->_texCoords[0].get());
  EXPECT_NE(gen->_baseNormals.get(), set->normals());
  for (const auto& frame : gen->_frames) ASSERT_EQ(frame->count, n);

  // After apply at time 13, the corner has moved in set but not in other, so apply writes to an
  // array of set's own.
  applyAt(gen, 13);
  EXPECT_EQ(other->_positions[0]->data[1], corner);
  EXPECT_NE(set->positions()->data[1], corner);
}

// Moments are sampled over world positions: the swell repeats every 4000
// units, stays within its height and the normals are unit length.
TEST_F(WaterTest, MomentsFollowTheWorldPlacement) {
  eRef<eMaterial> water = waterMaterial();
  eTransform* places[3];
  // Shifts 0 and 4000 are one repeat of the swell apart, so their moments agree; 1000 is not, so
  // some height differs by more than 1.
  const float shifts[3] = {0, 4000, 1000};
  eTriMesh* meshes[3];
  for (int32_t i = 0; i < 3; ++i) {
    places[i] = new eTransform(eString("place"), root);
    places[i]->_world.position = ePoint3(shifts[i] + 210, 370, 5);
    meshes[i] = square("lake", places[i], water, 300);
  }
  installWaterTexGens(root);
  const eWaterTexGen* gens[3] = {waterOf(meshes[0]), waterOf(meshes[1]), waterOf(meshes[2])};
  bool differs = false;
  for (int32_t k = 0; k < eWaterTexGen::kMoments; ++k)
    for (int32_t j = 0; j < gens[0]->_frames[k]->count; ++j) {
      const ePoint4& v = gens[0]->_frames[k]->data[j];
      const ePoint4& same = gens[1]->_frames[k]->data[j];
      // World coordinates a lattice period apart round differently.
      EXPECT_NEAR(v.x, same.x, 2e-3f);
      EXPECT_NEAR(v.w, same.w, 0.1f);
      // Each moment's xyz is a unit normal with z above 0. Its w is the height, bounded by 1000 x
      // 0.5 x 1.5 / 6 = 125.
      EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1, 1e-5f);
      EXPECT_GT(v.z, 0);
      EXPECT_LE(std::fabs(v.w), 1000 * 0.5f * 1.5f / 6);
      differs |= std::fabs(gens[2]->_frames[k]->data[j].w - v.w) > 1;
    }
  EXPECT_TRUE(differs);
  // The height is a sixth of the first sample, scaled back to world units.
  const ePoint3 p = places[0]->_world.transformPoint(meshes[0]->getGeoSet()->positions()->data[0].xyz()) * 0.001f;
  EXPECT_FLOAT_EQ(gens[0]->_frames[3]->data[0].w, 1000 * 0.5f * noise3(ePoint3(p.x, p.y, 0.75f)) / 6);
}

TEST_F(WaterTest, UpNormalTiltsAndShadesGreyOrTheVertexColour) {
  eTriMesh* plain = square("plain", root, waterMaterial());
  eTriMesh* painted = square("painted", root, waterMaterial());
  eGeoSet* paintedSet = painted->getGeoSet();
  paintedSet->setColors(new eGeoArray<ePoint4>(paintedSet->_vertexCount));
  for (int32_t j = 0; j < paintedSet->_vertexCount; ++j) paintedSet->_colors->data[j] = ePoint4(0.5f, 0.25f, 1, 0.5f);
  installWaterTexGens(root);
  for (eTriMesh* mesh : {plain, painted}) {
    eWaterTexGen* gen = waterOf(mesh);
    // Every moment is normal (0, 0, 1) with height 2, so any blend of two moments gives these same
    // values.
    setMoments(gen, [](int32_t) { return ePoint4(0, 0, 1, 2); });
    applyAt(gen, 20);
    const eGeoSet* set = mesh->getGeoSet();
    for (int32_t j = 0; j < set->_vertexCount; ++j) {
      const ePoint4& n = set->normals()->data[j];
      // The written normal is (0.4, 0, 0.6), and each position is its base raised by 2 in z.
      EXPECT_FLOAT_EQ(n.x, 0.4f);
      EXPECT_FLOAT_EQ(n.y, 0);
      EXPECT_FLOAT_EQ(n.z, 0.6f);
      const ePoint4& base = gen->_basePositions->data[j];
      EXPECT_EQ(set->positions()->data[j], ePoint4(base.x, base.y, base.z + 2, base.w));
    }
  }
  const ePoint4 grey = plain->getGeoSet()->_colors->data[2];
  // Without vertex colours the shade is grey 0.8 with alpha 1. With them it is 0.8 times the
  // colour with its alpha kept, so (0.5, 0.25, 1, 0.5) becomes (0.4, 0.2, 0.8, 0.5).
  EXPECT_FLOAT_EQ(grey.x, 0.8f);
  EXPECT_FLOAT_EQ(grey.z, 0.8f);
  EXPECT_EQ(grey.w, 1);
  const ePoint4 tinted = paintedSet->_colors->data[2];
  EXPECT_FLOAT_EQ(tinted.x, 0.4f);
  EXPECT_FLOAT_EQ(tinted.y, 0.2f);
  EXPECT_FLOAT_EQ(tinted.z, 0.8f);
  EXPECT_EQ(tinted.w, 0.5f);
  // The colours it started from are kept, not rewritten.
  EXPECT_EQ(waterOf(painted)->_baseColors->data[2], ePoint4(0.5f, 0.25f, 1, 0.5f));
}

TEST_F(WaterTest, AnimationTimeBlendsTheTwoMomentsAroundIt) {
  eTriMesh* mesh = square("lake", root, waterMaterial());
  installWaterTexGens(root);
  eWaterTexGen* gen = waterOf(mesh);
  // Moment k lifts the surface by 10 k along the base normal (0, 0, 1).
  setMoments(gen, [](int32_t k) { return ePoint4(0, 0, 1, 10.0f * float(k)); });
  const struct {
    float time;
    float height;
  } cases[] = {{0, 0}, {60, 75}, {124, 75}, {128, 0}, {132, 5}, {2048 + 60, 75}};
  for (const auto& c : cases) {
    applyAt(gen, c.time);
    EXPECT_FLOAT_EQ(mesh->getGeoSet()->positions()->data[0].z, c.height) << c.time;
  }
}

// Sets re-gathered after the moments were sampled (de-indexing) have more
// vertices than the moments: only those the moments hold are written.
TEST_F(WaterTest, ArraysLongerThanTheMomentsAreWrittenOnlyAsFarAsTheyGo) {
  eTriMesh* mesh = square("lake", root, waterMaterial());
  installWaterTexGens(root);
  eWaterTexGen* gen = waterOf(mesh);
  eGeoSet* set = mesh->getGeoSet();
  const int32_t n = set->_vertexCount;
  set->beginEdit(0);
  // The set grows by 3 vertices past the moment count; the extra ones are set to (9, 9, 9, 1), and
  // apply must leave them alone.
  set->setVertexCount(n + 3);
  for (int32_t j = n; j < n + 3; ++j) set->positions()->data[j] = ePoint4(9, 9, 9, 1);
  // Colours are removed as well, so apply runs on a set that has none.
  set->_colors = nullptr;
  applyAt(gen, 30);
  EXPECT_EQ(set->positions()->data[n + 2], ePoint4(9, 9, 9, 1));
  // No normals: nothing to do.
  set->setNormals(nullptr);
  applyAt(gen, 31);
}

TEST_F(WaterTest, DrawnWaterShowsItsShadedGrey) {
  // One white map, so the pass shows the vertex colours.
  eRef<eBitmap> white = new eBitmap(2, 2, eBitmap::RGBA8);
  white->clear(0xFFFFFFFFu);
  eRef<eMaterial> material = new eMaterial(white.get());
  material->_surface.pp = PP_WATER;
  material->_flags |= eMaterial::TWO_SIDED;
  eTriMesh* mesh = square("lake", root, material, 1);
  installWaterTexGens(root);
  // Flat moments leave only the shading, which the grey case above puts at 0.8, so the centre
  // pixel reads about 0.8 x 255 = 204 in each channel.
  setMoments(waterOf(mesh), [](int32_t) { return ePoint4(0, 0, 1, 0); });
  context->_animTime = 9;
  mesh->draw(*context);
  const uint32_t centre = glwin::centre();
  for (int shift : {16, 8, 0}) EXPECT_NEAR(int((centre >> shift) & 0xFF), 204, 1) << std::hex << centre;
}

TEST(WaterToolsTest, VertexNormalsFromTrianglesAndStrips) {
  // A unit square in z = 0 drawn as a strip (0, 1, 2, 3): both triangles
  // face +z once the winding alternates; vertex 4 is in no triangle.
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS);
  set->setVertexCount(5);
  const ePoint4 corners[5] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {5, 5, 5, 1}};
  for (int32_t j = 0; j < 5; ++j) set->_positions[0]->data[j] = corners[j];
  set->_stripLengths = new eGeoArray<uint16_t>(1);
  set->_stripLengths->data[0] = 4;
  // The normals array the set was opened with is filled in from the strip's two triangles.
  computeVertexNormals(set);
  for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(set->normals()->data[j], ePoint4(0, 0, 1, 0)) << j;
  // A vertex in no triangle keeps an all-zero normal.
  EXPECT_EQ(set->normals()->data[4], ePoint4());

  // A list of two triangles at right angles: the shared edge's vertices
  // get the normalised sum.
  set->_stripLengths = nullptr;
  set->setVertexCount(6);
  // Triangles (0, 1, 2) in z = 0 and (0, 2, 5) in x = 0. Vertices 0 and 2 lie on both and get (h,
  // 0, h) with h = sqrt 0.5; vertex 1 gets +z and vertex 5 gets +x.
  const ePoint4 list[6] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (int32_t j = 0; j < 6; ++j) set->_positions[0]->data[j] = list[j];
  set->_indices = new eGeoArray<uint16_t>(6);
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 5};
  for (int32_t j = 0; j < 6; ++j) set->_indices->data[j] = indices[j];
  computeVertexNormals(set);
  const float h = std::sqrt(0.5f);
  EXPECT_FLOAT_EQ(set->normals()->data[0].x, h);
  EXPECT_FLOAT_EQ(set->normals()->data[0].z, h);
  EXPECT_EQ(set->normals()->data[1], ePoint4(0, 0, 1, 0));
  EXPECT_EQ(set->normals()->data[5], ePoint4(1, 0, 0, 0));
}

TEST(WaterToolsTest, RippleMapAndAlphaFromLuminance) {
  eRef<eGroup> root = new eGroup;
  eRef<eBitmap> ripples = new eBitmap(16, 16, eBitmap::RGBX8);
  // Every pixel has the same colour, so any spread in the copy's alpha comes from the ripple
  // pattern.
  ripples->clear(0xFF204060u);
  eRef<eMaterial> material = waterMaterial();
  material->addTexture(new eTexture);
  eRef<eTexture> second = new eTexture(ripples);
  material->addTexture(second);
  eTriMesh* mesh = square("lake", root, material);
  eRef<eWaterTexGen> gen = new eWaterTexGen(mesh, mesh->getGeoSet(), 0);
  gen->buildRippleMap();
  // buildRippleMap puts a new texture in slot 1 holding a palette copy, and the source bitmap
  // stays RGBX8.
  ASSERT_NE(material->_maps[1].get(), second.get());
  const eBitmap* copy = material->_maps[1]->_bitmap;
  ASSERT_NE(copy, ripples.get());
  EXPECT_EQ(copy->_format, eBitmap::PAL8_RGBA8);
  EXPECT_EQ(ripples->_format, eBitmap::RGBX8);  // the original stays
  int32_t lowest = 255, highest = 0;
  for (int32_t i = 0; i < 256; ++i) {
    const uint8_t a = copy->_palette[4 * copy->_pixels[i] + 3];
    lowest = std::min<int32_t>(lowest, a);
    highest = std::max<int32_t>(highest, a);
  }
  // Alphas stay within 32..96, and the centre pixel sits at 64, the middle of that range.
  EXPECT_GE(lowest, 32);
  EXPECT_LE(highest, 96);
  EXPECT_NEAR(copy->_palette[4 * copy->_pixels[8 * 16 + 8] + 3], 64, 1);  // the centre: sin 0

  eRef<eBitmap> rgba = new eBitmap(2, 1, eBitmap::RGB8);
  memcpy(rgba->_pixels, "\x64\xc8\x32\x00\x00\x00", 6);
  // The RGB8 bitmap becomes RGBA8, with each alpha set to the weighted luminance: 131 for the
  // first pixel and 0 for the black one.
  alphaFromLuminance(rgba);
  EXPECT_EQ(rgba->_format, eBitmap::RGBA8);
  EXPECT_EQ(rgba->_pixels[3], 131);  // 0.257 x 100 + 0.504 x 200 + 0.098 x 50
  EXPECT_EQ(rgba->_pixels[7], 0);
  eRef<eBitmap> pal = new eBitmap(1, 1, eBitmap::PAL8_RGBX8);
  // For a palette bitmap only palette entries change: entry 7 gets the same 131, and the format
  // becomes PAL8_RGBA8.
  memcpy(pal->_palette + 4 * 7, "\x64\xc8\x32\xff", 4);
  alphaFromLuminance(pal);
  EXPECT_EQ(pal->_format, eBitmap::PAL8_RGBA8);
  EXPECT_EQ(pal->_palette[4 * 7 + 3], 131);
}

}  // namespace
