// The jump mode's script messages (delta scale, rotation, effects, the
// flight's notifications), its two vertical statuses, and the response's
// ceiling clamp, its stop before steep ground and a blocked sub-step.
#include <gtest/gtest.h>

#include <string>

#include "game/gadgets/AddFX.h"
#include "scene/Pivot.h"
#include "tests/game/hero/jump_fixture.h"

namespace {

class JumpScriptTest : public JumpWorldTest {
 protected:
  int32_t say(const char* name, eRefCounter* argument = nullptr) {
    const eRef<eMsg> m = argument ? static_cast<eMsg*>(new eRefMsg(eString(name), argument)) : new eMsg(eString(name));
    return jump->handleMessage(m);
  }
  // An effect gadget holding a bare pivot as its effect, disabled as
  // before its first play.
  static eRef<eAddFX> effectGadget() {
    eRef<eAddFX> fx = new eAddFX;
    fx->_effect = new ePivot(eString("spark"), nullptr);
    fx->_effect->clearFlag(NF_ENABLED);
    return fx;
  }
  // One collision response from the hero's position by a displacement.
  void respondJump(const ePoint3& displacement) {
    jump->_oldSRP = jump->_newSRP = hero->getLocal();
    jump->_motion = displacement;
    jump->collisionResponse();
  }
};

TEST_F(JumpScriptTest, MessagesSetTheModeAndAnswerOne) {
  makeJumper(kOpenFloor);
  eRef<eAddFX> fx = effectGadget();
  eRef<eFloat> scale = new eFloat(2.5f);
  EXPECT_EQ(1, say("playFXAtGroundPoint"));
  EXPECT_FALSE(jump->_fxAtGroundPending) << "no effect to play";
  EXPECT_EQ(1, say("setDeltaScale", scale));
  EXPECT_EQ(2.5f, jump->_deltaScale);
  EXPECT_EQ(1, say("disableRotation"));
  EXPECT_FALSE(jump->_rotationEnabled);
  EXPECT_EQ(1, say("enableRotation"));
  EXPECT_TRUE(jump->_rotationEnabled);
  EXPECT_EQ(1, say("setFX", fx));
  EXPECT_EQ(fx.get(), jump->_fx.get());
  EXPECT_EQ(1, say("playFXAtGroundPoint"));
  EXPECT_TRUE(jump->_fxAtGroundPending);
  EXPECT_EQ(1, say("discardFX"));
  EXPECT_FALSE(jump->_fxAtGroundPending);
  EXPECT_FALSE(fx->_effect->hasFlag(NF_ENABLED)) << "nothing played yet";

  // Where each play puts the effect.
  eRef<eTransform> mark = new eTransform(eString("mark"), scene);
  mark->_world.position = ePoint3(10, 20, 30);
  EXPECT_EQ(1, say("playFXAt", mark));
  EXPECT_EQ(ePoint3(10, 20, 30), fx->_effect->_local.position);
  EXPECT_TRUE(fx->_effect->hasFlag(NF_ENABLED));
  EXPECT_EQ(1, say("playFX"));
  EXPECT_EQ(ePoint3(0, 0, 0), fx->_effect->_local.position);
  EXPECT_EQ(1, say("playFXAtGroundPoint"));
  step();
  EXPECT_EQ(ePoint3(kOpenFloor.x, kOpenFloor.y, 0), fx->_effect->_local.position) << "the floor under the jump";
  EXPECT_FALSE(jump->_fxAtGroundPending);
  fx->_effect->_local.position = ePoint3(1, 1, 1);
  step();
  EXPECT_EQ(ePoint3(1, 1, 1), fx->_effect->_local.position) << "played once";
}

TEST_F(JumpScriptTest, TheDeltaScaleScalesTheRootMotionsRiseWithTheGravityOff) {
  makeJumper(kOpenFloor, "", "eJumpPhysics", 0, 0);
  ASSERT_TRUE(gravity->isOff());
  struct Rise : eCtrl<eSRP> {
    eSRP evaluate(float) const override { return eSRP::identity(); }
    eSRP evaluateDelta(const eAnimate*) const override {
      eSRP change = eSRP::identity();
      change.position = ePoint3(0, 0, 4);
      return change;
    }
  };
  hero->setSRPCtrl(new Rise);
  step();
  EXPECT_NEAR(4, hero->getLocal().position.z, 1e-4f);
  eRef<eFloat> scale = new eFloat(2.5f);
  say("setDeltaScale", scale);
  step();
  EXPECT_NEAR(4 + 10, hero->getLocal().position.z, 1e-4f);
}

TEST_F(JumpScriptTest, DisabledRotationKeepsTheHeadingUnderAHeldStick) {
  makeJumper(kOpenFloor);
  holdJumpStick(1, 0);
  say("disableRotation");
  step(3);
  EXPECT_NEAR(0, heading(), 1e-3f);
  say("enableRotation");
  step(3);
  EXPECT_LT(heading(), -10) << "turning toward the stick, to the right";
}

TEST_F(JumpScriptTest, TheFlightsEndIsToldToItsOwnerOnce) {
  makeJumper(kOpenFloor);
  RecordingHero* raft = new RecordingHero(eString("raft"), scene, &frame);
  const struct {
    const char* message;
    const char* event;
  } cases[] = {{"notifyTargetNaviReached", "naviReached"}, {"notifyTargetNaviDiscarded", "naviDiscarded"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    raft->events.clear();
    jump->_naviOwner = raft;
    EXPECT_EQ(1, say(c.message));
    ASSERT_EQ(1u, raft->events.size());
    EXPECT_EQ(c.event, raft->events[0].name);
    EXPECT_EQ(nullptr, jump->_naviOwner.get());
    EXPECT_EQ(1, say(c.message)) << "without an owner";
    EXPECT_EQ(1u, raft->events.size());
  }
}

TEST_F(JumpScriptTest, TheVerticalStatuses) {
  makeJumper(kOpenFloor);
  // |ground point z - old z| against the argument, both ways round.
  const struct {
    float ground, old, v;
    bool expected;
  } diffs[] = {{0, 40, 39.5f, true}, {0, 40, 40, false}, {50, 10, 39.5f, true}, {50, 10, 40, false}};
  for (const auto& c : diffs) {
    history()->_groundPoint.z = c.ground;
    jump->_oldSRP.position.z = c.old;
    EXPECT_EQ(c.expected, jumpStatus("absLastGroundPointDiffGT", c.v)) << c.ground << " " << c.old << " " << c.v;
  }
  placeHero(kOpenFloor);
  // The golden arc rises by 9, 7, 5, 3, 1 and falls by 1, 3, 5, 7, 9: its
  // mean is 0 only once ten samples are in.
  step(9);
  EXPECT_FALSE(jumpStatus("absAverageZVelocityLT", 100)) << "nine samples";
  step();
  EXPECT_TRUE(jumpStatus("absAverageZVelocityLT", 0.001f));
  EXPECT_FALSE(jumpStatus("absAverageZVelocityLT", 0));
  step();  // standing: 0 replaces the first rise of 9, the mean is -0.9
  EXPECT_FALSE(jumpStatus("absAverageZVelocityLT", 0.89f));
  EXPECT_TRUE(jumpStatus("absAverageZVelocityLT", 0.91f));
}

TEST_F(JumpScriptTest, ARiseUnderACeilingStopsTheHullTopAtIt) {
  // The hull is 115 high: a rise of 30 from the floor meets a lid at 135 at 20.
  const struct {
    float lid, z;
  } cases[] = {{135, 20}, {146, 30}};
  makeJumper(kOpenFloor);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lid);
    eTriMesh* lid = level->addBlock("lid", kOpenFloor + ePoint3(-100, -100, c.lid), kOpenFloor + ePoint3(100, 100, c.lid + 10));
    placeHero(kOpenFloor);
    respondJump(ePoint3(0, 0, 30));
    EXPECT_NEAR(c.z, jump->_newSRP.position.z, 1e-3f);
    lid->getParent()->detachChild(lid);
  }
}

