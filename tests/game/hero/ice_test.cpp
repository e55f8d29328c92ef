// The ice mode on the test level's ICE strip and on the open floor: the
// push along the heading and the speed limit, the limit's drift on level,
// sloped and ICE_JUMP ground, the clamped time step, the collision
// response's sub-steps, bounces, wall bouncing's turn, the parameter block
// and the missing guide spline.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/PadGadget.h"
#include "core/math/AxisAngle.h"
#include "game/gadgets/HeroParams.h"
#include "game/hero/Ice.h"
#include "jix/ScriptWarnings.h"
#include "scene/Group.h"
#include "tests/anim/spline_fixtures.h"
#include "tests/game/hero/physics_fixture.h"

namespace {

constexpr int32_t kIceGround = 1;

class IceTest : public PhysicsWorldTest {
 protected:
  // The hero with the ice mode "ctrl" at p, facing -y; lines add props.
  eIcePhysics* makeIce(const ePoint3& p, const std::string& lines = "", bool withEmitter = false,
                       const std::function<void(RecordingHero*)>& prepare = {}) {
    makeHero("  gadget ePadGadget pad\n  gadget eIcePhysics ctrl\n" + lines, p, withEmitter, prepare);
    ice = static_cast<eIcePhysics*>(hero->findGadget(&eIcePhysics::typeInfo));
    padGadget = static_cast<ePadGadget*>(hero->findGadget(&ePadGadget::typeInfo));
    return ice;
  }
  // One motion step of dt frames from the hero's place with velocity v.
  ePoint3 iceStep(const ePoint3& v, float dt = 1, int32_t ground = kIceGround) {
    history()->setVelocity(v);
    history()->setGroundType(ground);
    ice->_deltaTime = dt;
    ice->_oldSRP = ice->_newSRP = hero->getLocal();
    return ice->computeMotion();
  }
  // The hull-query sub-steps from the hero's place by motion.
  void iceRespond(const ePoint3& motion, float dt = 1) {
    ice->_deltaTime = dt;
    ice->_oldSRP = ice->_newSRP = hero->getLocal();
    ice->_motion = motion;
    ice->collisionResponse();
  }

  eIcePhysics* ice = nullptr;          // held by the script
  ePadGadget* padGadget = nullptr;     // held by the script
};

TEST_F(IceTest, TheHeadingPushesWithTheInertiaAndTheLimitHoldsTheSpeed) {
  makeIce(ePoint3(300, 0, 1));
  const struct {
    float stick, vy, maxVelocity, motionY;
  } cases[] = {
      {0, 0, 20, -1.1f},    // an idle stick still pushes with the inertia
      {1, 0, 20, -2.2f},    // a full stick doubles it
      {0, -18, 20, -19.1f},
      {0, -19, 20, -20},    // the limit: 20.1 wanted
      {0, -40, 20, -20},
      {0, -40, 30, -29.5f},  // level ice drifts the limit down first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vy + c.stick);
    padGadget->_stickLength = c.stick;
    ice->_maxVelocity = c.maxVelocity;
    const ePoint3 m = iceStep(ePoint3(0, c.vy, 0));
    EXPECT_NEAR(c.motionY, m.y, 1e-4f);
    EXPECT_EQ(0, m.x);
    EXPECT_EQ(0, m.z);
    EXPECT_NEAR(c.motionY, history()->getVelocity().y, 1e-4f);
  }
  // The heading is the pad's target rotation: turned a quarter toward -x.
  padGadget->_stickLength = 0;
  padGadget->_targetRotation = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(90)}.toQuat();
  const ePoint3 m = iceStep(ePoint3());
  EXPECT_NEAR(-1.1f, m.x, 1e-4f);
  EXPECT_NEAR(0, m.y, 1e-4f);
  EXPECT_TRUE(ice->_newSRP.rotation.rotate(ePoint3(0, -1, 0)).nearlyEquals(ePoint3(-1, 0, 0), 1e-4f));
  // The vertical velocity is the history's own.
  iceStep(ePoint3(0, 0, -7));
  EXPECT_EQ(-7, history()->getVelocity().z);
}

