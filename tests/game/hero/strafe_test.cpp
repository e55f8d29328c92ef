// Strafing: the facing (constrained, turned toward the centre, stored),
// the centre message, the stick's direction flags and drift, the walk's
// motion in the facing's frame, the jump's facing and a hero without a
// strafe target.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/PadGadget.h"
#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "game/gadgets/EggTarget.h"
#include "game/hero/History.h"
#include "game/hero/Strafe.h"
#include "jix/ScriptWarnings.h"
#include "scene/MsgArgs.h"
#include "tests/game/support/hero_world.h"

namespace {

void expectStrafePoint(const ePoint3& expected, const ePoint3& actual, float tolerance = 1e-3f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

eQuat strafeYaw(float degrees) { return eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(degrees)}.toQuat(); }

// Where a rotation makes the hero look (its forward is -y).
ePoint3 lookOf(const eQuat& q) { return q.rotate(ePoint3(0, -1, 0)); }

class StrafeTest : public HeroWorldTest {
 protected:
  static inline const ePoint3 kStrafeAt{1500, 500, 0};

  // The hero with the mode named by type and, unless told otherwise, its strafe target.
  void makeStrafer(const char* type = "eStrafePhysics", bool withTarget = true) {
    makeHero(std::string("  gadget ePadGadget pad\n  gadget eGravity gravity\n") +
                 (withTarget ? "  gadget eStrafeTarget strafe\n" : "") + "  gadget " + type + " ctrl\n",
             kStrafeAt);
    strafe = static_cast<eStrafeTarget*>(hero->findGadget(&eStrafeTarget::typeInfo));
    mode = static_cast<eBasePhysics*>(hero->findGadget(&eBasePhysics::typeInfo));
    stickPad = mode->_padGadget.get();
  }
  void turnHero(float degrees) {
    hero->_local.rotation = strafeYaw(degrees);
    hero->computeWorld();
  }
  void holdStrafeStick(float x, float y) {
    stickPad->_stick = ePoint3(x, y, 0);
    stickPad->_stickLength = std::sqrt(x * x + y * y);
  }
  ePoint3 strafeMotion(float dt = 1, const ePoint3& root = ePoint3()) {
    mode->_deltaTime = dt;
    mode->_oldSRP = mode->_newSRP = hero->getLocal();
    mode->_ctrlSRP = eSRP{eQuat::identity(), root, 1};
    return mode->computeMotion();
  }
  // A target gadget on an actor at p, named the centre.
  void centreAt(const ePoint3& p) {
    if (!centreActor) centreActor = new Actor(eString("egg"), level->root);
    centreActor->_local.position = p;
    centreActor->computeWorld();
    centre = new eEggTarget;
    centre->_owner = centreActor;
    const eRef<eRefMsg> m = new eRefMsg(eString("strafe_center"), centre.get());
    EXPECT_EQ(-1, strafe->handleMessage(m)) << "the other gadgets hear it too";
    EXPECT_EQ(centre.get(), strafe->_centre.get());
  }
  std::string directions() {
    std::string out;
    for (const char* name : {"moveForward", "moveBackward", "moveLeft", "moveRight"})
      if (mode->status(eString(name), nullptr)) out += (out.empty() ? "" : " ") + std::string(name);
    return out;
  }

