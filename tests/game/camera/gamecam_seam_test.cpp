/*
 * Tests the camera hooks that installGameCameraHooks puts in theCameraHooks. Creating, cutting and
 * resetting reach an eGameCamera, and a plain observer is left alone. The debug camera switch,
 * which the '*' debug key inverts, keeps the drawn pose where the debug controls put it. SetUp
 * saves the hook table and the '*' count and zeroes the count before installing. TearDown restores
 * both before the base teardown.
 */
#include <gtest/gtest.h>

#include "scene/DebugKeys.h"
#include "tests/game/camera/gamecam_fixture.h"
#include "zib2/game/CameraHooks.h"

namespace {

class GameCamSeamTest : public GameCamTest {
 protected:
  void SetUp() override {
    GameCamTest::SetUp();
    savedHooks = theCameraHooks;
    savedStar = getDebugKeyCount('*');
    setDebugKeyCount('*', 0);
    installGameCameraHooks();
  }
  void TearDown() override {
    theCameraHooks = savedHooks;
    setDebugKeyCount('*', savedStar);
    GameCamTest::TearDown();
  }
  eCameraHooks savedHooks;
  uint8_t savedStar = 0;
};

TEST_F(GameCamSeamTest, TheGameApplicationsCameraCallsReachTheMasterCamera) {
  // IC counts live eGameCamera objects. The hook's camera adds one while held, and releasing it
  // brings the count back.
  const int32_t live = eGameCamera::IC;
  eRef<eObserver> made = theCameraHooks.createGameCamera("camera");
  ASSERT_TRUE(eKindCast<eGameCamera>(made.get()));
  EXPECT_STREQ("camera", made->getName().c_str());
  EXPECT_EQ(live + 1, eGameCamera::IC);
  made = nullptr;
  EXPECT_EQ(live, eGameCamera::IC);

  GameCamCountingFollow follow;
  makeCurrent(follow);
  eCamera* level = makeLevelCamera(ePoint3(500, 0, 200));
  camera->cutToCamera(level, 0);
  const int32_t resets = follow.resets;
  // Cutting to the game camera resets the follow controller once and leaves no slave camera
  // current.
  theCameraHooks.cutToGameCamera(camera);
  EXPECT_EQ(resets + 1, follow.resets);
  EXPECT_EQ(nullptr, camera->currentSlaveCamera());
  // The reset hook empties the ring, drops the follow controller and zeroes the clock.
  theCameraHooks.reset(camera);
  EXPECT_EQ(0, camera->sourceCount());
  EXPECT_EQ(nullptr, camera->getFollowCtrl());
  EXPECT_EQ(0, camera->getClock());

  // A plain observer is left alone.
  eRef<eObserver> plain = new eObserver;
  theCameraHooks.cutToGameCamera(plain);
  theCameraHooks.reset(plain);
  theCameraHooks.debugCameraOn(plain);
  EXPECT_FALSE(theCameraHooks.isCameraDebugOn());
}

TEST_F(GameCamSeamTest, WhileTheDebugCameraIsOnTheDrawnPoseStaysWhereTheDebugControlsPutIt) {
  GameCamCountingFollow follow;
  follow.eye = ePoint3(0, -100, 0);
  makeCurrent(follow);
  theCameraHooks.debugCameraOn(camera);
  EXPECT_TRUE(theCameraHooks.isCameraDebugOn());
  setDebugKeyCount('*', 1);
  EXPECT_FALSE(theCameraHooks.isCameraDebugOn()) << "the key inverts it";
  setDebugKeyCount('*', 0);

  camera->masterCamera(1);
  eSRP moved = camera->getLocal();
  moved.position = ePoint3(7, 7, 7);  // the debug controls fly the camera
  camera->setLocal(moved);
  follow.eye = ePoint3(0, -200, 0);
  // With debug on, the frame does not move the pose back to the follow eye, so (7, 7, 7) stays.
  camera->masterCamera(1);
  EXPECT_EQ(ePoint3(7, 7, 7), camera->getLocal().position);

  theCameraHooks.debugCameraOff(camera, 0);
  EXPECT_FALSE(theCameraHooks.isCameraDebugOn());
  // Once debug is off, the next frame takes the follow controller's new eye again.
  camera->masterCamera(1);
  EXPECT_EQ(ePoint3(0, -200, 0), camera->getLocal().position);
}

}  // namespace
