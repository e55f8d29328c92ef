#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Point.h"
#include "game/camera/CameraCDR.h"
#include "tests/game/camera/camresp_fixture.h"

namespace {

using namespace ecameraCDR;

// The camera sphere's angular radius seen from the look point, 280 away horizontally.
const float kSphereAngle = std::atan2(29.f, 280.f);
const float kEyeDistance = ePoint3(0, 280, 180).length();

void expectNear(const ePoint3& expected, const ePoint3& actual, float tolerance = 0.01f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST_F(CamRespTest, EmptySurroundingsKeepTheAutoYawedDesiredEye) {
  // 3 degrees a unit at full speed, eased: half speed turns 1.5 degrees.
  const float halfSpeedTurn = -0.5f * 0.05235988f;
  const struct {
    float yawVel, yawSum, dt;
    ePoint3 eye;
    float yawVelAfter;
  } cases[] = {
      {0.5f, 0, 1, yawed(halfSpeedTurn), 0.3f},
      {-0.5f, 0, 1, yawed(-halfSpeedTurn), -0.3f},
      {0.5f, 1, 1, kEye, 0.3f},          // the camera turned the other way by itself
      {0.5f, -1, 1, yawed(halfSpeedTurn), 0.3f},
      {0.0005f, 0, 1, kEye, 0},          // too slow to turn; decays to 0, not past it
      {0.5f, 0, 0, kEye, 0.5f},          // a probe: nothing moves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.yawVel << " " << c.yawSum << " " << c.dt);
    response._yawVel = c.yawVel;
    response._yawSum = c.yawSum;
    ePoint3 eye;
    EXPECT_FALSE(respond(eye, c.dt));
    EXPECT_EQ(RT_NONE, type());
    expectNear(c.eye, eye);
    EXPECT_FLOAT_EQ(c.yawVelAfter, response._yawVel);
    EXPECT_EQ(c.yawSum, response._yawSum) << "the follow camera keeps the sum";
  }
}

TEST_F(CamRespTest, OneSideFreeYawsAwayFromTheCutSide) {
  // Plates facing the camera halfway to the look point, reaching 10 past the
  // line of sight: the yaw brings the sphere's edge to their inner edge.
  const float yaw = std::atan2(10.f, 140.f) - kSphereAngle;
  const struct {
    float x0, x1, z0, z1;
    int32_t type;
    float angle, yawVel;
  } cases[] = {
      {10, 60, 78, 104, RT_YRR_SIMPLE, yaw, 0.2f},
      {-60, -10, 78, 104, RT_YRL_SIMPLE, -yaw, -0.2f},
      {10, 60, 50, 130, RT_YRR_BT, yaw, 0.2f},  // floor and ceiling both cut
      {-60, -10, 50, 130, RT_YRL_BT, -yaw, -0.2f},
      {60, 100, 78, 104, RT_NONE, 0, 0},         // beside the volume
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    box = new eALBox;
    response.reset();
    addPlate(140, c.x0, c.x1, c.z0, c.z1);
    ePoint3 eye;
    EXPECT_FALSE(respond(eye));
    EXPECT_EQ(c.type, type());
    expectNear(yawed(c.angle), eye);
    EXPECT_FLOAT_EQ(c.yawVel, response._yawVel);
    EXPECT_EQ(c.type == RT_NONE ? 0 : c.angle < 0 ? 2 : 3, action().yawMode);
  }
}

TEST_F(CamRespTest, ACutSpreadingAcrossTheSidePitchesToClearIt) {
  // The eye turns about the side axis (+x) in the vertical plane through the
  // look point until the sphere's top (or bottom) meets the plate's nearest
  // vertex: angles measured from the look point at 140 ahead.
  const float top = std::atan2(180 + 29 * 0.84118f, 280 - 29 * 0.54075f);
  const float bottom = std::atan2(180 - 29 * 0.84118f, 280 + 29 * 0.54075f);
  const struct {
    float z0, z1;
    int32_t type;
    float angle;  // positive: down
  } cases[] = {
      {95, 130, RT_YRR_PRD, top - std::atan2(95.f, 140.f)},
      {70, 85, RT_YRR_PRU, bottom - std::atan2(85.f, 140.f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    box = new eALBox;
    response.reset();
    addPlate(140, 5, 60, c.z0, c.z1);
    ePoint3 eye;
    respond(eye);
    EXPECT_EQ(c.type, type());
    const float cs = std::cos(c.angle), sn = std::sin(c.angle);
    expectNear(ePoint3(0, 280 * cs + 180 * sn, 180 * cs - 280 * sn), eye);
    EXPECT_EQ(0, action().yawMode);
  }
}

TEST_F(CamRespTest, SqueezedBetweenSeparatedPlatesYawsThenPullsCloser) {
  // The left plate (list A) is nearer the look point by more than 21: yaw
  // away from it (mode 3), then pull in to where the sphere meets the right one.
  addPlate(100, -60, -5, -100, 300);
  addPlate(200, 5, 60, -100, 300);
  ePoint3 eye;
  EXPECT_TRUE(respond(eye));
  EXPECT_EQ(RT_SEP_YRL_RD, type());
  const ePoint3 v = yawed(std::atan2(-5.f, 100.f) + kSphereAngle).normalized();
  expectNear(v * ((200 - 29) / v.y), eye);
  EXPECT_FLOAT_EQ(-0.2f, response._yawVel);
}

TEST_F(CamRespTest, APullCloserThan60FailsUnlessRelaxed) {
  // Nothing to yaw away from within the sphere's angle: the sphere runs
  // straight in and meets the right plate's corner on the lower plane, which
  // runs from the look edge (0.01 down) to the back corner E + 29 s - 29 u - 30 f.
  addPlate(40, -60, -5, -100, 300);
  addPlate(75, 5, 60, -100, 300);
  const float backY = 280 + (29 * 180 + 30 * 280) / kEyeDistance;
  const float backZ = 180 + (-29 * 280 + 30 * 180) / kEyeDistance;
  const ePoint3 corner(5, 75, -0.01f + 75 * (backZ + 0.01f) / backY);
  const ePoint3 d = kEye * (1 / kEyeDistance);
  const float along = dot(d, corner);
  const float free = along - std::sqrt(along * along - corner.lengthSquared() + 841);
  ASSERT_LT(free, 60);
  ePoint3 eye;
  EXPECT_FALSE(respond(eye));
  EXPECT_EQ(RT_FAIL, type());
  expectNear(kEye, eye);

  response.reset();
  EXPECT_TRUE(respond(eye, 1, true));
  EXPECT_EQ(RT_SEP_YRL_RD, type());
  expectNear(d * free, eye);
}

TEST_F(CamRespTest, AFirstPassPullsInToTheFreeDistanceOrPushesOutByTheStep) {
  const float free = (200 - 29) * kEyeDistance / 280;
  const struct {
    bool wall;
    float maxDistance, dt, distance;
  } cases[] = {
      {true, 1000, 0, free},            // the smallest of free, current and the maximum
      {true, 150, 0, 150},
      {false, 1000, 0, kEyeDistance},   // no step in a probe
      {false, 1000, 1, kEyeDistance + 4},
      {false, 1000, 3, kEyeDistance + 6},
      {false, 300, 1, kEyeDistance},    // already beyond the maximum
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wall << " " << c.maxDistance << " " << c.dt);
    box = new eALBox;
    if (c.wall) addPlate(200, -60, 60, 60, 200);
    response.reset();
    ePoint3 eye;
    EXPECT_FALSE(respond(eye, c.dt, false, true, c.maxDistance));
    EXPECT_EQ(RT_RD_TUNING, type());
    expectNear(kEye * (c.distance / kEyeDistance), eye);
  }
}

TEST_F(CamRespTest, SpheresNearTheLineOfSightPushTheEyeAway) {
  ePoint3 eye;
  // Centred on the line of sight halfway: no sideways or upward push.
  addSphere(ePoint3(0, 140, 90), 20);
  respond(eye);
  EXPECT_EQ(0, action().yawPush);
  EXPECT_EQ(0, action().pitchPush);
  expectNear(kEye, eye);

  // 10 to the right and a little above the line: pushed left and down.
  box = new eALBox;
  addSphere(ePoint3(10, 140, 100), 20);
  respond(eye);
  EXPECT_NEAR(0.5953f, action().yawPush, 1e-3f);
  EXPECT_NEAR(0.4998f, action().pitchPush, 1e-3f);
  EXPECT_LT(eye.x, -5);
  EXPECT_LT(eye.z, 180);
  EXPECT_NEAR(kEyeDistance, eye.length(), 0.01f) << "turned, not moved in";

  // Relaxed calls take no push.
  respond(eye, 1, true);
  expectNear(kEye, eye);
}

TEST_F(CamRespTest, CylindersPushFromTheAxisPointNearestTheLineOfSight) {
  // A cylinder of radius 20 standing 10 right of the line of sight, 140
  // ahead of the look point, where the line passes at height 90.
  const struct {
    float base, height, yawPush, pitchPush;
  } cases[] = {
      {0, 200, 1, 0},            // level with the line: straight sideways, halfway along
      {100, 100, 0.5953f, 0.4998f},  // its foot 10 above the line: as a sphere there
      {109, 100, 0.2899f, 0.4633f},  // just within a radius of the line
      {111, 100, 0, 0},          // beyond a radius
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    box = new eALBox;
    addCylinder(ePoint3(10, 140, c.base), 20, c.height);
    ePoint3 eye;
    respond(eye);
    EXPECT_NEAR(c.yawPush, action().yawPush, 1e-3f);
    EXPECT_NEAR(c.pitchPush, action().pitchPush, 1e-3f);
  }
}

}  // namespace
