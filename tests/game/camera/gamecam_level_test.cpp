/*
 * Tests the level camera, eCamera, against the master camera of GameCamTest. It checks the record
 * a camera saves after its observer fields, and that loading and cloning both carry that record.
 * It checks how a camera passes switch messages to the master camera only when its own controller
 * gives -1. It also covers what update and the controller hook reach, the look vector and field of
 * view, aiming through a look-at node, and the fatal messages the cameras raise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/lang/Cloner.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "tests/game/camera/gamecam_fixture.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/death_output.h"

namespace {

// A controller that answers the messages it is given with 7.
class GameCamAnsweringCtrl : public GameCamCountingCtrl {
 public:
  // Only "blend_to_camera" gets 7. Any other message gets -1, and the level camera then hands it
  // on, as the search messages below show.
  int32_t handleMessage(eMsg* message) override { return message->is("blend_to_camera") ? 7 : -1; }
};

// Packs each float as its raw 32-bit pattern through putInt, so a float field can be compared byte
// for byte with what the archive writes.
ArchiveBytes gameCamFloatBytes(std::initializer_list<float> values) {
  ArchiveBytes b;
  for (float v : values) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    putInt(b, bits);
  }
  return b;
}

TEST_F(GameCamTest, ALevelCameraSavesItsRecordAfterTheObserversAndClones) {
  eRef<eCamera> fresh = new eCamera;
  EXPECT_STREQ("observer", fresh->getName().c_str());
  // A fresh camera's saved bytes must end in four floats and then the single byte 1, which is the
  // camera's own record after everything the observer writes.
  const ArchiveBytes bytes = saved(fresh);
  ArchiveBytes tail = gameCamFloatBytes({600, 200, 80, 0});
  tail.push_back(1);
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(tail, ArchiveBytes(bytes.end() - long(tail.size()), bytes.end()));

  eRef<eCamera> camera1 = new eCamera;
  camera1->_lookAtNode = new eTransform(eString("lookHere"), nullptr);
  camera1->_lookAtTarget = false;
  camera1->_lookDistance = 300;
  camera1->_pathValue = 150;
  camera1->_spare80 = 81;
  camera1->_spare0 = 2;
  // Pass 0 saves and loads camera1, and pass 1 clones it with eCloner. Both copies must keep the
  // look-at node's name and the five values set above.
  for (int32_t copy = 0; copy < 2; ++copy) {
    SCOPED_TRACE(copy ? "cloned" : "loaded");
    eRef<eCamera> back;
    if (copy) {
      eCloner cloner(1);
      back = cloner.cloneAs(camera1.get());
    } else {
      back = loadedRef<eCamera>(saved(camera1));
    }
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->_lookAtNode);
    EXPECT_STREQ("lookHere", back->_lookAtNode->getName().c_str());
    EXPECT_FALSE(back->_lookAtTarget);
    EXPECT_EQ(300, back->_lookDistance);
    EXPECT_EQ(150, back->_pathValue);
    EXPECT_EQ(81, back->_spare80);
    EXPECT_EQ(2, back->_spare0);
  }
}

TEST_F(GameCamTest, ALevelCameraPassesSwitchesToTheMasterCameraAfterItsController) {
  GameCamCountingFollow follow;
  makeCurrent(follow);
  eCamera* level = makeLevelCamera(ePoint3(500, 0, 200));
  // The counting controller gives -1 here and so does the level camera, so a message that is not a
  // switch goes nowhere.
  EXPECT_EQ(-1, tell(level, "setSideMoveLimits", new eFloatPair)) << "no controller takes it";
  eRef<GameCamAnsweringCtrl> answering = new GameCamAnsweringCtrl;
  level->setController(answering.get());
  EXPECT_EQ(7, tell(level, "blend_to_camera"));
  EXPECT_EQ(1, camera->sourceCount()) << "the master camera is not told";
  // The answering controller gives -1 for a search message, so the level camera forwards it. The
  // master camera blends to it, which adds a second ring entry, makes it the current slave, and
  // returns 1.
  EXPECT_EQ(1, tell(level, "blend_to_camera_fwd_search"));
  EXPECT_EQ(2, camera->sourceCount());
  EXPECT_EQ(level, camera->currentSlaveCamera());
  EXPECT_EQ(1, tell(level, "blend_to_camera_bkw_search")) << "already current";
  EXPECT_EQ(2, camera->sourceCount());

  // Without a master camera the parent's handler answers.
  getApplicationObserver = nullptr;
  EXPECT_EQ(-1, tell(level, "cut_to_camera"));
  EXPECT_EQ(2, camera->sourceCount());
}

TEST_F(GameCamTest, ALevelCameraNeverMovesItselfAndLooksAlongItsRotation) {
  eCamera* level = makeLevelCamera(ePoint3(500, 0, 200));
  // Update never calls the controller's updateObserver, so the camera stays at the origin even
  // though its controller would put it at (500, 0, 200).
  level->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(0, countingOf(level)->updates);
  EXPECT_EQ(ePoint3(), level->getLocal().position);

  level->_lookDistance = 100;
  // The components are sin and cos of pi/4, half of a quarter turn, which makes a 90-degree
  // rotation about X.
  level->_world.rotation = eQuat(std::sin(0.7853982f), 0, 0, std::cos(0.7853982f));  // a quarter turn about X
  // The vector's length of 100 comes from _lookDistance. The rotation turns it onto -Y.
  const ePoint3 v = level->getLookVectorAt(3);
  EXPECT_NEAR(0, v.x, 1e-4f);
  EXPECT_NEAR(-100, v.y, 1e-3f);  // in the sense eQuat::rotate turns vectors
  EXPECT_NEAR(0, v.z, 1e-3f);
  EXPECT_EQ(75, level->getFovAt(3));
}

// The hook reaches a level camera's controller, never a plain observer's.
TEST_F(GameCamTest, TheControllerHookReachesALevelCamerasControllerOnly) {
  eCamera* level = makeLevelCamera(ePoint3(500, 0, 200));
  GameCamCountingCtrl* counting = countingOf(level);
  // The hook calls the controller's secondUpdate with the camera itself, and does not call
  // updateObserver.
  level->controllerHook();
  EXPECT_EQ(1, counting->secondUpdates);
  EXPECT_EQ(level, counting->secondOf);
  EXPECT_EQ(0, counting->updates);
  level->clearController();
  level->controllerHook();  // no controller: nothing

  eRef<eObserver> plain = new eObserver;
  GameCamCountingCtrl* own = new GameCamCountingCtrl;
  plain->setController(own);
  plain->controllerHook();
  EXPECT_EQ(0, own->secondUpdates);
}

TEST_F(GameCamTest, ALevelCameraLookingAtANodeAimsTheMasterCamera) {
  GameCamCountingFollow follow;
  makeCurrent(follow);
  eCamera* level = makeLevelCamera(ePoint3(500, 0, 200));
  eTransform* cube = new eTransform(eString("cube"), scene);
  // The cube's world transform is computed first because the master camera aims at the node's
  // world position.
  cube->computeWorld();
  level->_lookAtNode = cube;
  camera->cutToCamera(level, 0);
  // One frame places the master camera at the level controller's eye (500, 0, 200). Its forward
  // then points at the cube at the origin: (-500, 0, -200) over its length of 538.5, about
  // (-0.9285, 0, -0.3714).
  camera->masterCamera(1);
  EXPECT_EQ(ePoint3(500, 0, 200), camera->getLocal().position);
  ePoint3 toCube(-500, 0, -200);
  toCube.normalize();
  EXPECT_NEAR(toCube.x, camera->_forward.x, 1e-5f);
  EXPECT_NEAR(toCube.z, camera->_forward.z, 1e-5f);
}

// Each block calls prepareToDie before the fatal call. Messages holding regex characters such as
// '.', '+' or '(' go through escaped because EXPECT_DEATH matches a regex.
TEST_F(GameCamTest, FatalsOfTheCameras) {
  EXPECT_DEATH(
      {
        prepareToDie();
        camera->masterCamera(1);
      },
      escaped("Close your eyes.\nNo active SlaveCamera nor FollowCtrl in masterCamera.\nUse eCamera::cut_to_camera "
              "or FollowCtrl::makeCurrent() to attach something."));
  EXPECT_DEATH(
      {
        prepareToDie();
        camera->createSteeringIcon();
      },
      "no ortho 2D");
  EXPECT_DEATH(
      {
        prepareToDie();
        Cache::clear();
        writeGameCamShakeFile("+Dummy02");
        eRef<eGameCamera> other = new eGameCamera(eString("other"));
      },
      escaped("shaking_camera_offset.ar: dummy '+Dummy01' not found."));
  EXPECT_DEATH(
      {
        prepareToDie();
        eRef<eCamera> level = new eCamera;
        level->_lookAtNode = new eTransform(eString("n"), nullptr);
        level->getLookVectorAt(0);
      },
      escaped("< NOT implemented!!! >"));
}

}  // namespace
