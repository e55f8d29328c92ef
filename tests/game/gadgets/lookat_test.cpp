// The multi-target look-at: which registered target the turning actor
// chooses, how fast it turns, when it reports "targetReached", and targets,
// hero and master that go away.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "anim/BinaryAngle.h"
#include "app/Profiler.h"
#include "core/lang/Msg.h"
#include "core/math/AxisAngle.h"
#include "game/gadgets/MultiLookAt.h"
#include "jix/Float.h"
#include "scene/DebugKeys.h"
#include "scene/Transform.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/stream_capture.h"

namespace {

// A turret at the origin with yaw offset 0 (a point along -y has yaw 0, +x
// 90, +y 180, -x 270) turning at most 5 degrees a frame unit, counting its
// "targetReached" events; the hero stands where a test puts it.
class LookAtTest : public GadgetSceneTest {
 protected:
  void SetUp() override {
    GadgetSceneTest::SetUp();
    hero = new eTransform(eString("$hero"), scene);
    turret = makeActor("turret",
                       "?actor Turret {\n"
                       "  gadget eMultiLookAt look gadget Float reached\n"
                       "  prop look.yawOffset = 0 prop look.maxYawStep = 5\n"
                       "  when look.targetReached() reached.inc\n"
                       "  default state Idle { }\n"
                       "}\n");
    look = gadgetOf<eMultiLookAt>(turret);
    reached = gadgetOf<Float>(turret);
    ASSERT_NE(nullptr, look);
  }
  // An actor with a target naming the turret, at the point, registered.
  eMultiLookAtTarget* addTarget(const char* name, const ePoint3& at) {
    Actor* actor = makeActor(name,
                             "?actor Post {\n"
                             "  gadget eMultiLookAtTarget target gadget Float told\n"
                             "  prop target.masterName = \"turret\"\n"
                             "  when me.targetWasReached() told.inc\n"
                             "  default state Idle { }\n"
                             "}\n");
    actor->_world.position = at;
    eMultiLookAtTarget* target = gadgetOf<eMultiLookAtTarget>(actor);
    tell(target, "register");
    return target;
  }
  static void tell(Gadget* gadget, const char* name) {
    eRef<eMsg> m = new eMsg(eString(name));
    gadget->handleMessage(m);
  }
  void heroAt(float x, float y) { hero->_world.position = ePoint3(x, y, 0); }
  // n updates of dt; the console's lines during them.
  std::string step(int32_t n, float dt = 1) {
    StreamCapture out(std::cout);
    turret->_lastStep = dt;
    for (int32_t i = 0; i < n; ++i) look->update(*turret->player());
    return out.text();
  }
  // The rotation the turret must hold for the yaw.
  static eQuat turnedBy(float yaw) {
    return eAxisAngle{ePoint3(0, 0, 1), truncateAngle(-double(yaw) * kDegreesToBinary)}.toQuat();
  }

