// The spline flyer and swimmer: how they steer toward the hero within their
// bounds, how the flyer's aim fades back onto its spline, how the swimmer
// follows and faces its way, and that neither moves without a spline.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/Ctrl.h"
#include "core/lang/Ref.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/npc/SplineFly.h"
#include "game/npc/SplineSwim.h"
#include "jix/Actor.h"
#include "jix/ScriptWarnings.h"
#include "scene/Group.h"
#include "scene/Transform.h"
#include "tests/game/npc/spline_fixture.h"

namespace {

// A root motion that answers one transform.
class SplineSwimStride : public eCtrl<eSRP> {
 public:
  explicit SplineSwimStride(const ePoint3& step) : _step{eQuat::identity(), step, 1} {}
  eSRP evaluate(float) const override { return _step; }
  using eCtrl<eSRP>::evaluate;
  eSRP _step;
};

// The aim weight after n ticks at dt 1 with the aim off: the release angle
// grows by 4 degrees a tick after it is read.
float splineFlyWeightAfter(int32_t n) { return (std::cos(float(4 * (n - 1)) * 0.017453292f) + 1) / 2; }

}  // namespace

// Flyers in "sky" beside "sky.path"; swimmers in the transform "pond",
// raised by 100, beside "pond.path". Both paths run 1000 along +x.
class SplineFlyTest : public SplineBaseTest {
 protected:
  void SetUp() override {
    sky = new eGroup(eString("sky"), scene);
    splineBaseTrack("sky.path", sky, {0, 0, 0}, {1000, 0, 0});
    pond = new eTransform(eString("pond"), scene);
    pond->_local.position = pond->_world.position = ePoint3(0, 0, 100);
    splineBaseTrack("pond.path", pond, {0, 0, 0}, {1000, 0, 0});
  }
  // A flyer with the state properties, half way along its path.
  eSplineFly* flyer(const std::string& props) {
    Actor* actor = runner(sky, "?actor Flyer { gadget eSplineFly fly " + props + " default state Idle { } }");
    actor->reset(nullptr);
    eSplineFly* fly = gadgetOf<eSplineFly>(actor);
    EXPECT_NE(nullptr, fly);
    fly->_parameter = 0.5f;
    return fly;
  }
  eSplineSwim* swimmer(eGroup* parent, const std::string& props) {
    Actor* actor = runner(parent, "?actor Swimmer { gadget eSplineSwim swim " + props + " default state Idle { } }");
    actor->reset(nullptr);
    eSplineSwim* swim = gadgetOf<eSplineSwim>(actor);
    EXPECT_NE(nullptr, swim);
    return swim;
  }

  eGroup* sky = nullptr;
  eTransform* pond = nullptr;
  eRef<eGroup> lake;  // outside every scene and transform
};

