// The spider: the rate and bone stretch its height over the floor gives
// (both sides of w = 1 and 10), the thread's box, no floor, a minHeight of
// 0, the two swings and their decay, turning toward the hero only with
// enableRotation, "dropDown", the restart, and the fatal begin without its
// bone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <string>

#include "anim/Animate.h"
#include "anim/ExtraCtrl.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/levelactors/Spider.h"
#include "jix/ScriptWarnings.h"
#include "scene/TriMesh.h"
#include "tests/game/levelactors/rigged_fixture.h"
#include "tests/support/death_output.h"
#include "tests/support/stream_capture.h"

namespace {

class SpiderTest : public RiggedActorTest {
 protected:
  // The spider at p (its box reaching the floor) with its bone 100 below it
  // and its thread mesh reaching 200 down; lines go into its script.
  ThrowMailbox* makeSpider(const ePoint3& p, const std::string& lines = "", const char* boneName = "Dummy01") {
    const std::string script = "?actor Spider {\n  prop misc.sphere.radius = 2000\n  gadget eSpider spider\n" + lines +
                               "\n  default state Hang { }\n}\n";
    ThrowMailbox* actor = makeRigged("spider", script, p, [&](Actor* a) {
      spiderBone = addBone(a, boneName, ePoint3(0, 0, -100));
      thread = new eTriMesh(eString("Pajak-Nic / siec"), a, nullptr, eBox3{{-1, -1, -200}, {1, 1, 0}});
    });
    spider = static_cast<eSpider*>(actor->findGadget(&eSpider::typeInfo));
    return actor;
  }
  // One spider frame of dt.
  void spiderFrame(float dt = 1) {
    eAnimate player;
    player._lastStep = dt;
    spider->update(player);
  }
  eExtraPosMultiCtrl* spiderCtrl() const { return eKindCast<eExtraPosMultiCtrl>(spiderBone->getSRPCtrl()); }

  eSpider* spider = nullptr;
  eTransform* spiderBone = nullptr;
  eTriMesh* thread = nullptr;
};

using SpiderFloorTest = SpiderTest;
using SpiderSwingTest = SpiderTest;
using SpiderDeathTest = SpiderTest;

TEST_F(SpiderFloorTest, TheHeightOverTheFloorSetsTheRateAndStretchesTheBone) {
  // w = (z - 150) / minHeight; the rate is 2 - w below 1, 1 - 0.1 w below 10, else 0.1.
  const struct {
    float z;
    const char* lines;
    float w, rate, threadLow;
  } cases[] = {
      {325, "", 0.5f, 1.5f, -500},
      {499, "", 349.0f / 350, 2 - 349.0f / 350, -500},
      {500, "", 1, 0.9f, -500},  // 2 - w would give 1: the jump is kept
      {1900, "", 5, 0.5f, -2500},
      {1049, "  prop spider.minHeight = 100", 8.99f, 1 - 0.899f, -4495},
      {1150, "  prop spider.minHeight = 100", 10, 0.1f, -5000},
      {2350, "  prop spider.minHeight = 100", 22, 0.1f, -11000},
      {2350, "  prop spider.heightOverFloor = 2400", -50.0f / 350, 2 + 50.0f / 350, -500},
  };
  for (const auto& c : cases) {
    ThrowMailbox* actor = makeSpider(ePoint3(0, 0, c.z), c.lines);
    ASSERT_NE(nullptr, spiderCtrl()) << c.z;
    EXPECT_NEAR(c.rate, actor->getRate(), 1e-5f) << c.z << c.lines;
    EXPECT_EQ(1, spiderCtrl()->_scale.x);
    EXPECT_EQ(1, spiderCtrl()->_scale.y);
    EXPECT_NEAR(c.w, spiderCtrl()->_scale.z, 1e-5f) << c.z << c.lines;
    // The bone keeps its place at w = 1 and travels w times as far otherwise.
    EXPECT_NEAR(-100 * c.w, spiderCtrl()->evaluate(static_cast<const eAnimate*>(nullptr)).position.z, 1e-3f);
    EXPECT_NEAR(c.threadLow, thread->getBox().min.z, 1e-2f) << c.z << c.lines;
    actor->end();
    actor->detachFromParent();
    actors.clear();
  }
}

TEST_F(SpiderFloorTest, NoFloorOnlyLogsAndAZeroMinHeightIsRefused) {
  {
    StreamCapture log(std::clog);
    ThrowMailbox* actor = makeSpider(ePoint3(5000, 0, 500));
    EXPECT_EQ("No floor spider\n", log.text());
    EXPECT_EQ(1, actor->getRate());
    EXPECT_EQ(ePoint3(1, 1, 1), spiderCtrl()->_scale);
    // The thread reaches 500 down, as for w = 1.
    EXPECT_EQ(-500, thread->getBox().min.z);
    actor->end();
    actor->detachFromParent();
    actors.clear();
  }
  const int32_t warnings = scriptWarningCount;
  ThrowMailbox* actor = makeSpider(ePoint3(0, 0, 500), "  prop spider.minHeight = 0");
  EXPECT_EQ(warnings + 1, scriptWarningCount);
  EXPECT_EQ(350, spider->_minHeight);
  EXPECT_FLOAT_EQ(0.9f, actor->getRate());
  // A thread box already deeper than the stretch stays.
  actor->end();
  actor->detachFromParent();
  actors.clear();
  makeRigged("spider", "?actor Spider {\n  prop misc.sphere.radius = 2000\n  gadget eSpider spider\n  default state Hang { }\n}\n",
             ePoint3(0, 0, 500), [&](Actor* a) {
               spiderBone = addBone(a, "Dummy01");
               thread = new eTriMesh(eString("Pajak-Nic / siec"), a, nullptr, eBox3{{-1, -1, -900}, {1, 1, 0}});
               thread->setBox(eBox3{{-1, -1, -900}, {1, 1, 0}});
             });
  EXPECT_EQ(-900, thread->getBox().min.z);
}

TEST_F(SpiderSwingTest, SwingsDecayToRestAndTurnTheSpiderOnlyWithRotationEnabled) {
  eTransform* heroSpot = addBone(scene, "heroSpot", ePoint3(300, 0, 0));
  theThrowHero = heroSpot;
  ThrowMailbox* actor = makeSpider(ePoint3(0, 0, 500));
  // Off: the messages set the swing, which neither decays nor turns the spider.
  EXPECT_EQ(1, tell(actor, "attack"));
  EXPECT_EQ(50, spider->_amplitude);
  EXPECT_EQ(0.5f, spider->_decay);
  for (int i = 0; i < 10; ++i) spiderFrame();
  EXPECT_EQ(50, spider->_amplitude);
  EXPECT_EQ(eQuat::identity(), actor->_local.rotation);
  EXPECT_EQ(1, tell(actor, "hitMe"));
  EXPECT_EQ(1, spider->_decay);
  // The frame faces away from the hero: a turn about +z by atan2(v.x, v.y) with v = (-300, 0).
  const eQuat away = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfRadians(std::atan2(-300.0f, 0.0f))}.toQuat();
  EXPECT_EQ(away, spider->_swingFrame);

