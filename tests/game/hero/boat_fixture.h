#pragma once
// The motor boat on the test level: the hero actor with a pad, gravity, the
// boat's companion (eWhaleManager "whale") and its mode (eWhalePhysics
// "boat"), the wake node "+killwasser", and a collision box wide enough for
// the boat's spheres (radius 200, the prow's 300 ahead). Optionally the
// manual sound back-end with the two boat sounds as tones of the project's
// WAV forms (the engine looped).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "app/PadGadget.h"
#include "audio/Emitter.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "collision/ALBox.h"
#include "game/gadgets/Gravity.h"
#include "game/hero/History.h"
#include "game/hero/WhaleManager.h"
#include "game/hero/WhalePhysics.h"
#include "render/Material.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/game/support/hero_world.h"
#include "tests/support/search_folders.h"
#include "tools/WavForms.h"

class BoatWorldTest : public HeroWorldTest {
 protected:
  // The half-width of the boat's box and its reach above the boat.
  static constexpr float kBoatBoxHalf = 600;

  // The boat at p facing -y; lines go into the hero's script as well.
  eWhalePhysics* makeBoat(const ePoint3& p = ePoint3(700, 700, 0), const std::string& lines = "") {
    makeHero(
        "  gadget ePadGadget pad\n  gadget eGravity gravity\n  gadget eWhaleManager whale\n"
        "  gadget eWhalePhysics boat\n" +
            lines,
        p, false, [](RecordingHero* h) { new eNode(eString("+killwasser"), h); });
    boat = static_cast<eWhalePhysics*>(hero->findGadget(&eWhalePhysics::typeInfo));
    whale = static_cast<eWhaleManager*>(hero->findGadget(&eWhaleManager::typeInfo));
    gravity = static_cast<eGravity*>(hero->findGadget(&eGravity::typeInfo));
    padGadget = static_cast<ePadGadget*>(hero->findGadget(&ePadGadget::typeInfo));
    placeBoat(p);
    return boat;
  }
  // Moves the boat and its box (made wide) to p, as if it had stood there
  // the frame before.
  void placeBoat(const ePoint3& p) {
    placeHero(p);
    hero->_prevWorld = hero->_world;
    hero->getALBox()->setBounds(p.x - kBoatBoxHalf, p.y - kBoatBoxHalf, p.z - 100, p.x + kBoatBoxHalf,
                                p.y + kBoatBoxHalf, p.z + kBoatBoxHalf);
  }
  // One collision response from the boat's place by a displacement.
  void respondBoat(const ePoint3& displacement) {
    boat->_oldSRP = boat->_newSRP = hero->getLocal();
    boat->_deltaTime = 1;
    boat->_motion = displacement;
    boat->collisionResponse();
  }
  // A wall 500 high on the vertical plane through p whose normal n is one
  // of ±x and ±y, reaching half to each side, facing n (the side a sphere
  // is pushed out to), with a STATIC box.
  eTriMesh* addBoatWall(const char* name, const ePoint3& p, const ePoint3& n, float half, uint32_t pp = 0) {
    const ePoint3 along = n.x != 0 ? ePoint3(0, half, 0) : ePoint3(half, 0, 0);
    const ePoint3 up(0, 0, 500);
    ePoint3 a = p - along, b = p - along + up, c = p + along, d = p + along + up;
    // Built this way round, (b - a) x (c - a) points along +y or -x.
    if (n.y < 0 || n.x > 0) std::swap(b, c);
    eTriMesh* mesh = new eTriMesh;
    mesh->setName(eString(name));
    mesh->setGeoSet(triangleSet({{a, b, c}, {b, d, c}}));
    eMaterial* material = new eMaterial(nullptr);
    material->_surface.pp = pp;
    mesh->setMaterial(material);
    level->root->attachChild(mesh, -1);
    new eALBox(mesh, eBox3{pointMin(a, d), pointMax(a, d)});
    return mesh;
  }
  // The wake's alpha.
  float wakeAlpha() const { return boat->_wake->_alpha; }

  eWhalePhysics* boat = nullptr;  // held by the script
  eWhaleManager* whale = nullptr;
  eGravity* gravity = nullptr;
  ePadGadget* padGadget = nullptr;
};

// The boat with the manual sound back-end: the engine a looped tone, the
// splash a short one, under the names the boat asks for.
class BoatSoundTest : public BoatWorldTest {
 protected:
  void SetUp() override {
    const char* old = getenv("ZIB2_SOUND");
    _hadBackend = old != nullptr;
    if (old) _oldBackend = old;
    ASSERT_TRUE(_folders.enter("boat"));
    writeLevelWav(_folders.root() + "sound/objects/motorowka/engine.wav", 8000, 2205, true);
    writeLevelWav(_folders.root() + "sound/objects/motorowka/splash.wav", 12000, 22050, false);
    setenv("ZIB2_SOUND", "manual", 1);
    eAudio::initSoundDevice(0);
    BoatWorldTest::SetUp();
  }
  void TearDown() override {
    // The boat's sounds go with the scene, before the samples and the device.
    BoatWorldTest::TearDown();
    eAudio::releaseAllSamples();
    eAudio::shutdownSoundDevice();
    if (_hadBackend)
      setenv("ZIB2_SOUND", _oldBackend.c_str(), 1);
    else
      unsetenv("ZIB2_SOUND");
    _folders.leave();
  }
  // The scene's ambient emitter, where the boat plays.
  eSndEmiter* ambient() const { return boat->_ambient; }

  SearchFolders _folders;

 private:
  std::string _oldBackend;
  bool _hadBackend = false;
};
