// Fireflies: the approach to the hero's head (or his origin and 60 above
// without the head bone) and "attached", "detachTo" its own actor and a
// node, the catch-up blend, the circle under a low ceiling, the glow; the
// freed firefly's spiral, "finishFly", the ceiling over the thrower and the
// escape; no time passing, no thrower, a destroyed target; commit and
// restart through the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "anim/Animate.h"
#include "core/math/Point.h"
#include "game/levelactors/SwitelikZib.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "render/Observer.h"
#include "render/SurfaceInfo.h"
#include "scene/Transform.h"
#include "tests/game/levelactors/bomb_firefly_fixture.h"

namespace {

class FireflyTest : public BombFireflyTest {
 protected:
  // The hero at p with his head bone 100 up (none when headName is empty).
  void makeHeadedHero(const ePoint3& p = ePoint3(), const char* headName = "szyja_rot") {
    makeHero("", p, false, [this, headName](RecordingHero* h) {
      if (!*headName) return;
      head = new eTransform(eString(headName), h);
      head->_local.position = ePoint3(0, 0, 100);
    });
    theThrowHero = hero;
  }
  // One frame of dt for the firefly alone.
  void fireflyFrame(float dt) {
    eAnimate player;
    player._lastStep = dt;
    firefly->update(player);
  }

  eTransform* head = nullptr;
};

using FireflyFollowTest = FireflyTest;

TEST_F(FireflyFollowTest, ItFliesToTheHerosHeadAndReportsAttachedWithinReach) {
  makeHeadedHero();
  ThrowMailbox* actor = makeFirefly(ePoint3(500, 0, 100));
  EXPECT_EQ(head, firefly->_followTarget.get());
  EXPECT_EQ(ePoint3(), firefly->_headOffset);
  step(3);
  EXPECT_EQ(ePoint3(500, 0, 100), actor->_local.position) << "disabled until told";
  EXPECT_EQ(1, tell(actor, "enableMe"));
  step();
  EXPECT_TRUE(actor->_local.position.nearlyEquals(ePoint3(476, 0, 100), 1e-3f));
  // 92 away after 17 ticks: one more step to 68, then attached.
  step(17);
  EXPECT_EQ("", actor->joined({"attached"}));
  EXPECT_FALSE(firefly->status(eString("isAttached"), nullptr));
  step();
  EXPECT_EQ("attached@22", actor->joined({"attached"}));
  EXPECT_TRUE(firefly->status(eString("isAttached"), nullptr));
  EXPECT_EQ(0, firefly->_radius);
  step(5);
  // Its own actor: only attached is cleared, and it attaches anew at once.
  EXPECT_EQ(1, tell(actor, "detachTo", actor));
  EXPECT_FALSE(firefly->_attached);
  EXPECT_EQ(nullptr, firefly->_detachTarget.get());
  step();
  EXPECT_EQ("attached@22 attached@28", actor->joined({"attached"}));
}

TEST_F(FireflyFollowTest, WithoutTheHeadBoneItWarnsAndFollowsTheHero60Up) {
  makeHeadedHero(ePoint3(), "kark");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  makeFirefly(ePoint3(500, 0, 100));
  testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("'szyja_rot' is not eTransform"));
  EXPECT_EQ(hero, firefly->_followTarget.get());
  EXPECT_EQ(ePoint3(0, 0, 60), firefly->_headOffset);
  // No name: the hero without a search and without a warning.
  testing::internal::CaptureStderr();
  makeFirefly(ePoint3(500, 0, 100), "  prop fly.heroHeadName = \"\"\n");
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ(hero, firefly->_followTarget.get());
}

