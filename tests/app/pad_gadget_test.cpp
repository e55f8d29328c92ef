// The pad gadget over pad 0 written by hand: stick shaping, button bits and
// their release latches, the events its scripts listen to, steering and view
// blocking, the heading tracker and the camera-relative stick heading.
#include "app/PadGadget.h"

#include <cmath>
#include <string>

#include "app/KeyBindings.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "jix/Property.h"
#include "tests/app/input_session.h"
#include "tests/app/pad_gadget_fixture.h"
#include "tests/support/stream_capture.h"

namespace {

// The direction a model facing its local -y faces after the rotation.
ePoint3 facing(const eQuat& q) { return q.rotate(ePoint3(0, -1, 0)); }

TEST_F(PadGadgetTest, TheLeftStickIsShapedWithDeadZoneAndSaturation) {
  begin();
  const struct Case {
    float x, y;  // pad 0: y positive up
    float length;
    uint32_t bits;
    const char* inside;  // the status that is true for its length
  } cases[] = {
      // 0.15 shapes to about 0.062, below the dead zone: nothing at all.
      {0.15f, 0, 0, kPadIdle, "noStick"},
      {0, 0.5f, 0.4f / 0.9f / 0.9f, kPadStick | kPadStickUp, "stickLength0"},
      {0, -0.91f, 1, kPadStick | kPadStickDown, "stickLength1"},
      {-3, 0, 1, kPadStick | kPadStickLeft, "stickLength1"},
      {0.7f, -0.7f, 1, kPadStick | kPadStickRight | kPadStickDown, "stickLength1"},
  };
  for (const Case& c : cases) {
    stick(c.x, c.y);
    step();
    EXPECT_NEAR(pad->getStickLength(), c.length, 1e-6f) << c.x << "," << c.y;
    EXPECT_NEAR(pad->getStick().length(), c.length, 1e-6f) << c.x << "," << c.y;
    EXPECT_EQ(pad->getButtons(), c.bits) << c.x << "," << c.y;
    EXPECT_TRUE(status(c.inside)) << c.inside;
    EXPECT_EQ(pad->isStickActive(), c.length > 0);
  }
  // 0.181 shapes to exactly the dead zone (0.1): only a shorter stick is
  // dropped, so it stays, though as no push.
  stick(0.181f, 0);
  step();
  EXPECT_EQ(pad->getStickLength(), 0.1f);
  EXPECT_EQ(pad->_inDeadZoneTime, 0);
  EXPECT_EQ(pad->getButtons(), kPadIdle);
  EXPECT_TRUE(status("noStick"));
  EXPECT_FALSE(pad->isStickActive());
  // The processed stick points back when pulled back, and is plotted forward.
  stick(0, -1);
  step();
  EXPECT_FLOAT_EQ(pad->getStick().y, 1);
  EXPECT_EQ(padPlotStick, ePoint2(0, -1));
}

// Through the input devices: a pad's axis and the jump key's binding.
TEST_F(PadGadgetTest, ThePolledPadDrivesTheGadget) {
  InputSession input;
  eJoyState2& state = input.fake.pads[0].state;
  listen(root, "cross");
  listen(root, "circle");
  begin();
  const uint32_t kSpace = 0x39;  // KF_JUMP's key
  auto frame = [&] {
    pollInputDevices();
    step();
  };
  state.lX = 150;
  frame();
  input.fake.press(kSpace);
  frame();
  EXPECT_TRUE(status("noStick"));
  EXPECT_EQ(pad->getStickLength(), 0);
  EXPECT_EQ(actor->take(), "cross ");
  // Held across the restart: nothing until pressed again.
  pad->restart();
  frame();
  EXPECT_FALSE(status("cross"));
  input.fake.press(kSpace, false);
  frame();
  input.fake.press(kSpace);
  state.lX = 910;
  frame();
  EXPECT_TRUE(status("cross"));
  EXPECT_NEAR(pad->getStickLength(), 1, 1e-6f);
  EXPECT_EQ(actor->take(), "cross ");
}

TEST_F(PadGadgetTest, TimeInTheDeadZoneGrowsWithTheSceneStepAndAPushEndsIt) {
  begin();
  stick(0.15f, 0);
  app->_scene->_lastStep = 0.5f;
  step(3);
  EXPECT_FLOAT_EQ(pad->_inDeadZoneTime, 1.5f);
  eFloat one(1);
  EXPECT_TRUE(pad->status(eString("inDeadZoneTimeGT"), &one));
  stick(1, 0);
  step();
  EXPECT_EQ(pad->_inDeadZoneTime, 0);
  EXPECT_FALSE(pad->status(eString("inDeadZoneTimeGT"), &one));
}

TEST_F(PadGadgetTest, TheRightStickHasTheDeadZoneButNoSaturation) {
  begin();
  getPad(0)->rightX = 0.5f;
  getPad(0)->rightY = 0.5f;
  step();
  const float length = (std::sqrt(0.5f) - 0.1f) / 0.9f;
  EXPECT_NEAR(pad->getRightStick().x, length * std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(pad->getRightStick().y, -length * std::sqrt(0.5f), 1e-6f);
  eFloat zero(0);
  EXPECT_TRUE(pad->status(eString("rightXGt"), &zero));
  EXPECT_FALSE(pad->status(eString("absrightYLt"), &zero));
}

TEST_F(PadGadgetTest, AFaceButtonHeldAcrossRestartCountsOnlyAfterARelease) {
  for (const char* event : {"cross", "L2", "L1", "R1"}) listen(root, event);
  begin();
  // Nothing counts before its first release.
  hold(KF_JUMP);
  step();
  EXPECT_FALSE(status("cross"));
  hold(KF_JUMP, false);
  step();
  hold(KF_JUMP);
  hold(KF_STRAFE);
  hold(KF_L1);
  hold(KF_R1);
  step();
  EXPECT_TRUE(status("cross"));
  EXPECT_EQ(actor->take(), "cross L2 ");
  pad->restart();
  step(3);
  // L2 has no latch; L1 and R1 have no action at all.
  EXPECT_FALSE(status("cross"));
  EXPECT_TRUE(status("L2"));
  EXPECT_FALSE(status("L1"));
  EXPECT_FALSE(status("R1"));
  EXPECT_EQ(actor->take(), "L2 ");
  hold(KF_JUMP, false);
  step();
  EXPECT_EQ(actor->take(), "");
  hold(KF_JUMP);
  step();
  EXPECT_TRUE(status("cross"));
  EXPECT_EQ(actor->take(), "cross ");
}

TEST_F(PadGadgetTest, ClearingLatchesTakesOnlyTheNamedButtons) {
  begin();
  step();
  for (int32_t action : {KF_JUMP, KF_PUNCH, KF_ROLL, KF_THROW}) hold(action);
  clearReleaseLatches(kPadCross | kPadTri);
  step();
  EXPECT_EQ(pad->getButtons() & kPadFaceButtons, kPadCircle | kPadQuad);
}

TEST_F(PadGadgetTest, ButtonsSendPressAndReleaseEventsInOrder) {
  for (const char* event : {"cross", "circle", "tri", "quad", "L2", "R2", "sb1", "sb2"}) listen(root, event);
  begin();
  step();
  for (int32_t action : {KF_JUMP, KF_PUNCH, KF_ROLL, KF_THROW, KF_STRAFE, KF_FPP, KF_BONUS_1, KF_BONUS_2}) hold(action);
  step();
  EXPECT_EQ(actor->take(), "cross circle tri quad L2 R2 sb1 sb2 ");
  step();
  EXPECT_EQ(actor->take(), "");
  *getPad(0) = ePadDevice();
  step();
  EXPECT_EQ(actor->take(), "crossUp circleUp triUp quadUp L2Up R2Up sb1Up sb2Up ");
}

// A one-shot button held when the gadget first updates (a new level's hero,
// or one restarted) is no press: only its release and a later press are
// edges. A held mode (L2) and the stick still count as pressed then.
TEST_F(PadGadgetTest, AOneShotButtonHeldAtTheFirstUpdateIsNoPress) {
  for (const char* event : {"sb1", "sb1Up", "sb2", "L2"}) listen(root, event);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 0)
      begin();
    else
      pad->restart();
    for (int32_t action : {KF_BONUS_1, KF_BONUS_2, KF_STRAFE}) hold(action);
    stick(0, 1);
    step();
    EXPECT_EQ(actor->take(), "L2 ");
    EXPECT_EQ(pad->getButtons() & (kPadSb1 | kPadSb2 | kPadL2 | kPadStickUp),
              kPadSb1 | kPadSb2 | kPadL2 | kPadStickUp);
    EXPECT_TRUE(status("sb1"));
    step();
    EXPECT_EQ(actor->take(), "");
    hold(KF_BONUS_1, false);
    step();
    EXPECT_EQ(actor->take(), "sb1Up ");
    hold(KF_BONUS_1);
    step();
    EXPECT_EQ(actor->take(), "sb1 ");
    *getPad(0) = ePadDevice();
    step();
    actor->take();
  }
}

