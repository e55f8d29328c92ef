// The lean by turn rate: the roll of a turn, its limit in maxRoll's own
// degrees, the pad's share, the three axes, no lean with maxRoll 0, when
// inactive or for an axis outside 0..2 (one warning), the controller made
// for a bare transform, and the restart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/Animate.h"
#include "anim/ExtraCtrl.h"
#include "app/PadGadget.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/levelactors/RollCtrl.h"
#include "jix/ScriptWarnings.h"
#include "tests/game/levelactors/rigged_fixture.h"

namespace {

class RollTest : public RiggedActorTest {
 protected:
  // The boat with a pad and a board to lean; lines go into its script.
  ThrowMailbox* makeBoat(const std::string& lines) {
    ThrowMailbox* actor = makeRigged(
        "boat", "?actor Boat {\n  gadget ePadGadget pad\n  gadget eRollCtrl roll\n" + lines + "\n  default state Sail { }\n}\n",
        ePoint3(), [&](Actor* a) { board = addBone(a, "board", ePoint3(0, 0, 30)); });
    roll = static_cast<eRollCtrl*>(actor->findGadget(&eRollCtrl::typeInfo));
    rollPad = static_cast<ePadGadget*>(actor->findGadget(&ePadGadget::typeInfo));
    return actor;
  }
  // The actor turned to heading degrees about +z, then one roll update.
  void turnTo(Actor* actor, float degrees) {
    actor->_world.rotation = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(degrees)}.toQuat();
    eAnimate player;
    roll->update(player);
  }
  eExtraRotMultiCtrl* boardCtrl() const { return eKindCast<eExtraRotMultiCtrl>(board->getSRPCtrl()); }

  eRollCtrl* roll = nullptr;
  ePadGadget* rollPad = nullptr;
  eTransform* board = nullptr;
};

using RollLeanTest = RollTest;

TEST_F(RollLeanTest, ATurnLeansByItsSineWithinMaxRoll) {
  // d = -sin(turn), as quaternions turn row vectors here; roll = s x
  // rollFactor x 10 x d within maxRoll x 0.017444445 (not pi / 180).
  const float limit = 10 * 0.017444445f;
  const struct {
    const char* lines;
    float turn;   // degrees since the previous update
    float stick;  // pad stick x, or NAN for no pad
    float roll;   // radians
    ePoint3 axis;
  } cases[] = {
      {"", 1, NAN, -5 * std::sin(float(binaryAngleOfDegrees(1)) * kBinaryToRadians), ePoint3(0, -1, 0)},
      {"", -1, NAN, 5 * std::sin(float(binaryAngleOfDegrees(1)) * kBinaryToRadians), ePoint3(0, -1, 0)},
      {"", 5, NAN, -limit, ePoint3(0, -1, 0)},
      {"", -5, NAN, limit, ePoint3(0, -1, 0)},
      {"", 5, -0.25f, -0.25f * 5 * std::sin(float(binaryAngleOfDegrees(5)) * kBinaryToRadians), ePoint3(0, -1, 0)},
      {"  prop roll.axsis = 0", -5, NAN, limit, ePoint3(-1, 0, 0)},
      {"  prop roll.axsis = 2", -5, NAN, limit, ePoint3(0, 0, -1)},
  };
  for (const auto& c : cases) {
    ThrowMailbox* actor = makeBoat("  prop roll.rollFactor = 0.5\n  prop roll.maxRoll = 10\n  prop roll.interpolation = 0.6\n" +
                                   std::string(c.lines));
    EXPECT_EQ(1, tell(actor, "setTransform", board));
    if (!std::isnan(c.stick)) {
      EXPECT_EQ(1, tell(actor, "setPadGadget", rollPad));
      HeroWorldTest::holdStick(rollPad, c.stick, 0.5f);
    }
    turnTo(actor, 30);  // from the identity: a turn of 30 degrees, clamped
    turnTo(actor, 30 + c.turn);
    ASSERT_NE(nullptr, boardCtrl());
    EXPECT_EQ(0.6f, boardCtrl()->_blend);
    const eQuat expected = eAxisAngle{c.axis, binaryAngleOfRadians(c.roll)}.toQuat();
    EXPECT_EQ(expected, boardCtrl()->_target) << c.lines << " turn " << c.turn << " stick " << c.stick;
    roll->restart();
    EXPECT_EQ(eQuat::identity(), boardCtrl()->_target);
    EXPECT_EQ(nullptr, roll->_pad.get());
    actor->end();
    actor->detachFromParent();
    actors.clear();
  }
}

TEST_F(RollLeanTest, NoLeanWithoutMaxRollWhenInactiveOrForAnUnknownAxis) {
  const struct {
    const char* lines;
    const char* message;
    int32_t warnings;
  } cases[] = {
      {"  prop roll.rollFactor = 0.5", "", 0},
      {"  prop roll.maxRoll = 10", "", 0},
      {"  prop roll.rollFactor = 0.5\n  prop roll.maxRoll = 10", "deactivate", 0},
      {"  prop roll.rollFactor = 0.5\n  prop roll.maxRoll = 10\n  prop roll.axsis = 5", "", 1},
      {"  prop roll.rollFactor = 0.5\n  prop roll.maxRoll = 10\n  prop roll.axsis = -1", "", 1},
  };
  for (const auto& c : cases) {
    ThrowMailbox* actor = makeBoat(c.lines);
    // Without a transform the updates do nothing.
    turnTo(actor, 3);
    tell(actor, "setTransform", board);
    if (*c.message) {
      EXPECT_EQ(1, tell(actor, c.message));
    }
    const int32_t warnings = scriptWarningCount;
    for (float heading : {6.0f, 12.0f, 20.0f}) {
      turnTo(actor, heading);
      EXPECT_EQ(eQuat::identity(), boardCtrl()->_target) << c.lines << " " << heading;
    }
    EXPECT_EQ(warnings + c.warnings, scriptWarningCount) << c.lines;
    // Active again, a known axis leans.
    if (*c.message) {
      tell(actor, "activate");
      turnTo(actor, 22);
      EXPECT_NE(eQuat::identity(), boardCtrl()->_target);
    }
    actor->end();
    actor->detachFromParent();
    actors.clear();
  }
}

TEST_F(RollLeanTest, ABareTransformGetsAControllerAtItsOwnPlace) {
  ThrowMailbox* actor = makeBoat("  prop roll.rollFactor = 0.5\n  prop roll.maxRoll = 10");
  ASSERT_EQ(nullptr, board->getSRPCtrl());
  tell(actor, "setTransform", board);
  ASSERT_NE(nullptr, boardCtrl());
  EXPECT_EQ(ePoint3(0, 0, 30), boardCtrl()->evaluate(static_cast<const eAnimate*>(nullptr)).position);
  // A second "setTransform" keeps the controller it finds.
  eExtraRotMultiCtrl* first = boardCtrl();
  tell(actor, "setTransform", board);
  EXPECT_EQ(first, boardCtrl());
  EXPECT_EQ(-1, tell(actor, "setTransform"));
}

}  // namespace