TEST_F(IceTest, TheSpeedLimitDriftsWithTheGround) {
  makeIce(ePoint3(300, 0, 1));
  // The ground normal of a slope falling toward +x (horizontal part 0.5).
  const ePoint3 slope = ePoint3(0.5f, 0, 0.8660254f);
  const struct {
    const char* name;
    int32_t ground;
    ePoint3 normal;
    float vx, before, after;
  } cases[] = {
      {"level, above the rest value", kIceGround, ePoint3(0, 0, 1), 0, 25, 24.5f},
      {"level, drifting below the minimum", kIceGround, ePoint3(0, 0, 1), 0, 20, 20},
      {"level, raised to the minimum", kIceGround, ePoint3(0, 0, 1), 0, 5, 20},
      {"level, held at the maximum", kIceGround, ePoint3(0, 0, 1), 0, 45, 30},
      {"downhill", kIceGround, slope, 10, 22, 24.5f},
      {"uphill", kIceGround, slope, -10, 28, 25.5f},
      {"upside-down normal counts as its reverse", kIceGround, -slope, 10, 22, 24.5f},
      {"barely sloped: the drift", kIceGround, slope, 0.015f, 25, 24.5f},
      {"ICE_JUMP grows past the maximum", eIcePhysics::kIceJump, ePoint3(0, 0, 1), 0, 40, 41.5f},
      {"ICE_JUMP capped", eIcePhysics::kIceJump, ePoint3(0, 0, 1), 0, 59, 60},
      {"ICE_JUMP has no lower clamp", eIcePhysics::kIceJump, ePoint3(0, 0, 1), 0, 0, 1.5f},
      {"other ground keeps it", 0, slope, 10, 45, 45},
      {"no ground keeps it", -1, ePoint3(0, 0, 1), 0, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ice->_maxVelocity = c.before;
    ice->_tia._groundNormal = c.normal;
    iceStep(ePoint3(c.vx, 0, 0), 1, c.ground);
    EXPECT_NEAR(c.after, ice->_maxVelocity, 1e-4f);
  }
  // Level ice settles at 20 with the defaults (the rest value 10 lies below
  // the minimum); ICE_JUMP climbs to its cap of 60.
  ice->_tia._groundNormal = ePoint3(0, 0, 1);
  ice->_maxVelocity = 30;
  for (int32_t i = 0; i < 40; ++i) iceStep(ePoint3());
  EXPECT_EQ(20, ice->_maxVelocity);
  for (int32_t i = 0; i < 40; ++i) iceStep(ePoint3(), 1, eIcePhysics::kIceJump);
  EXPECT_EQ(60, ice->_maxVelocity);
  // The slope pushes downhill by its force: 0.5 x 0.5 along +x.
  ice->_tia._groundNormal = slope;
  EXPECT_NEAR(0.25f, iceStep(ePoint3()).x, 1e-5f);
}

TEST_F(IceTest, TheTimeStepIsClampedAndNoStepMovesNothing) {
  makeIce(ePoint3(300, 0, 1));
  ice->_maxVelocity = 20;
  const ePoint3 m = iceStep(ePoint3(0, -5, 0), 5);
  EXPECT_EQ(3, ice->_deltaTime);
  EXPECT_NEAR(-3 * 8.3f, m.y, 1e-4f);
  EXPECT_NEAR(-8.3f, history()->getVelocity().y, 1e-4f);
  for (float dt : {-1.0f, 0.0f}) {
    SCOPED_TRACE(dt);
    const ePoint3 at = hero->getLocal().position;
    EXPECT_EQ(ePoint3(), iceStep(ePoint3(0, -5, 2), dt));
    EXPECT_EQ(0, ice->_deltaTime);
    EXPECT_EQ(ePoint3(0, -5, 2), history()->getVelocity());
    EXPECT_EQ(at, ice->_newSRP.position);
    iceRespond(ePoint3(), ice->_deltaTime);
    EXPECT_EQ(ePoint3(0, -5, 2), history()->getVelocity()) << "no division by the empty step";
  }
}

TEST_F(IceTest, TheResponseTakesOneSubStepPerTenUnitsUpToFive) {
  // A thin KILL_OBJECT post on each path behind its start, which the hero
  // passes through: the query touches it from 32 away but not from 33 (the
  // hull's radius 30 and the query's reach), so it is touched exactly when
  // the first sub-step is short enough. The paths run along +x from x 500
  // on the open floor, one row of y for each case.
  const struct {
    float length, postX;
    bool touched;
  } cases[] = {
      {19, -18, false},     // one sub-step of 19
      {20, -18, true},      // two of 10
      {49, -21.4f, false},  // four of 12.25
      {50, -21.4f, true},   // five of 10
      {100, -18, false},    // five of 20, not ten of 10
  };
  makeIce(ePoint3(500, -1600, 0));
  for (size_t k = 0; k < std::size(cases); ++k) {
    const auto& c = cases[k];
    SCOPED_TRACE(c.length);
    const float y = -1900 + 150 * float(k);
    const float x = 500 + c.postX;
    level->addBlock(("icePost" + std::to_string(k)).c_str(), ePoint3(x - 0.1f, y - 0.1f, 0), ePoint3(x + 0.1f, y + 0.1f, 200),
                    0x2000000E);
    placeHero(ePoint3(500, y, 0));
    history()->_flags = 0;
    iceRespond(ePoint3(c.length, 0, 0));
    EXPECT_EQ(c.touched, (history()->_flags & HF_KILL_OBJECT_TOUCHED) != 0);
    EXPECT_NEAR(500 + c.length, ice->_newSRP.position.x, 0.5f) << "the post stands aside";
  }
}

TEST_F(IceTest, ABounceIsCapturedAnnouncedAndRaisesTheLimitForFifteenFrames) {
  makeIce(ePoint3(300, 0, 1));
  const eRef<eMsg> bounce = new eMsg(eString("bounceNow"));
  EXPECT_EQ(1, ice->handleMessage(bounce));
  EXPECT_TRUE(ice->_bounceRequested);
  clearEvents();
  step();
  EXPECT_EQ("bounce@1", events("bounce"));
  EXPECT_FALSE(ice->_bounceRequested);
  // Nothing touched: a zero bounce vector and the full 15 frames.
  EXPECT_EQ(ePoint3(), ice->_bounceVector);
  EXPECT_EQ(eIcePhysics::kBounceFrames, ice->_bounceTime);
  // On level ice the limit grows while the bounce runs, then drifts down.
  ice->_maxVelocity = 20;
  ice->_tia._groundNormal = ePoint3(0, 0, 1);
  padGadget->_stickLength = 0;
  for (int32_t i = 1; i <= 15; ++i) {
    iceStep(ePoint3());
    EXPECT_NEAR(std::fmin(20 + 0.5f * float(i), 30), ice->_maxVelocity, 1e-4f) << i;
    EXPECT_EQ(15 - i, ice->_bounceTime);
  }
  iceStep(ePoint3());
  EXPECT_NEAR(27, ice->_maxVelocity, 1e-4f);
  step();
  EXPECT_EQ("bounce@1", events("bounce")) << "once for each request";
}

TEST_F(IceTest, ABounceOffAWallPointsAgainstTheMotionAndFades) {
  // The test level's wall on the plane y = -400, the hero 25 in front.
  makeIce(ePoint3(0, -375, 0));
  ice->_bounceRequested = true;
  history()->setVelocity(ePoint3(0, -10, 0));
  iceRespond(ePoint3(0, -5, 0));
  EXPECT_EQ(eIcePhysics::kBounceFrames, ice->_bounceTime);
  EXPECT_LT(ice->_bounceVector.y, -0.99f) << "along the motion into the wall, so the push is out of it";
  // The bounce pushes back by the time left: 14 after this frame.
  ice->_tia._groundNormal = ePoint3(0, 0, 1);
  ice->_maxVelocity = 20;
  const ePoint3 before = ice->_bounceVector;
  const ePoint3 m = iceStep(ePoint3());
  EXPECT_NEAR(-1.1f - 14 * before.y, m.y, 1e-3f);
}

TEST_F(IceTest, WallBouncingTurnsTowardTheMotionAndArmsTheWallPush) {
  makeIce(ePoint3(0, -375, 0), "  prop ctrl.wallBouncingEnabled = true\n");
  ice->_maxVelocity = 20;
  padGadget->_stickLength = 0;
  // A standing hero keeps the frame start's rotation (inertia 0: no push).
  ice->inertia = 0;
  ice->_tia._groundNormal = ePoint3(0, 0, 1);
  const eQuat start = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(30)}.toQuat();
  hero->_local.rotation = start;
  iceStep(ePoint3());
  EXPECT_TRUE(ice->_newSRP.rotation.rotate(ePoint3(0, -1, 0)).nearlyEquals(start.rotate(ePoint3(0, -1, 0)), 1e-5f));
  // A moving one faces its motion: along +x is 90 + 180 degrees.
  iceStep(ePoint3(10, 0, 0));
  EXPECT_TRUE(ice->_newSRP.rotation.rotate(ePoint3(0, -1, 0)).nearlyEquals(ePoint3(1, 0, 0), 1e-3f));
  // A push-out arms the wall push for maxWallTime frames.
  ice->inertia = 1.1f;
  history()->setVelocity(ePoint3(0, -10, 0));
  iceRespond(ePoint3(0, -10, 0));
  EXPECT_EQ(60, ice->_wallTime);
  EXPECT_GT(ice->_wallVector.y, 0) << "out of the wall";
  EXPECT_TRUE(history()->_wallBlocked);
  // Then fades: (59 / 60) of it in the next frame.
  const ePoint3 wall = ice->_wallVector;
  hero->_local.rotation = eQuat::identity();
  padGadget->_stickLength = 0;
  ice->_maxVelocity = 1000;  // off the base ground: kept
  const ePoint3 m = iceStep(ePoint3(), 1, 0);
  EXPECT_EQ(59, ice->_wallTime);
  EXPECT_NEAR(-1.1f + wall.y * 59 / 60, m.y, 1e-3f);
}

