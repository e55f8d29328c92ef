#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "anim/BezierSplineNode.h"
#include "core/lang/Cloner.h"
#include "scene/Transform.h"
#include "spline_fixtures.h"
#include "tests/support/stream_capture.h"

using namespace splinetest;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

void expectNear(const ePoint3& expected, const ePoint3& actual, float tolerance, const char* what) {
  EXPECT_TRUE(actual.nearlyEquals(expected, tolerance))
      << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of (" << expected.x << ", "
      << expected.y << ", " << expected.z << ")";
}

// The cubic by repeated interpolation, and its derivative by the control
// polygon: independent of the power form the spline evaluates.
ePoint3 casteljau(const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePoint3& d, float u) {
  const ePoint3 ab = lerp(a, b, u), bc = lerp(b, c, u), cd = lerp(c, d, u);
  return lerp(lerp(ab, bc, u), lerp(bc, cd, u), u);
}
ePoint3 derivative(const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePoint3& d, float u) {
  return (b - a) * (3 * (1 - u) * (1 - u)) + (c - b) * (6 * u * (1 - u)) + (d - c) * (3 * u * u);
}

// Five knots with handles off the chords and tags on four of them.
eRef<eSpline3D> fiveKnots() {
  eRef<eSpline3D> s = new eSpline3D;
  const char* tags[5] = {"start", "bend", "mid", "", "end"};
  for (int i = 0; i < 5; ++i) {
    const float f = float(i);
    const ePoint3 p(10 * f, 3 * f * f, -2 * f);
    s->addKnot(p, p + ePoint3(-4, 1, 2 - f), p + ePoint3(5, -2 + f, 1), eString(tags[i]));
  }
  return s;
}

TEST(SplineTest, AStraightSegmentMovesEvenlyAndGoesOnAlongItsEnds) {
  const ePoint3 p0(1, 2, 3), p1(10, -4, 7);
  eRef<eSpline3D> s = straight(p0, p1);
  const ePoint3 chord = p1 - p0;
  expectNear((p0 + p1) * 0.5f, s->getPoint(0.5f), 1e-5f, "midpoint");
  expectNear(p0 - chord * 0.5f, s->getPoint(-0.5f), 1e-5f, "before the start");
  expectNear(p1 + chord * 0.5f, s->getPoint(1.5f), 1e-5f, "after the end");
  for (float t : {-3.0f, 0.0f, 0.2f, 0.5f, 0.99f, 1.0f, 4.0f})
    expectNear(chord, s->getTangent(t), 1e-5f, ("tangent at " + std::to_string(t)).c_str());
}

TEST(SplineTest, FiveKnotsSplitTheParameterIntoFourSegments) {
  eRef<eSpline3D> s = fiveKnots();
  const TArray<eSplineKnot>& k = s->_knots;
  EXPECT_EQ(s->getPoint(0), k[0].position);
  EXPECT_EQ(s->getPoint(0.5f), k[2].position);
  EXPECT_EQ(s->getPoint(1), k[4].position);
  // The end tangent is segment 3's at u = 1; t 0.5 starts segment 2.
  expectNear((k[4].position - k[4].inHandle) * 3, s->getTangent(1), 1e-4f, "tangent at 1");
  expectNear((k[2].outHandle - k[2].position) * 3, s->getTangent(0.5f), 1e-4f, "tangent at 0.5");
  for (float t : {0.1f, 0.37f, 0.6f, 0.93f}) {
    const int i = int(t * 4);
    const float u = t * 4 - float(i);
    const ePoint3 a = k[i].position, b = k[i].outHandle, c = k[i + 1].inHandle, d = k[i + 1].position;
    const std::string at = "t " + std::to_string(t);
    expectNear(casteljau(a, b, c, d, u), s->getPoint(t), 1e-4f, at.c_str());
    expectNear(derivative(a, b, c, d, u), s->getTangent(t), 1e-3f, at.c_str());
  }
  // Beyond the ends the line runs per unit of the segment parameter: four per unit of t.
  expectNear(k[4].position + s->getTangent(1) * 0.25f, s->getPoint(1.25f), 1e-4f, "extension");
}

TEST(SplineTest, LengthSumsChordsUpToTheLastSample) {
  eRef<eSpline3D> s = straight({0, 0, 0}, {60, 0, 80});
  s->computeLength();
  // 9999 chords of a straight 100 units: the last sample is at t 0.9999, so
  // the sum falls short of 100 by one hundredth.
  EXPECT_NEAR(s->_length, 99.99f, 0.0005f);
}

TEST(SplineTest, BoxHoldsTheKnotsButNotTheHandles) {
  eRef<eSpline3D> s = new eSpline3D;
  eBox3 box;
  s->getBox(box);
  EXPECT_TRUE(box.isEmpty());
  s->addKnot({1, 5, -2}, {-100, -100, -100}, {100, 100, 100}, eString());
  s->getBox(box);
  EXPECT_EQ(box.min, ePoint3(1, 5, -2));
  EXPECT_EQ(box.max, ePoint3(1, 5, -2));
  s->addKnot({-3, 7, 0}, {0, 0, 0}, {0, 0, 0}, eString());
  s->getBox(box);
  EXPECT_EQ(box.min, ePoint3(-3, 5, -2));
  EXPECT_EQ(box.max, ePoint3(1, 7, 0));
}

// Curves too short for the curve arithmetic, and parameters that are no
// number: fixed answers, nothing read past the knots, no float converted
// out of range (the sanitizers check).
TEST(SplineTest, DegenerateCurvesAndParametersGiveFixedAnswers) {
  eRef<eBezierSplineNode> none = new eBezierSplineNode;
  eRef<eSpline3D> one = new eSpline3D;
  one->addKnot({4, 5, 6}, {0, 0, 0}, {9, 9, 9}, eString("only"));
  eRef<eBezierSplineNode> single = nodeWith({one});
  for (float t : {-2.0f, 0.0f, 0.5f, 1.0f, 7.0f, kNaN}) {
    const std::string at = "t " + std::to_string(t);
    EXPECT_EQ(none->getPoint(t), ePoint3()) << at;
    EXPECT_EQ(none->getTangent(t), ePoint3()) << at;
    EXPECT_EQ(none->getWorldPoint(t), ePoint3()) << at;
    EXPECT_EQ(none->getKnotTag(t, 0.5f), eString()) << at;
    EXPECT_EQ(single->getPoint(t), ePoint3(4, 5, 6)) << at;
    EXPECT_EQ(single->getTangent(t), ePoint3()) << at;
  }
  const struct {
    float from, to;
    const char* tag;
  } oneKnot[] = {
      {0, 1, "only"}, {0.5f, 0.2f, "only"}, {0.2f, 0.5f, ""},
      // Every parameter, infinity too, lies at the one knot.
      {0.5f, kInf, ""}, {0.5f, -kInf, "only"}, {-kInf, kInf, ""},
  };
  for (const auto& c : oneKnot)
    EXPECT_EQ(single->getKnotTag(c.from, c.to), eString(c.tag)) << c.from << " to " << c.to;
  ePoint3 at(1, 1, 1);
  EXPECT_FLOAT_EQ(none->advanceByDistance(0.3f, 5, at, 0.1f), 0.4f);
  EXPECT_EQ(at, ePoint3());
  EXPECT_FLOAT_EQ(none->findParamAtPlane({1, 2, 3}, 0.5f, true), 0.5f);

  // A parameter that is no number counts as 0.
  eRef<eSpline3D> s = fiveKnots();
  EXPECT_EQ(s->getPoint(kNaN), s->getPoint(0));
  EXPECT_EQ(s->getTangent(kNaN), s->getTangent(0));
  // Infinite parameters run along the end tangents.
  EXPECT_TRUE(std::isinf(s->getPoint(std::numeric_limits<float>::infinity()).x));
}

TEST(SplineNodeTest, KnotTagsOfTheKnotsPassed) {
  eRef<eBezierSplineNode> node = nodeWith({fiveKnots()});
  const struct {
    float from, to;
    const char* tag;
  } cases[] = {
      {0, 0.1f, "start"},    {0.9f, 0.1f, "end"},    {0.2f, 0.3f, "bend"}, {0.3f, 0.4f, ""},
      {0.45f, 0.55f, "mid"}, {0.6f, 0.8f, ""},       {0.7f, 1, "end"},     {0.9f, 1.7f, "end"},
      {-0.6f, -0.3f, ""},    {-0.3f, 0.1f, "start"},
      // A parameter that is no number counts as 0.
      {kNaN, kNaN, "start"}, {0.5f, kNaN, "end"},   {kNaN, 0.3f, "start"},
      // Infinite ones lie beyond the end knots.
      {0.5f, kInf, "end"},   {0.5f, -kInf, "end"},  {-kInf, kInf, "end"},
  };
  for (const auto& c : cases) EXPECT_EQ(node->getKnotTag(c.from, c.to), eString(c.tag)) << c.from << " to " << c.to;
  // Only the first spline counts.
  node->_splines.append(straight({0, 0, 0}, {1, 1, 1}, "other", "other"));
  EXPECT_EQ(node->getKnotTag(0, 0.1f), eString("start"));
}

TEST(SplineNodeTest, WorldFormsGoThroughTheNearestEnclosingTransform) {
  eRef<eTransform> outer = new eTransform;
  outer->_world = eSRP{eQuat(0, 0, 0, 1), {100, 100, 100}, 5};
  eTransform* parent = new eTransform(eString("parent"), outer);
  // A quarter turn about z (x to -y), scale 2, then the offset.
  const float h = std::sqrt(0.5f);
  parent->_world = eSRP{eQuat(0, 0, h, h), {5, 6, 7}, 2};
  eGroup* group = new eGroup(eString("group"), parent);
  eRef<eSpline3D> s = straight({1, 2, 3}, {1, 12, 3});
  eBezierSplineNode* node = new eBezierSplineNode;
  node->_splines.append(s);
  group->attachChild(node, -1);
  expectNear({9, 4, 13}, node->getWorldPoint(0), 1e-4f, "start");
  expectNear({29, 4, 13}, node->getWorldPoint(1), 1e-4f, "end");
  // The tangent (0, 10, 0) is turned but neither scaled nor moved.
  expectNear({10, 0, 0}, node->getWorldTangent(0.5f), 1e-4f, "tangent");
  // A node outside every transform answers in its own space.
  eRef<eBezierSplineNode> loose = nodeWith({s});
  EXPECT_EQ(loose->getWorldPoint(0.25f), loose->getPoint(0.25f));
}

TEST(SplineNodeTest, AdvanceByDistance) {
  // Short curves step by tenths and stop at the end with the last knot.
  eRef<eBezierSplineNode> shortPath = nodeWith({straight({0, 0, 0}, {0, 50, 0})});
  shortPath->_splines[0]->computeLength();
  ePoint3 at;
  EXPECT_EQ(shortPath->advanceByDistance(0.35f, 1000, at, 0.5f), 1.0f);
  EXPECT_EQ(at, ePoint3(0, 50, 0));
  // Distance 0 with a tolerance: the first step is taken at once.
  EXPECT_FLOAT_EQ(shortPath->advanceByDistance(0.35f, 0, at, 0.5f), 0.45f);
  expectNear({0, 22.5f, 0}, at, 1e-4f, "first step");

  eRef<eBezierSplineNode> longPath = nodeWith({straight({0, 0, 0}, {1000, 0, 0})});
  longPath->_splines[0]->computeLength();
  const struct {
    float from, distance, tolerance, arrival;
  } cases[] = {
      {0, 250, 0.5f, 250},
      {0.5f, -250, 0.5f, 250},
      {0.1f, 0.5f, 0.1f, 100.5f},
      {0.8f, 30, 2, 830},
  };
  for (const auto& c : cases) {
    const float t = longPath->advanceByDistance(c.from, c.distance, at, c.tolerance);
    EXPECT_NEAR(at.x, c.arrival, 2 * c.tolerance + 1) << c.from << " by " << c.distance;
    EXPECT_EQ(at, longPath->getPoint(t)) << c.from << " by " << c.distance;
  }
  // Distances that are no number or infinite move nothing.
  for (float d : {kNaN, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(longPath->advanceByDistance(0.2f, d, at, 0.5f), 0.2f);
    EXPECT_EQ(at, longPath->getPoint(0.2f));
  }
}

TEST(SplineNodeTest, FindParamAtPlane) {
  eRef<eTransform> parent = new eTransform;
  const float h = std::sqrt(0.5f);
  parent->_world = eSRP{eQuat(0, 0, h, h), {5, 6, 7}, 2};
  eBezierSplineNode* node = new eBezierSplineNode;
  node->_splines.append(straight({0, 0, 0}, {1000, 0, 0}));
  parent->attachChild(node, -1);
  const ePoint3 across = parent->_world.transformPoint({260, 50, 0});
  // Across the plane at 0.26: the plane distance falls below the tolerance;
  // the point distance never does (50 off the curve) and the bisection ends
  // when the interval's chord is shorter than 1.
  EXPECT_NEAR(node->findParamAtPlane(across, 1, true), 0.26f, 0.0006f);
  EXPECT_NEAR(node->findParamAtPlane(across, 1, false), 0.26f, 0.0006f);
  // Ahead of the end and behind the start: the ends.
  EXPECT_GT(node->findParamAtPlane(parent->_world.transformPoint({5000, 0, 0}), 1, true), 0.999f);
  EXPECT_LT(node->findParamAtPlane(parent->_world.transformPoint({-5000, 0, 0}), 1, false), 0.001f);
  // A damaged curve of no numbers ends the search too.
  node->_splines[0]->_knots[1].position = ePoint3(kNaN, 0, 0);
  const float t = node->findParamAtPlane(across, 1, false);
  EXPECT_TRUE(t >= 0 && t <= 1) << t;
}

TEST(SplineNodeTest, BoxAndBoundCoverEverySplineAndAnEmptyNodeWarnsOnce) {
  eRef<eBezierSplineNode> node = nodeWith({straight({0, 0, 0}, {10, 0, 0}), straight({0, -4, 2}, {0, 4, 2})});
  eBox3 box;
  node->getSplineBox(box);
  EXPECT_EQ(box.min, ePoint3(0, -4, 0));
  EXPECT_EQ(box.max, ePoint3(10, 4, 2));
  const eSphere& bound = node->getBoundSphere();
  EXPECT_EQ(bound.centre, ePoint3(5, 0, 1));
  EXPECT_FLOAT_EQ(bound.radius, std::sqrt(25.0f + 16 + 1));

  eBezierSplineNode::warnedNoSplines = false;
  StreamCapture log(std::clog);
  eRef<eBezierSplineNode> first = new eBezierSplineNode, second = new eBezierSplineNode;
  first->setName(eString("first"));
  second->setName(eString("second"));
  EXPECT_TRUE(first->getBoundSphere().isEmpty());
  second->getSplineBox(box);
  EXPECT_TRUE(box.isEmpty());
  first->getSplineBox(box);
  EXPECT_EQ(log.text(), "WARNING: eBezierSplineNode: first has no splines.\n");
}

TEST(SplineNodeTest, NewNodesSitInTheDebugPassAndClonesShareTheirSplines) {
  const int32_t live = eBezierSplineNode::IC;
  eRef<eBezierSplineNode> node = nodeWith({fiveKnots()});
  EXPECT_TRUE(node->hasFlag(NF_PASS3));
  EXPECT_EQ(eBezierSplineNode::IC, live + 1);
  node->setName(eString("path"));
  eCloner cloner(1);
  eRef<eBezierSplineNode> copy = eKindCast<eBezierSplineNode>(cloner.clone(node));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), node.get());
  EXPECT_EQ(copy->getName(), eString("path"));
  ASSERT_EQ(copy->_splines.count, 1);
  EXPECT_EQ(copy->_splines[0].get(), node->_splines[0].get());
  EXPECT_EQ(eBezierSplineNode::IC, live + 2);
  copy = nullptr;
  node = nullptr;
  EXPECT_EQ(eBezierSplineNode::IC, live);
}

TEST(SplineNodeTest, DumpNamesTheNodeThenDumpsItAsANode) {
  eRef<eBezierSplineNode> node = new eBezierSplineNode;
  node->setName(eString("river"));
  std::ostringstream os;
  node->dump(os, 3);
  std::ostringstream head;
  head << "   [eBezierSplineNode]: \"river\" " << static_cast<const void*>(node.get()) << " / rc: 1\n";
  const std::string text = os.str();
  EXPECT_EQ(text.substr(0, head.str().size()), head.str());
  EXPECT_EQ(text.find("   + Node[eBezierSplineNode]: \"river\"", head.str().size()), head.str().size()) << text;
}

}  // namespace
