// The drifting raft: its spline at begin, the speed ramp of "start", the
// steering along the spline and its walk past tagged knots to the end, the
// bounce off an obstacle, the explosion's spin, "stop" and "start", the
// hand-over to the plain floating object and the saved restart state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "anim/BezierSplineNode.h"
#include "anim/Spline.h"
#include "collision/ALBox.h"
#include "collision/IsectAction.h"
#include "core/lang/Values.h"
#include "core/math/Quat.h"
#include "game/npc/FloatObject.h"
#include "jix/Float.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "tests/game/npc/float_fixture.h"

namespace {

const char kRaftScript[] =
    "?actor Raft {\n"
    "  gadget eFloatCtrlObject raft gadget Float hits gadget Float ends\n"
    "  when raft.collision() hits.inc\n"
    "  when raft.endOfSpline() ends.inc\n"
    "  default state Idle { }\n"
    "}\n";

// A straight spline from a to b with knots tagged "start", "mid", "finish",
// handles a third of each segment in.
eBezierSplineNode* raftTrack(eGroup* parent, const ePoint3& a, const ePoint3& b) {
  eRef<eSpline3D> s = new eSpline3D;
  const ePoint3 third = (b - a) * (1.0f / 6);
  const char* tags[] = {"start", "mid", "finish"};
  for (int32_t i = 0; i < 3; ++i) {
    const ePoint3 p = a + (b - a) * (0.5f * float(i));
    s->addKnot(p, p - third, p + third, eString(tags[i]));
  }
  eBezierSplineNode* node = new eBezierSplineNode;
  node->setName(eString("river"));
  node->_splines.append(s);
  parent->attachChild(node, -1);
  return node;
}

}  // namespace

class RaftTest : public FloatSceneTest {
 protected:
  // A raft at local at in the water frame, with a spline along x through
  // the frame's origin (world (1000, 0, 100)) 2000 long.
  void makeRaft(const ePoint3& at = ePoint3()) {
    raftTrack(water, ePoint3(1000, 0, 100), ePoint3(3000, 0, 100));
    actor = makeFloating("raft1", kRaftScript, at);
    raft = gadgetOf<eFloatCtrlObject>(actor);
    ASSERT_NE(nullptr, raft);
    hits = floatOf(actor, "hits");
    ends = floatOf(actor, "ends");
    ASSERT_TRUE(hits && ends);
    place(hero, ePoint3(-5000, 0, 0));
  }
  bool status(const char* name, eObject* argument = nullptr) { return raft->status(eString(name), argument); }
  // A rock (a collision sphere of that radius) at p, which the raft's box
  // overlaps from now on.
  void placeRock(const ePoint3& p, float radius) {
    eTransform* rock = new eTransform(eString("rock"), scene.get());
    place(rock, p);
    eSphNode* ball = new eSphNode;
    ball->_radius = radius;
    ball->_noCollide = 0;
    rock->attachChild(ball, -1);
    eRef<eALBox> box = new eALBox;
    box->_overlaps.append(rock);
    actor->setALBox(box);
  }
  // The raft's box lets go of the rock (its overlap list holds plain nodes).
  void removeRock() {
    actor->getALBox()->_overlaps.clear();
    actor->setALBox(nullptr);
  }

  Actor* actor = nullptr;
  eFloatCtrlObject* raft = nullptr;
  Float* hits = nullptr;
  Float* ends = nullptr;
};

TEST_F(RaftTest, ARaftWithoutASplineIsFatal) {
  EXPECT_DEATH(makeFloating("raft1", kRaftScript), "Cannot find spline attached to actor raft1");
}

TEST_F(RaftTest, BeginFindsTheSplineAndARestartBeforeAnyCommitSetsItMoving) {
  makeRaft();
  EXPECT_TRUE(raft->_spline);
  EXPECT_EQ(eIsectAction::NO_CAMERA, actor->_noCollide & eIsectAction::NO_CAMERA);
  EXPECT_TRUE(status("floatIsEnable"));
  EXPECT_FALSE(status("isOnRaft"));
  // The fixture restarted the actor as a level load does.
  EXPECT_TRUE(raft->_moving) << "the begin copies say moving";
  EXPECT_FLOAT_EQ(0.995f, raft->_spinDamping);
  EXPECT_NEAR(-1, raft->_lean.y, 1e-6f) << "(0, -1, 0) in the actor's world rotation";
}

