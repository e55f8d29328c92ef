/*
 * Tests the game camera's messages and per-frame effects, using the counting follow controller
 * from the shared fixture. It covers the shake offset, the zone hint stack and its printed log,
 * the near plane and the steering icon's fade. Each test sends messages with tell, expects it to
 * return 1, and advances with masterCamera. It then reads the camera's position, printed output or
 * icon alpha.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "app/Pad.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "tests/game/camera/gamecam_fixture.h"
#include "tests/support/stream_capture.h"
#include "zib2/game/Zib2Gamelet.h"

namespace {

// With no amplitude, the offset along the unit view equals the shake time: at time t each axis
// moves t/sqrt(3), up to t = 20, then returns to -100. With amplitude 2, the second frame, at
// shake time 1, gives 2/sqrt(3).
TEST_F(GameCamTest, AShakeWithoutAmplitudeOffsetsAlongTheViewForTwentyUnits) {
  GameCamCountingFollow follow;
  follow.eye = ePoint3(-100, -100, -100);  // looking at the origin along (1, 1, 1)
  makeCurrent(follow);
  const float v = 1 / std::sqrt(3.f);
  ASSERT_NEAR(v, camera->_forward.x, 1e-5f);
  EXPECT_EQ(1, tell(camera, "shake"));
  for (int32_t t = 0; t <= 22; ++t) {
    camera->masterCamera(1);
    const float offset = t <= 20 ? float(t) * v : 0;
    const ePoint3 p = camera->getLocal().position;
    EXPECT_NEAR(-100 + offset, p.x, 1e-3f) << "shake time " << t;
    EXPECT_NEAR(-100 + offset, p.y, 1e-3f) << "shake time " << t;
    EXPECT_NEAR(-100 + offset, p.z, 1e-3f) << "shake time " << t;
  }
  EXPECT_EQ(1, tell(camera, "shake", new eFloat(2)));
  camera->masterCamera(1);
  camera->masterCamera(1);
  EXPECT_NEAR(-100 + 2 * v, camera->getLocal().position.x, 1e-3f) << "amplitude 2 at shake time 1";
}

// Zone B never entered, so leaving it cannot pop A. The camera prints that and clears the whole
// stack, and the follow controller's packet and transform both become null.
TEST_F(GameCamTest, LeavingAZoneNotOnTopEmptiesTheHintStack) {
  GameCamCountingFollow follow;
  makeCurrent(follow);
  eTransform* zoneA = new eTransform(eString("zoneA"), scene);
  eTransform* zoneB = new eTransform(eString("zoneB"), scene);
  eRef<eCameraZonePacket> packet = new eCameraZonePacket;
  packet->kind = eCameraZonePacket::K_HP;
  packet->h = 100;
  packet->r = 250;
  packet->point = ePoint3(1, 2, 3);
  std::string printed;
  {
    StreamCapture out(std::cout);
    EXPECT_EQ(1, tell(camera, "enterCameraZone", packet, zoneA));
    printed = out.text();
  }
  EXPECT_EQ("[MC].enterCameraZone: " + std::string(zoneA->getPath().c_str()) + " [h: 100, r: 250, HP:  " +
                "(1, 2, 3)]\n",
            printed);
  EXPECT_EQ(packet.get(), follow.zonePacket);
  EXPECT_EQ(zoneA, follow.zoneTransform);
  {
    StreamCapture out(std::cout);
    EXPECT_EQ(1, tell(camera, "leaveCameraZone", nullptr, zoneB));
    printed = out.text();
  }
  EXPECT_EQ("[MC].leaveCameraZone: " + std::string(zoneB->getPath().c_str()) +
                "\n[MC]::leaveHint(): Unable to pop. clearing everyting.\n",
            printed);
  EXPECT_EQ(nullptr, follow.zonePacket);
  EXPECT_EQ(nullptr, follow.zoneTransform);
}

TEST_F(GameCamTest, TheNearPlaneAndTheDeprecatedLookAt) {
  struct Case {
    const char* message;
    float value;  // < 0: none
    const char* printed;
    float nearPlane;
  };
  // setNear sets 5 and setDefaultNear goes back to 16. look_at_zib only prints its deprecation and
  // leaves the near plane at 16.
  const Case cases[] = {
      {"setNear", 5, "me->depthNear = 5\n", 5},
      {"setDefaultNear", -1, "me->depthNear = 16\n", 16},
      {"look_at_zib", -1, "eGameCamera::setLookAtTarget(): deprecated.\n", 16},
  };
  for (const Case& c : cases) {
    StreamCapture out(std::cout);
    // A negative value sends the message without an argument.
    EXPECT_EQ(1, tell(camera, c.message, c.value >= 0 ? new eFloat(c.value) : nullptr));
    EXPECT_EQ(c.printed, out.text());
    EXPECT_EQ(c.nearPlane, camera->_near);
  }
}

// Saves and restores the global menuWasActive, which the icon test changes.
class GameCamIconTest : public GameCamTest {
 protected:
  void SetUp() override {
    GameCamTest::SetUp();
    savedMenuWasActive = menuWasActive;
  }
  void TearDown() override {
    getPad(0)->rightX = 0;
    menuWasActive = savedMenuWasActive;
    GameCamTest::TearDown();
  }
  bool savedMenuWasActive = false;
};

TEST_F(GameCamIconTest, ABlockedSteerFadesTheIconInUnlessAMenuWasOpen) {
  GameCamCountingFollow follow;
  follow.eye = ePoint3(0, -100, 0);
  follow.steerX = false;
  makeCurrent(follow);
  EXPECT_EQ(0, camera->getIconAlpha());
  getPad(0)->rightX = 1;
  camera->masterCamera(7.5f);
  // manualX is -0.4 times the newest stick sample, so a stick at 1 gives -0.4.
  EXPECT_NEAR(-0.4f, camera->getManualX(), 1e-6f) << "0.4 x the newest sample";
  // Alpha follows sin(elapsed x pi/2 / 15): 7.5 units give sin(pi/4), and 7.5 more reach 1.
  EXPECT_NEAR(0.7071f, camera->getIconAlpha(), 1e-4f) << "sin(7.5 x 1.5707964 / 15)";
  camera->masterCamera(7.5f);
  EXPECT_EQ(1, camera->getIconAlpha());

  // Steering that is possible shows nothing; a menu open on the last frame neither.
  for (const bool menu : {false, true}) {
    // Each pass starts from a reset camera so that it expects alpha 0, not the 1 left by the fade
    // above.
    camera->resetCamera();
    follow.steerX = !menu;
    menuWasActive = menu;
    makeCurrent(follow);
    camera->masterCamera(7.5f);
    EXPECT_EQ(0, camera->getIconAlpha()) << menu;
  }
}

}  // namespace
