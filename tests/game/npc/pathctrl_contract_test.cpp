// What the movement controllers rely on of the animation code: walking a
// spline by distance, the tags of the knots passed, and the tick's time step
// handed to gadgets.
#include <gtest/gtest.h>

#include "anim/Animate.h"
#include "anim/BezierSplineNode.h"
#include "anim/Spline.h"
#include "core/lang/Ref.h"
#include "game/npc/PathCtrl.h"

class PathCtrlContractWalker : public ePathCtrl {};

namespace {

eRef<eBezierSplineNode> pathCtrlContractNode(std::initializer_list<ePoint3> knots, std::initializer_list<const char*> tags) {
  eRef<eSpline3D> s = new eSpline3D;
  const ePoint3* k = knots.begin();
  const char* const* tag = tags.begin();
  for (size_t i = 0; i < knots.size(); ++i) {
    const ePoint3 before = i > 0 ? k[i - 1] : k[i];
    const ePoint3 after = i + 1 < knots.size() ? k[i + 1] : k[i];
    s->addKnot(k[i], k[i] - (k[i] - before) * (1.0f / 3), k[i] + (after - k[i]) * (1.0f / 3), eString(tag[i]));
  }
  s->computeLength();
  eRef<eBezierSplineNode> node = new eBezierSplineNode;
  node->_splines.append(s);
  return node;
}

}  // namespace

TEST(PathCtrlContract, SplinesWalkByDistanceAndEveryWalkMovesOn) {
  eRef<eBezierSplineNode> line = pathCtrlContractNode({{0, 0, 0}, {1000, 0, 0}}, {"", ""});
  ePoint3 at;
  const float t = line->advanceByDistance(0, 250, at, 0.1f);
  // The walk stops once the length counted before its last chord lies within
  // the tolerance; the point is that chord further on.
  EXPECT_NEAR(250.22f, at.x, 0.005f);
  EXPECT_EQ(at, line->getPoint(t));
  // A walk of no length still moves on, so repeated walks reach the end.
  float u = 0;
  int32_t calls = 0;
  while (u < 1 && calls < 100000) {
    const float next = line->advanceByDistance(u, 0, at, 0.1f);
    ASSERT_GT(next, u) << "call " << calls;
    u = next;
    ++calls;
  }
  EXPECT_GE(u, 1.0f);
  EXPECT_EQ(1000, calls) << "one step of 1 / length each";
}

TEST(PathCtrlContract, KnotTagsOfThePassedKnot) {
  eRef<eBezierSplineNode> node = pathCtrlContractNode({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}, {"A", "B", "C"});
  const struct {
    float from, to;
    const char* tag;
  } cases[] = {{0, 0.2f, "A"}, {0.49f, 0.51f, "B"}, {0.2f, 0.3f, ""}, {0.6f, 0.4f, "C"}};
  for (const auto& c : cases) EXPECT_EQ(eString(c.tag), node->getKnotTag(c.from, c.to)) << c.from << " " << c.to;
}

TEST(PathCtrlContract, TheTimeStepIsTheTickTimesTheRate) {
  eAnimate player;
  player.setRate(0.5f, 0);
  player.advance(2);
  PathCtrlContractWalker ctrl;
  ctrl.update(player);
  EXPECT_EQ(1.0f, ctrl.getTimeStep());
  EXPECT_EQ(1.0f, player._time);
}
