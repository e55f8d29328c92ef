// The swamp ride on a trough built beside the test level: the slope normal
// and the floor's pull, the speed limit on level ground, climbing a side
// (wall mode only) and its bend, the steering delay with "steeringOK",
// ground normals with no upright part, a ride back down from a side, the
// mode's own hull and its script interface.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collision/ALBox.h"
#include "collision/HullShapes.h"
#include "core/lang/EnumMsg.h"
#include "game/hero/Swamp.h"
#include "render/Material.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/game/hero/physics_fixture.h"

namespace {

constexpr uint32_t kSwampWall = 0x40000005;
constexpr float kSwampSide = 0.70710677f;  // the sides' normal: 45 degrees

// A surface of one physics property with a STATIC box around it.
void addSwampSurface(eGroup* parent, const char* name, const std::vector<Triangle>& triangles, uint32_t pp) {
  eTriMesh* mesh = new eTriMesh;
  mesh->setName(eString(name));
  mesh->setGeoSet(triangleSet(triangles));
  eMaterial* material = new eMaterial(nullptr);
  material->_surface.pp = pp;
  mesh->setMaterial(material);
  parent->attachChild(mesh, -1);
  ePoint3 lo = triangles[0][0], hi = lo;
  for (const Triangle& t : triangles)
    for (const ePoint3& p : t) {
      lo = pointMin(lo, p);
      hi = pointMax(hi, p);
    }
  new eALBox(mesh, eBox3{lo, hi});
}

// Two triangles over the corners a, b, c, d in order around.
std::vector<Triangle> swampQuad(const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePoint3& d) {
  return {{a, b, c}, {a, c, d}};
}

class SwampTest : public PhysicsWorldTest {
 protected:
  // The trough along +y from y 300 to 1900: a SWAMP_FLOOR 200 wide at z 1
  // (x 900..1100) between SWAMP_WALL sides rising at 45 degrees to z 201
  // (x 700 and 1300); beside it a SWAMP_FLOOR ramp rising 20 degrees
  // toward +x (x 300..500, y 1500..1700).
  void SetUp() override {
    PhysicsWorldTest::SetUp();
    eGroup* root = level->root;
    addSwampSurface(root, "swampFloor",
                    swampQuad({900, 300, 1}, {1100, 300, 1}, {1100, 1900, 1}, {900, 1900, 1}),
                    eSwampRidePhysics::kSwampFloor);
    addSwampSurface(root, "swampLeft", swampQuad({700, 300, 201}, {900, 300, 1}, {900, 1900, 1}, {700, 1900, 201}),
                    kSwampWall);
    addSwampSurface(root, "swampRight",
                    swampQuad({1100, 300, 1}, {1300, 300, 201}, {1300, 1900, 201}, {1100, 1900, 1}), kSwampWall);
    const float rise = 1 + 200 * std::tan(20 * float(M_PI) / 180);
    addSwampSurface(root, "swampRamp", swampQuad({300, 1500, 1}, {500, 1500, rise}, {500, 1700, rise}, {300, 1700, 1}),
                    eSwampRidePhysics::kSwampFloor);
  }
  // The hero with the swamp mode "ctrl" at p, facing +y; lines add props.
  eSwampRidePhysics* makeRider(const ePoint3& p, const std::string& lines = "") {
    makeHero("  gadget ePadGadget pad\n  gadget eSwampRidePhysics ctrl\n" + lines, p);
    rider = static_cast<eSwampRidePhysics*>(hero->findGadget(&eSwampRidePhysics::typeInfo));
    turnHero(180);
    return rider;
  }
  // One motion step of a frame from p with the velocity v (a frame's worth).
  ePoint3 rideStep(const ePoint3& p, const ePoint3& v) {
    placeHero(p);
    history()->setVelocity(v);
    rider->_deltaTime = 1;
    rider->_oldSRP = rider->_newSRP = hero->getLocal();
    return rider->computeMotion();
  }

