// The ledge-hanging mode: the pose at the grab point as the ledge's parent
// transform places it, the camera's fixed point, the hanging frames that a
// moving ledge carries and pushes never move, the path test's probes, and the
// jump at the platform's ledge that now hangs.
#include <gtest/gtest.h>

#include <string>

#include "collision/ALBox.h"
#include "collision/CollisionStats.h"
#include "core/lang/Msg.h"
#include "game/camera/CameraTarget.h"
#include "game/hero/EdgeHang.h"
#include "scene/ShapeNodes.h"
#include "scene/Transform.h"
#include "tests/game/hero/jump_fixture.h"

class EdgeHangTest : public JumpWorldTest {
 protected:
  // The platform's edge facing the floor (x 1700, z 60, y -1000..-600) as a
  // ledge node with its box, under a transform the test may move.
  void makeLedge() {
    holder = new eTransform(eString("edgeHangHolder"), level->root);
    ledge = new eGeoEdge;
    ledge->setName(eString("ledge"));
    ledge->_noCollide = 0;
    ledge->_points = new eGeoArray<ePoint4>(2);
    ledge->_points->data[0] = ePoint4(ePoint3(1700, -1000, 60), 1);
    ledge->_points->data[1] = ePoint4(ePoint3(1700, -600, 60), 1);
    holder->attachChild(ledge, -1);
    new eALBox(ledge, eBox3{{1700, -1000, 60}, {1700, -600, 60}});
  }
  // The hero at p with the hanging mode ("ctrl") in the state Hang, which
  // "toHang" enters and "toIdle" leaves; lines go in the root, hangLines in
  // Hang.
  eEdgePhysics* makeHanger(const ePoint3& p, const std::string& lines, const std::string& hangLines) {
    makeHero("  gadget ePadGadget pad\n  gadget eGravity gravity\n" + lines +
                 "  when world.toHang() shift Hang\n  when world.toIdle() shift Idle\n"
                 "  state Hang {\n    gadget eEdgePhysics ctrl\n" +
                 hangLines + "  }\n",
             p);
    edge = static_cast<eEdgePhysics*>(hero->findGadget(&eEdgePhysics::typeInfo));
    camera = static_cast<eCameraTarget*>(hero->findGadget(&eCameraTarget::typeInfo));
    return edge;
  }
  void tell(const char* name) {
    const eRef<eMsg> m = new eMsg(eString(name));
    hero->handleMessage(m);
  }
  // The ledge's record as the jump leaves it: the grab point in the
  // holder's space, the direction toward the hero.
  void recordGrab(const ePoint3& grab, const ePoint3& direction = ePoint3(-1, 0, 0)) {
    history()->setEdge(direction, grab, ePoint3(1700, -1000, 60), ePoint3(1700, -600, 60), ledge);
  }
  void moveHolder(const ePoint3& position, float yawDegrees = 0) {
    holder->_local.position = position;
    holder->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(yawDegrees)}.toQuat();
    holder->computeWorld();
    holder->markBoundDirty();
  }

  eTransform* holder = nullptr;  // held by the level
  eGeoEdge* ledge = nullptr;
  eEdgePhysics* edge = nullptr;  // held by the script
  eCameraTarget* camera = nullptr;
};

