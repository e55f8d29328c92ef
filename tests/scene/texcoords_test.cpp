/*
 * Tests of the texture-coordinate work done while preparing a level: the texel span limit,
 * splitting triangle strips without changing their triangles, shifting coordinate ranges by whole
 * repeats, breaking strips that span too many texels, and baking constant texture scales into the
 * coordinates. The TexCoordWork fixture replaces three hooks in theLevelPrepHooks. These hooks
 * find a ScaledTexTransform for a texture through g_scaledTransforms and can clear its
 * controllers. TearDown restores the saved hooks and empties the map. stripSet stores each
 * vertex's index in its position x, texture u and red, so any vertex moved out of step between the
 * arrays shows up as a mismatch.
 */
#include "scene/TexCoords.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "anim/Ctrl.h"
#include "core/lang/GeoArray.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/TexTransform.h"
#include "render/Texture.h"
#include "scene/GeoSet.h"
#include "scene/Group.h"
#include "scene/LevelPrep.h"
#include "scene/TriMesh.h"

namespace {

TEST(TexelSpan, BelowTheLimitInTheBitmapsOwnSize) {
  eRef<eBitmap> bitmap = new eBitmap(256, 64, eBitmap::RGBA8);
  bitmap->_paddedWidth = 512;  // the padded size does not count
  eRef<eTexture> texture = new eTexture(bitmap);
  const struct {
    float u, v;
    bool fits;
  } cases[] = {
      {7.5f, 0, false},   // 1920 texels
      {6.9f, 0, true},    // 1766.4 texels
      {7.0f, 0, false},   // exactly 1792
      {-7.5f, 0, false},  // the size of the span counts, not its sign
      {0, 27, true},      // 1728 texels of a 64-high bitmap
      {0, 28, false},
  };
  for (const auto& c : cases) EXPECT_EQ(fitsTexelSpan(c.u, c.v, texture), c.fits) << c.u << " " << c.v;
  eRef<eTexture> bare = new eTexture;
  EXPECT_TRUE(fitsTexelSpan(1000, 1000, bare));
}

// A strip set whose vertex k has position x, texture u and colour red all k.
eGeoSet* stripSet(std::initializer_list<int> lengths) {
  // Position y alternates between 0 and 1 with the vertex index. Strip lengths are stored as
  // 16-bit values.
  eGeoSet* set = new eGeoSet;
  int32_t n = 0;
  for (int l : lengths) n += l;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_COLORS);
  set->setVertexCount(n);
  for (int32_t k = 0; k < n; ++k) {
    set->_positions[0]->data[k] = {float(k), float(k % 2), 0, 1};
    set->_texCoords[0]->data[k] = {float(k), 0};
    set->_colors->data[k] = {float(k), 0, 0, 1};
  }
  set->_stripLengths = new eGeoArray<uint16_t>(int32_t(lengths.size()));
  int32_t i = 0;
  for (int l : lengths) set->_stripLengths->data[i++] = uint16_t(l);
  return set;
}

// Records the position x of the three corners of each triangle, which stripSet makes equal to
// their vertex indices.
struct Triangles : eTriAction {
  std::vector<std::vector<float>> list;
  void triangle(eGeoSet*, const ePoint4& a, const ePoint4& b, const ePoint4& c) override {
    list.push_back({a.x, b.x, c.x});
  }
};

std::vector<std::vector<float>> trianglesOf(eGeoSet* set) {
  Triangles t;
  set->forEachTriangle(t);
  return t.list;
}

std::vector<int> lengthsOf(eGeoSet* set) {
  return std::vector<int>(set->_stripLengths->data, set->_stripLengths->data + set->_stripLengths->count);
}

// The middle strip is the one split in each case. For example, 7 becomes 5 and 4, which adds 2
// vertices, and 12 becomes 6 and 8. A strip of 6 is left as it is. The triangle list must come out
// identical in every case.
TEST(StripBreaking, LongStripsSplitIntoTwoWithTheSameTriangles) {
  const struct {
    int length;
    bool breaks;
    std::vector<int> lengths;
  } cases[] = {
      {7, true, {3, 4, 5, 4}},
      {12, true, {3, 6, 8, 4}},
      {6, false, {3, 6, 4}},
  };
  for (const auto& c : cases) {
    eRef<eGeoSet> set = stripSet({3, c.length, 4});
    const auto before = trianglesOf(set);
    const int32_t vertices = set->_vertexCount;
    EXPECT_EQ(breakStrip(set, 3, 1), c.breaks) << c.length;
    EXPECT_EQ(lengthsOf(set), c.lengths) << c.length;
    EXPECT_EQ(set->_vertexCount, vertices + (c.breaks ? 2 : 0));
    EXPECT_EQ(trianglesOf(set), before) << c.length;
    // Every array moved alike.
    for (int32_t k = 0; k < set->_vertexCount; ++k) {
      EXPECT_EQ(set->_texCoords[0]->data[k].x, set->_positions[0]->data[k].x) << k;
      EXPECT_EQ(set->_colors->data[k].x, set->_positions[0]->data[k].x) << k;
    }
  }
}