TEST_F(RaftTest, StartRampsTheSpeedToTwentyInSixtySevenTicksAndTheWalkPassesTheTaggedKnotsToTheEnd) {
  makeRaft();
  EXPECT_EQ(1, tell(raft, "forceFloat"));
  EXPECT_EQ(1, tell(raft, "start"));
  frames(66);
  EXPECT_LT(raft->_speed, 20);
  EXPECT_NEAR(19.8f, raft->_speed, 1e-3f);
  frames(1);
  EXPECT_EQ(20, raft->_speed);
  EXPECT_GT(actor->_local.position.x, 0) << "down the spline";
  eRef<eString2> mid = new eString2(eString("mid"));
  bool passedMid = false;
  int32_t ticks = 67;
  while (ends->_value == 0 && ticks < 400) {
    frames(1);
    ++ticks;
    passedMid = passedMid || status("isAtNavi", mid);
    ASSERT_GE(raft->_parameter, raft->_previousParameter);
  }
  EXPECT_TRUE(passedMid);
  EXPECT_EQ(1, ends->_value);
  EXPECT_GT(actor->_local.position.x + 1000, 2900);
  frames(1);
  EXPECT_EQ(2, ends->_value) << "again in every tick past the end";
  EXPECT_EQ(0, hits->_value);
}

TEST_F(RaftTest, ExplodeSpinsAtMinusFifteenDecayingUntilHalfADegreeThenKeepsTurning) {
  makeRaft();
  tell(raft, "forceFloat");
  EXPECT_EQ(1, tell(raft, "explode"));
  float expected = -15;
  int32_t n = 0;
  while (std::fabs(expected) > 0.5f) {
    frames(1);
    expected *= 0.98f;
    ++n;
    ASSERT_FLOAT_EQ(expected, raft->_spinSpeed) << "tick " << n;
  }
  EXPECT_EQ(169, n);
  frames(5);
  EXPECT_FLOAT_EQ(expected, raft->_spinSpeed) << "constant below 0.5";
  EXPECT_LT(raft->_spinAngle, -700);
}

TEST_F(RaftTest, AnObstacleTurnsTheRaftStraightTowardTheSplinePointWithASpin) {
  makeRaft(ePoint3(0, 100, 0));
  placeRock(ePoint3(1000, 250, 100), 100);
  tell(raft, "forceFloat");
  frames(1);
  EXPECT_EQ(1, hits->_value);
  EXPECT_NEAR(0, raft->_velocity.x, 1e-6f);
  EXPECT_NEAR(-1, raft->_velocity.y, 1e-6f);
  EXPECT_NEAR(-2, raft->_lean.x, 1e-6f);
  EXPECT_NEAR(0, raft->_lean.y, 1e-6f);
  EXPECT_FLOAT_EQ(-4 * 0.995f, raft->_spinSpeed) << "-4 for a raft right of the spline, damped once";
  EXPECT_FLOAT_EQ(0.995f, raft->_spinDamping);
  // Aligning skips the query.
  tell(raft, "startAlign");
  frames(1);
  EXPECT_EQ(1, hits->_value);
  removeRock();
}

TEST_F(RaftTest, StopThenStartClearsVelocitySpeedAndDriftAndKeepsTheLean) {
  makeRaft();
  tell(raft, "forceFloat");
  tell(raft, "start");
  frames(10);
  ASSERT_GT(raft->_speed, 0);
  EXPECT_EQ(1, tell(raft, "stop"));
  EXPECT_FALSE(raft->_moving || raft->_forced);
  EXPECT_TRUE(raft->_slow);
  const ePoint3 lean = raft->_lean;
  EXPECT_EQ(1, tell(raft, "start"));
  EXPECT_EQ(0, raft->_speed);
  EXPECT_EQ(0, raft->_velocity.length());
  EXPECT_EQ(0, raft->_drift.length());
  EXPECT_EQ(lean.y, raft->_lean.y);
  EXPECT_TRUE(raft->_moving);
  EXPECT_FALSE(raft->_slow);
}

