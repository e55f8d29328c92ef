// The target mover: its velocity ramp, the three ways a flight ends (all
// with "targetReached", never "timeOut"), the shrinking by time and by
// distance, the facing of the flight and a mover inside a moved parent.
#include <gtest/gtest.h>

#include <string>

#include "anim/BinaryAngle.h"
#include "core/lang/Msg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/gadgets/MoveTo.h"
#include "jix/Float.h"
#include "scene/Transform.h"
#include "tests/game/gadgets/movers_fixture.h"

namespace {

// A mover with its props, counting "targetReached" and "timeOut".
class MoveToTest : public MoverSceneTest {
 protected:
  void makeMover(const std::string& props = "", eGroup* parent = nullptr) {
    mover = makeRunning("mover",
                      "?actor Mover {\n"
                      "  gadget eMoveTo move gadget Float reached gadget Float timedOut\n" +
                          props +
                          "\n  when move.targetReached() reached.inc\n"
                          "  when move.timeOut() timedOut.inc\n"
                          "  default state Idle { }\n"
                          "}\n",
                        parent);
    move = gadgetOf<eMoveTo>(mover);
    ASSERT_NE(nullptr, move);
    for (const eRef<Gadget>& g : mover->_gadgets) {
      if (g->_name.equalsText("reached")) reached = eKindCast<Float>(g.get());
      if (g->_name.equalsText("timedOut")) timedOut = eKindCast<Float>(g.get());
    }
    ASSERT_NE(nullptr, reached);
    ASSERT_NE(nullptr, timedOut);
  }
  static void place(eTransform* node, const ePoint3& p, const eQuat& r = eQuat::identity()) {
    node->_local.position = node->_world.position = p;
    node->_local.rotation = node->_world.rotation = r;
  }

