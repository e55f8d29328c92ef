// The follower: a smoothed goal on the target pushed off costly cells, the
// limited turn that sharpens as it slows, the refused steps and its target.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "core/math/Point.h"
#include "game/npc/FollowWPF.h"
#include "game/npc/NPCMap.h"
#include "jix/Actor.h"
#include "scene/Transform.h"
#include "tests/game/npc/animctrl_fixture.h"
#include "tests/support/archive_bytes.h"

namespace {

std::string followScript(const std::string& props) {
  return "?actor Npc {\n  gadget ePathFinder pf\n  prop pf.useGT = \"false\"\n"
         "  default state Follow {\n    gadget eFollowWPF ctrl\n" +
         props + "  }\n}\n";
}

}  // namespace

// A follower given a state's values without an actor, so its record holds
// no state or node.
class FollowProbe : public eFollowWPF {
 public:
  void applyUnowned(State* state) {
    applyProperties(state);
    _state = nullptr;
  }
};

class FollowTest : public AnimCtrlSceneTest {
 protected:
  // The follower in the middle of cell (5, 5), facing -Y, 10 units of root
  // motion a tick; the hero placed first becomes its target.
  eFollowWPF* follower(const std::string& props, const ePoint3& at = {330, 330, 0}) {
    npc = makeMover(followScript(props), at);
    stride(npc, {0, -10, 0});
    return gadgetOf<eFollowWPF>(npc);
  }
  int32_t sendTarget(eFollowWPF* ctrl, eRefCounter* node) {
    eRef<eRefMsg> m = new eRefMsg(eString("setTarget"), node);
    return ctrl->handleMessage(m);
  }

  Actor* npc = nullptr;
};

TEST_F(FollowTest, InertiaWeighsTheNewGoal) {
  const struct {
    const char* props;
    ePoint3 smoothed;
    int32_t heading;
  } cases[] = {
      // Steers at the goal of the tick: to -X, one full limit of 32 degrees.
      {"    prop ctrl.inertia = 1\n", {30, 330, 0}, 5825},
      // Never leaves where the state's entry put it: straight ahead.
      {"    prop ctrl.inertia = 0\n", {330, 30, 0}, 0},
      // Half way: the goal at 45 degrees, beyond the limit too.
      {"", {180, 180, 0}, 5825},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.props);
    eTransform* hero = placeHero({330, 30, 0});
    eFollowWPF* ctrl = follower(c.props);
    EXPECT_EQ(hero, ctrl->getTarget());
    EXPECT_EQ(ePoint3(330, 30, 0), ctrl->getSmoothedGoal());
    hero->_local.position = {30, 330, 0};
    hero->computeWorld();
    tick(npc, ctrl);
    EXPECT_EQ(c.smoothed, ctrl->getSmoothedGoal());
    EXPECT_NEAR(c.heading, headingNow(npc), 2);
    // One stride along the new heading at the new speed factor: a turn of
    // more than a quarter of the limit slows it.
    EXPECT_FLOAT_EQ(c.heading ? 0.95f : 1.0f, ctrl->getFollowSpeed());
    EXPECT_NEAR(10 * ctrl->getFollowSpeed(), (npc->getLocal().position - ePoint3(330, 330, 0)).length(), 1e-3);
    EXPECT_FALSE(ctrl->status(eString("collide"), nullptr));
  }
}

TEST_F(FollowTest, SlowingDownSharpensTheTurn) {
  // The goal a quarter turn away (far off along -X, so the follower's own
  // steps hardly change its direction): 5825 units, then 5825 x 1.05, then
  // the rest; the speed factor drops 0.05 a tick while the turn exceeds a
  // quarter of the limit, held at turningSlowdown 0.9, and grows after.
  placeHero({330 - 1e5f, 330, 0});
  eFollowWPF* ctrl = follower("    prop ctrl.inertia = 1\n");
  const struct {
    int32_t heading;
    float speed;
  } ticks[] = {{5825, 0.95f}, {5824 + 6116, 0.9f}, {16384, 0.9f}, {16384, 0.95f}};
  ePoint3 was = npc->getLocal().position;
  float speedBefore = 1;
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.heading);
    tick(npc, ctrl);
    EXPECT_NEAR(t.heading, headingNow(npc), 4);
    EXPECT_FLOAT_EQ(t.speed, ctrl->getFollowSpeed());
    // The step takes the new speed factor: 10 x factor.
    EXPECT_NEAR(10 * t.speed, (npc->getLocal().position - was).length(), 1e-3);
    EXPECT_EQ(ePathCtrl::kStraight, ctrl->getTurnState()) << "the turn state is left alone";
    was = npc->getLocal().position;
    speedBefore = t.speed;
  }
  EXPECT_FLOAT_EQ(0.95f, speedBefore);
}