  eStrafeTarget* strafe = nullptr;  // held by the script
  eBasePhysics* mode = nullptr;
  ePadGadget* stickPad = nullptr;
  Actor* centreActor = nullptr;  // held by the level
  eRef<eEggTarget> centre;
};

TEST_F(StrafeTest, ConstrainedTheFacingIsTheInitialOneWhateverTheCentreElseTheStoredOne) {
  makeStrafer();
  ASSERT_TRUE(strafe->constrain) << "the default";
  hero->setInitialSRP(eSRP{strafeYaw(30), kStrafeAt, 1});
  turnHero(100);
  centreAt(kStrafeAt + ePoint3(0, 300, 0));
  EXPECT_EQ(strafeYaw(30), strafe->getStrafeRotation(1));
  EXPECT_EQ(eQuat::identity(), strafe->_facing) << "not changed";

  strafe->constrain = false;
  centre->_owner = nullptr;  // its gadget ended: nothing to aim at
  EXPECT_EQ(eQuat::identity(), strafe->getStrafeRotation(1));
  const eRef<eMsg> acquire = new eMsg(eString("acquireRotation"));
  EXPECT_EQ(1, strafe->handleMessage(acquire));
  EXPECT_EQ(strafeYaw(100), strafe->getStrafeRotation(1));
  const eRef<eRefMsg> none = new eRefMsg(eString("strafe_center"), nullptr);
  EXPECT_EQ(-1, strafe->handleMessage(none));
  EXPECT_FALSE(strafe->_centre);
}

TEST_F(StrafeTest, UnconstrainedTheFacingTurnsTowardTheCentreByAtMostTheYawStepTheShortWay) {
  makeStrafer();
  strafe->constrain = false;
  const struct {
    ePoint3 centre;  // from the hero, which looks along -y
    float dt;
    ePoint3 look;
  } cases[] = {
      {ePoint3(10, 200, 0), 1, ePoint3(1, 0, 0)},    // behind, a little to +x: 90 toward +x
      {ePoint3(-10, 200, 0), 1, ePoint3(-1, 0, 0)},  // the other way round
      {ePoint3(10, 200, 0), 0.5f, ePoint3(0.7071068f, -0.7071068f, 0)},  // 45 in half a frame
      {ePoint3(200, -200, 0), 1, ePoint3(0.7071068f, -0.7071068f, 0)},   // within the step: onto it
  };
  for (const auto& c : cases) {
    turnHero(0);
    centreAt(kStrafeAt + c.centre);
    const eQuat q = strafe->getStrafeRotation(c.dt);
    expectStrafePoint(c.look, lookOf(q), 1e-4f);
    EXPECT_EQ(q, strafe->_facing);
  }
}

TEST_F(StrafeTest, TheStickSetsTheFlagsAndMovesAtVelocityInTheFacingsFrameADiagonalOnlySidewaysWithDrift) {
  makeStrafer();
  eStrafePhysics* walk = static_cast<eStrafePhysics*>(mode);
  walk->useDummy = false;
  const float d = 15 / std::sqrt(2.0f);  // a diagonal capped at "velocity"
  const struct {
    float x, y, dt;
    const char* flags;
    ePoint3 motion;
  } cases[] = {
      {0, -1, 1, "moveForward", ePoint3(0, -15, 0)},
      {0, 1, 1, "moveBackward", ePoint3(0, 15, 0)},
      {1, 0, 1, "moveRight", ePoint3(-15, 0, 0)},
      {-1, 0, 1, "moveLeft", ePoint3(15, 0, 0)},
      {0.7f, -0.7f, 1, "moveRight", ePoint3(-d, -d - 1.4f, 0)},  // 15 (not 21.2) and 2 x -0.7 of drift
      {-0.7f, 0.7f, 1, "moveLeft", ePoint3(d, d + 1.4f, 0)},
      {0.05f, 0, 1, "", ePoint3(-15, 0, 0)},  // inside the dead zone: no flag, but the raw sign moves
      {0, 0, 1, "", ePoint3()},
      {0, -1, 2, "moveForward", ePoint3(0, -30, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
    holdStrafeStick(c.x, c.y);
    const ePoint3 m = strafeMotion(c.dt);
    EXPECT_EQ(c.flags, directions());
    expectStrafePoint(c.motion, m);
    expectStrafePoint(c.motion / c.dt, history()->getVelocity());
  }
  // A step of no time moves nothing.
  history()->setVelocity(ePoint3(1, 2, 3));
  EXPECT_EQ(ePoint3(), strafeMotion(0));
  EXPECT_EQ(ePoint3(1, 2, 3), history()->getVelocity());

  // The root motion plus the drift, turned a tenth of the way to the facing.
  walk->useDummy = true;
  hero->setInitialSRP(eSRP{strafeYaw(90), kStrafeAt, 1});
  holdStrafeStick(0.7f, -0.7f);
  const ePoint3 m = strafeMotion(1, ePoint3(1, -5, 0));
  EXPECT_EQ("moveRight", directions());
  const eQuat& r = walk->_newSRP.rotation;
  expectStrafePoint(lookOf(strafeYaw(9)), lookOf(r), 1e-3f);
  expectStrafePoint(r.rotate(ePoint3(1, -6.4f, 0)), m);
  expectStrafePoint(kStrafeAt + m, walk->_newSRP.position);
}

TEST_F(StrafeTest, TheJumpFacesTheStrafeRotationAtOnce) {
  makeStrafer("eStrafeJumpPhysics");
  hero->setInitialSRP(eSRP{strafeYaw(90), kStrafeAt, 1});
  holdStrafeStick(0, -1);
  strafeMotion();
  EXPECT_EQ(strafeYaw(90), mode->_newSRP.rotation);
}

TEST_F(StrafeTest, WithoutAStrafeTargetTheWalkWarnsAndKeepsTheSavedRotation) {
  const int32_t warnings = scriptWarningCount;
  makeStrafer("eStrafePhysics", false);
  EXPECT_EQ(warnings + 1, scriptWarningCount);
  scriptWarningCount = warnings;
  turnHero(30);
  holdStrafeStick(0, -1);
  strafeMotion();
  EXPECT_EQ(strafeYaw(30), mode->_newSRP.rotation);
}

TEST_F(StrafeTest, WithoutAStrafeTargetTheJumpWarns) {
  const int32_t warnings = scriptWarningCount;
  makeStrafer("eStrafeJumpPhysics", false);
  EXPECT_EQ(warnings + 1, scriptWarningCount);
  scriptWarningCount = warnings;
}

}  // namespace