TEST_F(PadGadgetTest, RemappedActionsAreGatedByTheStickBit) {
  listen(root, "cross");
  begin();
  pad->remapActionKeysToArrows = true;
  step();
  stick(1, 0);
  step();
  hold(KF_JUMP);
  step();
  EXPECT_EQ(actor->take(), "");
  // Listening to the stick direction opens the gate.
  listen(root, "stickRight");
  begin()->remapActionKeysToArrows = true;
  stick(0, 0);
  step();
  stick(1, 0);
  step();
  stick(0, 0);
  step();
  EXPECT_EQ(actor->take(), "cross crossUp ");
}

TEST_F(PadGadgetTest, StickUpCountsAsCrossOnce) {
  listen(root, "cross");
  listen(root, "stickUp");
  begin()->stickUpIsCross = true;
  step();
  // Both at once send one event each way.
  stick(0, 1);
  hold(KF_JUMP);
  step();
  EXPECT_TRUE(status("cross"));
  stick(0, 0);
  hold(KF_JUMP, false);
  step();
  EXPECT_EQ(actor->take(), "cross crossUp ");
  // The stick alone is cross too.
  stick(0, 1);
  step();
  EXPECT_TRUE(status("cross"));
  EXPECT_EQ(actor->take(), "cross ");
}