TEST_F(IceTest, RestartAndTheParameterBlock) {
  makeIce(ePoint3(300, 0, 1), "  gadget ePhysicsParamBlock params\n");
  ASSERT_TRUE(ice->_paramBlock);
  ice->_bounceRequested = true;
  ice->_bounceTime = 4;
  ice->_wallTime = 9;
  ice->_bounceVector = ePoint3(1, 0, 0);
  ice->_maxVelocity = 44;
  ice->restart();
  EXPECT_FALSE(ice->_bounceRequested);
  EXPECT_EQ(0, ice->_bounceTime);
  EXPECT_EQ(0, ice->_wallTime);
  EXPECT_EQ(ePoint3(), ice->_bounceVector);
  EXPECT_EQ(20, ice->_maxVelocity);
  // The block's no-up-going value replaces the slope force every frame.
  step();
  EXPECT_EQ(0.5f, ice->slopeForce);
  ice->_paramBlock->_noUpGoing = 1;
  ice->_paramBlock->_noUpGoingValue = 3;
  step();
  EXPECT_EQ(3, ice->slopeForce);
  // State entry counts the first frame as on the base ground.
  history()->setGroundType(0);
  ice->applyProperties(nullptr);
  EXPECT_EQ(kIceGround, history()->getGroundType());
}

