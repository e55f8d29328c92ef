#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "collision/ALBox.h"
#include "core/lang/Values.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/camera/GameCamera.h"
#include "jix/ScriptWarnings.h"
#include "render/Observer.h"
#include "tests/game/camera/follow_fixture.h"

namespace {

constexpr float kFollowEps = 1e-3f;

void expectFollowPoint(const ePoint3& expected, const ePoint3& actual, float eps = kFollowEps) {
  EXPECT_NEAR(expected.x, actual.x, eps);
  EXPECT_NEAR(expected.y, actual.y, eps);
  EXPECT_NEAR(expected.z, actual.z, eps);
}

TEST_F(FollowTest, DefaultsPlaceTheEye280BehindAnd180AboveTheHeroOnMakeCurrent) {
  makeFollowHero();
  EXPECT_EQ(280, follow->optimalR());
  EXPECT_EQ(180, follow->optimalH());
  EXPECT_NEAR(12.0948f, follow->optimalPitch() * 57.29578f, 1e-3f);
  EXPECT_NEAR(286.3564f, follow->optimalDistance(), 1e-3f);
  EXPECT_EQ(6, follow->rStep.value());
  EXPECT_EQ(6, follow->hStep.value());
  EXPECT_EQ(1, follow->secondTargetInfluence.value());

  makeCurrent();
  EXPECT_EQ(follow, static_cast<eFollowCameraCtrl*>(camera->getFollowCtrl()));
  EXPECT_EQ(follow, camera->getFollowTarget());
  EXPECT_EQ(camera.get(), follow->_gameCamera);
  // The cut: the hero at the origin facing -Y.
  expectFollowPoint(ePoint3(0, 0, 120), follow->getLookAtPoint());
  expectFollowPoint(ePoint3(0, 280, 180), follow->_eye);
  expectFollowPoint(ePoint3(0, 280, 180), follow->getEye());
  expectFollowPoint(ePoint3(0, 280, 180), camera->getLocal().position, 0.01f);
  EXPECT_FALSE(follow->_allowInterp);
  EXPECT_FALSE(follow->isSubjective());
  // The camera looks at the look point.
  const ePoint3 view = camera->_forward;
  EXPECT_NEAR(0, view.x, kFollowEps);
  EXPECT_LT(view.y, 0);
}

// A forced view yaw from the script turns the eye about the hero; values no
// int holds in binary units turn by the angle's low bits, or not at all.
TEST_F(FollowTest, AForcedViewYawOfAnySizeTurnsTheEyeToAFinitePlace) {
  struct Case {
    float yaw;
    ePoint3 eye;
  };
  const Case cases[] = {
      {90, ePoint3(280, 0.0537f, 180)},
      {3e7f, ePoint3(240.1916f, -143.9027f, 180)},  // 120.9 degrees: the low bits of 5461333504 units
      {std::numeric_limits<float>::infinity(), ePoint3(0, 280, 180)},  // no turn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    makeFollowHero();
    follow->forceViewYaw = c.yaw;
    makeCurrent();
    for (int32_t i = 0; i < 5; ++i) camera->masterCamera(1);
    expectFollowPoint(c.eye, follow->_eye);
  }
}

TEST_F(FollowTest, MakeCurrentWithoutAMasterCameraWarnsAndChangesNothing) {
  makeFollowHero();
  eRef<eObserver> plain = new eObserver;
  static eObserver* thePlainObserver = nullptr;
  thePlainObserver = plain.get();
  getApplicationObserver = []() -> eObserver* { return thePlainObserver; };
  const int32_t before = scriptWarningCount;
  tell(follow, "makeCurrent");
  EXPECT_EQ(before + 1, scriptWarningCount);
  scriptWarningCount = before;
  EXPECT_EQ(nullptr, follow->_gameCamera);
  EXPECT_EQ(nullptr, camera->getFollowCtrl());
  thePlainObserver = nullptr;
}

TEST_F(FollowTest, FrozenControllersLeaveTheCameraWhereItIs) {
  makeFollowHero();
  makeCurrent();
  for (const char* how : {"property", "message"}) {
    SCOPED_TRACE(how);
    eSRP local = camera->getLocal();
    local.position = ePoint3(1, 2, 3);
    camera->setLocal(local);
    if (how[0] == 'p')
      follow->isFrozen = true;
    else
      tell(follow, "freezeCamera");
    follow->update(camera.get(), 1, 0);
    expectFollowPoint(ePoint3(1, 2, 3), camera->getLocal().position);
    follow->isFrozen = false;
    tell(follow, "unfreezeCamera");
    follow->update(camera.get(), 1, 0);
    expectFollowPoint(ePoint3(0, 280, 180), camera->getLocal().position, 0.01f);
  }
}

TEST_F(FollowTest, OverridesComeAndGoByMessage) {
  makeFollowHero();
  makeCurrent();
  // No override set: "setDefaultRH" does nothing.
  tell(follow, "setDefaultRH");
  EXPECT_FALSE(follow->_allowInterp);
  const eRef<eFloatPair> rh = new eFloatPair(400, 300);
  tell(follow, "setOptimalRH", rh.get());
  EXPECT_TRUE(follow->_allowInterp);
  EXPECT_EQ(400, follow->optimalR());
  EXPECT_EQ(300, follow->optimalH());
  // R and H approach by 6 a unit; the flag clears once both have arrived.
  follow->followUpdate(1);
  EXPECT_EQ(286, follow->_currentR);
  EXPECT_EQ(186, follow->_currentH);
  for (int32_t i = 0; i < 30 && follow->_allowInterp; ++i) follow->followUpdate(1);
  EXPECT_FALSE(follow->_allowInterp);
  // The collision response's eye gives R and H back, up to rounding.
  EXPECT_NEAR(400, follow->_currentR, 1e-3f);
  EXPECT_NEAR(300, follow->_currentH, 1e-3f);
  tell(follow, "setDefaultRH");
  EXPECT_TRUE(follow->_allowInterp);
  EXPECT_EQ(eFollowCameraCtrl::kNoOverride, follow->_overrideR);
  EXPECT_EQ(eFollowCameraCtrl::kNoOverride, follow->_overrideH);
  EXPECT_EQ(280, follow->optimalR());
}

TEST_F(FollowTest, ButtonFiveBlendsIntoTheSubjectiveViewAndOut) {
  makeFollowHero();
  makeCurrent();
  clearEvents();
  // Not enabled: the button alone does nothing.
  holdSubjectiveButton(true);
  follow->followUpdate(1);
  EXPECT_EQ(0, follow->_svTime);
  EXPECT_EQ("", events("endSub") + events("beginSub"));

  tell(follow, "enableSubjectiveView");
  follow->followUpdate(1);
  EXPECT_EQ(1, follow->_svTime);
  EXPECT_EQ("beginSubjectiveView@0", events("beginSub"));
  for (int32_t i = 0; i < 40; ++i) follow->followUpdate(1);
  EXPECT_EQ(30, follow->_svTime) << "held at svInterpTotal";
  EXPECT_EQ(0, follow->_distanceFactor);
  EXPECT_TRUE(follow->isSubjective());
  EXPECT_EQ(-1, follow->getSphBoundRadius());
  EXPECT_FALSE(follow->_heroShown);
  EXPECT_FALSE(hero->hasFlag(NF_VISIBLE));

  holdSubjectiveButton(false);
  for (int32_t i = 0; i < 29; ++i) follow->followUpdate(1);
  EXPECT_EQ(1, follow->_svTime);
  EXPECT_TRUE(follow->_heroShown) << "back below 3";
  EXPECT_TRUE(hero->hasFlag(NF_VISIBLE));
  EXPECT_EQ("", events("endSub"));
  follow->followUpdate(1);
  EXPECT_EQ(0, follow->_svTime);
  EXPECT_EQ("endSubjectiveView@0", events("endSub"));
  EXPECT_EQ(1, follow->_distanceFactor);
  EXPECT_FALSE(follow->isSubjective());
  // Away from the subjective view the sphere bound shrinks with the distance below 150.
  EXPECT_EQ(80, follow->getSphBoundRadius());
  follow->_currentR = 75;
  follow->_currentH = 120;
  EXPECT_EQ(40, follow->getSphBoundRadius());
  EXPECT_EQ(95, follow->getSphBoundOffset());
}

TEST_F(FollowTest, ACutLeavesTheSubjectiveViewWithItsEvent) {
  makeFollowHero();
  makeCurrent();
  tell(follow, "enableSubjectiveView");
  holdSubjectiveButton(true);
  for (int32_t i = 0; i < 5; ++i) follow->followUpdate(1);
  clearEvents();
  tell(follow, "cut");
  EXPECT_EQ("endSubjectiveView@0", events("endSub"));
  EXPECT_EQ(0, follow->_svTime);
  EXPECT_EQ(1, follow->_distanceFactor);
  expectFollowPoint(ePoint3(0, 280, 180), follow->_eye);
}

TEST_F(FollowTest, QueriesAnswerForTheTargetAndSteering) {
  makeFollowHero();
  eCameraCtrl2* ctrl = follow;
  EXPECT_EQ(follow, ctrl->queryTarget(&eCameraTarget::typeInfo));
  EXPECT_EQ(nullptr, ctrl->queryTarget(&eFollowCameraCtrl::typeInfo));
  EXPECT_TRUE(ctrl->canSteerX());
  EXPECT_TRUE(ctrl->canSteerY());
  const eRef<eCameraZonePacket> hinted = new eCameraZonePacket;
  hinted->kind = eCameraZonePacket::K_HP;
  ctrl->setCameraZone(hinted.get(), nullptr);
  EXPECT_FALSE(ctrl->canSteerX()) << "a zone with a point steers itself";
  follow->rsYDegsPerFrame = 0;
  EXPECT_FALSE(ctrl->canSteerY());
}

}  // namespace