  eSwampRidePhysics* rider = nullptr;  // held by the script
};

TEST_F(SwampTest, LevelGroundRaisesTheSpeedWithinItsBoundsAndFlatGroundPullsNowhere) {
  makeRider(ePoint3(1000, 400, 1));
  const struct {
    float speed, expected;
  } cases[] = {{80, 82}, {97.9f, 99.9f}, {99, 100}, {100, 100}, {20, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    rider->_speed = c.speed;
    rider->_slopeNormal = ePoint3(0.3f, 0, 0.954f);
    // Far faster than the limit: the step is the limit.
    const ePoint3 m = rideStep(ePoint3(1000, 400, 1), ePoint3(0, 200, 0));
    EXPECT_NEAR(c.expected, rider->_speed, 1e-4f);
    EXPECT_EQ(ePoint3(0, 0, 1), rider->_slopeNormal) << "flat ground: straight up";
    EXPECT_EQ(0, m.x) << "nothing pushes across the motion";
    EXPECT_NEAR(c.expected, m.y, 1e-3f);
    EXPECT_EQ(0, m.z);
    EXPECT_EQ(0, rider->_climbTime);
  }
  // Slower than the limit: the velocity with the forward push of 1.
  rider->_speed = 80;
  EXPECT_TRUE(rideStep(ePoint3(1000, 400, 1), ePoint3(0, 30, 0)).nearlyEquals(ePoint3(0, 31, 0), 1e-4f));
  EXPECT_TRUE(history()->getVelocity().nearlyEquals(ePoint3(0, 31, 0), 1e-4f));
}

TEST_F(SwampTest, ClimbingASideCostsSpeedAndBendsTheMotionInWallModeOnly) {
  makeRider(ePoint3(1200, 400, 101));
  // On the right side (normal (-0.707, 0, 0.707)): c = -0.707 u.x.
  const struct {
    float ux;
    bool climbing;
  } cases[] = {{0.11f, false}, {0.12f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ux);
    rider->_speed = 80;
    rider->_climbTime = 0;
    const ePoint3 v = ePoint3(c.ux, std::sqrt(1 - c.ux * c.ux), 0) * 30;
    rideStep(ePoint3(1200, 400, 101), v);
    EXPECT_NEAR(c.climbing ? 80 - 1 / kSwampSide : 80 + 2 / kSwampSide, rider->_speed, 1e-3f);
    EXPECT_NEAR(c.climbing ? 0.01f : 0, rider->_climbTime, 1e-7f);
  }
  // Climbing on: 0.01 more bend and 1 / n.z less speed every frame.
  for (int32_t k = 2; k <= 4; ++k) {
    rideStep(ePoint3(1200, 400, 101), ePoint3(0.6f, 0.8f, 0) * 30);
    EXPECT_NEAR(0.01f * float(k), rider->_climbTime, 1e-6f);
    EXPECT_NEAR(80 - float(k) / kSwampSide, rider->_speed, 1e-3f);
  }
  // The bend: straight up the side at a climb time of 1 turns the motion
  // along the channel; only the floor's and steering forces remain across.
  rider->_climbTime = 0.99f;
  rider->_slopeNormal = ePoint3(-kSwampSide, 0, kSwampSide);
  rider->_wallInertia = 0;
  rider->_turningInertia = 0;
  rider->_forwardInertia = 0;
  const ePoint3 m = rideStep(ePoint3(1200, 400, 101), ePoint3(0.6f, 0.8f, 0) * 30);
  EXPECT_NEAR(0, m.x, 1e-4f) << "the climb's part across the channel is gone";
  EXPECT_NEAR(30, m.y, 1e-3f) << "its length kept";

  // A climbing ramp of swamp floor is floor mode: no change.
  rider->_speed = 80;
  rider->_climbTime = 0.5f;
  rideStep(ePoint3(350, 1600, 1 + 50 * std::tan(20 * float(M_PI) / 180)), ePoint3(30, 0, 0));
  EXPECT_EQ(80, rider->_speed);
  EXPECT_EQ(0.5f, rider->_climbTime);
}

TEST_F(SwampTest, TheStickSteersOnlyAfterTheDelay) {
  ScriptedPad stick({{0, 1, 0, 0, 0, 0}});
  pad = &stick;
  makeRider(ePoint3(1000, 400, 1), "  prop ctrl.noSteeringTime = 2\n");
  EXPECT_FALSE(rider->status(eString("steeringOK"), nullptr));
  history()->setVelocity(ePoint3(0, 30, 0));
  for (int32_t i = 1; i <= 3; ++i) {
    step();
    EXPECT_NEAR(1000, hero->getLocal().position.x, 1e-3f) << "the stick to the right is not heard yet: " << frame;
  }
  EXPECT_EQ("steeringOK@3", events("steeringOK"));
  EXPECT_TRUE(rider->status(eString("steeringOK"), nullptr));
  step();
  EXPECT_GT(std::fabs(hero->getLocal().position.x - 1000), 0.5f) << "steered";
  EXPECT_NEAR(1, hero->getLocal().position.z, 1e-3f) << "on the floor";
  EXPECT_EQ(eSwampRidePhysics::kSwampFloor, history()->getGroundType());

  // A delay of 0: steering right after the next frame.
  rider->_steeringDelay = 0;
  rider->_steeringOn = false;
  clearEvents();
  step();
  EXPECT_EQ("steeringOK@" + std::to_string(frame), events("steeringOK"));
  // The delay counts the frame's own step: a frame of 5 still counts 5.
  rider->_steeringDelay = 4;
  rider->_steeringOn = false;
  rider->_deltaTime = 5;
  rider->_oldSRP = rider->_newSRP = hero->getLocal();
  rider->computeMotion();
  EXPECT_EQ(-1, rider->_steeringDelay);
  EXPECT_EQ(3, rider->_deltaTime) << "the motion's step is held to 3";
}

TEST_F(SwampTest, GroundWithNoUprightPartLeavesTheSpeedWithinBounds) {
  makeRider(ePoint3(2500, 0, 0));  // over the void: the query keeps the last normal
  const struct {
    ePoint3 normal;
    float speed;
  } cases[] = {{{0, 1, 0}, 100}, {{0, -1, 0}, 30}, {{0, -1, 1e-30f}, 30}, {{0, -1, -1e-30f}, 100}};
  for (const auto& c : cases) {
    rider->_speed = 80;
    rider->_tia._groundNormal = c.normal;
    const ePoint3 m = rideStep(ePoint3(2500, 0, 0), ePoint3(0, 30, 0));
    EXPECT_EQ(c.speed, rider->_speed) << c.normal.y << " " << c.normal.z;
    EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.z));
    const eQuat& q = rider->_newSRP.rotation;
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
  }
  // A step of 0 or less moves nothing.
  for (float dt : {0.0f, -1.0f}) {
    rider->_deltaTime = dt;
    rider->_oldSRP = hero->getLocal();
    EXPECT_EQ(ePoint3(), rider->computeMotion());
    EXPECT_EQ(rider->_oldSRP, rider->_newSRP);
  }
}