TEST_F(RaftTest, WithFloatingDisabledItIsTheFloatingObjectAndEnabledEveryLandingSinksDeep) {
  makeRaft();
  place(hero, ePoint3(1000, 0, 100));
  EXPECT_EQ(1, tell(raft, "disableFloat"));
  EXPECT_FALSE(status("floatIsEnable"));
  tellFloat(raft, "tovik_stepped_onto", 6);
  EXPECT_TRUE(status("isOnRaft"));
  frames(3);
  EXPECT_FALSE(raft->_sinking) << "factor 0.6: lean only";
  EXPECT_EQ(0, actor->_local.position.z);
  EXPECT_EQ(1, tell(raft, "enableFloat"));
  frames(1);
  EXPECT_TRUE(raft->_sinking) << "every landing sinks";
  EXPECT_EQ(120, raft->_waveDuration);
  while (!raft->_settled) frames(1);
  EXPECT_NEAR(-18, actor->_local.position.z, 1e-3f) << "deep below the rest height";
}

TEST_F(RaftTest, RestartPutsBackTheCommittedState) {
  makeRaft();
  tell(raft, "forceFloat");
  tell(raft, "start");
  frames(20);
  scene->commit();
  const float x = actor->_local.position.x;
  const float parameter = raft->_parameter;
  ASSERT_GT(x, 0);
  tell(raft, "stop");
  tell(raft, "slow");
  tell(raft, "disableFloat");
  frames(5);
  raft->restart();
  EXPECT_EQ(x, actor->_local.position.x);
  EXPECT_EQ(parameter, raft->_parameter);
  EXPECT_TRUE(raft->_moving && raft->_forced && raft->_floatEnabled);
  EXPECT_FALSE(raft->_slow);
}

TEST_F(RaftTest, WithoutAHeroOrOnceItsSplineIsGoneTheRaftKeepsStill) {
  makeRaft();
  tell(raft, "forceFloat");
  tell(raft, "start");
  frames(5);
  const ePoint3 at = actor->_local.position;
  ASSERT_GT(at.x, 0);
  reportedHero = nullptr;
  frames(3);
  EXPECT_EQ(at, actor->_local.position) << "no hero";
  EXPECT_FLOAT_EQ(1.5f, raft->_speed) << "and no time passes for it";

  // The spline is not the raft's to keep: once it leaves the scene the
  // raft stays where it is.
  reportedHero = hero;
  eNode* river = water->findNodeByName(eString("river"));
  ASSERT_NE(nullptr, river);
  river->detachFromParent();
  EXPECT_FALSE(raft->_spline);
  frames(3);
  EXPECT_EQ(at, actor->_local.position);
  const eRef<eString2> start = new eString2(eString("start"));
  EXPECT_FALSE(status("isAtNavi", start));
}

namespace {

// A collision primitive as the queries see it, far from any query.
class RaftFarPrimitive : public eQueryGadget {
 public:
  explicit RaftFarPrimitive(bool heroResponse) : _heroResponse(heroResponse) {}
  void getPosition(ePoint3& out) override { out = ePoint3(1e5f, 0, 0); }
  float getRadius() override { return 1; }
  float getHeight() override { return 1; }
  bool getHeroResponse() override { return _heroResponse; }
  bool canStandOn() override { return false; }
  void markHit(int32_t) override {}
  eTriMesh* getMesh() override { return nullptr; }
  bool _heroResponse;
};

}  // namespace

TEST_F(RaftTest, ObstacleQueryCountsHeroPrimitivesWithoutAShapeTestAndSkipsWater) {
  for (const bool response : {true, false}) {
    eFloatIASph query(180, ePoint3());
    RaftFarPrimitive primitive(response);
    EXPECT_EQ(0, query.visitCollisionSphere(&primitive)) << "the query goes on";
    EXPECT_EQ(response, query._hitNow) << "sphere, hero response " << response;
    query._hitNow = false;
    EXPECT_EQ(0, query.visitCollisionCylinder(&primitive));
    EXPECT_EQ(response, query._hitNow) << "cylinder, hero response " << response;
  }
  eRef<eMaterial> water = new eMaterial;
  water->_surface.pp = PP_WATER;
  eRef<eMaterial> stone = new eMaterial;
  eTriMesh* pond = new eTriMesh(eString("pond"), scene.get(), water, eBox3{{-1, -1, -1}, {1, 1, 1}});
  eTriMesh* bank = new eTriMesh(eString("bank"), scene.get(), stone, eBox3{{-1, -1, -1}, {1, 1, 1}});
  pond->_noCollide = bank->_noCollide = 0;
  eFloatIASph query(180, ePoint3());
  EXPECT_EQ(1, query.skipMesh(pond));
  EXPECT_EQ(0, query.skipMesh(bank));
  bank->_noCollide = 255;
  EXPECT_NE(0, query.skipMesh(bank)) << "the general node filter";
}