namespace {

// Taking over from a camera far out: the eye stays, R and H come from the
// camera's offset cut down to the optimal sphere; "disableZBlendOnce" puts
// the eye at the optimal height first, once.
TEST_F(FollowTest, TakingOverKeepsTheEyeAndCutsTheOffsetToTheOptimalDistance) {
  makeFollowHero();
  makeCurrent();
  const float limit = std::sqrt(180.0f * 180 + 280.0f * 280);
  struct Case {
    bool zBlendOff;
    float z;  // the height the offset is measured with
    const char* printed;
  };
  const Case cases[] = {{false, 300, ""}, {true, 180, "_disableZBlendOnce/DO.h = "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zBlendOff);
    eSRP local = camera->getLocal();
    local.position = ePoint3(0, 500, 300);
    camera->setLocal(local);
    camera->lookAt(ePoint3(0, -500, -180));
    if (c.zBlendOff) tell(follow, "disableZBlendOnce");
    testing::internal::CaptureStdout();
    follow->takeOver(camera.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(c.printed).empty(), out.find("_disableZBlendOnce") == std::string::npos) << out;
    if (*c.printed) {
      EXPECT_NE(std::string::npos, out.find(c.printed)) << out;
    }
    EXPECT_FALSE(follow->_disableZBlendOnce);
    const float len = std::sqrt(500.0f * 500 + c.z * c.z);
    EXPECT_NEAR(c.z * limit / len, follow->_currentH, 1e-2f);
    EXPECT_NEAR(500 * limit / len, follow->_currentR, 1e-2f);
    EXPECT_NEAR(std::sqrt(500.0f * 500 + 300 * 300), follow->_savedDistance, 1e-2f);
    expectFollowPoint(ePoint3(0, 500, c.z), follow->_eye);
    EXPECT_NEAR(std::atan2(180.0f, 500.0f), follow->_optimalPitch, 1e-4f);
  }

  // Inside a zone the eye starts at the packet's height; the zone is at full weight.
  const eRef<eCameraZonePacket> packet = new eCameraZonePacket;
  packet->r = 300;
  packet->h = 250;
  follow->setCameraZone(packet.get(), nullptr);
  eSRP local = camera->getLocal();
  local.position = ePoint3(0, 500, 300);
  camera->setLocal(local);
  tell(follow, "disableZBlendOnce");
  testing::internal::CaptureStdout();
  follow->takeOver(camera.get());
  EXPECT_EQ("_disableZBlendOnce/CHP.h = 250.000000\n", testing::internal::GetCapturedStdout());
  expectFollowPoint(ePoint3(0, 500, 250), follow->_eye);
  EXPECT_EQ(1, follow->_zoneWeight);
}

}  // namespace

