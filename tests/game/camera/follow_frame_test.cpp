/*
 * Tests the follow camera's per-frame update through the FollowTest fixture. Each test builds a
 * hero with makeFollowHero, makes the controller current, and sets its state fields directly or
 * through the pad. It then advances with followUpdate or the master camera's masterCamera and
 * reads the fields that result. The pad guard clears the right stick and steer button when it is
 * destroyed, so pad tests leave the pad neutral. The turn tests call the static rotateTowards and
 * limitTurn without a fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Pad.h"
#include "app/Profiler.h"
#include "render/DebugDraw.h"
#include "scene/DebugKeys.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/camera/SecondCameraTarget.h"
#include "tests/game/camera/follow_fixture.h"

namespace {

TEST_F(FollowTest, FollowFrameHoldsTheEyeHighAboveMissingGroundOnly) {
  makeFollowHero();
  makeCurrent();
  // Heights of 801 and 800 bracket the threshold over missing ground (type -1). At 801 the eye is
  // held and the target position is saved; at exactly 800 the hold is off.
  for (float above : {801.f, 800.f}) {
    follow->_groundType = -1;
    const ePoint3 eye = follow->_actorPos + ePoint3(0, 280, above);
    follow->_eye = eye;
    follow->_heldHigh = false;
    follow->followUpdate(1);
    if (above > 800) {
      EXPECT_TRUE(follow->_heldHigh);
      EXPECT_EQ(eye, follow->_eye) << "frozen";
      EXPECT_EQ(follow->getTargetPos(), follow->_heldTargetPos);
    } else {
      EXPECT_FALSE(follow->_heldHigh);
      // The eye began 800 above the hero, so a gap below 800 shows it moved toward its follow
      // height instead of staying put.
      EXPECT_GT(801.f - 1, follow->_eye.z - follow->_actorPos.z) << "follows again";
    }
  }
  // Ground steeper than a wall holds it too; walkable ground does not.
  for (float normalZ : {0.341f, 0.343f}) {
    follow->_groundType = 0;
    // x is chosen so the normal stays of length 1. The two z values straddle 0.342, the limit the
    // expectation below checks.
    follow->_groundNormal = ePoint3(std::sqrt(1 - normalZ * normalZ), 0, normalZ);
    follow->_eye = follow->_actorPos + ePoint3(0, 280, 900);
    follow->_heldHigh = false;
    follow->followUpdate(1);
    EXPECT_EQ(normalZ < 0.342f, follow->_heldHigh) << "normal z " << normalZ;
  }
}

// R starts 10 short of the optimal 280 and approaches by rStep 6: 270 becomes 276, then 280
// (clamped, not 282). H already sits at its optimal 180, so the flag clears once R arrives.
TEST_F(FollowTest, FollowFrameApproachesRInStepsAndStopsOnceHArrived) {
  makeFollowHero();
  makeCurrent();
  follow->_currentR = 270;
  follow->_currentH = 180;
  follow->_allowInterp = true;
  follow->followUpdate(1);
  EXPECT_NEAR(276, follow->_currentR, 1e-3f);
  EXPECT_TRUE(follow->_allowInterp);
  follow->followUpdate(1);
  EXPECT_NEAR(280, follow->_currentR, 1e-3f);
  EXPECT_FALSE(follow->_allowInterp) << "R and H have both arrived";
}

// With no wall near, both side probes are free and the tie picks +pi/4 over 5 units. The call that
// consumes the request also takes the first unit, so four more end the turn and reset the angle to
// 0.
TEST_F(FollowTest, FollowFrameTurnsToThePlusSideWhenBothProbesAreFree) {
  makeFollowHero();
  makeCurrent();
  follow->_autoTurnRequest = true;
  follow->followUpdate(1);
  EXPECT_NEAR(0.78539819f, follow->_turnAngle, 1e-6f) << "ties go to +45 degrees";
  EXPECT_EQ(5, follow->_turnDuration);
  EXPECT_EQ(1, follow->_turnElapsed) << "the first step is taken in the same call";
  EXPECT_FALSE(follow->_autoTurnRequest) << "consumed";
  for (int32_t i = 0; i < 4; ++i) follow->followUpdate(1);
  EXPECT_EQ(0, follow->_turnAngle) << "over after 5 units";
}

TEST(FollowFrameTurns, RotateTowardsTakesTheShortWayAndClamps) {
  struct Case {
    ePoint3 v;
    float yaw, maxStep, turned;
  } const cases[] = {
      {{0, 1, 0}, 0.5f, 1, 0.5f},                  // free turn
      {{0, 1, 0}, 0.5f, 0.1f, 0.1f},               // clamped
      {{0, 1, 0}, -0.5f, 0.1f, -0.1f},             // clamped the other way
      {{0, -1, 0}, -3.0f, 1, 3.1415927f - 3.0f},   // across the back: wrapped once
      {{0, 1, 0}, 2 * 3.1415927f - 0.2f, 1, -0.2f},  // a yaw above pi counts minus a turn
      {{0, 1, 0}, 0, 1, 0},                        // nothing to do
  };
  // As these cases read, the turn is the target yaw less v's current yaw (v along +y is 0, along
  // -y is pi), wrapped once into a half turn, then clamped to maxStep. For v along -y and yaw -3:
  // -3 - pi, plus 2pi, gives pi - 3, about 0.142. Each case also checks that v itself was rotated
  // by the returned angle.
  for (const Case& c : cases) {
    ePoint3 v = c.v;
    const float turned = eFollowCameraCtrl::rotateTowards(&v, c.yaw, c.maxStep);
    EXPECT_NEAR(c.turned, turned, 1e-5f) << "yaw " << c.yaw;
    const ePoint3 expected = rotateZ(c.v, c.turned);
    EXPECT_NEAR(expected.x, v.x, 1e-5f);
    EXPECT_NEAR(expected.y, v.y, 1e-5f);
  }
}

// The limit is 5 degrees (0.0872665 rad) per unit of dt. Within it v is untouched; beyond it v is
// blended linearly with the reference and normalised.
TEST(FollowFrameTurns, LimitTurnBlendsBeyondFiveDegreesAUnit) {
  const ePoint3 reference(0, 1, 0);
  // 4 degrees: left alone.
  ePoint3 v = rotateZ(reference, 4 * 0.0174533f);
  const ePoint3 before = v;
  eFollowCameraCtrl::limitTurn(&v, reference, 1);
  EXPECT_EQ(before, v);
  // 90 degrees with dt 1: blended a 5/90 of the way from the reference, then normalised.
  v = ePoint3(1, 0, 0);
  eFollowCameraCtrl::limitTurn(&v, reference, 1);
  // k is the allowed turn over the actual one: 5/90, about 0.0556. This gives l about 0.946 and x
  // about 0.059, a turn of only about 3.4 degrees, since the blend is linear rather than a
  // rotation.
  const float k = 0.08726646f / 1.5707964f;
  const float l = std::sqrt(k * k + (1 - k) * (1 - k));
  EXPECT_NEAR(k / l, v.x, 1e-5f);
  EXPECT_NEAR((1 - k) / l, v.y, 1e-5f);
  // dt 20 allows 100 degrees: left alone.
  v = ePoint3(1, 0, 0);
  eFollowCameraCtrl::limitTurn(&v, reference, 20);
  EXPECT_EQ(ePoint3(1, 0, 0), v);
}

}  // namespace

// Puts the pad's right stick and steer button back after a test.
struct FollowFramePadGuard {
  ~FollowFramePadGuard() {
    getPad(0)->rightX = getPad(0)->rightY = 0;
    getPad(0)->buttons[kSteer] = 0;
  }
  // The destructor clears this button index together with both right-stick axes.
  static constexpr int32_t kSteer = 14;
};

// Angle of the eye's height above the look-at height against the horizontal distance; it is
// negative while the eye sits below that height.
float followFramePitch(const eFollowCameraCtrl* f) { return std::atan2(f->_currentH - f->_lookAtH, f->_currentR); }

// After the hero's half turn, pressing steer starts a recentre through pi over 21.25 units, and
// the first call already counts 1 unit. Releasing and pressing again keeps the duration and lets
// elapsed reach 3, so a new press does not restart it.
TEST_F(FollowTest, FollowFrameRecentresAHalfTurnIn21UnitsWithoutRestarting) {
  FollowFramePadGuard pad;
  makeFollowHero();
  makeCurrent();
  // The hero turns about: the camera now sits in front of it.
  hero->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfRadians(3.1415927f)}.toQuat();
  hero->computeWorld();
  getPad(0)->buttons[FollowFramePadGuard::kSteer] = 1;
  camera->masterCamera(1);
  EXPECT_NEAR(3.1415927f, follow->_recentreTotal, 1e-3f);
  EXPECT_NEAR(21.25f, follow->_recentreDuration, 1e-3f);
  EXPECT_NEAR(1, follow->_recentreElapsed, 1e-4f);
  // Released and pressed again while it runs: it goes on.
  getPad(0)->buttons[FollowFramePadGuard::kSteer] = 0;
  camera->masterCamera(1);
  getPad(0)->buttons[FollowFramePadGuard::kSteer] = 1;
  camera->masterCamera(1);
  EXPECT_NEAR(21.25f, follow->_recentreDuration, 1e-3f);
  EXPECT_NEAR(3, follow->_recentreElapsed, 1e-4f);
}

TEST_F(FollowTest, FollowFrameZonePitchModeKeepsTheCameraBelowTheHorizon) {
  // At 5 degrees a frame, 20 frames down reach the floor of -15 degrees for either maximum. Going
  // up, a maximum of 20 stops at the horizon while 60 passes 20 degrees.
  for (float maxPitch : {20.f, 60.f}) {
    FollowFramePadGuard pad;
    makeFollowHero();
    makeCurrent();
    follow->rsYMaxPitch = maxPitch;
    follow->rsYDegsPerFrame = 5;
    getPad(0)->rightY = 1;  // down
    for (int32_t i = 0; i < 20; ++i) camera->masterCamera(1);
    EXPECT_NEAR(-15 * 0.0174533f, followFramePitch(follow), 1e-3f) << "at the minimum, max " << maxPitch;
    getPad(0)->rightY = -1;  // up
    for (int32_t i = 0; i < 30; ++i) camera->masterCamera(1);
    if (maxPitch == 20)
      EXPECT_NEAR(0, followFramePitch(follow), 1e-3f) << "held at the horizon without a hint";
    else
      EXPECT_LT(20 * 0.0174533f, followFramePitch(follow));
    // Cleared before the next pass calls makeFollowHero again.
    hero = nullptr;
  }
}

// A second target standing 500 to the hero's +x side.
class FollowFrameSecondTarget : public eSecondCameraTarget {
 public:
  ePoint3 getSecondTargetPos(const ePoint3& from) override { return from + ePoint3(500, 0, 0); }
};

// Yaw step 1 without collision leaves the response idle, so its yaw velocity stays 0.5. With
// collision on, or with a yaw step below 1, the response runs and lets the velocity decay.
TEST_F(FollowTest, FollowFrameSecondTargetWithYawStepOneMaySwitchTheResponseOff) {
  makeFollowHero();
  makeCurrent();
  struct Case {
    float yawStep;
    bool useCollision, responseRuns;
  } const cases[] = {{1, false, false}, {1, true, true}, {0.5f, false, true}};
  for (const Case& c : cases) {
    eRef<FollowFrameSecondTarget> second = new FollowFrameSecondTarget;
    second->_active = true;
    second->yawStep.set(c.yawStep);
    second->useCollision = c.useCollision;
    // Registered by message; every case expects the controller to report the second target active
    // afterward.
    tell(camera, "set2ndTarget", second.get());
    // The response lets its auto-yaw velocity decay whenever it runs.
    follow->_response._yawVel = 0.5f;
    follow->followUpdate(1);
    if (c.responseRuns)
      EXPECT_GT(0.5f, follow->_response._yawVel) << "yawStep " << c.yawStep << " useCollision " << c.useCollision;
    else
      EXPECT_EQ(0.5f, follow->_response._yawVel);
    EXPECT_TRUE(follow->_secondTargetActive);
    second = nullptr;  // leaves the camera's list
  }
}

// The stick is held right for 10 frames. With K_NONE the line of sight turns more than 0.5 rad off
// +y. With K_HV the packet's yaw rules and keeps it within 0.03 rad of the +y hint.
TEST_F(FollowTest, FollowFrameManualYawIsIgnoredInAZoneWhosePacketHasAKind) {
  for (int32_t kind : {int32_t(eCameraZonePacket::K_NONE), int32_t(eCameraZonePacket::K_HV)}) {
    FollowFramePadGuard pad;
    makeFollowHero();
    makeCurrent();
    // The hint looks along +y, where the camera already looks from.
    eRef<eCameraZonePacket> packet = new eCameraZonePacket;
    packet->kind = kind;
    packet->h = 180;
    packet->r = 280;
    packet->point = ePoint3(0, 1, 0);
    follow->setCameraZone(packet, nullptr);
    getPad(0)->rightX = 1;
    for (int32_t i = 0; i < 10; ++i) camera->masterCamera(1);
    const ePoint3 los = follow->_eye - follow->getTargetPos();
    if (kind == eCameraZonePacket::K_NONE)
      EXPECT_LT(0.5f, std::fabs(std::atan2(los.x, los.y))) << "the stick turns the camera";
    else
      // Within a degree or so: the response's own yaw, not the stick's tens of degrees.
      EXPECT_NEAR(0, std::atan2(los.x, los.y), 0.03f) << "the hint zone steers";
    // Cleared so the zone does not carry into the next pass.
    follow->setCameraZone(nullptr, nullptr);
    hero = nullptr;
  }
}

// Global so the lambda assigned to overlayText, which has no captures, can reach the test's local
// vector.
std::vector<std::string>* followFrameTexts = nullptr;

// Debug key ')' at count 1 prints R, H and the eye through overlayText. '\\' at count 4 selects
// graph page four, which writes series 0 as _currentH / 10 + 30 and series 2 as 25 when no
// interpolation runs. The profiler arrays are global, so they are saved first and restored at the
// end.
TEST_F(FollowTest, FollowFrameDebugKeysShowTheDistancesAndFeedGraphPageFour) {
  makeFollowHero();
  makeCurrent();
  std::vector<std::string> texts;
  followFrameTexts = &texts;
  overlayText = [](int32_t, int32_t, const char* text) { followFrameTexts->push_back(text); };
  setDebugKeyCount(')', 1);
  setDebugKeyCount('\\', 4);
  float probes[kProfilerSeriesCount];
  const char* names[kProfilerSeriesCount];
  for (int32_t i = 0; i < kProfilerSeriesCount; ++i) {
    probes[i] = profilerProbes[i];
    names[i] = profilerSeries[i].name;
  }
  follow->followUpdate(1);
  // Restored straight after the update, since the vector lives only in this test.
  overlayText = drawScreenText;
  followFrameTexts = nullptr;
  setDebugKeyCount(')', 0);
  setDebugKeyCount('\\', 0);
  char eye[64];
  // Uses the same format as the overlay line so that the eye text can be found by exact match.
  std::snprintf(eye, sizeof eye, "eye at (%7.2f, %7.2f, %7.2f)", double(follow->_eye.x), double(follow->_eye.y),
                double(follow->_eye.z));
  EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), std::string("oR: 280.00, oH: 180.00")));
  EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), std::string(eye)));
  EXPECT_STREQ("_currentH / 10.f + 30.f", profilerSeries[0].name);
  EXPECT_FLOAT_EQ(follow->_currentH / 10.f + 30.f, profilerProbes[0]);
  EXPECT_FLOAT_EQ(25, profilerProbes[2]) << "no interpolation";
  for (int32_t i = 0; i < kProfilerSeriesCount; ++i) {
    profilerProbes[i] = probes[i];
    profilerSeries[i].name = names[i];
  }
}
