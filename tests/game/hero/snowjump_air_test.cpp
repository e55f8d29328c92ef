// The snowboard in the air: the crouch-scaled height, the flight to the
// navi point, the direction spline's clamp, the throw-back from anything but
// a ramp, and the landing on ramp boxes and on snow within 20 of the board.
#include <gtest/gtest.h>

#include <string>

#include "game/gadgets/Gravity.h"
#include "game/hero/History.h"
#include "game/hero/SnowboardJump.h"
#include "tests/anim/spline_fixtures.h"
#include "tests/game/hero/snow_fixture.h"
#include "tests/support/death_output.h"
#include "tests/support/stream_capture.h"

namespace {

void expectJumpPoint(const ePoint3& expected, const ePoint3& actual, float tolerance = 1e-3f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

class SnowJumpTest : public SnowWorldTest {
 protected:
  // The board in the air at p with its gravity (off by default).
  void makeJumper(const ePoint3& p = kSnowStart, float g = 0) {
    makeHero("  gadget ePadGadget pad\n  gadget eGravity gravity\n  prop gravity.gravity = " + std::to_string(g) +
                 "\n  gadget eSnowboardOrientation board\n  gadget eSnowboardJumpPhysics ctrl\n",
             p, false, [&](RecordingHero* h) { zib = new eTransform(eString("+zib"), h); });
    board = static_cast<eSnowboardOrientation*>(hero->findGadget(&eSnowboardOrientation::typeInfo));
    jump = static_cast<eSnowboardJumpPhysics*>(hero->findGadget(&eSnowboardJumpPhysics::typeInfo));
    gravity = static_cast<eGravity*>(hero->findGadget(&eGravity::typeInfo));
    placeRider(p);
  }
  // One motion step from where the hero stands with the animation's root
  // motion rising by lift.
  ePoint3 jumpMotion(float lift = 0, float dt = 1) {
    jump->_deltaTime = dt;
    jump->_oldSRP = jump->_newSRP = hero->getLocal();
    jump->_ctrlSRP = eSRP{eQuat::identity(), ePoint3(0, 0, lift), 1};
    return jump->computeMotion();
  }
  void jumpRespond(const ePoint3& displacement) {
    jump->_deltaTime = 1;
    jump->_oldSRP = jump->_newSRP = hero->getLocal();
    jump->_motion = displacement;
    jump->collisionResponse();
  }
  // A vertical wall of one property on the plane y = y, facing +y, across x0 - 500..x0 + 500.
  void jumpWall(const char* name, float x0, float y, uint32_t pp) {
    const ePoint3 a(x0 - 500, y, 500), b(x0 + 500, y, 500), c(x0 + 500, y, 1500), d(x0 - 500, y, 1500);
    addSnowMesh(name, {{a, c, b}, {a, d, c}}, pp);
  }

  eSnowboardJumpPhysics* jump = nullptr;  // held by the script
  eGravity* gravity = nullptr;
};

using SnowJumpDeathTest = SnowJumpTest;

TEST_F(SnowJumpTest, WithTheGravityOffTheLiftIsScaledByTheCrouchAndTheGravityIgnoresIt) {
  makeJumper();
  const struct {
    float gravity, crouch, lift, actDelta;
    float z;
  } cases[] = {
      {0, 40, 10, 0, 10},   // crouched the whole "maxJumpTime": full height
      {0, 0, 10, 0, 4.5f},  // at once: "minJumpScale"
      {0, 20, 10, 0, 5},    // half the time: half the height, above the minimum
      {1, 0, 10, 7, 7},     // the gravity's arc is not scaled
  };
  for (const auto& c : cases) {
    gravity->gravity = c.gravity;
    gravity->_actDelta = c.actDelta;
    board->_crouchTime = c.crouch;
    EXPECT_FLOAT_EQ(c.z, jumpMotion(c.lift).z) << c.gravity << " " << c.crouch;
  }
  // A step of no time moves nothing.
  EXPECT_EQ(ePoint3(), jumpMotion(10, 0));
}

TEST_F(SnowJumpTest, TheNaviFlightGoesStraightToThePointInNaviFlyTimeAndTheSplineHoldsTheBoardBack) {
  makeJumper();
  board->_crouchTime = 40;
  const struct {
    bool useZinDir;
    ePoint3 first;
  } cases[] = {
      {false, ePoint3(6, 8, 10)},  // 500 across in 50 frames; the lift alone rises
      {true, ePoint3(6, 8, 11.8f)},  // the height of the way too
  };
  for (const auto& c : cases) {
    board->clearNavi();
    board->_naviPoint = kSnowStart + ePoint3(300, 400, 90);
    board->_naviAcquired = true;
    jump->useZinDir = c.useZinDir;
    expectJumpPoint(c.first, jumpMotion(10));
    expectJumpPoint(c.first, history()->getVelocity());
    // The rate and direction are those of the first frame wherever the hero is.
    placeRider(kSnowStart + ePoint3(0, 0, 50));
    expectJumpPoint(c.first, jumpMotion(10));
    placeRider(kSnowStart);
  }

  // Along -y, the board may not go back along the direction spline.
  board->clearNavi();
  eRef<eBezierSplineNode> spline =
      splinetest::nodeWith({splinetest::straight(kSnowStart + ePoint3(0, 500, 0), kSnowStart - ePoint3(0, 500, 0))});
  board->_directionSpline = spline.get();
  board->_splineParam = 0.5f;
  history()->setVelocity(ePoint3(3, 5, 0));
  jump->setMaxVelocity = 100;
  jump->velocityDumping = 0;
  expectJumpPoint(ePoint3(3, 0, 10), jumpMotion(10));
  history()->setVelocity(ePoint3(3, -5, 0));
  expectJumpPoint(ePoint3(3, -5, 10), jumpMotion(10));
  board->_directionSpline = nullptr;
}

TEST_F(SnowJumpTest, AnythingButARampTouchedInTheAirThrowsTheBoardBackAndEndsTheFrame) {
  const struct {
    uint32_t pp;
    const char* touched;
    bool thrown;
  } cases[] = {
      {0, "_tia.ifTouchMaterial(PP_NORMAL)    : 1\n_tia.ifTouchMaterial(PP_SWAMP_RAMP): 0\n", true},
      {kRamp, "_tia.ifTouchMaterial(PP_NORMAL)    : 0\n_tia.ifTouchMaterial(PP_SWAMP_RAMP): 1\n", false},
  };
  makeJumper();
  // Each case far from the other's wall.
  float x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pp);
    const ePoint3 start = kSnowStart + ePoint3(x, 0, 0);
    x += 3000;
    jumpWall(c.pp ? "rampWall" : "wall", start.x, -47, c.pp);
    placeRider(start);
    history()->setVelocity(ePoint3(0, -60, 6));
    history()->_flags = 0;
    StreamCapture console(std::cout);
    // Rising: six steps of 10 toward the wall, the hull (radius 30) meets it in the second.
    jumpRespond(ePoint3(0, -60, 1));
    const std::string lines = console.text();
    const std::string first =
        "eSnowboardJumpPhysics::collisionResponse() oooopss!\n" + std::string(c.touched) + "position : (" +
        std::to_string(int(start.x)) + ", 0, 1000)\n";
    ASSERT_GE(lines.size(), first.size());
    EXPECT_EQ(first, lines.substr(0, first.size()));
    if (c.thrown) {
      EXPECT_EQ(first, lines) << "once: the remaining steps are frozen";
      expectJumpPoint(start + ePoint3(0, -10, 1.0f / 6), jump->_newSRP.position);
      expectJumpPoint(ePoint3(0, 30, -3), history()->getVelocity());
      EXPECT_TRUE(history()->_flags & HF_KILL_OBJECT_TOUCHED);
    } else {
      EXPECT_LT(jump->_newSRP.position.y, start.y - 10) << "a ramp lets the board on";
      expectJumpPoint(ePoint3(0, -60, 6), history()->getVelocity());
      EXPECT_FALSE(history()->_flags & HF_KILL_OBJECT_TOUCHED);
    }
    EXPECT_EQ(kNoGround, history()->getGroundType()) << "rising";
  }
}