// Because the position and strip-length arrays are also held by other, set gets new arrays of its
// own. The shared array keeps its 8 original entries, and other's lengths stay {8}.
TEST(StripBreaking, SharedArraysAreCopiedFirst) {
  eRef<eGeoSet> set = stripSet({8});
  eRef<eGeoSet> other = new eGeoSet;
  other->_positions[0] = set->_positions[0];
  other->_stripLengths = set->_stripLengths;
  eGeoArray<ePoint4>* shared = set->_positions[0];

  ASSERT_TRUE(breakStrip(set, 0, 0));
  EXPECT_EQ(lengthsOf(set), (std::vector<int>{4, 6}));
  EXPECT_NE(set->_positions[0].get(), shared);
  EXPECT_EQ(other->_positions[0].get(), shared);
  EXPECT_EQ(shared->count, 8);
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(shared->data[k].x, float(k));
  EXPECT_EQ(lengthsOf(other), std::vector<int>{8});
}


// A texture transform as the renderer will provide it: two scale controllers.
class ScaleCtrl : public eCtrl<float> {
 public:
  ScaleCtrl(float value, bool animated) : value(value), animated(animated) {}
  float evaluate(float) const override { return value; }
  using eCtrl<float>::evaluate;
  bool isAnimated() const override { return animated; }
  float value;
  bool animated;
};

// scale[0] is used for u and scale[1] for v. A null entry is allowed.
class ScaledTexTransform : public eRefCounter {
 public:
  eRef<eCtrl<float>> scale[2];
};

// Maps each texture to its test transform for the texTransformOf hook. Emptied in TearDown.
std::map<const eTexture*, ScaledTexTransform*> g_scaledTransforms;

class TexCoordWork : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hooks are saved before being replaced, so that TearDown can put them back.
    _saved = theLevelPrepHooks;
    theLevelPrepHooks.texTransformOf = [](eTexture* t) -> eRefCounter* {
      auto it = g_scaledTransforms.find(t);
      return it == g_scaledTransforms.end() ? nullptr : it->second;
    };
    theLevelPrepHooks.texScaleCtrl = [](eRefCounter* x, int32_t axis) {
      return static_cast<ScaledTexTransform*>(x)->scale[axis].get();
    };
    theLevelPrepHooks.dropTexScaleCtrls = [](eRefCounter* x) {
      static_cast<ScaledTexTransform*>(x)->scale[0] = nullptr;
      static_cast<ScaledTexTransform*>(x)->scale[1] = nullptr;
    };
  }
  void TearDown() override {
    theLevelPrepHooks = _saved;
    g_scaledTransforms.clear();
  }

  // Every texture shares the fixture's 256 by 256 bitmap. A transform, when given, is registered
  // in the map for that texture.
  eTexture* texture(int32_t flags = eTexture::LINEAR, ScaledTexTransform* transform = nullptr) {
    eTexture* t = new eTexture(bitmap);
    t->_flags = flags;
    if (transform) g_scaledTransforms[t] = transform;
    return t;
  }

  // A mesh under root drawing set with one texture.
  eTriMesh* mesh(const char* name, eGeoSet* set, eTexture* tex) {
    // The mesh is attached at the end of root's children.
    eTriMesh* m = new eTriMesh;
    m->setName(eString(name));
    m->setGeoSet(set);
    m->setMaterial(new eMaterial(tex));
    root->attachChild(m, -1);
    return m;
  }

  eLevelPrepHooks _saved;
  eRef<eBitmap> bitmap = new eBitmap(256, 256, eBitmap::RGBA8);
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
};

