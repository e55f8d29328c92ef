/*
 * Exercises a position controller that places a point on the first spline of a spline node, at the
 * percentage given by a float controller: 0 is the spline's start and 1 its end. The fixture's
 * node holds one straight spline from the origin to (0, 90, 30), so expected points are easy
 * multiples. Tests cover keyed evaluation and the end test, extrapolation past 1, fallbacks when
 * the node or percent controller is missing, NaN percentages, driving a pivot through a scene, and
 * dump and clone.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

#include "anim/ComponentCtrl.h"
#include "anim/PathConstrainCtrl.h"
#include "core/lang/Cloner.h"
#include "ctrl_fixtures.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "spline_fixtures.h"

using namespace ctrltest;
using namespace splinetest;

namespace {

class PathCtrlTest : public ::testing::Test {
 protected:
  eRef<eBezierSplineNode> node = nodeWith({straight({0, 0, 0}, {0, 90, 30})});
};

TEST_F(PathCtrlTest, FollowsTheFirstSplineAtTheKeyedPercentage) {
  // The added spline never affects the results; only the first is followed.
  node->_splines.append(straight({5, 5, 5}, {6, 6, 6}));
  eRef<ePathConstrainCtrl> ctrl = new ePathConstrainCtrl(node);
  EXPECT_EQ(ctrl->getSplineNode(), node.get());
  EXPECT_TRUE(ctrl->isAnimated());
  // Keys of 0 at time 0 and 1 at time 30, so time 15 gives 0.5.
  ctrl->setPercentCtrl(floatTrack({{0, 0}, {30, 1}}));
  EXPECT_FLOAT_EQ(ctrl->getPercent(15), 0.5f);
  EXPECT_TRUE(ctrl->evaluate(15.0f).nearlyEquals(node->getPoint(0.5f), 1e-4f));
  EXPECT_EQ(ctrl->evaluate(30.0f), ePoint3(0, 90, 30));
  EXPECT_FALSE(ctrl->isAtEnd(27));
  EXPECT_TRUE(ctrl->isAtEnd(30));
  // Percentages past the end continue the curve.
  ctrl->setPercentCtrl(new CountingCtrl(1.5f));
  // 1.5 along the line from the origin to (0, 90, 30) is (0, 135, 45).
  EXPECT_TRUE(ctrl->evaluate(0.0f).nearlyEquals(ePoint3(0, 135, 45), 1e-4f));
  // Without a spline node or a percent controller: the origin, the first point.
  ctrl->setPercentCtrl(nullptr);
  EXPECT_EQ(ctrl->evaluate(3.0f), ePoint3(0, 0, 0));
  eRef<ePathConstrainCtrl> empty = new ePathConstrainCtrl;
  empty->setPercentCtrl(new CountingCtrl(0.5f));
  EXPECT_EQ(empty->evaluate(3.0f), ePoint3());
}

TEST_F(PathCtrlTest, APercentageOfNoNumberIsZeroAndSaidThreeTimesARun) {
  // The message budget is a static counter, so it is reset first. Five NaN evaluations print three
  // lines and leave it at zero, while each still returns the percentage-0 point.
  ePathConstrainCtrl::nanMessagesLeft = 3;
  eRef<ePathConstrainCtrl> ctrl = new ePathConstrainCtrl(node);
  ctrl->setPercentCtrl(new CountingCtrl(std::numeric_limits<float>::quiet_NaN()));
  testing::internal::CaptureStdout();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ctrl->evaluate(float(i)), ePoint3(0, 0, 0)) << i;
  // The flush moves buffered stdout into the capture before it is read.
  std::fflush(stdout);
  const std::string line = "life suxx... percentVal is NAN = nan\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), line + line + line);
  EXPECT_EQ(ePathConstrainCtrl::nanMessagesLeft, 0);
}

TEST_F(PathCtrlTest, APivotMovesAlongThePath) {
  // The current scene is restored afterwards so later tests see the one they had.
  eScene* previous = eScene::getCurrent();
  {
    eRef<eScene> scene = new eScene;
    eRef<ePathConstrainCtrl> ctrl = new ePathConstrainCtrl(node);
    ctrl->setPercentCtrl(floatTrack({{0, 0}, {60, 1}}));
    eRef<eSRPCombineCtrl> combine = new eSRPCombineCtrl;
    combine->setPosCtrl(ctrl);
    ePivot* pivot = new ePivot(eString("boat"), scene);
    pivot->_flags &= ~NF_CTRL_AS_CHANGE;
    pivot->_tracks.append(new eTrack(eString("sail"), 0, 100, LT_REPEAT));
    pivot->play(0, 0, 0);
    pivot->setSRPCtrl(combine);
    // Thirty steps of 1 reach time 30, half of the 60-unit percent track, so the pivot should sit
    // at the spline's midpoint.
    for (int32_t t = 1; t <= 30; ++t) scene->update(1, float(t));
    EXPECT_TRUE(pivot->_local.position.nearlyEquals(node->getPoint(0.5f), 1e-4f));
  }
  eScene::setCurrent(previous);
}

TEST_F(PathCtrlTest, DumpAndClone) {
  node->setName(eString("lane"));
  eRef<ePathConstrainCtrl> ctrl = new ePathConstrainCtrl(node);
  eRef<eCtrl<float>> percent = new CountingCtrl(0.25f);
  ctrl->setPercentCtrl(percent);
  std::ostringstream os, expected;
  ctrl->dump(os, 2);
  expected << "  [ePathConstrainCtrl]: path: \"lane\" " << static_cast<const void*>(node.get()) << " / rc: 2\n";
  EXPECT_EQ(os.str(), expected.str());

  eCloner cloner(0);
  // The copy shares the spline node and percent controller instead of copying them, so it
  // evaluates 0.25 along the same path.
  eRef<ePathConstrainCtrl> copy = eKindCast<ePathConstrainCtrl>(cloner.clone(ctrl));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), ctrl.get());
  EXPECT_EQ(copy->getSplineNode(), node.get());
  EXPECT_EQ(copy->_percentCtrl.get(), percent.get());
  EXPECT_EQ(copy->evaluate(0.0f), node->getPoint(0.25f));
}

}  // namespace
