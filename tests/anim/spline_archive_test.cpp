/*
 * Checks that a spline node and a path-constraint controller come back equal after being saved and
 * loaded, and that damaged records stop the load with a given message. The `tagged` helper builds
 * splines whose positions, handles and tags all differ, so a swapped or dropped field shows up.
 * `expectSameSpline` compares them knot by knot. Each round trip runs through `saved`, then
 * `loadedRef`.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "anim/LeafCtrl.h"
#include "anim/PathConstrainCtrl.h"
#include "ctrl_fixtures.h"
#include "spline_fixtures.h"
#include "tests/support/archive_death.h"

using namespace ctrltest;
using namespace splinetest;

namespace {

// Knots whose handles differ from each other and from the position.
eRef<eSpline3D> tagged(int32_t knots, float offset) {
  eRef<eSpline3D> s = new eSpline3D;
  for (int32_t i = 0; i < knots; ++i) {
    const ePoint3 p(offset + float(i) * 10, float(i * i), -float(i));
    // Even knots get "tag" and odd ones an empty tag, so both kinds must survive. The in- and
    // out-handles have different offsets, so swapping them would fail.
    s->addKnot(p, p + ePoint3(-1, 0.5f, 0.25f), p + ePoint3(2, -0.75f, 1), eString(i % 2 ? "" : "tag"));
  }
  // The comparison uses exact equality, so a length recomputed on load instead of read would not
  // match 123.5 plus the offset.
  s->_length = 123.5f + offset;  // stored, not recomputed
  return s;
}

void expectSameSpline(const eSpline3D& a, const eSpline3D& b) {
  ASSERT_EQ(a._knots.count, b._knots.count);
  for (int32_t i = 0; i < a._knots.count; ++i) {
    EXPECT_EQ(a._knots[i].position, b._knots[i].position) << i;
    EXPECT_EQ(a._knots[i].inHandle, b._knots[i].inHandle) << i;
    EXPECT_EQ(a._knots[i].outHandle, b._knots[i].outHandle) << i;
    EXPECT_EQ(a._knots[i].tag, b._knots[i].tag) << i;
  }
  EXPECT_EQ(a._length, b._length);
}

TEST(SplineArchiveTest, NodeWithSplinesRoundTrips) {
  eRef<eSpline3D> five = tagged(5, 0);
  // `five` fills two slots so that the load must rebuild one shared spline, not two copies.
  eRef<eBezierSplineNode> node = nodeWith({five, tagged(2, 100), five});
  node->setName(eString("river"));
  node->_color = 0x00336699;
  const ArchiveBytes bytes = saved(node);
  eRef<eBezierSplineNode> back = loadedRef<eBezierSplineNode>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getName(), eString("river"));
  EXPECT_EQ(back->_color, 0x00336699u);
  // NF_PASS3 is never set here, yet the loaded node must carry it.
  EXPECT_TRUE(back->hasFlag(NF_PASS3));
  ASSERT_EQ(back->_splines.count, 3);
  expectSameSpline(*five, *back->_splines[0]);
  expectSameSpline(*node->_splines[1], *back->_splines[1]);
  EXPECT_EQ(back->_splines[2].get(), back->_splines[0].get()) << "a shared spline stays shared";
  EXPECT_EQ(back->getPoint(0.3f), node->getPoint(0.3f));

  // Each knot is stored as position, in handle, out handle.
  const eSplineKnot& k = five->_knots[3];
  // These are the nine floats of knot 3 in the order the archive must write them. Finding them as
  // one byte run in the raw archive checks that order.
  float layout[9] = {k.position.x, k.position.y,  k.position.z,  k.inHandle.x, k.inHandle.y,
                     k.inHandle.z, k.outHandle.x, k.outHandle.y, k.outHandle.z};
  const auto* first = reinterpret_cast<const uint8_t*>(layout);
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), first, first + sizeof layout), bytes.end());
}

TEST(SplineArchiveTest, PathConstraintRoundTrips) {
  eRef<eBezierSplineNode> node = nodeWith({tagged(3, 0)});
  eRef<ePathConstrainCtrl> ctrl = new ePathConstrainCtrl(node);
  ctrl->setPercentCtrl(floatTrack({{0, 0}, {30, 1}}));
  eRef<ePathConstrainCtrl> back = loadedRef<ePathConstrainCtrl>(saved(ctrl));
  ASSERT_TRUE(back && back->getSplineNode());
  // The three times fall at the percent track's start, middle and last key.
  for (float time : {0.0f, 12.0f, 30.0f}) EXPECT_EQ(back->evaluate(time), ctrl->evaluate(time)) << time;
  EXPECT_TRUE(back->isAtEnd(30));
}

class SplineArchiveDeathTest : public ::testing::Test {};

TEST_F(SplineArchiveDeathTest, DamagedRecords) {
  // Each row gives the archive's words and the message the load must die with. For example,
  // 0xFFFFFFFF read as a signed count is -1.
  expectLoadsDie({
      {{0, 0x64716E01, 1000}, "archive <memory image>: count 1000 exceeds the data left at offset 24\\."},
      {{0, 0x64716E01, 0xFFFFFFFF}, "archive <memory image>: negative count -1 at offset 24\\."},
      {{0, 0x9001FFF0, 0, 0x64716E01, 0, 0},
       "archive <memory image>: object of class eSpline3D where eBezierSplineNode is expected\\."},
      {{0, 0x9001FFF0, 1, 0, 0x64716E01, 0, 0},
       "archive <memory image>: object of class eSpline3D where eCtrl<float> is expected\\."},
  });
}

}  // namespace