  eTransform* hero = nullptr;
  Actor* turret = nullptr;
  eMultiLookAt* look = nullptr;
  Float* reached = nullptr;
};

const char kReachedLine[] = "eMultiLookAt::update targetReached to turret\n";

TEST_F(LookAtTest, WithoutTargetOrHeroTheActorDoesNotTurn) {
  heroAt(100, 0);
  EXPECT_EQ("", step(5));
  EXPECT_EQ(0, look->_yaw);
  EXPECT_EQ(eQuat::identity(), turret->getLocal().rotation) << "no target";

  addTarget("east", ePoint3(100, 0, 0));
  scene->detachChild(hero);  // its last reference: it dies
  hero = nullptr;
  EXPECT_EQ("", step(5));
  EXPECT_EQ(0, look->_yaw);
  EXPECT_EQ(eQuat::identity(), turret->getLocal().rotation) << "the hero is gone";

  // A turret begun in a scene without a hero never turns.
  Actor* lonely = makeActor("lonely", "?actor Lonely { gadget eMultiLookAt look default state Idle { } }");
  eMultiLookAt* other = gadgetOf<eMultiLookAt>(lonely);
  EXPECT_EQ(nullptr, other->_hero.get());
  other->addTarget(gadgetOf<eMultiLookAtTarget>(begun[1]));
  ASSERT_EQ(1, other->_targets.count);
  other->update(*lonely->player());
  EXPECT_EQ(eQuat::identity(), lonely->getLocal().rotation);
}

TEST_F(LookAtTest, TurnIsLimitedPerFrameAndReachedIsReportedOnce) {
  heroAt(100, 10);
  eMultiLookAtTarget* east = addTarget("east", ePoint3(100, 0, 0));
  EXPECT_NEAR(90, east->_yaw, 1e-4f);

  EXPECT_EQ("", step(2, 0.5f));
  EXPECT_EQ(5, look->_yaw) << "maxYawStep times dt a call";
  EXPECT_EQ(turnedBy(5), turret->getLocal().rotation);
  // At 80 the held yaw (79.997) is just over 10 away; at 85 within it.
  EXPECT_EQ("", step(15));
  EXPECT_EQ(80, look->_yaw);
  EXPECT_EQ(0, reached->_value);
  EXPECT_EQ(kReachedLine, step(1));
  EXPECT_EQ(85, look->_yaw);
  EXPECT_EQ(1, reached->_value) << "sent to the owner";
  EXPECT_EQ("", step(10));
  EXPECT_EQ(90, look->_yaw) << "the last step is the rest of the way";
  EXPECT_EQ(turnedBy(90), turret->getLocal().rotation);
  EXPECT_EQ(1, reached->_value);

  // The debug graph's page 2 plots the yaw.
  const uint8_t page = getDebugKeyCount('\\');
  const float probe = profilerProbes[4];
  const char* label = profilerSeries[4].name;
  setDebugKeyCount('\\', 15);
  step(1);
  EXPECT_EQ(90, profilerProbes[4]);
  EXPECT_STREQ("_yaw", profilerSeries[4].name);
  setDebugKeyCount('\\', page);
  profilerProbes[4] = probe;
  profilerSeries[4].name = label;
}

TEST_F(LookAtTest, EveryTurnGoesTheShortWayAndTheYawStaysWithinATurn) {
  look->maxYawStep = 10;
  heroAt(0, -100);
  // One target after the other; the turn summed frame by frame.
  const struct {
    float yaw;
    float turn;
  } targets[] = {{350, -10}, {200, -150}, {90, -110}, {340, -110}};
  for (const auto& t : targets) {
    SCOPED_TRACE(t.yaw);
    const double r = t.yaw * M_PI / 180;
    const ePoint3 at(float(100 * std::sin(r)), float(-100 * std::cos(r)), 0);
    eMultiLookAtTarget* target = addTarget(("post" + std::to_string(int(t.yaw))).c_str(), at);
    float turned = 0;
    for (int32_t frame = 0; frame < 30; ++frame) {
      const float before = look->_yaw;
      step(1);
      turned += std::remainder(look->_yaw - before, 360.0f);
      ASSERT_LT(std::fabs(look->_yaw), 360) << "frame " << frame;
    }
    EXPECT_NEAR(t.turn, turned, 1e-3f);
    EXPECT_NEAR(0, std::remainder(look->_yaw - t.yaw, 360.0f), 1e-3f);
    tell(target, "unregister");
  }
}

TEST_F(LookAtTest, ReachedComesAgainOnlyAfterTheTargetOrTheListChanges) {
  heroAt(100, 10);
  eMultiLookAtTarget* east = addTarget("east", ePoint3(100, 0, 0));
  eMultiLookAtTarget* west = addTarget("west", ePoint3(-100, 0, 0));
  EXPECT_NEAR(270, west->_yaw, 1e-4f) << "a negative angle is brought up by a turn";
  look->_yaw = 90;
  EXPECT_EQ(kReachedLine, step(1));
  EXPECT_EQ(0, look->_current);

  // Registering twice adds once; unregistering a stranger changes nothing;
  // both still clear the note.
  tell(east, "register");
  EXPECT_EQ(2, look->_targets.count);
  EXPECT_EQ(kReachedLine, step(1));
  eRef<eMultiLookAtTarget> stranger = new eMultiLookAtTarget;
  look->removeTarget(stranger);
  EXPECT_EQ(2, look->_targets.count);
  EXPECT_EQ(east, look->_targets[0].get());
  EXPECT_EQ(west, look->_targets[1].get());
  EXPECT_EQ(kReachedLine, step(1));
  EXPECT_EQ("", step(3));
  EXPECT_EQ(3, reached->_value);

  // The hero crosses to the west: exactly half a turn away, the turn goes
  // the positive way.
  heroAt(-100, 10);
  EXPECT_EQ("", step(1));
  EXPECT_EQ(1, look->_current);
  EXPECT_EQ(95, look->_yaw);
  EXPECT_EQ("", step(33));
  EXPECT_EQ(260, look->_yaw);
  EXPECT_EQ(kReachedLine, step(1)) << "a new target is reported";
  EXPECT_EQ(265, look->_yaw);
  EXPECT_EQ(4, reached->_value);

  // Just over half a turn the other way round: the short way is negative.
  look->_yaw = 89;
  step(1);
  EXPECT_EQ(84, look->_yaw);

  // "notifyCurrentTarget" tells the chosen target's actor.
  tell(look, "notifyCurrentTarget");
  EXPECT_EQ(0, gadgetOf<Float>(east->_owner)->_value);
  EXPECT_EQ(1, gadgetOf<Float>(west->_owner)->_value);
}

TEST_F(LookAtTest, NearestTargetToTheHeroWinsAndTheFirstOfEqualOnes) {
  const struct {
    float heroX, heroY;
    int32_t chosen;
  } cases[] = {
      {100, 1, 0},     // yaw about 90: east
      {0, -100, 1},    // yaw 0: south
      {-100, -99, 2},  // yaw 314.7: 44.7 from west, 45.3 from south
      {-100, -101, 1}, // yaw 315.3: 45.3 from west, 44.7 from south
      {-1, -100, 1},   // yaw 359.4 is 0.6 from south across the wrap
      {100, -100, 0},  // yaw 45: as far from east as from south; the first wins
  };
  addTarget("east", ePoint3(100, 0, 0));
  addTarget("south", ePoint3(0, -100, 0));
  addTarget("west", ePoint3(-100, 0, 0));
  for (const auto& c : cases) {
    heroAt(c.heroX, c.heroY);
    step(1);
    EXPECT_EQ(c.chosen, look->_current) << c.heroX << ", " << c.heroY;
  }
}

TEST_F(LookAtTest, TargetsThatGoAwayLeaveTheListAndMastersThatGoAwayAreForgotten) {
  heroAt(100, 10);
  addTarget("east", ePoint3(100, 0, 0));
  addTarget("west", ePoint3(-100, 0, 0));
  step(1);
  // A target whose actor dies unregisters as it ends.
  Actor* east = begun[1];
  begun.erase(begun.begin() + 1);
  scene->detachChild(east);
  ASSERT_EQ(1, look->_targets.count);
  step(1);
  EXPECT_EQ(1, look->_targets.count);
  EXPECT_EQ(270, look->_targets[0]->_yaw);

  // One whose unregister does not reach the turret is dropped at the next
  // update.
  eMultiLookAtTarget* west = look->_targets[0].get();
  west->_master = nullptr;
  Actor* westActor = begun[1];
  begun.erase(begun.begin() + 1);
  scene->detachChild(westActor);
  ASSERT_EQ(1, look->_targets.count);
  EXPECT_EQ("", step(1));
  EXPECT_EQ(0, look->_targets.count);
  tell(look, "notifyCurrentTarget");  // the position left is out of the list

  // A turret that dies before its targets leaves them nothing to tell.
  eMultiLookAtTarget* late = addTarget("late", ePoint3(0, 100, 0));
  EXPECT_EQ(1, look->_targets.count);
  begun.erase(begun.begin());
  scene->detachChild(turret);
  turret = nullptr;
  EXPECT_EQ(nullptr, late->_master.get());
  tell(late, "unregister");
}

TEST_F(LookAtTest, BeginAndRestartTakeTheYawOfTheOwnersRotation) {
  turret->_world.rotation = eAxisAngle{ePoint3(0, 0, 1), 5461}.toQuat();  // 30 degrees
  tell(look, "disableRotation");
  look->restart();
  EXPECT_NEAR(30, look->_yaw, 0.05f);
  EXPECT_TRUE(look->_enabled) << "a restart enables turning";
  turret->_world.rotation = eAxisAngle{ePoint3(0, 0, -1), 5461}.toQuat();
  look->begin(turret, nullptr);
  EXPECT_NEAR(-30, look->_yaw, 0.05f) << "about -z the yaw is negative";

  heroAt(100, 10);
  addTarget("east", ePoint3(100, 0, 0));
  tell(look, "disableRotation");
  const float yaw = look->_yaw;
  EXPECT_EQ("", step(3));
  EXPECT_EQ(yaw, look->_yaw);
  tell(look, "enableRotation");
  step(1);
  EXPECT_EQ(yaw + 5, look->_yaw);
}

TEST_F(LookAtTest, TargetWithoutItsMasterStopsTheProgram) {
  EXPECT_DEATH(makeActor("stray",
                         "?actor Stray { gadget eMultiLookAtTarget target prop target.masterName = \"nobody\"\n"
                         "  default state Idle { } }"),
               "could not find : 'nobody'");
}

}  // namespace