TEST_F(FireflyFollowTest, ADetachTargetWithItsOffsetIsFollowedAndItsLossFallsBackToTheHero) {
  makeHeadedHero();
  ThrowMailbox* actor = makeFirefly(ePoint3(500, 0, 100),
                                    "  prop fly.offset.x = 10\n  prop fly.offset.y = 20\n  prop fly.offset.z = 30\n");
  tell(actor, "enableMe");
  eTransform* lamp = makeSpot(ePoint3(500, 200, 70), "lamp");
  EXPECT_EQ(1, tell(actor, "detachTo", lamp));
  step();
  // (510, 220, 100) lies (10, 220, 0) away: a step of 24 toward it.
  EXPECT_TRUE(actor->_local.position.nearlyEquals(ePoint3(500, 0, 100) + ePoint3(10, 220, 0).normalized() * 24, 1e-3f))
      << actor->_local.position.x << " " << actor->_local.position.y;
  // The node goes: the firefly follows the hero's head again.
  lamp->detachFromParent();
  EXPECT_EQ(nullptr, firefly->_detachTarget.get());
  const ePoint3 was = firefly->_position;
  step();
  const ePoint3 moved = firefly->_position - was;
  EXPECT_NEAR(24, moved.length(), 1e-3f);
  EXPECT_TRUE(((ePoint3(0, 0, 100) - was).normalized() * 24).nearlyEquals(moved, 1e-3f));
}

TEST_F(FireflyFollowTest, FarFromItsTargetItCatchesUpWithALowerBlend) {
  makeHeadedHero();
  ThrowMailbox* actor = makeFirefly(ePoint3(500, 0, 100));
  tell(actor, "enableMe");
  // The head at (0, 0, 100); the firefly attached, out along x or above.
  const struct {
    ePoint3 out;
    float w;
  } cases[] = {
      {{100, 0, 0}, 0.93f},
      {{256, 0, 0}, 0.93f},
      {{556, 0, 0}, 0.93f - 300 / 9000.f},
      {{1256, 0, 0}, 0.93f - 1000 / 9000.f},
      {{3000, 0, 0}, 0.93f - 1000 / 9000.f},
      // More than 200 above: 0.9, unless beyond 256, which replaces it.
      {{0, 0, 250}, 0.9f},
      {{0, 0, 300}, 0.93f - 44 / 9000.f},
  };
  step();
  for (const auto& c : cases) {
    firefly->_attached = true;
    firefly->_position = ePoint3(0, 0, 100) + c.out;
    step();
    EXPECT_TRUE(firefly->_position.nearlyEquals(ePoint3(0, 0, 100) + c.out * c.w, 1e-2f))
        << c.out.x << " " << c.out.z << ": " << firefly->_position.x << " " << firefly->_position.z;
  }
}

TEST_F(FireflyFollowTest, TheCircleWidensToEightyAndShrinksUnderALowCeiling) {
  // In the open the radius grows from 0 by 3 a tick while the firefly is
  // within 20 of the head, and by 1 more below 20: 4 a tick to start with.
  makeHeadedHero();
  ThrowMailbox* actor = makeFirefly(ePoint3(0, 0, 100));
  tell(actor, "enableMe");
  step();
  EXPECT_EQ("attached@1", actor->joined({"attached"}));
  step();
  EXPECT_NEAR(4, firefly->_radius, 1e-5f);
  EXPECT_NEAR(0.02f, firefly->_bob, 1e-6f);
  step(38);
  EXPECT_EQ(80, firefly->_radius);
  EXPECT_NEAR(0.78f, firefly->_bob, 1e-5f);
  // A water surface through the head's cylinder is no ceiling: the hero's
  // move there only draws the circle in by 1.5 for the tick he moved.
  level->addBlock("pond", ePoint3(-1500, 1500, 90), ePoint3(-1300, 1700, 110), PP_WATER);
  scene->getCollisionMgr().processRequests();
  placeHeroInBox(ePoint3(-1400, 1600, 0), 150);
  step(2);
  EXPECT_NEAR(78.5f, firefly->_radius, 1e-5f);
  EXPECT_NEAR(0.82f, firefly->_bob, 1e-5f);
  // Under the corridor's ceiling at z 100 the head's cylinder meets it: the
  // radius falls by 5 % a tick and the bob by 0.02.
  placeHeroInBox(ePoint3(-800, 1100, 0), 150);
  step();
  EXPECT_NEAR(78.5f * 0.95f, firefly->_radius, 1e-4f);
  step();
  EXPECT_NEAR(78.5f * 0.95f * 0.95f, firefly->_radius, 1e-3f);
  EXPECT_NEAR(0.78f, firefly->_bob, 1e-5f);
}

