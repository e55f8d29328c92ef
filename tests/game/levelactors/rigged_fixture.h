#pragma once
// Shared by the spider, crane and small level-actor tests: scripted actors
// given their bones before they begin, and the crane's setting with the
// manual sound back end over an arm sample the test writes, so that the arm
// voices really play on the scene's ambient emitter.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>

#include "app/PadGadget.h"
#include "audio/Emitter.h"
#include "audio/SoundDevice.h"
#include "game/levelactors/Dzwig.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/actions.h"
#include "tests/game/levelactors/levelactors_fixture.h"
#include "tests/support/search_folders.h"
#include "tools/WavForms.h"

class RiggedActorTest : public LevelActorTest {
 protected:
  // An actor at p bound to the script; rig adds its children before it
  // begins, as a level's file would hold them.
  ThrowMailbox* makeRigged(const char* name, const std::string& script, const ePoint3& p,
                           const std::function<void(Actor*)>& rig) {
    ThrowMailbox* actor = new ThrowMailbox(name, scene, &frame);
    actor->_local.position = actor->_world.position = p;
    actor->setInitialSRP(actor->_local);
    if (rig) rig(actor);
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actors.push_back(actor);
    actor->begin();
    scene->getCollisionMgr().processRequests();
    actor->reset(nullptr);
    actor->resumeAnimation();
    return actor;
  }
  // A child transform of the parent at p.
  static eTransform* addBone(eGroup* parent, const char* name, const ePoint3& p = ePoint3()) {
    eTransform* bone = new eTransform(eString(name), parent);
    bone->_local.position = bone->_world.position = p;
    return bone;
  }
};

class CraneTest : public RiggedActorTest {
 protected:
  void SetUp() override {
    RiggedActorTest::SetUp();
    const char* old = getenv("ZIB2_SOUND");
    _craneHadBackend = old != nullptr;
    if (old) _craneOldBackend = old;
    ASSERT_TRUE(_craneFolders.enter("crane"));
    setenv("ZIB2_SOUND", "manual", 1);
    eAudio::initSoundDevice(0);
    writeLevelWav(_craneFolders.root() + "sound/" + eDzwig::kArmSample, 16384, 2205, true);
    eScene::setCurrent(scene);
  }
  void TearDown() override {
    // The voices go with the scene's emitter, before the samples and the device.
    RiggedActorTest::TearDown();
    eAudio::releaseAllSamples();
    eAudio::shutdownSoundDevice();
    if (_craneHadBackend)
      setenv("ZIB2_SOUND", _craneOldBackend.c_str(), 1);
    else
      unsetenv("ZIB2_SOUND");
    _craneFolders.leave();
  }

  // The crane with its pad and the two moved nodes; lines go into its script.
  ThrowMailbox* makeCrane(const std::string& lines = "", const char* xNode = "dirX") {
    ThrowMailbox* actor = makeRigged("crane",
                                     "?actor Crane {\n  gadget ePadGadget pad\n  gadget eDzwig crane\n" + lines +
                                         "\n  default state Play { }\n}\n",
                                     ePoint3(), [&](Actor* a) {
                                       addBone(a, xNode, ePoint3(10, 0, 0));
                                       addBone(a, "dirY", ePoint3(0, 20, 0));
                                     });
    crane = static_cast<eDzwig*>(actor->findGadget(&eDzwig::typeInfo));
    cranePad = static_cast<ePadGadget*>(actor->findGadget(&ePadGadget::typeInfo));
    return actor;
  }
  eSndEmiter* ambient() { return eKindCast<eSndEmiter>(findNode(scene, eString("&SceneAmbSndEmtr"))); }

  eDzwig* crane = nullptr;
  ePadGadget* cranePad = nullptr;

 private:
  SearchFolders _craneFolders;
  std::string _craneOldBackend;
  bool _craneHadBackend = false;
};