TEST_F(JumpScriptTest, AStrideIntoGroundTooSteepStopsTheFrame) {
  // The 40-degree slope rises toward +y from y 300.
  makeJumper(ePoint3(0, 290, 0));
  jump->useXYDummy = true;
  const struct {
    float dy;
    ePoint3 after;
    bool paused;
  } cases[] = {{15, {0, 290, 0}, true}, {-15, {0, 275, 0}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dy);
    placeHero(ePoint3(0, 290, 0));
    gravity->resume();
    respondJump(ePoint3(0, c.dy, 0));
    EXPECT_EQ(c.after, jump->_newSRP.position);
    EXPECT_EQ(c.paused, gravity->_paused);
  }
}

TEST_F(JumpScriptTest, AWedgedSubStepBlocksTheJump) {
  // A corridor 40 wide, narrower than the hull, closed 20 ahead.
  level->addBlock("north", ePoint3(-1600, 320, 0), ePoint3(-1400, 400, 200));
  level->addBlock("south", ePoint3(-1600, 200, 0), ePoint3(-1400, 280, 200));
  level->addBlock("end", ePoint3(-1480, 200, 0), ePoint3(-1400, 400, 200));
  makeJumper(ePoint3(-1500, 300, 0));
  history()->setVelocity(ePoint3(15, 0, 0));
  respondJump(ePoint3(15, 0, 0));
  EXPECT_TRUE(history()->_jumpBlocked);
  EXPECT_FALSE(history()->_wallBlocked);
  EXPECT_EQ(ePoint3(-1500, 300, 0), jump->_newSRP.position);
  EXPECT_EQ(ePoint3(), history()->getVelocity());
  EXPECT_TRUE(gravity->_paused);
  EXPECT_EQ(0, history()->getGroundType());
}

}  // namespace