TEST_F(PadGadgetTest, TheFinderListsTheFirstThreeCrossStates) {
  State* states[4];
  for (int32_t i = 0; i < 4; ++i) {
    states[i] = child(root, ("s" + std::to_string(i)).c_str());
    listen(states[i], "cross");
  }
  begin();
  ASSERT_EQ(pad->_crossStates.count, 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(pad->_crossStates[i], states[i]);
  EXPECT_FALSE(pad->_crossOnly);
  EXPECT_EQ(pad->_listenMask, kPadCross);
  // Events flow without any of them entered.
  step();
  hold(KF_JUMP);
  step();
  EXPECT_EQ(actor->take(), "cross ");
}

TEST_F(PadGadgetTest, CrossOnlyScriptsHearCrossOnlyInTheirStates) {
  State* jump = child(root, "jump");
  listen(jump, "cross");
  listen(jump, "crossUp");
  // Clauses of other classes do not count.
  jump->_whens.append(new GadgetClassWhen(&Gadget::typeInfo, eString("circle")));
  ePadGadget* g = begin();
  EXPECT_EQ(g->_listenMask, kPadCross);
  ASSERT_EQ(g->_crossStates.count, 2);
  EXPECT_EQ(g->_crossStates[0], jump);
  EXPECT_EQ(g->_crossStates[1], jump);
  EXPECT_TRUE(g->_crossOnly);
  step();
  hold(KF_JUMP);
  step();
  g->applyProperties(root);
  hold(KF_JUMP, false);
  step();
  EXPECT_EQ(actor->take(), "");
  g->applyProperties(jump);
  hold(KF_JUMP);
  step();
  hold(KF_JUMP, false);
  step();
  EXPECT_EQ(actor->take(), "cross crossUp ");
  g->leaveState(jump);
  hold(KF_JUMP);
  step();
  EXPECT_EQ(actor->take(), "");
  // A second begin lists the states afresh.
  g->begin(actor, root);
  EXPECT_EQ(g->_crossStates.count, 2);
}

TEST_F(PadGadgetTest, AnUndeclaredPadEventOnlyLogs) {
  listen(root, "start");
  listen(root, "triUp");
  StreamCapture log(std::clog);
  begin();
  EXPECT_EQ(log.text(), "unknown key\n");
  EXPECT_EQ(pad->_listenMask, kPadTri);
}

TEST_F(PadGadgetTest, ResetJumpMakesAHeldCrossNewAndContinuous) {
  listen(root, "cross");
  listen(root, "circle");
  begin();
  step();
  hold(KF_JUMP);
  step(2);
  EXPECT_EQ(actor->take(), "cross ");
  eRef<Property> reset = new Property(eString("resetJump"));
  reset->setBool(true);
  eRefMsg changed(eString("propChanged"), reset);
  EXPECT_EQ(pad->handleMessage(&changed), 1);
  EXPECT_TRUE(status("jumpContinous"));
  EXPECT_FALSE(status("punchContinous"));
  step();
  EXPECT_EQ(actor->take(), "cross ");
  EXPECT_TRUE(status("jumpContinous"));
  hold(KF_JUMP, false);
  step();
  EXPECT_FALSE(status("jumpContinous"));
  // False does nothing.
  reset->setBool(false);
  pad->handleMessage(&changed);
  EXPECT_FALSE(status("jumpContinous"));
}

TEST_F(PadGadgetTest, SteeringMessagesReachTheApplicationAndInterfaceOnlyForTheHero) {
  auto* ui = new Recording<eNode>(eString("UserInterfaceGadget"), app->_scene);
  listen(root, "cross");
  listen(root, "circle");
  begin();
  step();
  EXPECT_EQ(pad->_uiNode, ui);
  EXPECT_EQ(send("disableSteering"), -1);
  EXPECT_TRUE(pad->_steeringDisabled);
  EXPECT_EQ(app->take(), "");
  EXPECT_EQ(ui->take(), "");
  static eNode* hero;
  hero = actor;
  theGameFlowHooks.getHero = [] { return hero; };
  EXPECT_EQ(send("disableSteering"), -1);
  EXPECT_EQ(app->take(), "disableSteering ");
  EXPECT_EQ(ui->take(), "disableUI ");
  // Disabled: no stick, no buttons, no events; the dead-zone status holds.
  stick(1, 0);
  hold(KF_JUMP);
  step();
  EXPECT_EQ(pad->getButtons(), kPadIdle);
  EXPECT_EQ(pad->getStickLength(), 0);
  EXPECT_EQ(actor->take(), "");
  eFloat big(1e9f);
  EXPECT_TRUE(pad->status(eString("inDeadZoneTimeGT"), &big));
  EXPECT_EQ(send("enableSteering"), -1);
  EXPECT_EQ(app->take(), "enableSteering ");
  EXPECT_EQ(ui->take(), "enableUI ");
  step();
  EXPECT_EQ(actor->take(), "cross ");
  // The subjective view blocks the same way.
  EXPECT_EQ(send("beginSubjectiveView"), -1);
  step();
  EXPECT_EQ(pad->getButtons(), kPadIdle);
  EXPECT_EQ(actor->take(), "");
  EXPECT_EQ(send("endSubjectiveView"), -1);
  step();
  EXPECT_EQ(actor->take(), "cross ");
}

TEST_F(PadGadgetTest, AnUndeclaredStatusIsFatal) {
  begin();
  EXPECT_DEATH(status("crossed"), "Undefined status crossed");
}

TEST_F(PadGadgetTest, TheScriptInterfaceIsDeclaredInItsOrder) {
  Declarations d;
  EXPECT_EQ(ePadGadget::dispatcher(nullptr, &d), -1);
  EXPECT_EQ(d.text,
            "b:resetJump b:resetPunch F:perFrameAngleIncrease F:perFrameMaximumAngle F:staticAngleTime "
            "B:waitForDirection F:staticDeltaAngle F:firstRangeZone F:deadZone B:allowRotationFromRightStick "
            "B:allowInvertDirectionTracking B:invertRotation F:toDemandVelocity F:toDemandVelocityIncrease "
            "B:remapActionKeysToArrows B:stickUpIsCross B:autoEyeDirectionEnabled N:pad "
            "S:jumpContinous S:punchContinous S:invertDirection S:directionOK N:pad S:stickLength0 S:stickLength1 "
            "S:stickRight S:stickLeft S:stickUp S:stickDown S:stick S:noStick S:cross S:circle S:tri S:quad S:L1 "
            "S:L2 S:R1 S:R2 S(f):absleftXLt S(f):absleftYLt S(f):absrightXLt S(f):absrightYLt S(f):rightXGt "
            "S(f):rightXLt S(f):leftXGt S(f):leftXLt S(f):leftLengthGT S:sb1 S:sb2 S:start S(f):inDeadZoneTimeGT "
            "E:stickRight E:stickLeft E:stickUp E:stickDown E:cross E:circle E:circleUp E:crossUp E:tri E:triUp "
            "E:quad E:quadUp E:L1 E:L1Up E:L2 E:L2Up E:R1 E:R1Up E:R2 E:R2Up E:sb1 E:sb2 E:sb1Up E:sb2Up "
            "M:enableSteering M:disableSteering ");
}

TEST_F(PadGadgetTest, TheStickPushedForwardFacesAwayFromTheCamera) {
  begin();
  // The camera looks along +y: its yaw is a quarter turn.
  EXPECT_EQ(pad->getCameraYaw(), (eAxisAngle{{0, 0, 1}, 16384}.toQuat()));
  const eQuat q = pad->getStickHeading(0, -1, 0);
  EXPECT_EQ(q, (eAxisAngle{{0, 0, 1}, 32768}.toQuat()));
  const ePoint3 f = facing(q);
  EXPECT_NEAR(f.x, 0, 1e-6f);
  EXPECT_NEAR(f.y, 1, 1e-6f);
  // Pushed right: the facing turns to +x.
  EXPECT_TRUE(facing(pad->getStickHeading(1, 0, 0)).nearlyEquals(ePoint3(1, 0, 0), 1e-4f));
  // A camera looking straight down takes its heading from its up axis.
  app->getObserver()->setAngles(90, 0);
  EXPECT_TRUE(facing(pad->getStickHeading(0, -1, 0)).nearlyEquals(ePoint3(0, 1, 0), 1e-4f));
}

TEST_F(PadGadgetTest, AStickAlongTheCameraGivesAFiniteHeadingAtEveryYaw) {
  begin();
  // The stick along the vector the heading compares it with: their product
  // comes out just above 1 at some yaws.
  int32_t pastOne = 0;
  for (int32_t yaw = 0; yaw < 360; ++yaw) {
    app->getObserver()->setAngles(0, float(yaw));
    ePoint3 f = pad->getCameraYaw().rotate(ePoint3(0, 1, 0));
    f.z = 0;
    f.normalize();
    const ePoint3 s = ePoint3(f.x, f.y, 0).normalize();
    if (dot(f, s) > 1) ++pastOne;
    const ePoint3 faced = facing(pad->getStickHeading(f.x, -f.y, 0));
    EXPECT_TRUE(faced.nearlyEquals(ePoint3(1, 0, 0), 1e-3f)) << yaw << ": " << faced.x << "," << faced.y;
  }
  EXPECT_GT(pastOne, 0);
}

TEST_F(PadGadgetTest, TheTurnAcceleratesWithTheDeflectionSquaredUpToItsLimit) {
  begin();
  stick(1, 0);  // a quarter turn from the actor's facing
  step();
  EXPECT_FLOAT_EQ(pad->_turnSpeed, 0.1f);
  EXPECT_EQ(pad->getHeadingDelta(), -16384);
  // The target turns by the speed, toward the stick.
  const ePoint3 f = facing(pad->getTargetRotation());
  EXPECT_NEAR(std::atan2(f.x, -f.y) * 180 / M_PI, 0.1, 0.01);
  step(120);
  EXPECT_FLOAT_EQ(pad->_turnSpeed, 10);
  // Half a push accelerates at a quarter of the rate.
  begin();
  stick(0.505f, 0);  // shaped to half
  step();
  EXPECT_NEAR(pad->_turnSpeed, 0.1f * 0.25f, 1e-4f);
  // Letting go returns the target to the actor's own rotation.
  stick(0, 0);
  step();
  EXPECT_EQ(pad->_turnSpeed, 0);
  EXPECT_EQ(pad->getTargetRotation(), actor->getLocal().rotation);
}

TEST_F(PadGadgetTest, AReversalDropsTheAveragedHistory) {
  begin();
  // The actor faces +x, where the stick points.
  actor->_local.rotation = pad->getStickHeading(1, 0, 0);
  stick(1, 0);
  step(5);
  EXPECT_LT(std::abs(pad->getHeadingDelta()), 10);
  stick(-1, 0);
  step();
  // Averaged with the history the input would still point right.
  EXPECT_GT(std::abs(pad->getHeadingDelta()), 32700);
  EXPECT_EQ(pad->_history[1], ePoint3(1, 0, 0));
  EXPECT_EQ(pad->_history[0], ePoint3(-1, 0, 0));
}

TEST_F(PadGadgetTest, AReversalPlaysOutWhileTheScriptWaitsForDirection) {
  begin();
  pad->allowInvertDirectionTracking = true;
  stick(0, 1);  // forward: half a turn from the facing (toward the camera)
  step();
  EXPECT_TRUE(status("invertDirection"));
  EXPECT_TRUE(status("directionOK"));
  pad->waitForDirection = true;
  EXPECT_FALSE(status("directionOK"));
  // The reversal speeds up by 0.1 a frame over its own time: after n
  // frames it has turned 0.1 n², past half a turn at 43.
  int32_t frames = 1;
  while (status("invertDirection") && frames < 100) {
    step();
    ++frames;
  }
  EXPECT_FALSE(status("invertDirection"));
  EXPECT_TRUE(status("directionOK"));
  EXPECT_EQ(frames, 43);
  // Without tracking a large difference starts nothing.
  begin();
  stick(0, 1);
  step();
  EXPECT_FALSE(status("invertDirection"));
}

TEST_F(PadGadgetTest, ThePlotsFollowTheStickAndTheHeading) {
  begin();
  stick(0, 1);
  step();
  EXPECT_EQ(padPlotStick, ePoint2(0, 1));
  // Facing +y plots down, facing -y up: the wanted direction is away from
  // the camera, the heading has barely turned from the actor's own facing.
  EXPECT_NEAR(padPlotEyeDirection.x, 0, 1e-5f);
  EXPECT_NEAR(padPlotEyeDirection.y, -1.2f, 1e-5f);
  EXPECT_NEAR(padPlotHeading.x, 0, 1e-2f);
  EXPECT_NEAR(padPlotHeading.y, 1.3f, 1e-3f);
}

}  // namespace
