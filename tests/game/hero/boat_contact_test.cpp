// The motor boat's collision response on the test level: side and front
// contacts with their events, touched hazards, flat water, a marked ramp
// jumped from start to landing, and the sounds the ride plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/Msg.h"
#include "core/math/AxisAngle.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/game/hero/boat_fixture.h"
#include "tests/support/death_output.h"

namespace {

using BoatContactTest = BoatWorldTest;
using BoatContactDeathTest = BoatWorldTest;

TEST_F(BoatContactTest, APushFromEachSideGivesItsContactAndAheadAlsoAFrontCollision) {
  makeBoat();
  const struct {
    const char* what;
    ePoint3 at;
    ePoint3 wall, facing;  // the wall's plane, relative to the boat
    uint32_t pp;
    ePoint3 motion;
    bool left, right, front;
    ePoint3 end;  // relative to the boat
  } cases[] = {
      // The prow sphere (300 ahead, radius 200) meets a wall 450 ahead: the
      // push is along the boat, e = 0, which counts as left.
      {"ahead", {700, 700, 0}, {0, -450, 0}, {0, 1, 0}, 0, {0, -1, 0}, true, false, true, {0, 50, 0}},
      // Moving back: the hull sphere; the boat's left is +x.
      {"left", {1600, 700, 0}, {150, 0, 0}, {-1, 0, 0}, 0, {0, 1, 0}, true, false, false, {-50, 1, 0}},
      {"right", {0, 1700, 0}, {-150, 0, 0}, {1, 0, 0}, 0, {0, 1, 0}, false, true, false, {50, 1, 0}},
      // A hurting surface pushes nothing; the history hears of it.
      {"lava", {1600, 1700, 0}, {150, 0, 0}, {-1, 0, 0}, 0x2000000D, {0, 1, 0}, false, false, false, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    addBoatWall(c.what, c.at + c.wall, c.facing, 300, c.pp);
    placeBoat(c.at);
    history()->_flags = 0;
    respondBoat(c.motion);
    EXPECT_EQ(c.left, boat->_leftNow);
    EXPECT_EQ(c.right, boat->_rightNow);
    EXPECT_EQ(c.front, boat->_frontCollision);
    EXPECT_EQ(c.left || c.right, boat->_moveOnTheWall);
    EXPECT_EQ(c.pp ? HF_LAVA_TOUCHED : 0u, history()->_flags & HF_WALL_HAZARDS);
    const ePoint3 end = boat->_newSRP.position - c.at;
    EXPECT_NEAR(c.end.x, end.x, 1e-3f);
    EXPECT_NEAR(c.end.y, end.y, 1e-3f);
    EXPECT_EQ(0, end.z);
  }
}

TEST_F(BoatContactTest, ContactEventsComeAtTheUpdateAfterTheResponse) {
  // A wall along the boat's left, 150 from its course: the prow sphere's
  // first sub-step pushes the boat 50 off it, clear of it from then on.
  makeBoat(ePoint3(1600, 700, 0));
  addBoatWall("leftWall", ePoint3(1750, -300, 0), ePoint3(-1, 0, 0), 1200);
  placeBoat(ePoint3(1600, 700, 0));
  step();
  EXPECT_TRUE(boat->_leftNow);
  EXPECT_EQ(1550, hero->getLocal().position.x);
  EXPECT_EQ("", events("left")) << "the first response is this frame's";
  step();
  EXPECT_EQ("leftContact@2", events("left"));
  EXPECT_TRUE(boat->status(eString("leftContact"), nullptr)) << "the response before";
  step();
  EXPECT_EQ("leftContact@2 leftContactOff@3", events("left"));
  EXPECT_FALSE(boat->status(eString("leftContact"), nullptr));
  EXPECT_EQ("", events("right"));
}

TEST_F(BoatContactTest, OnFlatWaterTheBoatNeitherSinksNorRises) {
  makeBoat(ePoint3(1250, 0, 50));
  history()->setVelocity(ePoint3(0, 0, 7));
  step();
  EXPECT_EQ(0, history()->getVelocity().z);
  EXPECT_EQ(50, hero->getLocal().position.z);
  EXPECT_EQ(0.5f, wakeAlpha());
}

// A ramp of the level as the boat meets it: a group with the collision box,
// holding the ICE_JUMP slope and the marker under it; it notes what it is
// told with the frame.
class BoatRamp : public eGroup {
 public:
  BoatRamp(eGroup* parent, const int32_t* frame) : eGroup(eString("ramp"), parent), _frame(frame) {}
  int32_t handleMessage(eMsg* m) override {
    told += (told.empty() ? "" : " ") + std::string(m->getName().c_str()) + "@" + std::to_string(*_frame);
    return eGroup::handleMessage(m);
  }
  eTriMesh* addMesh(const char* name, const std::vector<Triangle>& triangles, uint32_t pp) {
    eTriMesh* mesh = new eTriMesh;
    mesh->setName(eString(name));
    mesh->setGeoSet(triangleSet(triangles));
    eMaterial* material = new eMaterial(nullptr);
    material->_surface.pp = pp;
    mesh->setMaterial(material);
    attachChild(mesh, -1);
    return mesh;
  }
  std::string told;

 private:
  const int32_t* _frame;
};

// Across x 500..900: the slope from y 520 (z 1) up toward -y to y 120
// (z 101); the marker at z -0.5 from y 490 to y 40.
BoatRamp* buildBoatRamp(eGroup* root, const int32_t* frame) {
  BoatRamp* ramp = new BoatRamp(root, frame);
  ramp->addMesh("slope",
                {{ePoint3(500, 520, 1), ePoint3(900, 520, 1), ePoint3(500, 120, 101)},
                 {ePoint3(900, 520, 1), ePoint3(900, 120, 101), ePoint3(500, 120, 101)}},
                eWhalePhysics::kIceJump);
  ramp->addMesh("marker",
                {{ePoint3(500, 490, -0.5f), ePoint3(900, 490, -0.5f), ePoint3(500, 40, -0.5f)},
                 {ePoint3(900, 490, -0.5f), ePoint3(900, 40, -0.5f), ePoint3(500, 40, -0.5f)}},
                eWhalePhysics::kRampMarker);
  new eALBox(ramp, eBox3{{500, 40, -1}, {900, 520, 102}});
  return ramp;
}

TEST_F(BoatContactTest, AMarkedRampIsSwitchedOffWhileJumpedAndTheBoatTakesOffWithItsClimb) {
  makeBoat();
  boat->setOnGround = true;
  BoatRamp* ramp = buildBoatRamp(level->root, &frame);
  // 40 a frame toward -y: y = 700 - 40 x frame.
  step(5);
  EXPECT_EQ(eWhalePhysics::kIceJump, history()->getGroundType()) << "y 500, the ramp's foot";
  EXPECT_EQ(6, hero->getLocal().position.z) << "seated on it";
  EXPECT_EQ("", ramp->told) << "the marker is not crossed yet";
  step();
  EXPECT_EQ("deactivateCollision@6", ramp->told);
  EXPECT_EQ(ramp, boat->_jumper.get());
  EXPECT_EQ(ramp, whale->_jumper.get());
  EXPECT_EQ(16, hero->getLocal().position.z);
  EXPECT_EQ(10, history()->getVelocity().z) << "the climb per frame";
  EXPECT_EQ(0, wakeAlpha()) << "no wake on the ramp";
  step(8);
  EXPECT_EQ(96, hero->getLocal().position.z) << "y 140";
  step();
  EXPECT_EQ(kNoGround, history()->getGroundType()) << "y 100, off the end";
  EXPECT_EQ(106, hero->getLocal().position.z) << "one more frame of climb";
  EXPECT_EQ(10, history()->getVelocity().z);
  EXPECT_EQ(0.5f, wakeAlpha());
  step();
  EXPECT_EQ(0, history()->getVelocity().z) << "gravity, not the boat, brings it down";
  EXPECT_EQ("deactivateCollision@6", ramp->told) << "y 60: the marker still under it";
  step();
  EXPECT_EQ("deactivateCollision@6 activateCollision@17", ramp->told);
  EXPECT_EQ(nullptr, whale->_jumper.get());
  EXPECT_EQ(ramp, boat->_jumper.get()) << "until \"clearJumper\"";
  const eRef<eMsg> clear = new eMsg(eString("clearJumper"));
  boat->handleMessage(clear);
  EXPECT_EQ(nullptr, boat->_jumper.get());
}

TEST_F(BoatContactDeathTest, AMarkerWithoutACollisionBoxAboveItIsFatal) {
  EXPECT_DEATH(
      {
        prepareToDie();
        makeBoat(ePoint3(700, 460, 16));
        BoatRamp* ramp = buildBoatRamp(level->root, &frame);
        // The box stays listed, but no node above the marker holds it.
        const eRef<eALBox> box = ramp->getALBox();
        ramp->setALBox(nullptr);
        respondBoat(ePoint3(0, -1, 0));
      },
      escaped("PP_ICE_JUMP without albox"));
}

using BoatSoundRideTest = BoatSoundTest;

TEST_F(BoatSoundRideTest, TheEngineFollowsTheCruiseSpeedAndALandingSplashesOnce) {
  makeBoat();
  ASSERT_NE(nullptr, ambient());
  EXPECT_EQ(scene->childAt(0), ambient()) << "the scene's ambient emitter, made first";
  step();
  ASSERT_NE(nullptr, boat->_engineSound.get());
  ASSERT_EQ(1, ambient()->soundCount());
  EXPECT_STREQ("objects\\\\motorowka\\\\engine.wav", ambient()->soundAt(0)->getSample()->getName().c_str());
  // At the minimum speed: targets 0.64 and 1.02, a tenth of the way from
  // the restart's 0.2 and 0.8; the sound plays at 0.15 of the volume.
  EXPECT_NEAR(0.64f, boat->_volumeTarget, 1e-6f);
  EXPECT_NEAR(1.02f, boat->_pitchTarget, 1e-6f);
  EXPECT_NEAR((0.9f * 0.2f + 0.1f * 0.64f) * 0.15f, boat->_engineSound->getVolume(), 1e-6f);
  EXPECT_NEAR(0.9f * 0.8f + 0.1f * 1.02f, boat->_engineSound->getPitch(), 1e-6f);
  // At full speed: 0.88 and 1.34, reached by the smoothing.
  boat->useAnalog = false;
  boat->_currMaxSpeed = 80;
  step(150);
  EXPECT_NEAR(0.88f, boat->_volumeTarget, 1e-6f);
  EXPECT_NEAR(1.34f, boat->_pitchTarget, 1e-6f);
  EXPECT_NEAR(0.88f * 0.15f, boat->_engineSound->getVolume(), 1e-5f);
  EXPECT_NEAR(1.34f, boat->_engineSound->getPitch(), 1e-5f);

  // Airborne while the gravity is on; its first frame off is the landing.
  gravity->gravity = 1;
  step(3);
  EXPECT_TRUE(boat->_airborne);
  EXPECT_EQ(0.8f, boat->_volumeTarget);
  EXPECT_EQ(2, boat->_pitchTarget);
  EXPECT_EQ(1, ambient()->soundCount()) << "no splash in the air";
  gravity->gravity = 0;
  step(3);
  EXPECT_FALSE(boat->_airborne);
  ASSERT_EQ(2, ambient()->soundCount()) << "one splash";
  EXPECT_STREQ("objects\\\\motorowka\\\\splash.wav", ambient()->soundAt(1)->getSample()->getName().c_str());
  EXPECT_NEAR(0.7f, ambient()->soundAt(1)->getVolume(), 1e-6f);

  // "stopEngine" silences the engine for good.
  const eRef<eMsg> stop = new eMsg(eString("stopEngine"));
  boat->handleMessage(stop);
  EXPECT_EQ(0, boat->_engineSound->getVolume());
  step();
  EXPECT_EQ(0, boat->_engineSound->getVolume());
}

}  // namespace