namespace {

// The reset's collision passes: with the hero 200 before the wall at
// y = -400 the optimal eye lies behind the wall; the response brings it to
// the hero's side and R and H follow the eye. Without collision it stays.
TEST_F(FollowTest, AResetPullsTheEyeOutOfTheWallAndRAndHFollowIt) {
  makeFollowHero("", ePoint3(0, -600, 0));
  const ePoint3 at(0, -600, 0), half(700, 700, 700);
  camera->setALBox(new eALBox(camera.get(), eBox3{at - half, at + half}));
  scene->getCollisionMgr().processRequests();
  tell(follow, "scheduleCurrent");
  for (const bool collide : {true, false}) {
    SCOPED_TRACE(collide);
    follow->useCollision = collide;
    follow->reset(camera.get());
    const ePoint3 t = follow->getTargetPos();
    if (collide) {
      EXPECT_LT(follow->_eye.y, -400);
      EXPECT_NEAR(follow->_eye.z - t.z, follow->_currentH, 1e-3f);
      EXPECT_NEAR(std::hypot(follow->_eye.x - t.x, follow->_eye.y - t.y), follow->_currentR, 1e-3f);
      // The wall less the camera's radius of 29, along the line to the look point.
      EXPECT_NEAR(171, follow->_currentR, 1e-2f);
      EXPECT_NEAR(156.643f, follow->_currentH, 1e-2f);
    } else {
      expectFollowPoint(ePoint3(0, -320, 180), follow->_eye);
      EXPECT_EQ(280, follow->_currentR);
      EXPECT_EQ(180, follow->_currentH);
    }
    expectFollowPoint(follow->_eye, follow->getEye());
  }
}

}  // namespace
