// The spline walker: how it advances, wraps or stops at the ends and says
// so, drifts toward the hero, falls onto the ground under it and faces its
// way.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "anim/Ctrl.h"
#include "collision/GroundTest.h"
#include "core/lang/Ref.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/npc/SplineWalk.h"
#include "jix/Actor.h"
#include "jix/Float.h"
#include "scene/Group.h"
#include "tests/game/npc/npc_map_fixture.h"
#include "tests/game/npc/spline_fixture.h"

namespace {

// A root motion that answers one transform.
class SplineWalkStride : public eCtrl<eSRP> {
 public:
  explicit SplineWalkStride(const ePoint3& step) : _step{eQuat::identity(), step, 1} {}
  eSRP evaluate(float) const override { return _step; }
  using eCtrl<eSRP>::evaluate;
  eSRP _step;
};

}  // namespace

// Walkers in the group "course" beside "course.track", 1000 long along +x.
class SplineWalkTest : public SplineBaseTest {
 protected:
  void SetUp() override {
    course = new eGroup(eString("course"), scene);
    track = splineBaseTrack("course.track", course, {0, 0, 0}, {1000, 0, 0});
  }
  // A walker with the properties, counting its "reachedEnd" and
  // "reachedBegin" events in the Floats "ends" and "begins".
  eSplineWalk* walker(const std::string& props) {
    Actor* actor = runner(course, "?actor Walker {\n"
                                  "  gadget eSplineWalk walk gadget Float ends gadget Float begins\n  " +
                                      props +
                                      "\n  when me.reachedEnd() ends.inc\n"
                                      "  when me.reachedBegin() begins.inc\n"
                                      "  default state Idle { }\n}\n");
    actor->reset(nullptr);
    eSplineWalk* walk = gadgetOf<eSplineWalk>(actor);
    EXPECT_NE(nullptr, walk);
    return walk;
  }
  static float counted(eSplineWalk* walk, const char* name) { return floatNamed(walk->_owner, name)->_value; }

  eGroup* course = nullptr;
  eBezierSplineNode* track = nullptr;
};