TEST_F(SplineFlyTest, SideSteeringNeedsBothBoundsAndHeightSteeringSlowsFarAway) {
  // The path's right-hand side is -y; the offsets after two ticks.
  const struct {
    const char* what;
    const char* props;
    ePoint3 hero;
    float sides[2], heights[2];
  } cases[] = {
      {"no side bounds", "", {500, -500, 0}, {0, 0}, {0, 0}},
      {"one side bound 0", "prop fly.minSideOffset = -100", {500, -500, 0}, {0, 0}, {0, 0}},
      {"toward the hero", "prop fly.minSideOffset = -100 prop fly.maxSideOffset = 100", {500, -500, 0}, {5, 9.95f},
       {0, 0}},
      {"at most 20 a tick", "prop fly.minSideOffset = -100 prop fly.maxSideOffset = 100", {500, -5000, 0}, {20, 40},
       {0, 0}},
      {"held within the bounds", "prop fly.minSideOffset = 10 prop fly.maxSideOffset = 100", {500, 0, 0}, {10, 10},
       {0, 0}},
      {"up toward the hero", "", {500, -6000, 1000}, {0, 0}, {10, 19.9f}},
      {"from twice 12000, half as fast", "", {500, -24000, 1000}, {0, 0}, {5, 9.975f}},
      {"at most 60 a tick", "", {500, 0, 100000}, {0, 0}, {60, 120}},
      {"at most 60 times the factor", "prop fly.heightSpeedFactor = 0.5", {500, 0, 100000}, {0, 0}, {30, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    placeHero(c.hero);
    // Speed 0 still creeps one step of the spline walk a tick.
    eSplineFly* fly = flyer(std::string("prop fly.speed = 0 ") + c.props);
    for (int32_t i = 0; i < 2; ++i) {
      tick(fly);
      EXPECT_NEAR(c.sides[i], fly->_sideOffset, 1e-3f);
      EXPECT_NEAR(c.heights[i], fly->_heightOffset, 1e-3f);
    }
    // Placed by the first tick's offsets.
    EXPECT_NEAR(-c.sides[0], fly->_owner->getLocal().position.y, 1e-3f);
    EXPECT_NEAR(c.heights[0], fly->_owner->getLocal().position.z, 1e-3f);
    EXPECT_NEAR(500, fly->_owner->getLocal().position.x, 3);
  }
}

TEST_F(SplineFlyTest, WithTheAimOffTheFlyerFadesBackAlongACosine) {
  placeHero({500, 0, 1000});
  eSplineFly* fly = flyer("prop fly.speed = 0");
  Actor* actor = fly->_owner;
  for (int32_t i = 0; i < 5; ++i) tick(fly);
  const float height = fly->_heightOffset;
  ASSERT_GT(height, 40);
  EXPECT_FALSE(fly->status(eString("flyingDown"), nullptr)) << "climbing toward the hero";

  // Passed on to the state's other gadgets.
  EXPECT_EQ(-1, tell(actor, "disableAim"));
  float weights[47] = {};
  for (int32_t n = 1; n <= 46; ++n) {
    SCOPED_TRACE(n);
    const float weight = fly->_aimWeight;
    tick(fly);
    // Placed with the weight of the tick before; the offset itself stays.
    EXPECT_NEAR(height * weight, actor->getLocal().position.z, 1e-3f);
    EXPECT_EQ(height, fly->_heightOffset);
    EXPECT_NEAR(n >= 45 ? 0 : splineFlyWeightAfter(n), fly->_aimWeight, 1e-6f);
    weights[n] = fly->_aimWeight;
    // Pushed back down at 25 until 140 degrees: the climb reaches its bound.
    EXPECT_GE(fly->_climb, -0.5f);
    if (n == 30) {
      EXPECT_EQ(-0.5f, fly->_climb);
    }
    if (n == 36) {
      EXPECT_EQ(-0.5f * 0.95f, fly->_climb) << "relaxing from 140 degrees";
    }
  }
  // Half strength after 23 ticks, none from the 45th on.
  EXPECT_NEAR(0.5174497f, weights[23], 1e-6f);
  EXPECT_NEAR(0.4825503f, weights[24], 1e-6f);
  EXPECT_NEAR(0.0048660f, weights[44], 1e-6f);
  EXPECT_EQ(0, weights[45]);
  EXPECT_EQ(0, actor->getLocal().position.z) << "back on the spline";
  EXPECT_TRUE(fly->status(eString("flyingDown"), nullptr));

  // Aiming again after the fade starts from the spline; in the middle of a
  // fade it takes the faded offset as it is.
  EXPECT_EQ(-1, tell(actor, "enableAim"));
  EXPECT_EQ(0, fly->_heightOffset);
  for (int32_t n = 0; n < 5; ++n) tick(fly);
  const float risen = fly->_heightOffset;
  ASSERT_GT(risen, 40);
  EXPECT_EQ(-1, tell(actor, "disableAim"));
  for (int32_t n = 0; n < 10; ++n) tick(fly);
  const float faded = risen * fly->_aimWeight;
  EXPECT_EQ(-1, tell(actor, "enableAim"));
  EXPECT_EQ(faded, fly->_heightOffset);
  EXPECT_EQ(1, fly->_aimWeight);
  EXPECT_EQ(0, fly->_releaseAngle);

  // Which offsets keep following for each message.
  const struct {
    const char* message;
    bool aiming, sideAim, heightAim;
  } messages[] = {
      {"disableAim", false, false, false},
      {"disableAimZ", false, true, false},
      {"disableAimX", false, false, true},
      {"enableAim", true, true, true},
  };
  for (const auto& m : messages) {
    SCOPED_TRACE(m.message);
    EXPECT_EQ(-1, tell(actor, m.message));
    EXPECT_EQ(m.aiming, fly->_aiming);
    EXPECT_EQ(m.sideAim, fly->_sideAim);
    EXPECT_EQ(m.heightAim, fly->_heightAim);
  }
}

TEST_F(SplineFlyTest, TheSwimmerFollowsTheHerosSideAndHeightInItsWater) {
  // The hero in world space; the pond is raised by 100.
  const struct {
    const char* what;
    ePoint3 hero;
    float sides[3], heights[3];
  } cases[] = {
      {"far right and above", {500, -1000, 150}, {12, 24, 36}, {5, 9.5f, 13.55f}},
      {"near left, level", {500, 50, 100}, {-5, -9.5f, -13.55f}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    placeHero(c.hero);
    eSplineSwim* swim = swimmer(pond, "");
    swim->_parameter = 0.5f;
    float side = 0;
    for (int32_t i = 0; i < 3; ++i) {
      tick(swim);
      EXPECT_NEAR(c.sides[i], swim->_sideOffset, 1e-3f);
      EXPECT_NEAR(c.heights[i], swim->_heightOffset, 1e-3f);
      // The side offset of the tick before, in the pond's space.
      EXPECT_NEAR(-side, swim->_owner->getLocal().position.y, 1e-3f);
      EXPECT_NEAR(c.heights[i], swim->_owner->getLocal().position.z, 1e-3f);
      side = swim->_sideOffset;
    }
    EXPECT_FALSE(swim->status(eString("flyingDown"), nullptr));
  }
  // Both offsets stay within maxRadius.
  placeHero({500, -100000, 100000});
  eSplineSwim* swim = swimmer(pond, "prop swim.maxRadius = 30");
  for (int32_t i = 0; i < 5; ++i) tick(swim);
  EXPECT_EQ(30, swim->_sideOffset);
  EXPECT_NEAR(30 * (1 - std::pow(0.9f, 5.0f)), swim->_heightOffset, 1e-3f);

  // The root motion's whole length is the stride.
  swim = swimmer(pond, "prop swim.useDummy = true");
  swim->_owner->setSRPCtrl(new SplineSwimStride(ePoint3(0, 30, 40)));
  swim->_owner->setFlag(NF_CTRL_AS_CHANGE);
  swim->_parameter = 0.5f;
  tick(swim);
  EXPECT_NEAR(550, swim->_owner->getLocal().position.x, 1.5f);
}

TEST_F(SplineFlyTest, AStillSwimmerTurnsToTheHeadingOfNoMovement) {
  eSplineSwim* swim = swimmer(pond, "prop swim.isLooped = false");
  Actor* actor = swim->_owner;
  swim->_parameter = 1;
  tick(swim);
  EXPECT_EQ(1, swim->_parameter) << "held at the end";
  // At the point the walk along the spline ended, just past the end.
  const ePoint3 end = actor->getLocal().position;
  EXPECT_TRUE(end.nearlyEquals(ePoint3(1000, 0, 0), 1)) << end.x;
  // It stays: the way it moved is nothing, and atan2(0, 0) is 0.
  actor->_world.rotation = eQuat::identity();
  tick(swim);
  EXPECT_EQ(end, actor->getLocal().position);
  const eQuat target = eAxisAngle{ePoint3(0, 0, 1), 32767}.toQuat();
  EXPECT_EQ(eQuat::slerp(eQuat::identity(), target, 0.1f), actor->getLocal().rotation);
}

TEST_F(SplineFlyTest, WithoutASplineOrAParentTransformNothingMoves) {
  placeHero({500, -500, 500});
  const ePoint3 start(7, 8, 9);
  Gadget* followers[] = {
      flyer("prop fly.useDefaultSpline = false"),
      swimmer(pond, "prop swim.useDefaultSpline = false"),
  };
  for (Gadget* follower : followers) {
    SCOPED_TRACE(follower->getTypeInfo()->name);
    follower->_owner->_local.position = start;
    follower->_owner->computeWorld();
    tick(follower);
    tick(follower);
    EXPECT_EQ(start, follower->_owner->getLocal().position);
    EXPECT_FALSE(follower->status(eString("flyingDown"), nullptr));
    EXPECT_FALSE(follower->status(eString("isAtEnd"), nullptr));
  }

  // Outside every transform the swimmer says so once and stays.
  lake = new eGroup(eString("lake"), nullptr);
  splineBaseTrack("lake.path", lake.get(), {0, 0, 0}, {1000, 0, 0});
  eSplineSwim* swim = swimmer(lake.get(), "prop swim.speed = 10");
  swim->_owner->_local.position = start;
  const int32_t warnings = scriptWarningCount;
  testing::internal::CaptureStderr();
  tick(swim);
  tick(swim);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(warnings + 1, scriptWarningCount);
  scriptWarningCount = warnings;
  EXPECT_EQ(start, swim->_owner->getLocal().position);
  const std::string warning = "eSplineSwim needs a parent transform: the actor stays where it is";
  const size_t first = said.find(warning);
  EXPECT_NE(std::string::npos, first) << said;
  EXPECT_EQ(std::string::npos, said.find(warning, first + 1)) << said;
}
