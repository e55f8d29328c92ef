#pragma once
// The master-camera tests: a scene with its own media folder holding the
// shake file (the dummy "+Dummy01" whose position track runs (t, t, t)), a
// master camera, counting follow controllers and level-camera controllers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/ComponentCtrl.h"
#include "anim/LeafCtrl.h"
#include "core/io/Archive.h"
#include "core/lang/TypeInfo.h"
#include "core/lang/TypedMsg.h"
#include "core/math/Helpers.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/GameCamera.h"
#include "scene/Cache.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"
#include "tests/support/search_folders.h"

// Writes the shake file into the media folder: "+Dummy01" moving (t, t, t)
// from 0 to 40 under an eSRPCombineCtrl.
inline void writeGameCamShakeFile(const char* dummyName = "+Dummy01") {
  eKeepCurrentScene keep;
  eRef<eGroup> root = new eGroup(eString("shake"), nullptr);
  eTransform* dummy = new eTransform(eString(dummyName), root);
  eRef<eLeafCtrl<ePoint3Key>> track = new eLeafCtrl<ePoint3Key>;
  for (float t : {0.f, 40.f}) {
    ePoint3Key key;
    key.time = t;
    key.value = ePoint3(t, t, t);
    key.inTangent = key.outTangent = ePoint3(40, 40, 40);
    track->_keys.append(key);
  }
  eSRPCombineCtrl* combine = new eSRPCombineCtrl;
  combine->setPosCtrl(track.get());
  dummy->setSRPCtrl(combine);
  ASSERT_TRUE(eArchive::saveObject("shaking_camera_offset.ar", root, kSceneFileVersion, false));
}

// A follow controller that counts what the master camera asks of it; its
// eye is where it was put.
class GameCamCountingFollow : public eCameraCtrl2 {
 public:
  void setCameraZone(eCameraZonePacket* packet, eNode* zone) override {
    zonePacket = packet;
    zoneTransform = zone;
    ++zones;
  }
  void takeOver(eObserver*) override { ++takeOvers; }
  void reset(eObserver*) override { ++resets; }
  void hardReset() override { ++hardResets; }
  void update(eGameCamera*, float, float) override { ++updates; }
  bool canSteerX() override { return steerX; }
  bool canSteerY() override { return steerY; }
  bool isSubjective() override { return false; }
  bool mayShowSteerIcon() override { return true; }
  ePoint3 getEye() override { return eye; }
  ePoint3 getLookAtPoint() override { return target ? target->getLookAtPoint() : ePoint3(); }
  void cancelSubjective(eCamera*) override { ++cancels; }
  eCameraTarget* queryTarget(const eTypeInfo* type) override {
    return type == &eCameraTarget::typeInfo ? target : nullptr;
  }

  ePoint3 eye;
  eCameraTarget* target = nullptr;
  bool steerX = true, steerY = true;
  int32_t zones = 0, takeOvers = 0, resets = 0, hardResets = 0, updates = 0, cancels = 0;
  eCameraZonePacket* zonePacket = nullptr;
  eNode* zoneTransform = nullptr;
};

// A level camera's controller: puts the master camera at its eye and counts.
class GameCamCountingCtrl : public eCameraCtrl {
 public:
  explicit GameCamCountingCtrl(const ePoint3& at = ePoint3()) : eye(at) {}
  void updateObserver(eObserver* observer, float, float) override {
    ++updates;
    eSRP local = observer->getLocal();
    local.position = eye;
    observer->setLocal(local);
  }
  void secondUpdate(eObserver* observer) override {
    ++secondUpdates;
    secondOf = observer;
  }
  ePoint3 eye;
  int32_t updates = 0;
  int32_t secondUpdates = 0;
  eObserver* secondOf = nullptr;
};

class GameCamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = eScene::getCurrent();
    ASSERT_TRUE(folders.enter("gamecam", "save/", "media/"));
    writeGameCamShakeFile();
    scene = new eScene;
    resetDebugCamera();
    camera = new eGameCamera(eString("camera"));
    scene->attachChild(camera, -1);
    // The master camera is the application's observer, where level cameras find it.
    savedObserver = getApplicationObserver;
    theGameCamUnderTest = camera;
    getApplicationObserver = []() -> eObserver* { return theGameCamUnderTest; };
  }
  void TearDown() override {
    getApplicationObserver = savedObserver;
    theGameCamUnderTest = nullptr;
    scene = nullptr;
    camera = nullptr;
    Cache::clear();
    eScene::setCurrent(previous);
    folders.leave();
    resetDebugCamera();
  }
  // The follow controller made current with a cut, activated by a frame.
  void makeCurrent(GameCamCountingFollow& follow, float dt = 1) {
    camera->requestFollowCtrl(&follow, true);
    camera->masterCamera(dt);
  }
  // A level camera at p driven by a counting controller placing the master camera at p.
  eCamera* makeLevelCamera(const ePoint3& p, bool lookAtTarget = false) {
    eCamera* level = new eCamera;
    scene->attachChild(level, -1);
    level->_lookAtTarget = lookAtTarget;
    level->setController(new GameCamCountingCtrl(p));
    return level;
  }
  static GameCamCountingCtrl* countingOf(eCamera* level) {
    return static_cast<GameCamCountingCtrl*>(level->getController());
  }
  int32_t tell(eObject* to, const char* name, eRefCounter* argument = nullptr, eObject* sender = nullptr) {
    const eRef<eMsg> m = argument ? static_cast<eMsg*>(new eRefMsg(eString(name), argument)) : new eMsg(eString(name));
    m->_sender = sender;
    return to->handleMessage(m);
  }

  static inline eGameCamera* theGameCamUnderTest = nullptr;
  eObserver* (*savedObserver)() = nullptr;
  eScene* previous = nullptr;
  SearchFolders folders;
  eRef<eScene> scene;
  eRef<eGameCamera> camera;
};