TEST_F(SplineWalkTest, EndsWrapOrHoldAndSayTheirEventsEveryTick) {
  const struct {
    const char* what;
    const char* props;
    float start;
    float ends, begins;  // events over three ticks
    int32_t laps;
    float x;  // where the third tick ends, within 1.5
  } cases[] = {
      {"standing at the start", "prop walk.speed = 0 prop walk.isLooped = false", 0, 0, 3, 0, 0},
      // The walk along the spline stops at its end but not at its start:
      // the parameter is held at 0, the actor stands a stride before it.
      {"walking back onto the start", "prop walk.speed = -100 prop walk.isLooped = false", 0.15f, 0, 2, 0, -100},
      {"held at the end", "prop walk.speed = 100 prop walk.isLooped = false", 0.95f, 3, 0, 0, 1000},
      // The stride past the end is lost in the wrap.
      {"wrapping past the end", "prop walk.speed = 100", 0.95f, 1, 0, 1, 200},
      {"walking backwards in a loop", "prop walk.speed = -100", 0.5f, 3, 0, 0, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eSplineWalk* walk = walker(std::string("prop walk.useDummy = false prop walk.useGravity = false ") + c.props);
    walk->_parameter = c.start;
    for (int32_t i = 0; i < 3; ++i) tick(walk);
    EXPECT_EQ(c.ends, counted(walk, "ends"));
    EXPECT_EQ(c.begins, counted(walk, "begins"));
    EXPECT_EQ(c.laps, walk->getLoopCount());
    EXPECT_NEAR(c.x, walk->_owner->getLocal().position.x, 1.5f);
    EXPECT_GE(walk->_parameter, 0);
    EXPECT_LE(walk->_parameter, 1);
    EXPECT_EQ(c.x == 1000, walk->status(eString("isAtEnd"), nullptr));
  }
  // A restart forgets the laps and puts the speed factor back.
  eSplineWalk* walk = walker("prop walk.useDummy = false prop walk.useGravity = false prop walk.speed = 100");
  walk->_parameter = 0.95f;
  walk->setSpeedFactor(0.5f);
  tick(walk);
  tick(walk);
  ASSERT_EQ(1, walk->getLoopCount());
  walk->restart();
  EXPECT_EQ(0, walk->getLoopCount());
  EXPECT_EQ(1, walk->getSpeedFactor());
  EXPECT_EQ(0, walk->_parameter);
}

TEST_F(SplineWalkTest, SpeedFactorRootMotionAndAnimationRateSetTheStride) {
  const struct {
    const char* what;
    const char* props;
    float factor, rate;  // the speed factor, the player's rate
    ePoint3 stride;      // the root motion
    float x;             // after one tick from 500
  } cases[] = {
      {"speed", "prop walk.useDummy = false prop walk.speed = 40", 1, 1, {}, 540},
      {"speed at half the factor", "prop walk.useDummy = false prop walk.speed = 40", 0.5f, 1, {}, 520},
      {"the rate left in", "prop walk.useDummy = false prop walk.speed = 40", 1, 2, {}, 540},
      {"the rate taken out", "prop walk.useDummy = false prop walk.speed = 40 prop walk.ignoreAnimRate = true", 1,
       2, {}, 520},
      {"root motion, unscaled and level", "", 0.5f, 1, {0, 30, 40}, 530},
      {"root motion against the way", "", 1, 1, {-30, 0, 0}, 530},
      {"strafing against the way", "prop walk.strafeMode = true", 1, 1, {-30, 0, 0}, 470},
      {"no root motion", "", 1, 1, {}, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eSplineWalk* walk = walker(std::string("prop walk.useGravity = false ") + c.props);
    Actor* actor = walk->_owner;
    actor->setSRPCtrl(new SplineWalkStride(c.stride));
    actor->setFlag(NF_CTRL_AS_CHANGE);
    actor->startTrackId(0, 0);
    actor->setRate(c.rate, 0);
    walk->setSpeedFactor(c.factor);
    walk->_parameter = 0.5f;
    tick(walk);
    EXPECT_NEAR(c.x, actor->getLocal().position.x, 0.2f);
  }
}

TEST_F(SplineWalkTest, TheHeroDrawsTheWalkerSidewaysWithinItsRange) {
  // The way runs along +x: its right-hand side is -y.
  const struct {
    const char* what;
    float range, speed;
    ePoint3 hero;
    float offsets[6];  // after each tick
  } cases[] = {
      {"far right: twice the speed a tick", 50, 5, {500, -5000, 0}, {10, 20, 30, 40, 50, 50}},
      {"near left: the distance's share", 50, 5, {500, 1000, 0}, {-5, -9.975f, -14.9251f, -19.8505f, -24.7512f, -29.6275f}},
      {"no range", 1, 5, {500, -5000, 0}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    placeHero(c.hero);
    eSplineWalk* walk = walker("prop walk.useDummy = false prop walk.useGravity = false prop walk.speed = 0");
    walk->_targetingRange = c.range;
    walk->_targetingSpeed = c.speed;
    walk->_isLooped = false;
    walk->_parameter = 0.5f;
    float before = 0;
    for (float offset : c.offsets) {
      tick(walk);
      EXPECT_NEAR(offset, walk->getSidewaysOffset(), 1e-3f);
      // The offset shows from the next tick on, to the right of the way.
      EXPECT_NEAR(std::fabs(before) > 0.1f ? -before : 0, walk->_owner->getLocal().position.y, 1e-3f);
      before = walk->getSidewaysOffset();
    }
  }
}

TEST_F(SplineWalkTest, TheWalkerFallsOntoTheGroundUnderIt) {
  // Ground at z 0 under the first half of the course.
  npcBlock(scene.get(), "ground", ePoint3(-100, -100, -20), ePoint3(500, 100, 0));
  eSplineWalk* walk = walker("prop walk.useDummy = false prop walk.speed = 0 prop walk.isLooped = false "
                             "prop walk.zOffset = 5");
  Actor* actor = walk->_owner;
  // Its own probe, hung under the actor, sized for walkers.
  eGroundTest* probe = walk->getGroundTest();
  ASSERT_NE(nullptr, probe);
  EXPECT_EQ(actor, probe->getParent());
  EXPECT_STREQ("npc ground test", probe->getName().c_str());
  EXPECT_EQ(64, probe->_shape->_radius);
  EXPECT_EQ(100, probe->_shape->_height);

  walk->_parameter = 0.2f;
  actor->_local.position.z = 1000;
  actor->computeWorld();
  // Down by the fall speed so far, which then grows by gravityFactor x dt.
  const float heights[] = {1000, 600, 5, 5, 5};
  const float falls[] = {200, 400, 0, 0, 0};
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    tick(walk, 2);
    EXPECT_NEAR(200, actor->getLocal().position.x, 0.2f);
    EXPECT_EQ(heights[i], actor->getLocal().position.z);
    EXPECT_EQ(falls[i], walk->getFallSpeed());
    EXPECT_EQ(i >= 2, walk->status(eString("isOnTheFloor"), nullptr));
  }
  // Past the ground's edge nothing is under it: it keeps its height and
  // what it knew of the floor.
  walk->_parameter = 0.8f;
  tick(walk);
  EXPECT_NEAR(800, actor->getLocal().position.x, 0.2f);
  EXPECT_EQ(5, actor->getLocal().position.z);
  EXPECT_TRUE(walk->status(eString("isOnTheFloor"), nullptr));

  // Begun again it keeps the probe it already has.
  walk->begin(actor, nullptr);
  EXPECT_EQ(probe, walk->getGroundTest());
  EXPECT_EQ(probe, actor->childAt(actor->childCount() - 1));
}

TEST_F(SplineWalkTest, FacingAlongAcrossOrUpTheWay) {
  // A course along +y that climbs as steeply as it runs.
  eGroup* hill = new eGroup(eString("hill"), scene);
  splineBaseTrack("hill.path", hill, {0, 0, 0}, {0, 1000, 1000});
  const struct {
    const char* what;
    const char* props;
    eQuat expected;
  } cases[] = {
      {"along", "", eAxisAngle{ePoint3(0, 0, 1), 32767}.toQuat()},
      {"across", "prop walk.strafeMode = true", eAxisAngle{ePoint3(0, 0, 1), 49153}.toQuat()},
      {"up the slope", "prop walk.follow = true", eQuat()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Actor* actor =
        runner(hill, std::string("?actor Walker { gadget eSplineWalk walk prop walk.useDummy = false "
                                 "prop walk.useGravity = false prop walk.speed = 0 prop walk.turningInterpolation = 1 ") +
                         c.props + " default state Idle { } }");
    eSplineWalk* walk = gadgetOf<eSplineWalk>(actor);
    walk->_parameter = 0.5f;
    tick(walk);
    eQuat expected = c.expected;
    if (c.expected == eQuat()) {
      // 45 degrees up about the turned x axis, from the quarter turn 1.570795:
      // one unit short of 8192.
      const eQuat yaw = eAxisAngle{ePoint3(0, 0, 1), 32767}.toQuat();
      expected.setProduct(yaw, eAxisAngle{yaw.rotate(ePoint3(1, 0, 0)), 8191}.toQuat());
    }
    const eQuat got = actor->getLocal().rotation;
    const float sign = dot(got, expected) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(expected.x, sign * got.x, 1e-5f);
    EXPECT_NEAR(expected.y, sign * got.y, 1e-5f);
    EXPECT_NEAR(expected.z, sign * got.z, 1e-5f);
    EXPECT_NEAR(expected.w, sign * got.w, 1e-5f);
  }

  // A fifth of the way per tick toward the facing by default; "setAtBegin"
  // goes to the first point without turning, its world place at once.
  eSplineWalk* walk = walker("prop walk.useDummy = false prop walk.useGravity = false prop walk.speed = 0");
  Actor* actor = walk->_owner;
  walk->_parameter = 0.5f;
  tick(walk);
  const eQuat along = eAxisAngle{ePoint3(0, 0, 1), 49151}.toQuat();  // +x: three quarters of a turn
  const eQuat fifth = eQuat::slerp(eQuat::identity(), along, 0.2f);
  EXPECT_NEAR(fifth.z, actor->getLocal().rotation.z, 1e-5f);
  EXPECT_NEAR(fifth.w, actor->getLocal().rotation.w, 1e-5f);
  ASSERT_NE(ePoint3(0, 0, 0), actor->getWorld().position);
  EXPECT_EQ(1, tell(actor, "setAtBegin"));
  EXPECT_EQ(ePoint3(0, 0, 0), actor->getLocal().position);
  EXPECT_EQ(ePoint3(0, 0, 0), actor->getWorld().position);
  EXPECT_EQ(fifth, actor->getLocal().rotation);
  EXPECT_EQ(0, walk->_parameter);
  EXPECT_EQ(0, walk->_previousParameter);
}

TEST_F(SplineWalkTest, AStrideThatIsNoNumberIsTheGadgetsError) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float speed, factor;
    const char* text;
  } rows[] = {
      {std::numeric_limits<float>::quiet_NaN(), 1, "speed nan at factor 1 gives no finite stride"},
      {100, inf, "speed 100 at factor inf gives no finite stride"},
  };
  for (const auto& row : rows)
    EXPECT_DEATH(
        {
          eSplineWalk* walk = walker("prop walk.useDummy = false prop walk.useGravity = false prop walk.speed = 1");
          walk->_speed.set(row.speed);
          walk->setSpeedFactor(row.factor);
          tick(walk);
        },
        row.text);
}

TEST_F(SplineWalkTest, WalkingWithoutASplineIsFatal) {
  EXPECT_DEATH(
      {
        Actor* actor = runner(scene, "?actor Lost { gadget eSplineWalk walk prop walk.useDefaultSpline = false\n"
                                     "  default state Idle { } }");
        tick(gadgetOf<eSplineWalk>(actor));
      },
      "Spline not set !!! \n\nactor:  .*runner\nscript: .*\ngadget: eSplineWalk walk");
}
