// The cyclic root search along a spline and the projection of points onto it:
// step sizes, the wrap at the seam, the search limits and where points land.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "anim/SplineProjection.h"
#include "scene/Transform.h"
#include "tests/anim/spline_fixtures.h"

using splinetest::nodeWith;
using splinetest::straight;

namespace {

// A straight curve from the origin along +x whose stored length is the given one.
eRef<eBezierSplineNode> splineProjLine(float length) {
  eRef<eBezierSplineNode> node = nodeWith({straight({0, 0, 0}, {length, 0, 0}).get()});
  node->_splines[0]->_length = length;
  return node;
}

// A closed circle of radius 500 about the origin from four quarter arcs,
// starting and ending on +x, its length measured.
eRef<eBezierSplineNode> splineProjCircle() {
  const float r = 500, k = 0.5522847f * r;
  eRef<eSpline3D> s = new eSpline3D;
  for (int32_t i = 0; i <= 4; ++i) {
    const float a = float(M_PI / 2 * i);
    const ePoint3 p(r * std::cos(a), r * std::sin(a), 0), d(-std::sin(a), std::cos(a), 0);
    s->addKnot(p, p - d * k, p + d * k, eString());
  }
  s->computeLength();
  return nodeWith({s.get()});
}

// Every parameter the search asks the function at.
struct SplineProjProbe {
  std::vector<float> at;
};

}  // namespace

TEST(SplineProjTest, FirstStepFollowsLengthAndFunctionValue) {
  struct Row {
    float length, f0, step;
  } rows[] = {
      {50, 5, 0.1f},        {99.9f, -5, -0.1f},    // short curves: tenths, against the sign
      {100, 0.5f, 0.01f},   {1000, 0.5f, 0.001f},  // near the root: one unit of length
      {1000, 50, 0.05f},    {1000, -50, -0.05f},   // further: the value's share of the length
      {1000, 250, 0.2f},    {1000, -900, -0.2f},   // at most a fifth of the turn
  };
  for (const Row& row : rows) {
    eRef<eBezierSplineNode> line = splineProjLine(row.length);
    SplineProjProbe probe;
    // The sign turns at the first step; a loose tolerance takes the first middle.
    auto f = [&](float t) {
      probe.at.push_back(t);
      return probe.at.size() == 1 ? row.f0 : -row.f0;
    };
    float t = 0.5f;
    findSplineRoot(t, *line, f, 1e9f);
    ASSERT_EQ(3u, probe.at.size()) << row.length << " " << row.f0;
    EXPECT_NEAR(row.step, probe.at[1] - 0.5f, 1e-6f) << row.length << " " << row.f0;
    EXPECT_NEAR(0.5f + row.step / 2, t, 1e-6f) << row.length << " " << row.f0;
  }
}

TEST(SplineProjTest, ParametersWrapOnceAndBracketsAreHalvedAcrossTheSeam) {
  // The signed way to the seam, from either side: its root is the seam itself.
  eRef<eBezierSplineNode> line = splineProjLine(50);
  struct Row {
    float from, step;
  } rows[] = {{0.95f, 0.05f}, {0.05f, 0.95f}};
  for (const Row& row : rows) {
    SplineProjProbe probe;
    auto toSeam = [&](float t) {
      probe.at.push_back(t);
      return t > 0.5f ? 1 - t : -t;
    };
    float t = row.from;
    findSplineRoot(t, *line, toSeam, 0.001f);
    ASSERT_EQ(3u, probe.at.size()) << row.from;
    EXPECT_NEAR(row.step, probe.at[1], 1e-6f) << "0.95 + 0.1 continues at 0.05, 0.05 - 0.1 at 0.95";
    // The ends' mean lies a hair below 0, and plus 1 would round to 1.
    EXPECT_EQ(0, probe.at[2]) << "the middle of 0.95 and 0.05 is the seam, not 0.5 nor 1";
    EXPECT_EQ(0, t);
  }
}

