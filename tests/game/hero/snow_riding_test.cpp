// The snowboard riding mode: the speed limit and its boost, gravity along
// the slope, the side push, the drag, wall deflection with its side
// events, the ground from the board's probe, statuses and messages, and a
// ride down a slope frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Application.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "tests/game/hero/snow_fixture.h"
#include "render/Observer.h"
#include "tests/support/death_output.h"
#include "tests/game/hero/app_camera_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

using SnowRidingTest = SnowWorldTest;
using SnowRidingDeathTest = SnowWorldTest;

// Compares the three coordinates one by one within the tolerance, since the speeds and slopes
// below come out of squares, sines and square roots and are never bit-exact.
void expectPointNear(const ePoint3& expected, const ePoint3& actual, float tolerance = 1e-3f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Adds a helper that builds vertical walls, so the collision response can be driven against a
// known surface normal.
class SnowWallTest : public SnowWorldTest {
 protected:
  // A vertical NORMAL wall through p facing along the horizontal unit normal n.
  void wall(const char* name, const ePoint3& p, const ePoint3& n) {
    // t is n turned a quarter turn in the horizontal plane, so it runs along the wall; times 500
    // makes the wall 1000 wide, and up makes it 600 tall around p.
    const ePoint3 t = ePoint3(n.y, -n.x, 0) * 500;
    const ePoint3 up(0, 0, 300);
    const ePoint3 a = p - t - up, b = p + t - up, c = p + t + up, d = p - t + up;
    // The two triangles share the diagonal a–c and cover the quad a, b, c, d with property 0.
    addSnowMesh(name, {{a, c, b}, {a, d, c}}, 0);
  }
};

// The drag is the squared ratio of speed to limit. For example, 60 against 80 gives r = 0.75, so
// 0.5625 is lost. Braking at 0.5 multiplies that by 1 + 8 × 0.5 = 5. Pushing at -0.5 first lifts
// the limit to 81 and gives f = -1, so the board gains (60/81)² instead.
TEST_F(SnowRidingTest, OnFlatSnowTheBoardCoastsAgainstADragOfTheSquaredSpeedRatio) {
  makeRider();
  ASSERT_FLOAT_EQ(80, ride->_maxVelocity) << "minVelocity after the restart";
  const struct {
    float speed, stickY;
    float after, limit;
  } cases[] = {
      {60, 0, 60 - 0.5625f, 80},              // r = 0.75
      {4, 0, 4 - 0.0025f, 80},                // r = 0.05: still drags
      {3.9f, 0, 3.9f, 80},                    // below 5 % of the limit: none
      {60, 0.5f, 60 - 0.5625f * 5, 80},       // braking: 1 + 8 x 0.5
      {60, -0.5f, 60 + (60 / 81.0f) * (60 / 81.0f), 81},  // pushed: the limit rises by 1 first, f = 1 + 4 x -0.5
  };
  // The limit is reset each time because the pushed case raises it, and the next case must start
  // again from 80.
  for (const auto& c : cases) {
    ride->_maxVelocity = 80;
    history()->setGroundType(int32_t(kFloor));
    history()->setVelocity(ePoint3(0, -c.speed, 0));
    holdSnowStick(0, c.stickY);
    // With the default step the returned motion equals the new velocity, so both are checked
    // against the same point.
    const ePoint3 motion = rideMotion();
    EXPECT_FLOAT_EQ(c.limit, ride->_maxVelocity) << c.speed << " " << c.stickY;
    expectPointNear(ePoint3(0, -c.after, 0), history()->getVelocity());
    expectPointNear(ePoint3(0, -c.after, 0), motion);
  }
  // A step of no time moves nothing.
  for (float dt : {0.0f, -1.0f}) {
    history()->setVelocity(ePoint3(0, -60, 0));
    EXPECT_EQ(ePoint3(), rideMotion(dt));
    EXPECT_EQ(ePoint3(0, -60, 0), history()->getVelocity());
  }
}

// With the normal tilted 20° toward +x, downhill is +x. Moving that way gains 4.820907 along x and
// loses the drag (10/80)² = 0.015625. Standing or moving across the slope gets a quarter of the
// pull, 1.205227.
TEST_F(SnowRidingTest, GravityPullsAlongTheSlopeAndLessAcrossIt) {
  makeRider();
  const float a = 20 * float(M_PI) / 180;
  const struct {
    ePoint3 velocity;
    ePoint3 after;
  } cases[] = {
      {ePoint3(10, 0, 0), ePoint3(10 + 4.820907f - 0.015625f, 0, -1.754667f)},  // downhill
      {ePoint3(), ePoint3(1.205227f, 0, -0.438667f)},                          // standing counts as across: a quarter
      {ePoint3(0, -10, 0), ePoint3(1.205227f, -10 + 0.015625f, -0.438667f)},  // across
  };
  for (const auto& c : cases) {
    // The ground normal is set before each case so every case starts from the same slope.
    ride->_groundNormal = ePoint3(std::sin(a), 0, std::cos(a));
    history()->setGroundType(int32_t(kFloor));
    history()->setVelocity(c.velocity);
    holdSnowStick(0, 0);
    rideMotion();
    expectPointNear(c.after, history()->getVelocity());
  }
  // Off the ground no force but the drag.
  history()->setGroundType(-1);
  history()->setVelocity(ePoint3(0, -40, 0));
  rideMotion();
  expectPointNear(ePoint3(0, -40 + 0.25f, 0), history()->getVelocity());
}

// Each frame on the strip lifts the limit by 20, from 80 up to a cap of 200, and leaves 40 of
// boost time. On plain floor the limit then falls back by 80 over those 40 frames, 2 a frame,
// ending at 120.
TEST_F(SnowRidingTest, ASpeedStripBoostsTheLimitAndItRunsOutOverTheBoostTime) {
  makeRider();
  holdSnowStick(0, 0);
  history()->setGroundType(int32_t(kStrip));
  const float expected[] = {100, 120, 140, 160, 180, 200, 200};
  for (float limit : expected) {
    // The strip is set again before each frame so that every frame reads it as the ground.
    history()->setGroundType(int32_t(kStrip));
    rideMotion();
    EXPECT_FLOAT_EQ(limit, ride->_maxVelocity);
  }
  EXPECT_TRUE(ride->status(eString("onSpeedGround"), nullptr));
  EXPECT_FLOAT_EQ(40, ride->_speedTime);
  EXPECT_LE(history()->getVelocity().length(), 200.001f);

  for (int32_t i = 1; i <= 40; ++i) {
    history()->setGroundType(int32_t(kFloor));
    rideMotion();
    if (i == 1) {
      EXPECT_FLOAT_EQ(198, ride->_maxVelocity) << "80 over 40 frames";
    }
  }
  EXPECT_FALSE(ride->status(eString("onSpeedGround"), nullptr));
  EXPECT_NEAR(120, ride->_maxVelocity, 1e-3f);
  EXPECT_NEAR(0, ride->_speedTime, 1e-4f);
  rideMotion();
  // Once the boost time is spent, the limit moves by the stick's pull instead, here 1 a frame.
  EXPECT_NEAR(119, ride->_maxVelocity, 1e-3f) << "back to the stick's pull, within min..max";
}

// Each frame the side push grows by 0.5 after the first frame held and stops at 15. Turning the
// stick to the other side starts it again from 0, and centring the stick clears the hold time.
TEST_F(SnowRidingTest, HoldingTheStickBuildsTheSidePushAndAFlickStartsOver) {
  makeRider();
  // The limit, ground and velocity are reset every frame, so only the push and the hold time carry
  // over between calls.
  const auto frame = [&](float x) {
    ride->_maxVelocity = 80;
    history()->setGroundType(int32_t(kFloor));
    history()->setVelocity(ePoint3(0, -80, 0));
    holdSnowStick(x, 0);
    rideMotion();
    return ride->_padForceScale;
  };
  EXPECT_FLOAT_EQ(0, frame(1)) << "the first frame held";
  EXPECT_FLOAT_EQ(0.5f, frame(1));
  // These 28 frames together with the two above make 30 held frames, so the next call reaches 30 ×
  // 0.5 = 15.
  for (int32_t i = 0; i < 28; ++i) frame(1);
  EXPECT_FLOAT_EQ(15, frame(1)) << "30 frames held: the full push";
  seatBoard(0);  // the push turned the board; measure it facing -y
  EXPECT_FLOAT_EQ(15, frame(1));
  // Full push to the right (-X of the board facing -y): 15 sideways, and
  // the drag of 1 plus the steering share of 2 along the motion.
  expectPointNear(ePoint3(-15, -77, 0), history()->getVelocity());
  EXPECT_TRUE(ride->status(eString("turnRight"), nullptr));
  EXPECT_FLOAT_EQ(0, frame(-1)) << "flicked to the other side";
  EXPECT_FLOAT_EQ(-0.5f, frame(-1));
  EXPECT_TRUE(ride->status(eString("turnLeft"), nullptr));
  frame(0);
  EXPECT_FLOAT_EQ(0, ride->_holdTime);

  // Crouching halves the push; relative steering holds it at once.
  board->_crouching = true;
  for (int32_t i = 0; i < 31; ++i) frame(1);
  seatBoard(0);
  frame(1);
  expectPointNear(ePoint3(-7.5f, -77, 0), history()->getVelocity());
  board->_crouching = false;
  board->_relativeSteering = true;
  frame(0);
  EXPECT_FLOAT_EQ(-15, frame(1)) << "the stick negated, held from the first frame";
}

// k normalizes (0.3, 1). Each along vector is perpendicular to its normal, because 0.3k² − 0.3k² =
// 0, so a head-on hit keeps the full 60 but turns it along the wall.
TEST_F(SnowWallTest, AHeadOnWallSendsTheBoardAlongItAndNamesTheSide) {
  const float k = 1 / std::sqrt(1.09f);
  const struct {
    ePoint3 normal;
    const char* event;
    ePoint3 along;
  } cases[] = {
      // Facing +y and a little +x: the wall is nearer on the rider's -X (right) side.
      {ePoint3(0.3f * k, k, 0), "wallHitRight", ePoint3(k, -0.3f * k, 0)},
      {ePoint3(-0.3f * k, k, 0), "wallHitLeft", ePoint3(-k, -0.3f * k, 0)},
  };
  // The two walls are 3000 apart so that each case reaches only its own wall.
  wall("leftWall", ePoint3(0, -100, 1000), cases[0].normal);
  wall("rightWall", ePoint3(3000, -100, 1000), cases[1].normal);
  makeRider();
  for (const auto& c : cases) {
    placeRider(ePoint3(c.normal.x < 0 ? 3000 : 0, 0, 1000));
    clearEvents();
    history()->setVelocity(ePoint3(0, -60, 0));
    // These values are set to nonzero first so the test can see the hit reset them.
    ride->_speedTime = 10;
    ride->_holdTime = 10;
    eSnowboardPhysics::lean.smoothedYaw = 20;
    rideRespond(ePoint3(0, -60, 0));
    expectPointNear(c.along * 60, history()->getVelocity());
    EXPECT_GT(dot(ride->_newSRP.position - ePoint3(0, -100, 1000) - ePoint3(c.normal.x < 0 ? 3000 : 0, 0, 0), c.normal), 0)
        << "kept in front of the wall";
    EXPECT_FLOAT_EQ(5, ride->_maxVelocity) << "minAfterCollisionVelocity / 6";
    EXPECT_EQ(0, ride->_speedTime);
    EXPECT_EQ(0, ride->_holdTime);
    EXPECT_EQ(0, eSnowboardPhysics::lean.smoothedYaw);
    // The second notifyEvents shows the side event is sent only once for one hit.
    ride->notifyEvents();
    EXPECT_EQ(std::string(c.event) + "@0", events("wallHit"));
    ride->notifyEvents();
    EXPECT_EQ(std::string(c.event) + "@0", events("wallHit")) << "sent once";
  }

  // Slow along the wall: the least speed kept is 5; a standing board is
  // pushed out and deflects nothing.
  placeRider(ePoint3(0, -60, 1000));
  // Speed 2 along the wall is raised to the least kept speed of 5. With zero speed the board is
  // only moved out in front of the wall.
  history()->setVelocity(ePoint3(0, -2, 0));
  rideRespond(ePoint3(0, 0, 0));
  expectPointNear(cases[0].along * 5, history()->getVelocity());
  placeRider(ePoint3(0, -60, 1000));
  history()->setVelocity(ePoint3());
  rideRespond(ePoint3(0, 0, 0));
  EXPECT_EQ(ePoint3(), history()->getVelocity());
  EXPECT_GT(dot(ride->_newSRP.position - ePoint3(0, -100, 1000), cases[0].normal), 0);
}

// The lean moves 4 a frame toward the stick and is held to 45 yaw and 25 pitch, and the shown
// values are eased over that range. A hard brake (stick y 0.6) throws any yaw below 45 in size to
// ±60 with pitch ±50 on its side, and a yaw of 0 goes to +60.
TEST_F(SnowRidingTest, TheRiderLeansWithTheStickAndThrowsItBackWhenBrakingHard) {
  makeRider();
  ASSERT_NE(nullptr, board->_exactCtrl);
  const auto lean = [&](float x, float y) {
    // No ground and no speed keep motion from mixing in, so only the lean changes.
    history()->setGroundType(-1);
    history()->setVelocity(ePoint3());
    holdSnowStick(x, y);
    rideMotion();
    return eSnowboardPhysics::lean;
  };
  const auto expectLean = [&](float yaw, float pitch, float crouch = 1) {
    eQuat q;
    // The expected rotation is the pitch about +y combined with the yaw, both scaled by the crouch
    // factor.
    q.setProduct(eAxisAngle{ePoint3(0, 1, 0), binaryAngleOfDegrees(crouch * pitch)}.toQuat(), snowYaw(crouch * yaw));
    EXPECT_EQ(q, board->_exactCtrl->_rotation) << yaw << " " << pitch;
  };
  eSnowboardPhysics::Lean l = lean(1, 0);
  EXPECT_FLOAT_EQ(4, l.smoothedYaw) << "4 a frame";
  EXPECT_FLOAT_EQ(4, l.smoothedPitch);
  EXPECT_FLOAT_EQ(easeInOut(4 / 45.0f, 0, 0.5f) * 45, l.yaw) << "eased over the range";
  EXPECT_FLOAT_EQ(easeInOut(4 / 25.0f, 0, 0.5f) * 25, l.pitch);
  expectLean(l.yaw, l.pitch);
  for (int32_t i = 0; i < 12; ++i) l = lean(1, 0);
  EXPECT_FLOAT_EQ(45, l.smoothedYaw) << "held to the range";
  EXPECT_FLOAT_EQ(25, l.smoothedPitch);
  EXPECT_FLOAT_EQ(45, l.yaw);
  EXPECT_FLOAT_EQ(25, l.pitch);
  l = lean(0, 0);
  EXPECT_FLOAT_EQ(41, l.smoothedYaw) << "returning at 4 a frame";
  EXPECT_FLOAT_EQ(21, l.smoothedPitch);

  // Hard braking throws a lean below 45 to 60 and 50, on its side.
  const struct {
    float yaw, wantedYaw, wantedPitch;
  } cases[] = {{30, 60, 50}, {0, 60, 50}, {-30, -60, -50}, {45, 45, 7}, {-45, -45, 7}};
  for (const auto& c : cases) {
    // lean is a static member, so the test writes the starting yaw and pitch into it directly.
    eSnowboardPhysics::lean.yaw = c.yaw;
    eSnowboardPhysics::lean.pitch = 7;
    l = lean(0, 0.6f);
    EXPECT_FLOAT_EQ(c.wantedYaw, l.yaw) << c.yaw;
    EXPECT_FLOAT_EQ(c.wantedPitch, l.pitch) << c.yaw;
  }
  l = lean(0, 0.5f);
  EXPECT_NE(-45, l.yaw) << "0.5 is no hard braking: the smoothing runs";
  board->_crouching = true;
  // Crouched, the applied rotation uses 0.3 of the lean.
  l = lean(0, 0.6f);
  expectLean(l.yaw, l.pitch, 0.3f);
}

using SnowCameraTest = WithApplicationCamera<SnowWorldTest>;

// The camera stands 100 along +y, behind the rider. The stick at 0.5 is negated and held at once,
// giving -7.5, and only 0.4 of it goes across, which is 3 along x.
TEST_F(SnowCameraTest, RelativeSteeringDrawsTheBoardTowardTheCameraAndPushesOnlyAcross) {
  makeRider();
  board->_relativeSteering = true;
  eObserver* camera = app->getObserver();
  camera->_world.position = hero->getWorld().position + ePoint3(0, 100, 0);  // behind the rider
  history()->setGroundType(int32_t(kFloor));
  history()->setVelocity(ePoint3(0, -80, 0));
  holdSnowStick(0.5f, 0);
  rideMotion();
  // The stick negated and held at once: a push of -7.5 toward the board's
  // +X, 0.4 of it kept; drag 1 + 1 (steering) less the pull of 2 toward the camera.
  EXPECT_FLOAT_EQ(-7.5f, ride->_padForceScale);
  expectPointNear(ePoint3(3, -76, 0), history()->getVelocity());
  EXPECT_TRUE(ride->status(eString("turnLeft"), nullptr));
}

// Each sheet lies depth below the rider at z 1000. Floor up to 40 below is snapped to (1000 − 40 =
// 960), while floor at 41 gives no ground (-1). A ramp is snapped to even at 200. NORMAL ground
// reports type 0 but does not move the board, and kill water is passed over for the floor beneath
// it.
TEST_F(SnowRidingTest, TheGroundIsTheProbesHitWithinFortyBelowUnlessARamp) {
  const struct {
    float depth;
    uint32_t pp;
    int32_t ground;
    float z;
  } cases[] = {
      {40, kFloor, int32_t(kFloor), 960},
      {41, kFloor, -1, 1000},
      {41, kRamp, int32_t(kRamp), 959},
      {200, kRamp, int32_t(kRamp), 800},
      {30, 0, 0, 1000},  // NORMAL ground, not snapped to
      {20, PP_KILL_WATER, int32_t(kFloor), 970},  // skipped: the floor 30 below it is taken
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The cases stand 1000 apart along x, starting at -2500, so each probe meets only its own
    // sheet.
    const float x = 1000.0f * float(i) - 2500;
    addSnowSheet("sheet", x, 0, 1000 - cases[i].depth, 200, cases[i].pp);
    // The kill-water case gets a floor 30 below the rider, under its water sheet.
    if (cases[i].pp == PP_KILL_WATER) addSnowSheet("under", x, 0, 970, 200);
  }
  makeRider();
  for (size_t i = 0; i < std::size(cases); ++i) {
    placeRider(ePoint3(1000.0f * float(i) - 2500, 0, 1000));
    history()->setVelocity(ePoint3());
    rideRespond(ePoint3());
    EXPECT_EQ(cases[i].ground, history()->getGroundType()) << "case " << i;
    EXPECT_FLOAT_EQ(cases[i].z, ride->_newSRP.position.z) << "case " << i;
  }
}

// Exactly ±dead zone counts as straight, and only beyond it as a turn. Braking is any positive
// stick y.
TEST_F(SnowRidingTest, StatusesReadTheStickAndMessagesSetTheLimitAndPush) {
  makeRider();
  const float dz = padGadget->getDeadZone();
  const struct {
    float x, y;
    bool left, right, straight, braking;
  } cases[] = {
      {-dz - 0.01f, 0, true, false, false, false},
      {-dz, 0.01f, false, false, true, true},
      {dz, -0.5f, false, false, true, false},
      {dz + 0.01f, 0, false, true, false, false},
  };
  for (const auto& c : cases) {
    ride->_stickX = c.x;
    ride->_stickY = c.y;
    EXPECT_EQ(c.left, ride->status(eString("turnLeft"), nullptr)) << c.x;
    EXPECT_EQ(c.right, ride->status(eString("turnRight"), nullptr)) << c.x;
    EXPECT_EQ(c.straight, ride->status(eString("goStraight"), nullptr)) << c.x;
    EXPECT_EQ(c.braking, ride->status(eString("isBreaking"), nullptr)) << c.y;
  }

  // setVelocityIfHigher sets the limit even to a lower value, and go then sets the speed along the
  // board's facing to that limit while keeping the vertical part.
  const eRef<eRefMsg> lower = new eRefMsg(eString("setVelocityIfHigher"), new eFloat(50));
  EXPECT_EQ(1, ride->handleMessage(lower));
  EXPECT_FLOAT_EQ(50, ride->_maxVelocity) << "taken although lower";
  history()->setVelocity(ePoint3(0, 0, -3));
  const eRef<eMsg> go = new eMsg(eString("go"));
  EXPECT_EQ(1, ride->handleMessage(go));
  expectPointNear(ePoint3(0, -50, -3), history()->getVelocity());
}

// The slope is tan 20°, and z(y) is its surface height, so the ground falls toward -y.
TEST_F(SnowRidingTest, DownASnowSlopeTheBoardSpeedsUpStaysOnTheSnowAndSprays) {
  // 20 degrees falling toward -y, from y 200 down to y -1800.
  const float slope = std::tan(20 * float(M_PI) / 180);
  const auto z = [&](float y) { return 1000 + slope * y; };
  addSnowMesh("slope",
              {{ePoint3(-300, -1800, z(-1800)), ePoint3(300, -1800, z(-1800)), ePoint3(300, 200, z(200))},
               {ePoint3(-300, -1800, z(-1800)), ePoint3(300, 200, z(200)), ePoint3(-300, 200, z(200))}},
              kFloor);
  makeRider(ePoint3(0, 0, 1000));
  recordEffects();
  board->_spray = new eGroup(eString("spray"), hero);
  // The normal (0, slope, 1) is perpendicular to the surface z = 1000 + slope·y.
  ride->_groundNormal = ePoint3(0, slope, 1).normalized();
  float lastSpeed = 0;
  for (int32_t i = 0; i < 20; ++i) {
    step();
    const ePoint3 p = hero->getLocal().position;
    // Each frame the hero must stay within 0.05 of the surface and must not slow down, apart from
    // a rounding step once at the limit.
    EXPECT_NEAR(z(p.y), p.z, 0.05f) << "frame " << frame;
    const float speed = history()->getVelocity().length();
    // At the limit the velocity's length may come out a rounding step lower.
    EXPECT_GE(speed, lastSpeed - 1e-4f) << "frame " << frame;
    lastSpeed = speed;
  }
  EXPECT_NEAR(80, lastSpeed, 1e-3f) << "held at the limit, minVelocity with the stick centred";
  EXPECT_LT(hero->getLocal().position.y, -100) << "downhill";
  EXPECT_NEAR(std::fabs(hero->getLocal().position.x), 0, 1) << "straight down";
  const ePoint3 up = board->_orientation.rotate(ePoint3(0, 0, 1));
  EXPECT_NEAR(0, (up - ride->_groundNormal).length(), 1e-3f) << "the board lies on the slope";
  // The spray record must begin with small alpha and size values and later reach full size. A
  // stopped board sets both to zero.
  EXPECT_EQ(0, effects.rfind("alpha=0.02 size=0.02 alpha=0.05 size=0.05 alpha=0.12", 0)) << effects;
  EXPECT_NE(std::string::npos, effects.find("alpha=1.00 size=1.00")) << effects;
  // Stopped: the spray goes out.
  effects.clear();
  history()->setVelocity(ePoint3());
  ride->_groundNormal = ePoint3(0, 0, 1);
  rideMotion();
  EXPECT_EQ("alpha=0.00 size=0.00", effects);
}

// Building a hero without eSnowboardOrientation must abort with the message naming that gadget and
// the actor.
TEST_F(SnowRidingDeathTest, RidingWithoutTheOrientationGadgetIsFatal) {
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n  gadget eSnowboardPhysics ride\n");
      },
      escaped("eSnowboardOrientation is needed in actor 'hero'"));
}

}  // namespace
