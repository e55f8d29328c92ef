#pragma once
// The follow-camera tests: the hero of the shared world (at the origin,
// facing -Y, on the floor at z 0) with an eFollowCameraCtrl, and a master
// camera as the application's observer (its shake file in the test's own
// media folder).
#include <gtest/gtest.h>

#include <string>

#include "app/Pad.h"
#include "collision/ALBox.h"
#include "core/lang/TypedMsg.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/camera/GameCamera.h"
#include "game/hero/ExtraAlbox.h"
#include "render/Observer.h"
#include "scene/Scene.h"
#include "tests/game/camera/gamecam_fixture.h"
#include "tests/game/support/hero_world.h"
#include "tests/support/search_folders.h"

class FollowTest : public HeroWorldTest {
 protected:
  void SetUp() override {
    HeroWorldTest::SetUp();
    ASSERT_TRUE(folders.enter("follow", "save/", "media/"));
    writeGameCamShakeFile();
    resetDebugCamera();
    camera = new eGameCamera;
    scene->attachChild(camera, -1);
    savedObserver = getApplicationObserver;
    theFollowCamera = camera;
    getApplicationObserver = []() -> eObserver* { return theFollowCamera; };
  }
  void TearDown() override {
    getPad(0)->buttons[kButton] = 0;
    getApplicationObserver = savedObserver;
    theFollowCamera = nullptr;
    camera = nullptr;
    HeroWorldTest::TearDown();
    Cache::clear();
    folders.leave();
    resetDebugCamera();
  }
  eFollowCameraCtrl* makeFollowHero(const std::string& lines = "", const ePoint3& p = ePoint3()) {
    makeHero("  gadget eExtraAlbox extra\n  gadget eFollowCameraCtrl camera\n" + lines, p);
    follow = static_cast<eFollowCameraCtrl*>(hero->findGadget(&eFollowCameraCtrl::typeInfo));
    return follow;
  }
  int32_t tell(eObject* to, const char* name, eRefCounter* argument = nullptr) {
    const eRef<eMsg> m = argument ? static_cast<eMsg*>(new eRefMsg(eString(name), argument)) : new eMsg(eString(name));
    return to->handleMessage(m);
  }
  // "makeCurrent", then the master camera's frame that activates the controller.
  void makeCurrent() {
    tell(follow, "makeCurrent");
    camera->masterCamera(1);
  }
  // The master camera's collision box as the game application gives it:
  // registered with the scene, so the follow camera's box lists the level's
  // meshes around the hero; the camera itself collides with nothing.
  void giveCameraBox() {
    new eALBox(camera.get(), eBox3{ePoint3(-50, -50, -50), ePoint3(50, 50, 50)});
    camera->setNoCollideFlags(255);
  }
  static void holdSubjectiveButton(bool held) { getPad(0)->buttons[kButton] = held ? 1 : 0; }

  static constexpr int32_t kButton = 5;
  static inline eGameCamera* theFollowCamera = nullptr;
  eObserver* (*savedObserver)() = nullptr;
  eRef<eGameCamera> camera;
  eFollowCameraCtrl* follow = nullptr;
  SearchFolders folders;
};