TEST(SplineProjTest, SearchesThatFailLeaveTheParameter) {
  eRef<eBezierSplineNode> line = splineProjLine(50);
  SplineProjProbe probe;
  auto count = [&](float value) {
    return [&probe, value](float t) {
      probe.at.push_back(t);
      return value;
    };
  };

  // No change of sign: the first value and 200 steps.
  float t = 0.3f;
  findSplineRoot(t, *line, count(1), 0.001f);
  EXPECT_EQ(201u, probe.at.size());
  EXPECT_EQ(0.3f, t);

  // A change of sign just above 0, which 50 halvings of a tenth never reach:
  // the first value, one step, 50 middles.
  probe.at.clear();
  auto farJump = [&](float s) {
    probe.at.push_back(s);
    return s > 1e-30f && s < 0.5f ? -1.0f : 1.0f;
  };
  t = 0.95f;
  findSplineRoot(t, *line, farJump, 0.5f);
  EXPECT_EQ(52u, probe.at.size());
  EXPECT_EQ(0.95f, t);

  // A jump the tolerance never accepts ends where the bracket cannot shrink.
  auto jump = [](float s) { return s < 0.55f ? 1.0f : -1.0f; };
  t = 0.3f;
  findSplineRoot(t, *line, jump, 0.5f);
  EXPECT_NEAR(0.55f, t, 1e-6f);

  // A parameter or value that is no number moves nothing.
  probe.at.clear();
  t = std::numeric_limits<float>::quiet_NaN();
  findSplineRoot(t, *line, count(1), 0.001f);
  EXPECT_TRUE(std::isnan(t));
  t = 0.3f;
  findSplineRoot(t, *line, count(std::numeric_limits<float>::infinity()), 0.001f);
  EXPECT_EQ(0.3f, t);
  EXPECT_EQ(2u, probe.at.size());
}

TEST(SplineProjTest, PointsOnTheCurveProjectToTheirOwnParameter) {
  eRef<eBezierSplineNode> circle = splineProjCircle();
  ASSERT_NEAR(2 * M_PI * 500, circle->_splines[0]->_length, 1);
  // From either side, and across the seam both ways.
  struct Row {
    float from, own;
  } rows[] = {{0.1f, 0.3f}, {0.5f, 0.3f}, {0.9f, 0.03f}, {0.1f, 0.97f}, {0.62f, 0.62f}};
  for (const Row& row : rows) {
    const ePoint3 p = circle->getPoint(row.own);
    float t = row.from;
    projectOntoSpline(t, *circle, p, 0.001f);
    // 0.001 of distance is about 3e-7 of the turn on this circle.
    EXPECT_NEAR(row.own, t, 2e-6f) << row.from << " -> " << row.own;
    EXPECT_LT(std::fabs(dot(circle->getTangent(t).normalized(), p - circle->getPoint(t))), 0.001f);
  }

  // A point off a straight course lands abeam of it; one behind the start of
  // an open course has no plane through it, and the parameter stays.
  eRef<eBezierSplineNode> line = nodeWith({straight({0, 0, 0}, {1000, 0, 0}).get()});
  line->_splines[0]->computeLength();
  float t = 0.9f;
  projectOntoSpline(t, *line, ePoint3(250, 50, -20), 0.001f);
  EXPECT_NEAR(0.25f, t, 1e-6f);
  t = 0.05f;
  projectOntoSpline(t, *line, ePoint3(-100, 0, 0), 0.001f);
  EXPECT_EQ(0.05f, t);
}

TEST(SplineProjTest, ProjectedPointTakesTheWorldPositionAndAnswersInTheNodesSpace) {
  // The node sits under a transform moved 100 along the course: its curve
  // points stay its own, so the object abeam of x = 250 lands at 0.25.
  eRef<eTransform> holder = new eTransform(eString("holder"), nullptr);
  holder->_world.position = ePoint3(100, 0, 0);
  eBezierSplineNode* line = new eBezierSplineNode;
  line->_splines.append(straight({0, 0, 0}, {1000, 0, 0}));
  line->_splines[0]->computeLength();
  holder->attachChild(line, -1);

  eRef<eTransform> boat = new eTransform(eString("boat"), nullptr);
  boat->_local.position = ePoint3(-1, -1, -1);
  boat->_world.position = ePoint3(250, 80, 10);
  float t = 0.6f;
  ePoint3 out;
  projectedPoint(t, out, *boat, *line);
  EXPECT_NEAR(0.25f, t, 1e-6f);
  EXPECT_TRUE(out.nearlyEquals(ePoint3(250, 0, 0), 0.001f)) << out.x << " " << out.y << " " << out.z;
}