  Actor* mover = nullptr;
  eMoveTo* move = nullptr;
  Float* reached = nullptr;
  Float* timedOut = nullptr;
};

TEST_F(MoveToTest, DefaultsRampTheVelocityDownToZeroAtFrameFiftyThenTheFlightEnds) {
  makeMover();
  place(hero, ePoint3(0, 10000, -50));  // the target: (0, 10000, 0)
  EXPECT_EQ(1, tell(move, "start"));
  EXPECT_TRUE(move->_active);
  EXPECT_NEAR(10000.125f, move->_startDistance, 1e-3f) << "to the hero, not to the target above it";
  float y = 0, scale = 1;
  for (int32_t frame = 1; frame <= 50; ++frame) {
    frames(1);
    const float step = mover->getWorld().position.y - y;
    y = mover->getWorld().position.y;
    ASSERT_NEAR(100 - 2 * frame, step, 2e-3f) << "frame " << frame;
    ASSERT_EQ(0, mover->getWorld().position.x);
    scale *= 1 - float(frame) / 50;
    ASSERT_NEAR(scale, mover->getWorld().scale, 1e-6f) << "the shrink compounds; frame " << frame;
  }
  EXPECT_EQ(0, mover->getWorld().scale) << "vanished as the time runs out";
  EXPECT_EQ(0, reached->_value);
  frames(1);
  EXPECT_EQ(1, reached->_value) << "past maxTime";
  EXPECT_FALSE(move->_active);
  const float endY = mover->getWorld().position.y;
  frames(3);
  EXPECT_EQ(endY, mover->getWorld().position.y);
  EXPECT_EQ(1, reached->_value);
  EXPECT_EQ(0, timedOut->_value) << "never sent";

  // The level restart makes it idle; "start" flies again from where it is.
  move->restart();
  EXPECT_FALSE(move->_active);
  EXPECT_EQ(0, move->_time);
}

TEST_F(MoveToTest, WithoutTimeAZeroLengthFrameIsTheFlightsEnd) {
  makeMover("prop move.maxTime = 0");
  place(hero, ePoint3(0, 10000, -50));
  tell(move, "start");
  frames(1, 0);
  EXPECT_EQ(ePoint3(0, 0, 0), mover->getWorld().position) << "the end velocity, 0";
  EXPECT_EQ(0, mover->getWorld().scale) << "shrunk away as at the end of any flight";
  EXPECT_EQ(0, reached->_value);
  frames(1);
  EXPECT_EQ(1, reached->_value);
  EXPECT_EQ(ePoint3(0, 0, 0), mover->getWorld().position);
}

TEST_F(MoveToTest, ATargetWithinReachEndsTheFlightWithoutAMove) {
  const struct {
    const char* what;
    ePoint3 mover;
    eQuat heroTurn;
    float initialVelocity;
    bool ends;
  } cases[] = {
      {"19 from the target: within notifyDistance", {0, 19, 50}, eQuat::identity(), 100, true},
      {"21 from the target: flies", {0, 21, 50}, eQuat::identity(), 1, false},
      {"21 from it, a step of 98 would pass it", {0, 21, 50}, eQuat::identity(), 100, true},
      // The target's height is along the hero's own up: turned a quarter
      // turn about x, the hero's up is +y.
      {"on the turned hero's up", {0, 50, 0}, {0.70710677f, 0, 0, 0.70710677f}, 10, true},
      {"the same place is far from an unturned hero's", {0, 50, 0}, eQuat::identity(), 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeMover("prop move.initialVelocity = " + std::to_string(c.initialVelocity));
    place(hero, ePoint3(), c.heroTurn);
    place(mover, c.mover);
    tell(move, "start");
    frames(1);
    EXPECT_EQ(c.ends ? 1 : 0, reached->_value);
    EXPECT_EQ(!c.ends, move->_active);
    if (c.ends) {
      EXPECT_EQ(c.mover, mover->getWorld().position);
      EXPECT_EQ(1, mover->getWorld().scale);
      EXPECT_EQ(eQuat::identity(), mover->getWorld().rotation);
    } else {
      EXPECT_NE(c.mover, mover->getWorld().position);
    }
    mover->end();
    mover->detachFromParent();
    begun.clear();
  }
}

TEST_F(MoveToTest, TheDistanceScaleShrinksOnlyWithinItsRange) {
  // From the origin toward (0, 1000, 0): before frame k the distance is
  // 1000, 902, 806, 712, 620, 530, 442.
  const struct {
    const char* props;
    float scaleAfter6, scaleAfter7;
  } cases[] = {
      {"prop move.useDistanceScale = true prop move.minDistScale = 0", 1, 1},
      {"prop move.useDistanceScale = true prop move.minDistScale = 500", 1, 1 - (1 - 442 / 500.f) * (1 - 442 / 500.f)},
      // The start distance (to the hero, 1001.249) is the range: nearer
      // than it from the first frame, and the shares compound.
      {"prop move.useDistanceScale = true", 0.581092f, 0.399803f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.props);
    makeMover(c.props);
    place(hero, ePoint3(0, 1000, -50));
    place(mover, ePoint3());
    tell(move, "start");
    frames(6);
    EXPECT_NEAR(442, 1000 - mover->getWorld().position.y, 2e-3f);
    EXPECT_NEAR(c.scaleAfter6, mover->getWorld().scale, 2e-5f);
    frames(1);
    EXPECT_NEAR(c.scaleAfter7, mover->getWorld().scale, 2e-5f);
    EXPECT_TRUE(move->_active);
    mover->end();
    mover->detachFromParent();
    begun.clear();
  }
}

TEST_F(MoveToTest, TheFlightIsFacedWithTheRoundedHalfAndQuarterTurns) {
  makeMover();
  place(hero, ePoint3(0, 1000, -50));
  tell(move, "start");
  frames(1);
  // Level along +y: the heading atan2(0, v) + 3.14, the climb
  // atan2(-98, 0) + 1.57, each truncated to binary units.
  const int32_t yaw = truncateAngle(3.14 * double(kRadiansToBinary));
  const int32_t pitch = truncateAngle(double(-1.5707964f + 1.57f) * kRadiansToBinary);
  EXPECT_EQ(32751, yaw) << "not the 32768 of pi";
  EXPECT_EQ(-8, pitch);
  eQuat facing;
  facing.setProduct(eAxisAngle{ePoint3(1, 0, 0), pitch}.toQuat(), eAxisAngle{ePoint3(0, 0, 1), yaw}.toQuat());
  const eQuat expected = eQuat::slerp(eQuat::identity(), facing, 0.1f);
  const eQuat got = mover->getWorld().rotation;
  EXPECT_NEAR(expected.x, got.x, 1e-6f);
  EXPECT_NEAR(expected.y, got.y, 1e-6f);
  EXPECT_NEAR(expected.z, got.z, 1e-6f);
  EXPECT_NEAR(expected.w, got.w, 1e-6f);

  // Straight up there is no heading: the rotation is kept.
  makeMover();
  const eQuat tilted(0, 0, 0.6f, 0.8f);
  place(hero, ePoint3(0, 0, 500));
  place(mover, ePoint3(), tilted);
  tell(move, "start");
  frames(1);
  EXPECT_NEAR(98, mover->getWorld().position.z, 1e-4f);
  const eQuat kept = mover->getWorld().rotation;
  EXPECT_NEAR(tilted.z, kept.z, 1e-6f);
  EXPECT_NEAR(tilted.w, kept.w, 1e-6f);
}

TEST_F(MoveToTest, InsideAMovedParentTheLocalTransformIsRelativeToIt) {
  eTransform* raft = new eTransform(eString("raft"), scene);
  place(raft, ePoint3(300, 0, 0));
  makeMover("", raft);
  mover->setFlag(NF_SRP_INHERITANCE);
  place(mover, ePoint3());
  mover->_world.position = ePoint3(300, 0, 0);
  mover->setInitialSRP(mover->getLocal());
  place(hero, ePoint3(300, 1000, -50));
  tell(move, "start");
  frames(1);
  EXPECT_NEAR(0, mover->getLocal().position.x, 1e-4f);
  EXPECT_NEAR(98, mover->getLocal().position.y, 2e-3f);
  EXPECT_NEAR(300, mover->getWorld().position.x, 1e-4f);

  // "restart" puts the node back where it began; the flight goes on.
  EXPECT_EQ(1, tell(move, "restart"));
  EXPECT_EQ(ePoint3(), mover->getLocal().position);
  EXPECT_EQ(ePoint3(300, 0, 0), mover->getWorld().position);
  EXPECT_TRUE(move->_active);
  EXPECT_EQ(1, move->_time);

  // No hero: the time runs, nothing moves.
  reportedHero = nullptr;
  frames(2);
  EXPECT_EQ(ePoint3(), mover->getLocal().position);
  EXPECT_EQ(3, move->_time);
}

}  // namespace
