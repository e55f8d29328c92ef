#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "anim/BezierSplineNode.h"
#include "render/DrawContext.h"
#include "scene/Transform.h"
#include "spline_fixtures.h"
#include "tests/support/gl/GlWindow.h"

using namespace splinetest;

namespace {

constexpr int kSize = 160;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreen = 0x00FF00;

// A spline node under a moved transform, drawn by the transform as a scene
// traversal would, one unit to the pixel.
class SplineDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin(kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, kSize, 0, kSize, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    context = new eDrawContext;
    context->_frustumClass = VF_ISECT;
    parent = new eTransform;
    parent->_local.position = kOffset;
    node = new eBezierSplineNode;
    node->_color = 0x0000FF00;  // green, as 0x00BBGGRR
    parent->attachChild(node, -1);
  }
  // With the debug key '"' the one traversal's mask holds no pass bit.
  void drawSinglePass() {
    context->_passMask = NF_VISIBLE | NF_ENABLED;
    parent->outerDraw(*context);
  }
  static int countColour(uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += glwin::pixel(x, y) == rgb;
    return n;
  }

  const ePoint3 kOffset{10, 5, 0};
  eRef<eDrawContext> context;
  eRef<eTransform> parent;
  eBezierSplineNode* node = nullptr;
};

float distanceToSegment(const ePoint3& p, const ePoint3& a, const ePoint3& b) {
  const ePoint3 ab = b - a;
  float u = ab.lengthSquared() > 0 ? dot(p - a, ab) / ab.lengthSquared() : 0;
  u = u < 0 ? 0 : u > 1 ? 1 : u;
  return (p - (a + ab * u)).length();
}

// A quarter-circle-like arc: the tangent arrows point away from its inside.
TEST_F(SplineDrawTest, CurveAndArrowsLightOnlyTheirOwnPixels) {
  eRef<eSpline3D> arc = new eSpline3D;
  arc->addKnot({20, 20, 0}, {0, 20, 0}, {64, 20, 0}, eString());
  arc->addKnot({100, 100, 0}, {100, 56, 0}, {100, 140, 0}, eString());
  node->_splines.append(arc);

  // Other passes leave a debug-pass node alone.
  context->_passMask = NF_PASS1 | NF_VISIBLE | NF_ENABLED;
  parent->outerDraw(*context);
  EXPECT_EQ(glwin::litPixels(), 0);

  drawSinglePass();
  // What was drawn, in pixels: the curve finely sampled, the eleven arrows.
  std::vector<std::pair<ePoint3, ePoint3>> strokes;
  for (int k = 0; k < 400; ++k)
    strokes.push_back({arc->getPoint(k / 400.0f) + kOffset, arc->getPoint((k + 1) / 400.0f) + kOffset});
  std::vector<ePoint3> tips;
  for (int k = 0; k <= 10; ++k) {
    const ePoint3 from = arc->getPoint(k / 10.0f) + kOffset;
    tips.push_back(from + arc->getTangent(k / 10.0f).normalized() * 50);
    strokes.push_back({from, tips.back()});
  }
  int lit = 0, unexplained = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (glwin::pixel(x, y) == 0) continue;
      ++lit;
      const ePoint3 centre(float(x) + 0.5f, float(y) + 0.5f, 0);
      bool near = false;
      for (const auto& s : strokes) near = near || distanceToSegment(centre, s.first, s.second) < 1.5f;
      for (const ePoint3& tip : tips) near = near || (centre - tip).length() < 8;  // the heads, 5 back and 5 aside
      if (!near) ++unexplained;
    }
  EXPECT_EQ(unexplained, 0);
  EXPECT_GT(lit, 400);
  // Every stretch of the curve and every arrow tip inside the window is lit.
  const auto litAround = [](const ePoint3& p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (glwin::pixel(int(p.x) + dx, int(p.y) + dy) != 0) return true;
    return false;
  };
  for (int k = 0; k <= 20; ++k) EXPECT_TRUE(litAround(arc->getPoint(k / 20.0f) + kOffset)) << "curve " << k;
  for (const ePoint3& tip : tips) {
    if (tip.x < kSize - 2 && tip.y < kSize - 2) {
      EXPECT_TRUE(litAround(tip)) << tip.x << ", " << tip.y;
    }
  }
  // The curve in the node's colour, the arrows in white.
  EXPECT_GT(countColour(kGreen), 40);
  EXPECT_GT(countColour(kWhite), 200);
}

// Tags are written at their knots: the text lies to the right of a vertical line.
TEST_F(SplineDrawTest, TagsAreWrittenAtTheirKnots) {
  // Below the arrow heads (which end 5 pixels aside of the line) and right of them.
  const auto rightOfTheLine = [] {
    int n = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 36; x < kSize; ++x) n += glwin::pixel(x, y) != 0;
    return n;
  };
  eRef<eSpline3D> line = straight({20, 20, 0}, {20, 60, 0});
  node->_splines.append(line);
  drawSinglePass();
  EXPECT_EQ(rightOfTheLine(), 0);

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  line->_knots[0].tag = "go";
  drawSinglePass();
  const glwin::Bounds b = glwin::litBounds();
  EXPECT_GT(rightOfTheLine(), 10);
  EXPECT_LE(b.x1, 30 + 2 * 8 + 1) << "two characters of 8 pixels from the knot";
  int white = 0;
  for (int y = 20; y < 40; ++y)
    for (int x = 36; x < 48; ++x) white += glwin::pixel(x, y) == kWhite;
  EXPECT_GT(white, 10);
}

}  // namespace