TEST_F(FireflyFollowTest, TheGlowGrowsWithTheDistanceToTheCamera) {
  makeHeadedHero();
  ThrowMailbox* actor = makeFirefly(ePoint3(0, 0, 100));
  eTransform* glow = new eTransform(eString("halo"), actor);
  EXPECT_EQ(-1, tell(actor, "setGlowTransform", glow)) << "the others hear it too";
  tell(actor, "enableMe");
  const struct {
    float away, scale;
  } cases[] = {{256, 0.5f}, {20, 0.1f}, {51.2f, 0.1f}, {512, 1}, {2000, 1}};
  for (const auto& c : cases) {
    makeEye(actor->getWorld().position + ePoint3(0, -c.away, 0));
    fireflyFrame(1);
    EXPECT_NEAR(c.scale, glow->_local.scale, 1e-4f) << c.away;
  }
  // The actor's own "fullbillboard" at begin, with its world scale.
  ThrowMailbox* lit = new ThrowMailbox("lit", scene, &frame);
  eTransform* billboard = new eTransform(eString("fullbillboard"), lit);
  billboard->_local.scale = billboard->_world.scale = 2;
  eRef<eRefCounter> compiled = compileScript("?actor Lit {\n  gadget eSwitelikZib fly\n  default state Glow { }\n}\n");
  lit->bindScript(eKindCast<Namespace>(compiled.get()));
  lit->begin();
  actors.push_back(lit);
  firefly = static_cast<eSwitelikZib*>(lit->findGadget(&eSwitelikZib::typeInfo));
  EXPECT_EQ(billboard, firefly->_glow.get());
  EXPECT_EQ(2, firefly->_glowScale);
  tell(lit, "enableMe");
  makeEye(ePoint3(0, -256, 0));
  fireflyFrame(1);
  EXPECT_NEAR(1, billboard->_local.scale, 1e-4f);
}

using FireflyRunAwayTest = FireflyTest;

TEST_F(FireflyRunAwayTest, TheFreedFireflySpiralsUpAndTellsFinishFlyEveryTickOnceTight) {
  makeHeadedHero();
  ThrowMailbox* actor = makeFirefly(ePoint3(), "  prop fly.runAwayAfterFreeing = true\n");
  tell(actor, "eagle", hero);
  EXPECT_EQ(1, tell(actor, "orientation", makeSpot(ePoint3(100, 0, 50))));
  EXPECT_FALSE(firefly->_ceilingAbove);
  EXPECT_EQ(64, firefly->_radius);
  step();
  EXPECT_TRUE(actor->_local.position.nearlyEquals(ePoint3(100, 64, 50), 1e-3f));
  step(10);
  // u = 10 with the radius 59: (sin 160, cos 120) x 59 across, 0.2 u^2 up.
  const float k = 3.14159265f / 180;
  EXPECT_TRUE(actor->_local.position.nearlyEquals(
      ePoint3(100 + std::sin(160 * k) * 59, std::cos(120 * k) * 59, 50 + 20), 1e-2f));
  // From 64 by 0.5 a tick: 10 after 108 ticks, and then every tick.
  step(96);
  EXPECT_EQ("", actor->joined({"finishFly"}));
  step(3);
  EXPECT_EQ("finishFly@108 finishFly@109 finishFly@110", actor->joined({"finishFly"}));
  EXPECT_EQ(10, firefly->_radius);
}