TEST_F(IceTest, AMissingGuideSplineIsAWarningAndTheSlideGoesOn) {
  const int32_t before = scriptWarningCount;
  makeIce(ePoint3(300, 0, 1), "  prop ctrl.useSpline = true\n");
  EXPECT_EQ(before + 1, scriptWarningCount);
  scriptWarningCount = before;
  EXPECT_EQ(nullptr, ice->_spline);
  ice->_maxVelocity = 20;
  EXPECT_NEAR(-1.1f, iceStep(ePoint3()).y, 1e-4f);
}

TEST_F(IceTest, AGuideSplineAmongTheAncestorsPushesAlongItsTangent) {
  // The hero under a group that also holds a straight spline along +x.
  eRef<eBezierSplineNode> guide;
  makeIce(ePoint3(300, 0, 1), "  prop ctrl.useSpline = true\n", false, [&](RecordingHero* h) {
    eGroup* track = new eGroup(eString("track"), nullptr);
    scene->attachChild(track, -1);
    guide = splinetest::nodeWith({splinetest::straight(ePoint3(0, 0, 0), ePoint3(1000, 0, 0)).get()});
    track->attachChild(guide.get(), -1);
    const eRef<eNode> keep = h;  // the scene holds the only count while it moves
    h->detachFromParent();
    track->attachChild(h, -1);
  });
  EXPECT_EQ(guide.get(), ice->_spline);
  ice->_maxVelocity = 20;
  // The heading's push (0, -1.1) plus the tangent times splineCoeff 15.
  const ePoint3 m = iceStep(ePoint3());
  EXPECT_NEAR(15, m.x, 1e-3f);
  EXPECT_NEAR(-1.1f, m.y, 1e-4f);
}

}  // namespace

// The wall's push carries the sliding hero's axis over a box: onto the top
// of a low one, not into it; a tall one refuses the sub-step. Beside them
// the feet stay on the floor.
TEST_F(IceTest, APushOverALowBoxPutsTheFeetOnItsTopAndATallOneRefusesIt) {
  level->addBlock("box10", ePoint3(-50, -372, 0), ePoint3(50, -340, 10));
  level->addBlock("box40", ePoint3(150, -372, 0), ePoint3(250, -340, 40));
  makeIce(ePoint3(0, -375, 0));
  const struct {
    float x;
    ePoint3 end;
  } cases[] = {{0, {0, -370, 10}}, {200, {200, -375, 0}}, {80, {80, -370, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    placeHero(ePoint3(c.x, -375, 0));
    iceRespond(ePoint3(0, -5, 0));
    EXPECT_EQ(c.end, ice->_newSRP.position);
  }
}
