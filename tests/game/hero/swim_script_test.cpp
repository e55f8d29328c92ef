// The swim mode's remaining script messages and its pitch damping near the
// vertical.
#include <gtest/gtest.h>

#include <cmath>

#include "core/lang/TypedMsg.h"
#include "game/gadgets/EggTarget.h"
#include "tests/game/hero/swim_fixture.h"

namespace {

class SwimScriptTest : public SwimWorldTest {
 protected:
  int32_t tell(const char* name, eRefCounter* argument = nullptr) {
    const eRef<eMsg> m = argument ? static_cast<eMsg*>(new eRefMsg(eString(name), argument)) : new eMsg(eString(name));
    return swim->handleMessage(m);
  }
};

TEST_F(SwimScriptTest, StrafePathAndSwitchMessagesSetTheirFields) {
  makeSwimmer();
  swim->_pathInfluenceTime = 7;
  EXPECT_EQ(1, tell("resetPathInfluenceTime"));
  EXPECT_EQ(0, swim->_pathInfluenceTime);
  swim->_pathParam = 0.4f;
  EXPECT_EQ(1, tell("resetPathTime"));
  EXPECT_EQ(0, swim->_pathParam) << "no path spline";
  EXPECT_FALSE(swim->_splineResetPending);

  swim->_pressure = 0.5f;
  EXPECT_EQ(1, tell("beginStrafeMode"));
  EXPECT_EQ(0, swim->_pressure);
  EXPECT_TRUE(swim->_strafeMode);
  EXPECT_EQ(5, swim->_strafeInfluence);
  EXPECT_EQ(1, tell("resetStrafeInfluence"));
  EXPECT_EQ(0, swim->_strafeInfluence);
  EXPECT_EQ(1, tell("endStrafeMode"));
  EXPECT_FALSE(swim->_strafeMode);
  EXPECT_EQ(1, tell("setHStrafePlane"));
  EXPECT_EQ(1, swim->_strafePlane);
  EXPECT_EQ(1, tell("setVStrafePlane"));
  EXPECT_EQ(0, swim->_strafePlane);

  // Disabled, strokes raise nothing; enabling reads the orientation again
  // along the hero's +y.
  swim->_moveOnTheWall = true;
  EXPECT_EQ(1, tell("setDisabled"));
  EXPECT_FALSE(swim->_enabled);
  EXPECT_FALSE(swim->_moveOnTheWall);
  swim->_deltaTime = 1;
  eRef<eFloat> stroke = new eFloat(0.25f);
  tell("increasePressure", stroke);
  EXPECT_EQ(0, swim->_pressure);
  hero->_local.rotation = hero->_world.rotation = swimHeading(90);
  swim->_actorYaw = swim->_actorPitch = 5;
  EXPECT_EQ(1, tell("setEnabled"));
  EXPECT_TRUE(swim->_enabled);
  EXPECT_NEAR(90, swim->_actorYaw, 1e-3f);
  EXPECT_NEAR(0, swim->_actorPitch, 1e-3f);
  // Along the forward vector instead: the opposite way.
  EXPECT_EQ(1, tell("acquireRotation"));
  EXPECT_NEAR(-90, swim->_actorYaw, 1e-3f);
  tell("increasePressure", stroke);
  EXPECT_EQ(0.25f, swim->_pressure);

  EXPECT_EQ(1, tell("disablePitchSteering"));
  EXPECT_FALSE(swim->_pitchSteering);
  EXPECT_EQ(1, tell("enablePitchSteering"));
  EXPECT_TRUE(swim->_pitchSteering);
}

TEST_F(SwimScriptTest, ReferenceMessagesHandOverDynamicsAndTheStrafeCentre) {
  makeSwimmer();
  const eRef<eRefMsg> ask = new eRefMsg(eString("get_Dynamics"), nullptr);
  EXPECT_EQ(1, swim->handleMessage(ask));
  EXPECT_EQ(swim, ask->_arg.get());
  eRef<eWaterPhysics> previous = new eWaterPhysics;
  EXPECT_EQ(1, tell("set_prevParentDynamics", previous));
  EXPECT_EQ(previous.get(), swim->_prevDynamics.get());
  eRef<eEggTarget> centre = new eEggTarget;
  EXPECT_EQ(1, tell("strafe_center", centre));
  EXPECT_EQ(centre.get(), swim->_strafeCentre.get());
  // The previous dynamics hand over their orientation at the next motion.
  previous->_actorYaw = 33;
  swimMotion();
  EXPECT_NEAR(33, swim->_actorYaw, 1e-3f);
}

// Swimming straight up or down (pitch near 90 or 270) without turning, the
// pitch eases off the vertical by |yaw hold time / its limit| x the step.
TEST_F(SwimScriptTest, ThePitchEasesOffTheVerticalWhileNotYawing) {
  makeSwimmer();
  swim->applyPitchConstrains = false;
  swim->dumpPitchInterval = 10;
  swim->dumpPitchStep = 2;
  const struct {
    bool damping;
    float pitch, after;
  } cases[] = {
      {true, 85, 84}, {true, 90, 89},   {true, 95, 96},   {true, 100, 101}, {true, 79, 79},
      {true, 265, 264}, {true, 275, 276}, {true, 281, 281}, {false, 85, 85},
  };
  holdSwimStick(0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pitch << (c.damping ? "" : " without damping"));
    swim->dumpPitchWhileYawing = c.damping;
    swim->_actorPitch = c.pitch;
    swim->_contactFlags = 0;
    swim->_leftYTime = 0;
    swim->_leftXTime = 16;  // 15 after the released stick's frame: d = 15 / 30 x 2
    swimMotion();
    EXPECT_NEAR(c.after, swim->_actorPitch, 1e-4f);
  }
}

}  // namespace
