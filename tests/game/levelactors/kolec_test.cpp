// The spikes: one draw per "setRandomRate" even with equal bounds, the
// rocking's swing out and back with its direction drawn, a rocking time of
// 0 refused without a NaN, "disableRot", the restart, and the fatal begin
// without the Root bone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/Animate.h"
#include "anim/BinaryAngle.h"
#include "anim/ExtraCtrl.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "core/math/Random.h"
#include "game/levelactors/Kolec.h"
#include "jix/ScriptWarnings.h"
#include "tests/game/levelactors/rigged_fixture.h"
#include "tests/support/death_output.h"

namespace {

// Fixture for the spikes gadget: it builds a rigged actor carrying an eKolec and keeps the gadget
// and its bone, so tests can drive single frames and read the bone's rotation controller.
class KolecTest : public RiggedActorTest {
 protected:
  // The actor stands at z 100 with one bone, named boneName, 5 above it; lines go into the script
  // before the default state. Any name other than "Root" lets the death test begin the gadget
  // without the bone it demands.
  ThrowMailbox* makeSpikes(const std::string& lines = "", const char* boneName = "Root") {
    ThrowMailbox* actor =
        makeRigged("spikes", "?actor Spikes {\n  gadget eKolec spikes\n" + lines + "\n  default state Stand { }\n}\n",
                   ePoint3(0, 0, 100), [&](Actor* a) { kolecRoot = addBone(a, boneName, ePoint3(0, 0, 5)); });
    kolec = static_cast<eKolec*>(actor->findGadget(&eKolec::typeInfo));
    return actor;
  }
  // Calls the gadget's update directly with a throwaway player whose last step is dt, so each call
  // is one tick of length dt without stepping the scene.
  void kolecFrame(float dt = 1) {
    eAnimate player;
    player._lastStep = dt;
    kolec->update(player);
  }
  // The draw the shared generator would give next, leaving it as it was.
  static float peekRandom() {
    // Restoring the shared seed means the message under test makes this very draw.
    const uint32_t seed = g_randomSeed;
    const float r = nextRandom();
    g_randomSeed = seed;
    return r;
  }

  eKolec* kolec = nullptr;
  eTransform* kolecRoot = nullptr;
};

using KolecRateTest = KolecTest;
using KolecRockTest = KolecTest;
using KolecDeathTest = KolecTest;

TEST_F(KolecRateTest, EachRandomRateTakesOneDrawAndGlidesOverFiveTicks) {
  const struct {
    const char* lines;
    float low, high;
  } cases[] = {{"", 1, 1}, {"  prop spikes.animRateMin = 0.5\n  prop spikes.animRateMax = 1.5", 0.5f, 1.5f}};
  for (const auto& c : cases) {
    ThrowMailbox* actor = makeSpikes(c.lines);
    g_randomSeed = 77;
    const float r = peekRandom();
    EXPECT_EQ(1, tell(actor, "setRandomRate"));
    // Replaying one draw from seed 77 must reach the seed the message left, which proves it drew
    // exactly once.
    const uint32_t afterMessage = g_randomSeed;
    g_randomSeed = 77;
    nextRandom();
    EXPECT_EQ(g_randomSeed, afterMessage) << "the message takes exactly one draw";
    // For example, bounds 0.5 and 1.5 with a draw of 0.3 give 0.5 + 1 x 0.3 = 0.8.
    EXPECT_FLOAT_EQ(c.low + (c.high - c.low) * r, actor->_rateTo) << c.lines;
    EXPECT_EQ(5, actor->_rateBlendDuration);
    actor->end();
    actor->detachFromParent();
    actors.clear();
  }
}

TEST_F(KolecRockTest, TheRootSwingsOutByEightTOverPiAndBack) {
  ThrowMailbox* actor = makeSpikes();
  eExtraRotMultiCtrl* ctrl = eKindCast<eExtraRotMultiCtrl>(kolecRoot->getSRPCtrl());
  ASSERT_NE(nullptr, ctrl);
  EXPECT_EQ(eQuat::identity(), ctrl->_target);
  for (const float direction : {1.0f, -1.0f}) {
    // A draw below one half rocks toward +z first.
    g_randomSeed = direction > 0 ? 0 : 10100;
    ASSERT_EQ(direction > 0, peekRandom() < 0.5f);
    kolec->_angle = 0;
    EXPECT_EQ(1, tell(actor, "enableRot", new eFloat(30)));
    EXPECT_EQ(direction, kolec->_direction);
    double sum = 0;
    // The expected angle after 30 unit ticks: 4 times the sum of sin(k pi / 30) for k 0 to 29,
    // about 76.32, against 8 x 30 / pi, about 76.39.
    for (int k = 0; k < 30; ++k) sum += 4 * std::sin(double(float(k) / 30 * float(M_PI)));
    for (int i = 0; i < 30; ++i) kolecFrame();
    // The ticks sum 4 sin(k pi / 30): within a tenth of a degree of 8 T / pi.
    EXPECT_NEAR(direction * sum, kolec->_angle, 1e-3);
    EXPECT_NEAR(direction * 8 * 30 / M_PI, kolec->_angle, 0.1);
    // The controller's target must be exactly that angle about z, turned into a truncated binary
    // angle.
    const eQuat rocked = eAxisAngle{ePoint3(0, 0, 1), truncateAngle(double(kolec->_angle) * kDegreesToBinary)}.toQuat();
    EXPECT_EQ(rocked, ctrl->_target);
    for (int i = 0; i < 30; ++i) kolecFrame();
    EXPECT_NEAR(0, kolec->_angle, 1e-3);
    // Half ticks trace the same swing.
    for (int i = 0; i < 60; ++i) kolecFrame(0.5f);
    EXPECT_NEAR(direction * 8 * 30 / M_PI, kolec->_angle, 0.1);
    EXPECT_EQ(1, tell(actor, "disableRot"));
    const float kept = kolec->_angle;
    kolecFrame();
    EXPECT_EQ(kept, kolec->_angle);
  }
  // After the -1 pass, restart sets the direction back to +1 and stops the rocking.
  kolec->restart();
  EXPECT_EQ(1, kolec->_direction);
  EXPECT_FALSE(kolec->_rocking);
}

TEST_F(KolecRockTest, ARockingTimeOfZeroIsRefusedWithAWarning) {
  ThrowMailbox* actor = makeSpikes();
  eExtraRotMultiCtrl* ctrl = eKindCast<eExtraRotMultiCtrl>(kolecRoot->getSRPCtrl());
  // Zero, negative and NaN periods are all refused the same way.
  for (const float period : {0.0f, -3.0f, NAN}) {
    g_randomSeed = 5;
    nextRandom();
    const uint32_t afterOne = g_randomSeed;
    g_randomSeed = 5;
    const int32_t warnings = scriptWarningCount;
    EXPECT_EQ(1, tell(actor, "enableRot", new eFloat(period)));
    EXPECT_EQ(warnings + 1, scriptWarningCount);
    EXPECT_EQ(afterOne, g_randomSeed) << "the direction is still drawn";
    EXPECT_FALSE(kolec->_rocking);
    // Five frames leave the angle 0 and the target the identity, so no NaN reached the bone.
    for (int i = 0; i < 5; ++i) kolecFrame();
    EXPECT_EQ(0, kolec->_angle);
    EXPECT_EQ(eQuat::identity(), ctrl->_target);
  }
}

TEST_F(KolecDeathTest, BeginNeedsTheRootBone) {
  EXPECT_DEATH(
      {
        prepareToDie();
        makeSpikes("", "Spike");
      },
      escaped("no bone 'Root'"));
}

}  // namespace
