#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scene/TriStripifier.h"

namespace {

using Strips = std::vector<std::vector<int>>;

Strips stripify(const std::vector<uint16_t>& indices) {
  eTriStripifier s(indices.data(), int32_t(indices.size() / 3));
  s.run();
  Strips out;
  int total = 0;
  for (const auto& strip : s._strips) {
    std::vector<int> v;
    for (int j = 0; j < strip->length; ++j) v.push_back(strip->vertex(j));
    total += strip->length;
    out.push_back(v);
  }
  EXPECT_EQ(total, s._total);
  return out;
}

// Triangle j of a strip as OpenGL draws it, rotated to start at its
// smallest index so that equal orientations compare equal.
std::vector<std::vector<int>> stripTriangles(const std::vector<int>& strip) {
  std::vector<std::vector<int>> tris;
  for (size_t j = 0; j + 2 < strip.size(); ++j) {
    std::vector<int> t = {strip[j], strip[j + 1], strip[j + 2]};
    if (j & 1) std::swap(t[0], t[1]);
    while (t[0] > t[1] || t[0] > t[2]) std::rotate(t.begin(), t.begin() + 1, t.end());
    tris.push_back(t);
  }
  return tris;
}

TEST(TriStripifierTest, SmallCases) {
  struct Case {
    const char* name;
    std::vector<uint16_t> indices;
    Strips strips;
  } cases[] = {
      {"one triangle", {0, 1, 2}, {{0, 1, 2}}},
      {"consistent pair joins", {0, 1, 2, 2, 1, 3}, {{0, 1, 2, 3}}},
      {"inconsistent pair stays apart", {0, 1, 2, 1, 2, 3}, {{0, 1, 2}, {1, 2, 3}}},
      {"corner only", {0, 1, 2, 0, 3, 4}, {{0, 1, 2}, {0, 3, 4}}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.strips, stripify(c.indices)) << c.name;
}

// Rotation (1, 2, 0) of the first triangle grows backward by one vertex,
// which is dropped again, so the run keeps rotation (0, 1, 2).
TEST(TriStripifierTest, OddBackwardGrowthIsDropped) {
  const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
  eTriStripifier s(indices, 2);
  s.buildNeighbours();
  eRef<eTriStripifier::Strip> strip = s.main(0, 1);
  ASSERT_EQ(3, strip->length);
  EXPECT_EQ(0, strip->prepended);
  EXPECT_EQ(1, strip->triangleCount);
  EXPECT_EQ(1, strip->vertex(0));
  EXPECT_EQ(2, strip->vertex(1));
  EXPECT_EQ(0, strip->vertex(2));
  EXPECT_EQ(0, s._records[1].used);  // the dropped triangle stays free
}

// Backward growth by two vertices keeps them and puts them in front.
TEST(TriStripifierTest, EvenBackwardGrowthIsKept) {
  // A ribbon 0..5 as a list; starting from its middle triangle grows both ways.
  const std::vector<uint16_t> ribbon = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
  eTriStripifier s(ribbon.data(), 4);
  s.buildNeighbours();
  eRef<eTriStripifier::Strip> strip = s.main(2, 0);
  std::vector<int> v;
  for (int j = 0; j < strip->length; ++j) v.push_back(strip->vertex(j));
  EXPECT_EQ(2, strip->prepended);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), v);
}

// A long ribbon is cut into strips of at most 200 vertices that together
// hold every triangle once, each with its list orientation.
TEST(TriStripifierTest, LongRibbonIsCutAt200Vertices) {
  std::vector<uint16_t> indices;
  std::vector<std::vector<int>> expected;
  for (int t = 0; t < 300; ++t) {
    std::vector<int> tri = (t & 1) ? std::vector<int>{t + 1, t, t + 2} : std::vector<int>{t, t + 1, t + 2};
    for (int i : tri) indices.push_back(uint16_t(i));
    while (tri[0] > tri[1] || tri[0] > tri[2]) std::rotate(tri.begin(), tri.begin() + 1, tri.end());
    expected.push_back(tri);
  }
  Strips strips = stripify(indices);
  std::vector<std::vector<int>> got;
  for (const auto& strip : strips) {
    EXPECT_LE(strip.size(), 200u);
    for (const auto& t : stripTriangles(strip)) got.push_back(t);
  }
  EXPECT_EQ(200u, strips[0].size());
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, got);
}

}  // namespace