TEST_F(SnowJumpTest, FallingTheBoardLandsOnSnowWithin20AlongItsUpAxisOrOnARampBoxBelowIt) {
  makeJumper();
  const ePoint3 end = kSnowStart - ePoint3(0, 0, 1);  // where a fall of 1 ends
  const struct {
    const char* name;
    float below;  // under the fall's end
    uint32_t pp;
    float half, x;  // the sheet's half size and centre x
    float motionZ, pause;
    int32_t type;
    bool landed;
    ePoint3 velocity;
  } cases[] = {
      {"snowAt20", 20, kFloor, 300, 0, -1, 0, int32_t(kFloor), true, ePoint3(4, -3, 0)},
      {"snowBelow20", 20.5f, kFloor, 300, 0, -1, 0, kNoGround, false, ePoint3(4, -3, -5)},
      {"snowRising", 20, kFloor, 300, 0, 1, 0, kNoGround, false, ePoint3(4, -3, -5)},
      {"flatNormal", 20, 0, 300, 0, -1, 0, 0, true, ePoint3()},
      // A ramp strip beside the probe's line, inside the box 20 below.
      {"rampBeside", 20, kRamp, 15, 55, -1, 0, int32_t(kRamp), false, ePoint3(4, -3, -5)},
      {"rampTooLow", 25.5f, kRamp, 15, 55, -1, 0, kNoGround, false, ePoint3(4, -3, -5)},
      {"rampPaused", 20, kRamp, 15, 55, -1, 25, kNoGround, false, ePoint3(4, -3, -5)},
  };
  // Each case over its own sheet, far from the others.
  float x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ePoint3 start = kSnowStart + ePoint3(x, 0, 0);
    x += 2000;
    eTriMesh* sheet = addSnowSheet(c.name, start.x + c.x, 0, end.z - c.below, c.half, c.pp);
    placeRider(start);
    board->_rampCheckPause = c.pause;
    board->_naviAcquired = true;
    history()->setVelocity(ePoint3(4, -3, -5));
    history()->setGeoParent(nullptr);
    jumpRespond(ePoint3(0, 0, c.motionZ));
    EXPECT_EQ(c.type, history()->getGroundType());
    const ePoint3 stay = start + ePoint3(0, 0, c.motionZ);
    expectJumpPoint(c.landed ? ePoint3(start.x, 0, end.z - c.below) : stay, jump->_newSRP.position);
    expectJumpPoint(c.velocity, history()->getVelocity());
    EXPECT_EQ(c.type == kNoGround || c.type == 0 ? nullptr : sheet, history()->getGeoParent());
    EXPECT_EQ(c.type == kNoGround, board->_naviAcquired) << "a landing clears the navi point";
  }
}