TEST_F(FollowTest, SetTargetStartsTheSmoothedGoalAtTheNode) {
  placeHero({330, 30, 0});
  eFollowWPF* ctrl = follower("    prop ctrl.inertia = 0\n");
  eTransform* post = new eTransform(eString("post"), map);
  post->_local.position = {630, 330, 0};
  post->computeWorld();
  EXPECT_EQ(1, sendTarget(ctrl, post));
  EXPECT_EQ(post, ctrl->getTarget());
  EXPECT_EQ(ePoint3(630, 330, 0), ctrl->getSmoothedGoal());
  EXPECT_EQ(-1, sendTarget(ctrl, new eFloat(3))) << "only a transform node";
  EXPECT_EQ(post, ctrl->getTarget());
  tick(npc, ctrl);
  EXPECT_NEAR(-5825, headingNow(npc), 4) << "toward +X from the next tick";
}

TEST_F(FollowTest, ADestroyedTargetStopsTheFollow) {
  eFollowWPF* ctrl = follower("");
  EXPECT_EQ(nullptr, ctrl->getTarget()) << "no hero at the state's entry";
  tick(npc, ctrl);
  EXPECT_EQ(ePoint3(330, 330, 0), npc->getLocal().position);
  {
    eRef<eTransform> post = new eTransform(eString("post"), nullptr);
    post->_local.position = {330, 30, 0};
    post->computeWorld();
    sendTarget(ctrl, post.get());
    tick(npc, ctrl);
  }
  EXPECT_EQ(nullptr, ctrl->getTarget());
  const ePoint3 stopped = npc->getLocal().position;
  EXPECT_EQ(ePoint3(330, 320, 0), stopped);
  tick(npc, ctrl);
  EXPECT_EQ(stopped, npc->getLocal().position);
}

TEST_F(FollowTest, BlockedStepsSetCollideUnlessCollisionsAreOff) {
  const struct {
    const char* props;
    ePoint3 after;
    bool collide;
  } cases[] = {
      {"", {330, 302, 0}, true},
      {"    prop ctrl.useCollisions = \"false\"\n", {330, 292, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.props);
    placeHero({330, 30, 0});
    eFollowWPF* ctrl = follower(c.props, {330, 302, 0});
    map->getCell(5, 4).setCost(15);
    tick(npc, ctrl);
    EXPECT_EQ(c.after, npc->getLocal().position);
    EXPECT_EQ(c.collide, ctrl->hasCollided());
    EXPECT_EQ(c.collide, ctrl->status(eString("collide"), nullptr));
    map->getCell(5, 4).setCost(0);
  }
}

TEST_F(FollowTest, FlowForcePushesTheGoalOffObstacles) {
  // Costly cells and a sphere near the follower: the goal is the target
  // less 64 times the map's force over two cells around, spheres included.
  placeHero({330, 30, 0});
  eFollowWPF* ctrl = follower("    prop ctrl.inertia = 1\n");
  map->getCell(6, 5).setCost(10);
  map->getCell(4, 6).setCost(15);
  map->addSphereObstacle(ePoint4(300, 300, 0, 20));
  const ePoint3 force = map->getFF({330, 330, 0}, 2, true);
  ASSERT_NE(force, map->getFF({330, 330, 0}, 2, false));
  tick(npc, ctrl);
  EXPECT_EQ(ePoint3(330, 30, 0) - force * 64, ctrl->getSmoothedGoal());
  map->removeSphereObstacle({300, 300, 0});
}

TEST_F(FollowTest, RecordCarriesTargetGoalAndInertia) {
  Actor* scripted = makeMover(followScript("    prop ctrl.inertia = 0.25\n"), {330, 330, 0});
  eRef<FollowProbe> source = new FollowProbe;
  source->applyUnowned(activeState(scripted));
  eRef<eTransform> post = new eTransform(eString("post"), nullptr);
  post->_local.position = {1, 2, 3};
  source->setTarget(post.get());
  eRef<eFollowWPF> back = loadedRef<eFollowWPF>(saved(source.get()));
  ASSERT_NE(nullptr, back);
  // The target comes back uncounted: this reference frees it.
  eRef<eTransform> target = back->getTarget();
  ASSERT_NE(nullptr, target);
  EXPECT_EQ(ePoint3(1, 2, 3), target->getLocal().position);
  EXPECT_EQ(ePoint3(1, 2, 3), back->getSmoothedGoal());
  EXPECT_EQ(0.25f, back->getInertia());
}