// LINEAR moves u from 10.2 to 0.2 and v from 3.5 to 0.5. CLAMP_S keeps u at 10.2, and 10.9 times
// 256 is over the limit, so the range no longer fits. CLAMP_T moves u up by 2, from -1.5 to 0.5,
// and keeps v at 3.5. Entry 0 lies outside the range 1 to 3 and is left unchanged.
TEST_F(TexCoordWork, RangesMoveByWholeRepeatsExceptAlongClampedAxes) {
  const struct {
    int32_t flags;
    float lowU, highU, lowV, highV;
    float movedLowU, movedLowV;
    bool fits;  // the span counts from the shifted origin
  } cases[] = {
      {eTexture::LINEAR, 10.2f, 10.9f, 3.5f, 3.6f, 0.2f, 0.5f, true},
      {eTexture::CLAMP_S, 10.2f, 10.9f, 3.5f, 3.6f, 10.2f, 0.5f, false},
      {eTexture::CLAMP_T, -1.5f, -1.2f, 3.5f, 3.6f, 0.5f, 3.5f, true},
  };
  for (const auto& c : cases) {
    eRef<eTexture> tex = texture(c.flags);
    eRef<eGeoArray<ePoint2>> coords = new eGeoArray<ePoint2>(4);
    coords->data[0] = {9, 9};  // outside the range: untouched
    coords->data[1] = {c.lowU, c.lowV};
    coords->data[2] = {c.highU, c.highV};
    coords->data[3] = {c.lowU, c.highV};
    EXPECT_EQ(normalizeTexCoordRange(coords, 1, 3, tex, nullptr), c.fits) << c.flags;
    EXPECT_EQ(coords->data[0], ePoint2(9, 9));
    EXPECT_NEAR(coords->data[1].x, c.movedLowU, 1e-5f) << c.flags;
    EXPECT_NEAR(coords->data[1].y, c.movedLowV, 1e-5f) << c.flags;
    EXPECT_NEAR(coords->data[2].x - coords->data[1].x, c.highU - c.lowU, 1e-5f) << c.flags;
  }
}

// One strip of 8 vertices whose U runs evenly from 0 to last.
eGeoSet* wideStrip(float last) {
  eGeoSet* set = stripSet({8});
  for (int32_t k = 0; k < 8; ++k) set->_texCoords[0]->data[k] = {last * float(k) / 7, 0};
  return set;
}

// Does nothing. Only its presence on a set matters to the code under test.
class TestModifier : public eModifier {
 public:
  void apply(eGeoSet*) override {}
};

// With a last U of 7.5, the span is 1920 texels, over the limit, so the strip is split into {4,
// 6}. With 6.9 the span is 1766.4 and the strip is kept. A set with a modifier is never split.
TEST_F(TexCoordWork, StripsSpanningTooManyTexelsAreBroken) {
  const struct {
    float lastU;
    bool modifier;
    std::vector<int> lengths;
  } cases[] = {
      {7.5f, false, {4, 6}},  // 1920 texels on a 256-wide bitmap
      {6.9f, false, {8}},     // 1766.4 texels
      {7.5f, true, {8}},      // never broken under a modifier
  };
  for (const auto& c : cases) {
    eRef<eGeoSet> set = wideStrip(c.lastU);
    if (c.modifier) set->_modifier = new TestModifier;
    eRef<eTexture> tex = texture();
    eTriMesh* m = mesh("strip", set, tex);
    normalizeMeshTexCoords(set, m->getMaterial(), m);
    EXPECT_EQ(lengthsOf(set), c.lengths) << c.lastU << c.modifier;
  }
}

// other shares the texture-coordinate array, so set must copy it before splitting and shifting the
// strip. The coordinates as other sees them stay exactly as they were.
TEST_F(TexCoordWork, BreakingAStripLeavesSharedCoordinatesOfOtherSetsAlone) {
  eRef<eGeoSet> set = wideStrip(7.5f);
  eRef<eGeoSet> other = new eGeoSet;
  other->_texCoords[0] = set->_texCoords[0];
  const std::vector<ePoint2> before(other->_texCoords[0]->data, other->_texCoords[0]->data + 8);
  eTriMesh* m = mesh("strip", set, texture());
  normalizeMeshTexCoords(set, m->getMaterial(), m);
  EXPECT_EQ(lengthsOf(set), (std::vector<int>{4, 6}));
  EXPECT_EQ(std::vector<ePoint2>(other->_texCoords[0]->data, other->_texCoords[0]->data + 8), before);
  // The second strip was moved towards the origin in the set's own copy.
  EXPECT_LT(set->_texCoords[0]->data[4].x, 1.0f);
}