namespace {

// The raft's reviewed drift: 600 ticks down the straight spline, started 40
// off its line, past one rock beside it. Every 50 ticks: tick, local x, y,
// z, the parameter, the speed, the spin angle and the hits so far. The one
// hit (tick 58) turns the raft toward the spline point and leaves a lean of
// about -2 in x that no hero replaces: its side push carries the raft on
// across the line and away, turning at the kept spin of about 0.5 degrees a
// tick; the parameter reaches the end at tick 225 and stays there.
const char kRaftGoldenDrift[] =
    "50,382.500,40.000,0.000,0.19219,15.000,0.000,0\n"
    "100,816.107,-738.104,-0.000,0.40938,20.000,-155.115,1\n"
    "150,1289.564,-1618.920,-0.000,0.64531,20.000,-298.078,1\n"
    "200,1763.996,-2499.210,-0.000,0.88281,20.000,-409.348,1\n"
    "250,2238.435,-3379.496,-0.000,1.00000,20.000,-495.951,1\n"
    "300,2712.873,-4259.784,-0.000,1.00000,20.000,-563.355,1\n"
    "350,3187.312,-5140.082,-0.000,1.00000,20.000,-615.816,1\n"
    "400,3661.750,-6020.379,-0.000,1.00000,20.000,-656.648,1\n"
    "450,4136.188,-6900.677,-0.000,1.00000,20.000,-688.427,1\n"
    "500,4610.627,-7780.975,-0.000,1.00000,20.000,-714.067,1\n"
    "550,5085.065,-8661.260,-0.000,1.00000,20.000,-739.048,1\n"
    "600,5559.504,-9541.533,-0.000,1.00000,20.000,-764.030,1\n";

}  // namespace

TEST_F(RaftTest, GoldenDriftPastARock) {
  makeRaft(ePoint3(0, 40, 0));
  placeRock(ePoint3(1700, 150, 100), 60);
  tell(raft, "forceFloat");
  tell(raft, "start");
  std::string csv;
  int32_t firstHit = 0, firstEnd = 0;
  for (int32_t tick = 1; tick <= 600; ++tick) {
    frames(1);
    if (!firstHit && hits->_value > 0) firstHit = tick;
    if (!firstEnd && ends->_value > 0) firstEnd = tick;
    if (tick % 50) continue;
    char row[160];
    const ePoint3 p = actor->_local.position;
    std::snprintf(row, sizeof row, "%d,%.3f,%.3f,%.3f,%.5f,%.3f,%.3f,%d\n", tick, double(p.x), double(p.y), double(p.z),
                  double(raft->_parameter), double(raft->_speed), double(raft->_spinAngle), int32_t(hits->_value));
    csv += row;
  }
  EXPECT_EQ(58, firstHit);
  EXPECT_EQ(225, firstEnd);
  EXPECT_EQ(376, ends->_value) << "in every tick from the first";
  // Compared field by field, within a part in 1e5 of each value's size.
  auto fields = [](std::string text) {
    for (char& c : text)
      if (c == ',' || c == '\n') c = ' ';
    std::istringstream in(text);
    std::vector<float> out;
    for (float v; in >> v;) out.push_back(v);
    return out;
  };
  const std::vector<float> want = fields(kRaftGoldenDrift), got = fields(csv);
  ASSERT_EQ(want.size(), got.size()) << csv;
  for (size_t i = 0; i < want.size(); ++i)
    ASSERT_NEAR(want[i], got[i], 1e-5f * std::max(100.0f, std::fabs(want[i]))) << "field " << i << "\n" << csv;
  removeRock();
}
