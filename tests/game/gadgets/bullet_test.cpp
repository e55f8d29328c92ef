// Water bullets: the life time and the speed over it, the sweep's sub-steps
// and samples, what stops a flight and what it passes through, the start aim
// and the spline that must exist.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "collision/ALBox.h"
#include "render/SurfaceInfo.h"
#include "tests/anim/spline_fixtures.h"
#include "tests/game/gadgets/egg_fixture.h"

namespace {

// Counts the visits of the sweep; never hit.
class BulletCounter : public eNode {
 public:
  BulletCounter() : eNode(eString("counter"), nullptr) {}
  int32_t accept(eNodeVisitor*) override {
    ++visits;
    return 0;
  }
  int32_t visits = 0;
};

// A group that hears what its children pass up.
class BulletDebris : public eGroup {
 public:
  BulletDebris(eGroup* parent) : eGroup(eString("debris"), parent) {}
  int32_t handleMessage(eMsg* message) override {
    if (!heard.empty()) heard += ' ';
    heard += message->getName().c_str();
    return eGroup::handleMessage(message);
  }
  std::string heard;
};

using BulletTest = EggTest;

TEST_F(BulletTest, TheLifeTimeEndsAfterItsLastFrameAndTheSpeedRunsLinearly) {
  ThrowMailbox* actor = makeListener("shot", ePoint3(0, 0, 5000));
  eRef<eWaterBullet> bullet = new eWaterBullet;
  bullet->begin(actor, nullptr);
  EXPECT_EQ(eIsectAction::NO_OTHERS | eIsectAction::NO_CAMERA, actor->_noCollide & 0xFF);
  bullet->_liveTime = 50;
  tell(bullet, "start");
  for (frame = 1; frame <= 51; ++frame) {
    eggFrame(bullet);
    actor->computeWorld();
    if (frame == 26) {
      EXPECT_FLOAT_EQ(50, bullet->_speed) << "100 to 0 over 50 frames, after 25";
    }
  }
  EXPECT_EQ("", actor->joined({"finished"})) << "50 elapsed frames are not more than 50";
  EXPECT_TRUE(bullet->_flying);
  // Forward along -y: 100 + 98 + ... + 0.
  EXPECT_NEAR(-2550, actor->getWorld().position.y, 0.01f);
  eggFrame(bullet);
  EXPECT_EQ("finished@52", actor->joined({"finished"}));
  EXPECT_FALSE(bullet->_flying);
  EXPECT_NEAR(-2550, actor->getWorld().position.y, 0.01f);
}

TEST_F(BulletTest, TheSweepTakesASubStepForEach18RadiiUpToThree) {
  const struct {
    float distance, radius;
    int32_t steps;
  } rows[] = {
      {100, 40, 2}, {72, 40, 1}, {72.5f, 40, 2}, {144, 40, 2}, {145, 40, 3}, {10000, 40, 3},
      {0, 40, 1},   {100, 0, 1}, {100, -5, 1}, {1e38f, 1e-30f, 3}, {std::nanf(""), 40, 1},
  };
  for (const auto& row : rows) EXPECT_EQ(row.steps, bulletSubSteps(row.distance, row.radius)) << row.distance;

  // One sample more than sub-steps, a sub-step beyond the move.
  ThrowMailbox* actor = makeListener("swept", ePoint3(0, 0, 5000));
  eRef<eALBox> box = new eALBox;
  actor->setALBox(box);
  eRef<BulletCounter> counter = new BulletCounter;
  box->_overlaps.append(counter.get());
  eRef<eWaterBullet> bullet = new eWaterBullet;
  bullet->begin(actor, nullptr);
  for (const float radius : {40.0f, 0.0f}) {
    counter->visits = 0;
    bullet->_radius = radius;
    EXPECT_EQ(ePoint3(0, -100, 0), bullet->moveStep(ePoint3(0, 0, 5000), ePoint3(0, -100, 0)));
    EXPECT_EQ(radius > 0 ? 3 : 2, counter->visits) << radius;
  }
  box->_overlaps.clear();
  actor->setALBox(nullptr);
}

TEST_F(BulletTest, ContactsStopTheFlightEarWalkSurfacesDoNot) {
  const struct {
    const char* name;
    uint32_t pp;
    const char* events;
    const char* debris;  // what the block passed up: an ear-walk mesh is not even touched
  } rows[] = {
      {"wall", 0, "anyContact@4 finished@4", "touch"},
      {"glass", PP_DESTROYABLE, "anyContact@4 finished@4", "touch destroy"},
      {"ear", 3, "finished@32", ""},
  };
  float x = -1500;
  for (const auto& row : rows) {
    BulletDebris* debris = new BulletDebris(scene);
    level->addBlock(row.name, ePoint3(x - 100, -600, 400), ePoint3(x + 100, -400, 600), row.pp, debris);
    ThrowMailbox* actor = makeActor(row.name,
                                    "?actor BulletShot {\n  prop misc.sphere.radius = 300\n  gadget eWaterBullet shot\n"
                                    "  prop shot.endVelocity = 100\n  prop shot.liveTime = 30\n"
                                    "  default state Fly { }\n}\n",
                                    ePoint3(x, 0, 500));
    const int32_t start = frame;
    tell(actor, "start");
    step(40);
    std::string events;
    for (const std::string& heard : actor->heard) {
      const size_t at = heard.find('@');
      const std::string name = heard.substr(0, at);
      if (name != "anyContact" && name != "finished" && name != "actorContact") continue;
      events += (events.empty() ? "" : " ") + name + "@" + std::to_string(std::stoi(heard.substr(at + 1)) - start);
    }
    EXPECT_EQ(row.events, events) << row.name;
    EXPECT_EQ(row.debris, debris->heard) << row.name;
    x += 1500;
  }
}

TEST_F(BulletTest, TheStartAimTurnsTheBulletOnceTowardItsTarget) {
  ThrowMailbox* aimed = makeActor("mark", "?actor BulletMark {\n  gadget eWaterTarget aim\n  default state Idle { }\n}\n",
                                  ePoint3(1000, 0, 5000));
  ThrowMailbox* actor = makeListener("aimed", ePoint3(0, 0, 5000));
  eRef<eGloveBullet> bullet = new eGloveBullet;
  bullet->begin(actor, nullptr);
  bullet->_autoTargetingAtStart = true;
  bullet->_initialVelocity = bullet->_endVelocity = 100;
  tell(bullet, "aim_to", eggTargetOf(aimed));
  tell(bullet, "start");
  eggFrame(bullet);
  actor->computeWorld();
  EXPECT_NEAR(100, actor->getWorld().position.x, 0.05f);
  EXPECT_NEAR(0, actor->getWorld().position.y, 0.05f);
  EXPECT_NEAR(5000, actor->getWorld().position.z, 0.05f);
  EXPECT_TRUE(bullet->_aimedAtStart);
}

TEST_F(BulletTest, SplineModeNeedsItsSplineInTheScene) {
  EXPECT_DEATH(makeActor("loop", "?actor BulletLoop {\n  gadget eWaterBullet shot\n  prop shot.splineMode = on\n"
                                 "  default state Fly { }\n}\n", ePoint3()),
               "_spineMode is turned on. No spline named 'Circle01' found in scene. ");
}

// Along its spline the bullet starts at the parameter nearest to it (of 201
// samples), moves by its speed each frame, and from the end goes on from the
// start; a parameter at the start or before it goes to the end.
TEST_F(BulletTest, SplineModeFollowsTheSplineFromTheNearestPointAndWrapsAtItsEnd) {
  eRef<eBezierSplineNode> loop = splinetest::nodeWith({splinetest::straight({0, 0, 5000}, {1000, 0, 5000}).get()});
  loop->_splines[0]->computeLength();  // as loading does
  loop->setName(eString("Circle01"));
  scene->attachChild(loop, -1);
  const struct {
    ePoint3 at;
    float param;
  } starts[] = {{{300, 50, 5000}, 0.3f}, {{-200, 0, 5000}, 0}, {{1500, 0, 5000}, 1}, {{302.4f, 0, 5000}, 0.3f}};
  for (const auto& c : starts) {
    SCOPED_TRACE(c.at.x);
    ThrowMailbox* actor = makeListener("looped", c.at);
    eRef<eWaterBullet> bullet = new eWaterBullet;
    bullet->_splineMode = true;
    bullet->begin(actor, nullptr);
    ASSERT_EQ(loop.get(), bullet->_spline.get());
    tell(bullet, "start");
    EXPECT_FLOAT_EQ(c.param, bullet->_splineParam);
  }
  ThrowMailbox* actor = makeListener("shot", ePoint3(300, 50, 5000));
  eRef<eWaterBullet> bullet = new eWaterBullet;
  bullet->_splineMode = true;
  bullet->_initialVelocity = bullet->_endVelocity = 100;
  bullet->_liveTime = 100;
  bullet->begin(actor, nullptr);
  tell(bullet, "start");
  // x after each frame: 400 .. 1000, where the parameter wraps, then 100.
  const float xs[] = {400, 500, 600, 700, 800, 900, 1000, 100, 200};
  for (const float x : xs) {
    eggFrame(bullet);
    actor->computeWorld();
    EXPECT_NEAR(x, actor->getWorld().position.x, 1);  // each advance within its tolerance
    EXPECT_NEAR(0, actor->getWorld().position.y, 0.5f);
    EXPECT_NEAR(5000, actor->getWorld().position.z, 1e-3f);
  }
  // Standing still at the start, it takes the start's point and its
  // parameter goes to the end.
  ThrowMailbox* still = makeListener("still", ePoint3(-200, 0, 5000));
  eRef<eWaterBullet> resting = new eWaterBullet;
  resting->_splineMode = true;
  resting->_initialVelocity = resting->_endVelocity = 0;
  resting->begin(still, nullptr);
  tell(resting, "start");
  ASSERT_EQ(0, resting->_splineParam);
  eggFrame(resting);
  still->computeWorld();
  EXPECT_NEAR(0, still->getWorld().position.x, 1e-3f);
  EXPECT_EQ(1, resting->_splineParam);
}

}  // namespace