TEST_F(EdgeHangTest, ThePoseHangsDOutAndHBelowTheGrabPointFacingTheLedge) {
  makeLedge();
  makeHanger(ePoint3(1500, -800, 0), "  gadget eCameraTarget camera\n", "");
  const struct {
    const char* what;
    float d, H;
    ePoint3 holderAt;
    float holderYaw;
    ePoint3 grab;       // in the holder's space
    ePoint3 direction;  // world, toward the hero
    ePoint3 pose;
    ePoint3 facing;
  } cases[] = {
      {"d = H = 0: the grab point itself", 0, 0, {}, 0, {1700, -800, 60}, {-1, 0, 0}, {1700, -800, 60}, {1, 0, 0}},
      {"out along the direction, down by H", 40, 60, {}, 0, {1700, -800, 60}, {-1, 0, 0}, {1660, -800, 0}, {1, 0, 0}},
      {"the direction's height is left out", 40, 60, {}, 0, {1700, -800, 60}, {0, 3, 4}, {1700, -760, 0}, {0, -1, 0}},
      {"the grab point through the moved holder", 0, 10, {100, 20, 5}, 90, {10, 0, 0}, {-1, 0, 0}, {100, 10, -5},
       {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    edge->d = c.d;
    edge->H = c.H;
    moveHolder(c.holderAt, c.holderYaw);
    recordGrab(c.grab, c.direction);
    camera->clearFixedPoint();
    eQuat rotation = eQuat::identity();
    ePoint3 pose(1, 2, 3);
    edge->hangPlacement(1, rotation, pose);
    EXPECT_TRUE(pose.nearlyEquals(c.pose, 1e-3f)) << pose.x << " " << pose.y << " " << pose.z;
    EXPECT_TRUE(rotation.rotate(ePoint3(0, -1, 0)).nearlyEquals(c.facing, 1e-4f));
    EXPECT_FALSE(camera->_fixedPoint) << "mode 1 leaves the camera alone";
    // Mode 0: the camera only, the pose as it came.
    ePoint3 untouched(1, 2, 3);
    edge->hangPlacement(0, rotation, untouched);
    EXPECT_EQ(ePoint3(1, 2, 3), untouched);
    EXPECT_TRUE(camera->_fixedPoint);
    EXPECT_TRUE(camera->tracePoint.nearlyEquals(c.pose + rotation.rotate(ePoint3(0, -c.d, c.H)), 1e-3f));
  }
  // A ledge that died: nothing is placed, the camera is left alone.
  camera->clearFixedPoint();
  level->root->detachChild(holder);
  holder = nullptr;
  eQuat rotation = eQuat::identity();
  ePoint3 pose(1, 2, 3);
  edge->hangPlacement(2, rotation, pose);
  EXPECT_EQ(ePoint3(1, 2, 3), pose);
  EXPECT_FALSE(camera->_fixedPoint);
}

TEST_F(EdgeHangTest, TheHangingHeroFollowsAMovingLedgeAndPushesNeverMoveIt) {
  const struct {
    const char* what;
    bool camera;
    float d;
  } cases[] = {
      {"with a camera target, 40 out", true, 40},
      {"without a camera target", false, 40},
      {"pushed: the pose 20 inside the platform", true, -20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    frame = 0;
    makeLedge();
    makeHanger(ePoint3(1500, -800, 0), c.camera ? "  gadget eCameraTarget camera\n" : "",
               "    prop ctrl.hanging = on\n    prop ctrl.d = " + std::to_string(c.d) + "\n    prop ctrl.H = 60\n");
    recordGrab(ePoint3(1700, -800, 60));
    tell("toHang");
    ASSERT_TRUE(hero->isInState("Hang"));
    const ePoint3 grab(1700, -800, 60);
    if (c.camera) {
      EXPECT_TRUE(camera->_fixedPoint) << "entering the state";
      EXPECT_EQ(grab, camera->tracePoint);
    }
    step(3);
    const ePoint3 pose = grab + ePoint3(-c.d, 0, -60);
    EXPECT_TRUE(hero->getLocal().position.nearlyEquals(pose, 1e-3f));
    EXPECT_TRUE(facing().nearlyEquals(ePoint3(1, 0, 0), 1e-4f));
    EXPECT_EQ(ledge, history()->getGeoParent());
    EXPECT_FALSE(history()->_wallBlocked);
    // The ledge moves and turns under the hero: it is carried along.
    moveHolder(ePoint3(50, -30, 10), 90);
    step();
    // The record's direction is the world's: the facing does not turn.
    const ePoint3 movedGrab = holder->getWorld().transformPoint(grab);
    EXPECT_TRUE(hero->getLocal().position.nearlyEquals(movedGrab + ePoint3(-c.d, 0, -60), 1e-3f));
    if (c.camera) {
      EXPECT_TRUE(camera->tracePoint.nearlyEquals(movedGrab, 1e-3f));
    }
    tell("toIdle");
    if (c.camera) {
      EXPECT_FALSE(camera->_fixedPoint) << "leaving the state lets the camera go";
    }
  }
}

TEST_F(EdgeHangTest, WithoutHangingTheHeroDriftsAsASimplifiedJumpAndTheLedgeIsForgotten) {
  makeLedge();
  makeHanger(kOpenFloor, "", "");
  ASSERT_FALSE(edge->hanging);
  const struct {
    const char* what;
    eNode* ground;
    ePoint3 motion;
  } cases[] = {
      {"in the air: root motion and the velocity's drift", nullptr, {10, -3, 2}},
      {"on something: root motion only", ledge, {0, -3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    history()->setGeoParent(c.ground);
    history()->setVelocity(ePoint3(5, 0, 1));
    edge->_deltaTime = 2;
    edge->_oldSRP = edge->_newSRP = hero->getLocal();
    edge->_ctrlSRP = eSRP::identity();
    edge->_ctrlSRP.position = ePoint3(0, -3, 0);  // forward, in the hero's frame
    EXPECT_TRUE(edge->computeMotion().nearlyEquals(c.motion, 1e-4f));
  }
  recordGrab(ePoint3(1700, -800, 60));
  history()->setGeoParent(ledge);
  edge->_oldSRP = edge->_newSRP = hero->getLocal();
  edge->_motion = ePoint3();
  edge->collisionResponse();
  EXPECT_EQ(nullptr, history()->getGeoParent());
  EXPECT_EQ(nullptr, history()->_edgeNode.get());
}

TEST_F(EdgeHangTest, ThePathTestProbesOneToTenPointsNeverTheStart) {
  makeHanger(kOpenFloor, "", "");
  const struct {
    const char* what;
    ePoint3 start, target;
    int32_t probes;
    bool blocked;
  } cases[] = {
      {"5 away: the target only", kOpenFloor, kOpenFloor + ePoint3(5, 0, 0), 1, false},
      {"no way at all: the target", kOpenFloor, kOpenFloor, 1, false},
      {"15 away: 2 probes", kOpenFloor, kOpenFloor + ePoint3(9, 12, 40), 2, false},
      {"100 away: 10 probes", kOpenFloor, kOpenFloor + ePoint3(0, 100, 0), 10, false},
      {"250 away: 10 probes 25 apart", kOpenFloor, kOpenFloor + ePoint3(250, 0, 0), 10, false},
      // The wall on y = -400: 20 from the start, 45 from the first probe.
      {"against the wall at the start, away from it", {0, -380, 0}, {0, -130, 0}, 10, false},
      {"5 away from the start along the wall: 25 from it", {0, -380, 0}, {0, -375, 0}, 1, true},
      {"into the wall: no probe after the first that meets it", {0, -380, 0}, {0, -580, 0}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The hero's box there, with what it overlaps.
    placeHero(c.start);
    step();
    const int32_t before = collisionCounters.colliders;
    EXPECT_EQ(c.blocked, edge->edgePathBlocked(c.start, c.target));
    EXPECT_EQ(c.probes, collisionCounters.colliders - before);
    if (!c.blocked) {
      EXPECT_TRUE(edge->_tia._position.nearlyEquals(c.target, 1e-3f)) << "the last probe";
    }
  }
}

TEST_F(EdgeHangTest, TheLedgeJumpNowHangs) {
  makeLedge();
  makeHanger(ePoint3(1650, -800, 0),
             "  gadget eCameraTarget camera\n  when world.toJump() shift Jump\n"
             "  state Jump {\n    gadget eJumpPhysics ctrl\n    prop ctrl.edgeDetectorR = 40\n"
             "    prop ctrl.edgeDetectorY = 30\n    prop ctrl.edgeDetectorZ = 40\n    prop ctrl.rotInertia = 0\n"
             "    prop gravity.gravity = 1\n    prop gravity.initialVelocity = -10\n  }\n",
             "    prop ctrl.hanging = on\n    prop ctrl.d = 40\n    prop ctrl.H = 60\n");
  turnHero(-90);
  holdJumpStick(0, 1);
  tell("toJump");
  int32_t flagged = 0;
  // The hero's script enters the hanging state on the status "edge".
  step(8, [&](int32_t f) {
    if (!flagged && history()->status(eString("edge"), nullptr)) {
      flagged = f;
      tell("toHang");
    }
  });
  EXPECT_EQ(3, flagged);
  ASSERT_TRUE(hero->isInState("Hang"));
  const ePoint3 grab = history()->_edgePoints[0];
  EXPECT_NEAR(1700, grab.x, 1e-3f);
  EXPECT_NEAR(60, grab.z, 1e-3f);
  EXPECT_TRUE(hero->getLocal().position.nearlyEquals(grab + ePoint3(-40, 0, -60), 1e-3f));
  EXPECT_TRUE(facing().nearlyEquals(ePoint3(1, 0, 0), 1e-4f));
  EXPECT_EQ(grab, camera->tracePoint);
}
