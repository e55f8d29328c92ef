#include "scene/TexCoords.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/lang/GeoArray.h"
#include "render/Bitmap.h"
#include "render/Texture.h"
#include "scene/GeoSet.h"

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

}  // namespace