  const struct {
    const char* message;
    int32_t restTicks;
  } swings[] = {{"attack", 100}, {"hitMe", 50}};
  for (const auto& s : swings) {
    spider->restart();
    EXPECT_EQ(0, spider->_decay);
    EXPECT_EQ(eQuat::identity(), spider->_swingFrame);
    spider->_enableRotation = true;
    tell(actor, s.message);
    EXPECT_EQ(0, spider->_phase) << "a swing from rest starts its phase";
    for (int i = 1; i < s.restTicks; ++i) spiderFrame();
    EXPECT_GT(spider->_amplitude, 0) << s.message;
    spiderFrame();
    EXPECT_EQ(0, spider->_amplitude) << s.message;
    EXPECT_EQ(float(s.restTicks), spider->_phase);
  }
  // A new swing during a swing resets the amplitude and keeps the phase.
  tell(actor, "attack");
  spiderFrame(3);
  tell(actor, "hitMe");
  EXPECT_EQ(50, spider->_amplitude);
  EXPECT_EQ(3, spider->_phase);

  // Turned: half way from its rotation toward the heading away from the
  // hero, wobbled about the frame's x. At phase 6 the wobble is sin(270)
  // x amplitude.
  spider->_phase = 6;
  spider->_amplitude = 20;
  actor->_local.rotation = actor->_world.rotation = eQuat::identity();
  spiderFrame();
  const eQuat wobble = eAxisAngle{spider->_swingFrame.rotate(ePoint3(1, 0, 0)), binaryAngleOfDegrees(-20)}.toQuat();
  eQuat target;
  target.setProduct(away, wobble);
  const eQuat half = eQuat::slerp(eQuat::identity(), target, 0.5f);
  EXPECT_NEAR(half.x, actor->_local.rotation.x, 1e-6f);
  EXPECT_NEAR(half.y, actor->_local.rotation.y, 1e-6f);
  EXPECT_NEAR(half.z, actor->_local.rotation.z, 1e-6f);
  EXPECT_NEAR(half.w, actor->_local.rotation.w, 1e-6f);
  EXPECT_NE(eQuat::identity(), actor->_local.rotation);
  // Without a hero nothing turns.
  theThrowHero = nullptr;
  const eQuat kept = actor->_local.rotation;
  spiderFrame();
  EXPECT_EQ(kept, actor->_local.rotation);
  EXPECT_EQ(19, spider->_amplitude);
}

TEST_F(SpiderSwingTest, DropDownPutsTheSpiderAtTheNodeWithItsBoneFoldedAndAnOwnControllerIsKept) {
  eTransform* spot = addBone(scene, "spot", ePoint3(40, 50, 60));
  ThrowMailbox* actor = makeSpider(ePoint3(0, 0, 500));
  spiderBone->_local.position = ePoint3(3, 4, 5);
  EXPECT_EQ(1, tell(actor, "dropDown", spot));
  EXPECT_EQ(ePoint3(40, 50, 60), actor->_local.position);
  EXPECT_EQ(ePoint3(), spiderBone->_local.position);
  EXPECT_EQ(ePoint3(0, 0, 0), spiderCtrl()->_scale);
  EXPECT_EQ(-1, tell(actor, "dropDown"));
  // A bone that already has an extra-position controller keeps it.
  actor->end();
  actor->detachFromParent();
  actors.clear();
  eExtraPosMultiCtrl* own = nullptr;
  makeRigged("spider", "?actor Spider {\n  gadget eSpider spider\n  default state Hang { }\n}\n", ePoint3(0, 0, 500),
             [&](Actor* a) {
               spiderBone = addBone(a, "Dummy01");
               own = new eExtraPosMultiCtrl(spiderBone->getLocal());
               spiderBone->setSRPCtrl(own);
             });
  EXPECT_EQ(own, spiderBone->getSRPCtrl());
}

TEST_F(SpiderDeathTest, BeginNeedsTheBone) {
  EXPECT_DEATH(
      {
        prepareToDie();
        makeSpider(ePoint3(0, 0, 500), "", "Body");
      },
      escaped("no bone named : 'Dummy01' in actor : 'spider'"));
}

}  // namespace