// The two constant scales give the same coordinates on both meshes, even though the controllers
// are gone after the first mesh is processed. The animated scale is left on its transform, and its
// mesh's coordinates are unchanged. Each log line shows the scales, with a missing v controller
// printed as 1, followed by the mesh's path under root.
TEST_F(TexCoordWork, ConstantScalesAreBakedIntoTheCoordinates) {
  eRef<ScaledTexTransform> doubled = new ScaledTexTransform;
  doubled->scale[0] = new ScaleCtrl(2, false);
  eRef<ScaledTexTransform> moving = new ScaledTexTransform;
  moving->scale[0] = new ScaleCtrl(2, true);
  auto plainSet = [] {
    eGeoSet* set = new eGeoSet;
    set->beginEdit(eGeoSet::HAS_TEXCOORDS);
    set->setVertexCount(1);
    set->_texCoords[0]->data[0] = {0.75f, 0.3f};
    return set;
  };
  // Each set and array held by its mesh only.
  eGeoSet* first = mesh("first", plainSet(), texture(eTexture::LINEAR, doubled))->getGeoSet();
  eGeoSet* second = mesh("second", plainSet(), texture(eTexture::LINEAR, doubled))->getGeoSet();
  eGeoSet* animated = mesh("animated", plainSet(), texture(eTexture::LINEAR, moving))->getGeoSet();

  ::testing::internal::CaptureStderr();
  unscaleTexCoords(root);
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(first->_texCoords[0]->data[0], ePoint2(1.0f, 0.3f));
  EXPECT_EQ(second->_texCoords[0]->data[0], ePoint2(1.0f, 0.3f));  // the recorded scales, controllers gone
  EXPECT_EQ(doubled->scale[0], nullptr);
  EXPECT_EQ(animated->_texCoords[0]->data[0], ePoint2(0.75f, 0.3f));
  EXPECT_NE(moving->scale[0], nullptr);
  EXPECT_EQ(err, "unscale: (2, 1) root::first\nunscale: (2, 1) root::second\n");
}

// The rendering library installs the hooks when it registers: a real
// texture transform's constant scales are baked and its controllers dropped.
TEST(TexTransformHooks, RenderingsHooksUnscaleRealTransforms) {
  // Here the scales sit on a real eTexTransform attached to the texture. After unscaleTexCoords,
  // both controllers have been cleared.
  eRef<eTexTransform> transform = new eTexTransform;
  transform->UScale = new ScaleCtrl(2, false);
  transform->VScale = new ScaleCtrl(0.5f, false);
  eRef<eTexture> texture = new eTexture(new eBitmap(256, 256, eBitmap::RGBA8));
  texture->_transform = transform;
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  eTriMesh* mesh = new eTriMesh;
  mesh->setName(eString("m"));
  eGeoSet* set = new eGeoSet;
  mesh->setGeoSet(set);
  set->beginEdit(eGeoSet::HAS_TEXCOORDS);
  set->setVertexCount(1);
  set->_texCoords[0]->data[0] = {0.75f, 0.3f};
  mesh->setMaterial(new eMaterial(texture));
  root->attachChild(mesh, -1);

  ::testing::internal::CaptureStderr();
  unscaleTexCoords(root);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "unscale: (2, 0.5) root::m\n");
  EXPECT_EQ(set->_texCoords[0]->data[0], ePoint2(1.0f, 0.4f));
  EXPECT_FALSE(transform->UScale);
  EXPECT_FALSE(transform->VScale);
}

using TexCoordWorkDeathTest = TexCoordWork;

// Meshes a and b draw one shared set, and c has its own set. The run is expected to exit with code
// 1 and a message naming root::c. dup2 sends standard output into standard error, which is the
// stream the death check matches against. errno is cleared before the call.
TEST_F(TexCoordWorkDeathTest, ATransformRefusedForSharedDataIsFatalWhereItCouldBeApplied) {
  eRef<ScaledTexTransform> doubled = new ScaledTexTransform;
  doubled->scale[1] = new ScaleCtrl(0.5f, false);
  eGeoSet* shared = stripSet({3});
  mesh("a", shared, texture(eTexture::LINEAR, doubled));
  mesh("b", shared, texture(eTexture::LINEAR, doubled));
  mesh("c", stripSet({3}), texture(eTexture::LINEAR, doubled));
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        unscaleTexCoords(root);
      },
      ::testing::ExitedWithCode(1), "\nError\\[actions\\(888\\)\\]: unscaleTexCoords: root::c - not implemented\\.\n");
}

}  // namespace