TEST_F(SwampTest, TheSlopeBringsTheRiderDownFromASideOntoTheFloor) {
  makeRider(ePoint3(1200, 350, 101));
  // Its own hull: the actor had none.
  const eHShape* hull = static_cast<const eHShape*>(hero->findNodeByType(&eHShape::typeInfo));
  ASSERT_NE(nullptr, hull);
  EXPECT_EQ(70, hull->getSectionHeight(0));
  EXPECT_EQ(15, hull->getSectionHeight(1));
  EXPECT_EQ(20, hull->getSectionHeight(2));
  EXPECT_EQ(50, hull->getSectionUpperRadius(1));
  EXPECT_EQ(0, hull->getSectionLowerRadius(0));

  history()->setVelocity(ePoint3(0, 30, 0));
  int32_t onFloor = 0;
  float lastY = hero->getLocal().position.y;
  for (int32_t i = 0; i < 30; ++i) {
    step();
    const ePoint3 p = hero->getLocal().position;
    EXPECT_GT(p.y, lastY) << frame;
    lastY = p.y;
    EXPECT_GT(p.x, 700);
    EXPECT_LT(p.x, 1300);
    // On the surface under it: the floor at 1, the sides at 45 degrees.
    const float groundZ = p.x > 1100 ? 1 + (p.x - 1100) : p.x < 900 ? 1 + (900 - p.x) : 1;
    EXPECT_NEAR(groundZ, p.z, 0.5f) << frame;
    EXPECT_GE(rider->_speed, 30);
    EXPECT_LE(rider->_speed, 100);
    if (!onFloor && history()->getGroundType() == eSwampRidePhysics::kSwampFloor) onFloor = frame;
  }
  EXPECT_GT(onFloor, 0) << "down on the floor";
  EXPECT_LT(hero->getLocal().position.x, 1100);
}

class SwampDeclarations : public eEnumMsg {
 public:
  void enumName(const char* n) override { text += std::string("N:") + n + " "; }
  void enumStatus(const char* n, const eTypeInfo*) override { text += std::string("S:") + n + " "; }
  void enumEvent(const char* n, const eTypeInfo*) override { text += std::string("E:") + n + " "; }
  void enumStringProperty(const char* n, const eTypeInfo*, bool) override { text += std::string("V:") + n + " "; }
  std::string text;
};

TEST_F(SwampTest, TheScriptInterfaceAndTheStateValues) {
  SwampDeclarations declared;
  EXPECT_EQ(-1, eSwampRidePhysics::typeInfo.dispatcher(nullptr, &declared));
  EXPECT_EQ(
      "V:ctrl.turningInertia V:ctrl.forwardInertia V:ctrl.floorInertia V:ctrl.wallInertia V:ctrl.maximumV "
      "V:ctrl.minimumV V:ctrl.noSteeringTime N:ctrl S:steeringOK E:steeringOK N:env S:moveOnTheWall N:ctrl ",
      declared.text);
  EXPECT_EQ(&ePhysics::typeInfo, eSwampRidePhysics::typeInfo.parent);
  makeRider(ePoint3(1000, 400, 1),
            "  prop ctrl.turningInertia = 1.5\n  prop ctrl.forwardInertia = 2\n  prop ctrl.floorInertia = 4\n"
            "  prop ctrl.wallInertia = 5\n  prop ctrl.maximumV = 90\n  prop ctrl.minimumV = 10\n");
  EXPECT_EQ(1.5f, rider->_turningInertia);
  EXPECT_EQ(2, rider->_forwardInertia);
  EXPECT_EQ(4, rider->_floorInertia);
  EXPECT_EQ(5, rider->_wallInertia);
  EXPECT_EQ(90, rider->_maximumSpeed);
  EXPECT_EQ(10, rider->_minimumSpeed);
  EXPECT_EQ(0, rider->_steeringDelay);
  EXPECT_EQ(80, rider->_speed);
  EXPECT_EQ(ePoint3(0, 0, 1), rider->_slopeNormal);
  const eRef<eMsg> reset = new eMsg(eString("discardRollPitch"));
  EXPECT_EQ(1, rider->handleMessage(reset)) << "the frame's messages";
}

}  // namespace
