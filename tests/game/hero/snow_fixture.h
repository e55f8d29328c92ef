#pragma once
// The hero on the snowboard, high above the test level: the orientation
// gadget ("board"), the riding mode ("ride") and a pad, the lean node "+zib"
// (optionally with a controller of its own), a collision box wide enough
// for the probe; snow meshes of one physics property; one motion step or
// one collision response run by hand; the effects seam recorded. The
// rider's shared lean starts and ends at rest.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "anim/ExtraCtrl.h"
#include "app/PadGadget.h"
#include "collision/ALBox.h"
#include "core/math/AxisAngle.h"
#include "game/hero/EffectsSeam.h"
#include "game/hero/History.h"
#include "game/hero/SnowboardPhysics.h"
#include "render/Material.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/game/support/hero_world.h"

class SnowWorldTest : public HeroWorldTest {
 protected:
  static constexpr float kSnowBoxHalf = 400;
  // High above the level, clear of its walls and steps.
  static inline const ePoint3 kSnowStart = ePoint3(0, 0, 1000);
  static constexpr uint32_t kFloor = eSnowboardPhysics::kSwampFloor;
  static constexpr uint32_t kStrip = eSnowboardPhysics::kSwampWall;
  static constexpr uint32_t kRamp = eSnowboardPhysics::kSwampRamp;

  void SetUp() override {
    HeroWorldTest::SetUp();
    _savedHooks = theEffectsHooks;
    eSnowboardPhysics::resetLean();
  }
  void TearDown() override {
    theEffectsHooks = _savedHooks;
    eSnowboardPhysics::resetLean();
    snowRecorder = nullptr;
    HeroWorldTest::TearDown();
  }

  // The rider at p facing -y; zibCtrl gives "+zib" a controller of its own,
  // more adds children before the hero begins.
  eSnowboardPhysics* makeRider(const ePoint3& p = kSnowStart, bool zibCtrl = false, const std::string& lines = "",
                               const std::function<void(RecordingHero*)>& more = {}) {
    makeHero("  gadget ePadGadget pad\n  gadget eSnowboardOrientation board\n  gadget eSnowboardPhysics ride\n" + lines,
             p, false, [&](RecordingHero* h) {
               zib = new eTransform(eString("+zib"), h);
               if (zibCtrl) zib->setSRPCtrl(new eExtraPosMultiCtrl(eSRP::identity()));
               if (more) more(h);
             });
    board = static_cast<eSnowboardOrientation*>(hero->findGadget(&eSnowboardOrientation::typeInfo));
    ride = static_cast<eSnowboardPhysics*>(hero->findGadget(&eSnowboardPhysics::typeInfo));
    padGadget = ride->_padGadget.get();
    placeRider(p);
    return ride;
  }
  void placeRider(const ePoint3& p) { placeHeroInBox(p, kSnowBoxHalf); }
  void holdSnowStick(float x, float y) { holdStick(padGadget, x, y); }
  // One motion step of dt frames from where the hero stands, without the
  // frame around it.
  ePoint3 rideMotion(float dt = 1) {
    ride->_deltaTime = dt;
    ride->_oldSRP = ride->_newSRP = hero->getLocal();
    ride->_ctrlSRP = eSRP::identity();
    return ride->computeMotion();
  }
  // One collision response from where the hero stands by a displacement.
  void rideRespond(const ePoint3& displacement, float dt = 1) {
    ride->_deltaTime = dt;
    ride->_oldSRP = ride->_newSRP = hero->getLocal();
    ride->_motion = displacement;
    ride->collisionResponse();
  }
  // A mesh of the level with a STATIC box, of one physics property.
  eTriMesh* addSnowMesh(const char* name, const std::vector<Triangle>& triangles, uint32_t pp) {
    eTriMesh* mesh = new eTriMesh;
    mesh->setName(eString(name));
    mesh->setGeoSet(triangleSet(triangles));
    eMaterial* material = new eMaterial(nullptr);
    material->_surface.pp = pp;
    mesh->setMaterial(material);
    level->root->attachChild(mesh, -1);
    eBox3 box = eBox3::emptyBox();
    for (const Triangle& t : triangles)
      for (const ePoint3& c : t) box.merge({c - ePoint3(1, 1, 1), c + ePoint3(1, 1, 1)});
    new eALBox(mesh, box);
    return mesh;
  }
  // A horizontal square at height z around (x, y), facing up.
  eTriMesh* addSnowSheet(const char* name, float x, float y, float z, float half, uint32_t pp = kFloor) {
    const ePoint3 a(x - half, y - half, z), b(x + half, y - half, z), c(x + half, y + half, z), d(x - half, y + half, z);
    return addSnowMesh(name, {{a, b, c}, {a, c, d}}, pp);
  }
  static eQuat snowYaw(float degrees) { return eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(degrees)}.toQuat(); }
  // The board heading yaw degrees, untilted.
  void seatBoard(float yaw) {
    board->_yaw = yaw;
    board->_heading = board->_orientation = snowYaw(yaw);
  }
  // The seam's calls as "call=value" while a test lives.
  void recordEffects() {
    snowRecorder = this;
    theEffectsHooks.setEmitterAlphaFactor = [](eGroup*, float f) { snowRecorder->noteEffect("alpha", f); };
    theEffectsHooks.setEmitterSizeFactor = [](eGroup*, float f) { snowRecorder->noteEffect("size", f); };
    theEffectsHooks.setRibbonEnds = [](Gadget*, const ePoint3& a, const ePoint3& b) {
      snowRecorder->ribbonEnds.push_back(a);
      snowRecorder->ribbonEnds.push_back(b);
    };
  }
  void noteEffect(const char* call, float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%s=%.2f", call, value);
    effects += (effects.empty() ? "" : " ") + std::string(text);
  }

  static inline SnowWorldTest* snowRecorder = nullptr;
  eSnowboardOrientation* board = nullptr;  // held by the script
  eSnowboardPhysics* ride = nullptr;
  ePadGadget* padGadget = nullptr;
  eTransform* zib = nullptr;
  std::string effects;
  std::vector<ePoint3> ribbonEnds;

 private:
  eEffectsHooks _savedHooks;
};