TEST_F(SnowJumpTest, OnSlopedNormalGroundTheLandingSendsTheBoardAt20AlongTheNormalsSlope) {
  makeJumper();
  // A 30-degree plane through the point 20 below the fall's end, rising toward -x.
  const float z = kSnowStart.z - 21, t = std::tan(float(M_PI) / 6);
  const ePoint3 a(-200, -200, z + 200 * t), b(200, -200, z - 200 * t), c(200, 200, z - 200 * t),
      d(-200, 200, z + 200 * t);
  addSnowMesh("slope", {{a, b, c}, {a, c, d}}, 0);
  history()->setVelocity(ePoint3(0, 0, -5));
  jumpRespond(ePoint3(0, 0, -1));
  EXPECT_EQ(0, history()->getGroundType());
  expectJumpPoint(ePoint3(0, 0, z), jump->_newSRP.position);
  // n = (0.5, 0, 0.866): h = 0.5.
  expectJumpPoint(ePoint3(20 * 0.8660254f, 0, 10), history()->getVelocity());
}

TEST_F(SnowJumpDeathTest, TheJumpWithoutTheOrientationGadgetIsFatal) {
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n  gadget eGravity gravity\n  gadget eSnowboardJumpPhysics ctrl\n");
      },
      escaped("eSnowboardOrientation is needed in actor 'hero'"));
}

}  // namespace