TEST_F(FireflyRunAwayTest, UnderACeilingItEscapesTowardTheCameraUnlessToldToRiseAlways) {
  makeHeadedHero();
  placeHeroInBox(ePoint3(-800, 1100, 0), 150);
  const struct {
    const char* lines;
    bool camera;
    bool escaping;
    const char* heard;
  } cases[] = {
      {"  prop fly.runAwayUp = true\n", true, false, ""},
      // Not seen when the escape begins: told at once, every tick.
      {"", false, false, "finishFly@21 finishFly@22 finishFly@23"},
      {"", true, true, ""},
  };
  for (const auto& c : cases) {
    frame = 0;
    theEye = nullptr;
    // The camera 600 along -y of the firefly, looking at it.
    if (c.camera) makeEye(ePoint3(-700, 500, 0));
    ThrowMailbox* actor = makeFirefly(ePoint3(), std::string("  prop fly.runAwayAfterFreeing = true\n") + c.lines);
    tell(actor, "eagle", hero);
    std::ostringstream log;
    std::streambuf* saved = std::clog.rdbuf(log.rdbuf());
    tell(actor, "orientation", makeSpot(ePoint3(-700, 1100, 20)));
    std::clog.rdbuf(saved);
    EXPECT_EQ("Is celling\n", log.str());
    EXPECT_TRUE(firefly->_ceilingAbove);
    step(20);
    EXPECT_FALSE(firefly->_escaping);
    const float spiralStep = firefly->_escapeSpeed;
    step(3);
    EXPECT_EQ(c.escaping, firefly->_escaping) << c.lines;
    EXPECT_EQ(c.heard, actor->joined({"finishFly"})) << c.lines;
    if (c.escaping) {
      // The speed starts at the last spiral step and grows by 1 a tick; the
      // way bends toward the camera.
      EXPECT_NEAR(spiralStep + 3, firefly->_escapeSpeed, 1e-3f);
      EXPECT_NEAR(0, firefly->_escapeDirection.x, 0.2f);
      EXPECT_LT(firefly->_escapeDirection.y, -0.9f);
    }
  }
}

using FireflyFaultTest = FireflyTest;

TEST_F(FireflyFaultTest, NoTimeMovesNothingAndNoThrowerLeavesTheFreedFireflyStill) {
  makeHeadedHero();
  ThrowMailbox* actor = makeFirefly(ePoint3(500, 0, 100));
  tell(actor, "enableMe");
  fireflyFrame(0);
  EXPECT_EQ(ePoint3(500, 0, 100), firefly->_position);
  ThrowMailbox* freed = makeFirefly(ePoint3(), "  prop fly.runAwayAfterFreeing = true\n");
  tell(freed, "eagle", hero);
  tell(freed, "orientation", makeSpot(ePoint3(100, 0, 50)));
  for (float dt : {0.f, -1.f}) {
    fireflyFrame(dt);
    EXPECT_EQ(ePoint3(100, 0, 50), freed->_local.position) << dt;
    EXPECT_EQ(0, firefly->_freedTime);
    EXPECT_EQ(0, firefly->_escapeSpeed);
  }
  // No "eagle": the freed firefly stays disabled.
  ThrowMailbox* lone = makeFirefly(ePoint3(7, 8, 9), "  prop fly.runAwayAfterFreeing = true\n");
  EXPECT_EQ(1, tell(lone, "orientation", makeSpot(ePoint3(100, 0, 50))));
  EXPECT_FALSE(firefly->_enabled);
  step(3);
  EXPECT_EQ(ePoint3(7, 8, 9), lone->_local.position);
  // The thrower goes between messages: the same.
  eTransform* perch = makeSpot(ePoint3(), "perch");
  tell(lone, "eagle", perch);
  perch->detachFromParent();
  tell(lone, "orientation", makeSpot(ePoint3(100, 0, 50)));
  EXPECT_FALSE(firefly->_enabled);
}

TEST_F(FireflyFaultTest, TheScenesCommitStoresTheFlightAndARestartPutsItBack) {
  makeHeadedHero();
  ThrowMailbox* actor = makeFirefly(ePoint3(500, 0, 100));
  eTransform* lamp = makeSpot(ePoint3(500, 200, 70), "lamp");
  tell(actor, "enableMe");
  tell(actor, "detachTo", lamp);
  step(3);
  scene->commit();
  const ePoint3 committed = firefly->_position;
  step(20);
  tell(actor, "disableMe");
  EXPECT_FALSE(firefly->_enabled);
  actor->setFlag(NF_CTRL_APPLIED);
  firefly->restart();
  EXPECT_EQ(committed, firefly->_position);
  EXPECT_TRUE(firefly->_enabled);
  EXPECT_FALSE(firefly->_attached);
  EXPECT_EQ(lamp, firefly->_detachTarget.get());
  EXPECT_FALSE(actor->hasFlag(NF_CTRL_APPLIED));
  // The committed target's loss reads as none.
  lamp->detachFromParent();
  firefly->restart();
  EXPECT_EQ(nullptr, firefly->_detachTarget.get());
  // Ended, the firefly leaves the scene's list.
  actor->end();
  EXPECT_EQ(-1, scene->_commitables.indexOf(firefly));
}

}  // namespace
