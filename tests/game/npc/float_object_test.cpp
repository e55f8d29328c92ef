// The floating object: the impact factor of a landing, the sinking and the
// emerging waves with their heights and lengths, the lean toward the hero,
// the wait after the hero leaves, the restart and refused property values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "anim/BinaryAngle.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/npc/FloatObject.h"
#include "jix/Float.h"
#include "tests/game/npc/float_fixture.h"

namespace {

// The %s takes a test's prop lines; the three Float gadgets count the fallDown, fallUp and
// startFloat events so a test can see which fired.
const char kFloatingScript[] =
    "?actor Floating {\n"
    "  gadget eFloatObject fo gadget Float downs gadget Float ups gadget Float starts\n"
    "%s\n"
    "  when fo.fallDown() downs.inc\n"
    "  when fo.fallUp() ups.inc\n"
    "  when fo.startFloat() starts.inc\n"
    "  default state Idle { }\n"
    "}\n";

// The sinking wave's height after n ticks of one frame from base with
// amplitude a, for the defaults (numCycles 3, dumpWave 0.003).
float floatSinkHeight(float base, float a, float duration, int32_t n) {
  // Wave time grows by a speed-up that rises 0.003 each tick, so after n ticks it is n + 0.0015 n
  // (n - 1), clamped to the duration.
  float t = 0, speedUp = 1;
  for (int32_t i = 0; i < n; ++i) {
    t += speedUp;
    speedUp += 0.003f;
  }
  t = std::min(t, duration);
  const float s = t / duration;
  // At s 0 the cosine term is 1 and the height is base; at s 1 it is base - a, the deepest point.
  return base + a * (std::cos(3 * 3.5f * 3.1415927f * s) * (1 - s) * (1 - s) - 1);
}

}  // namespace

class FloatObjectTest : public FloatSceneTest {
 protected:
  void makeObject(const std::string& props = "") {
    char script[1024];
    // The props fill the script's %s; the buffer holds 1024 characters.
    std::snprintf(script, sizeof script, kFloatingScript, props.c_str());
    actor = makeFloating("float1", script);
    fo = gadgetOf<eFloatObject>(actor);
    ASSERT_NE(nullptr, fo);
    downs = floatOf(actor, "downs");
    ups = floatOf(actor, "ups");
    starts = floatOf(actor, "starts");
    ASSERT_TRUE(downs && ups && starts);
    place(hero, ePoint3(1050, 0, 100));  // 50 along x from the object
  }
  // The water frame sits at z 100, so the actor's world height is its local z plus 100.
  float worldZ() const { return actor->_local.position.z + 100; }

  Actor* actor = nullptr;
  eFloatObject* fo = nullptr;
  Float* downs = nullptr;
  Float* ups = nullptr;
  Float* starts = nullptr;
};

TEST_F(FloatObjectTest, ImpactFactorFollowsTheLandingValueAndAHardLandingMakesTheNextLightOneHalf) {
  makeObject();
  struct Case {
    float previous, value, factor;
  };
  // The table fits 0.5 + |value| / 60 up to 30 (6 gives 0.6), 1 up to 100 and 1.5 above; after a
  // previous factor of exactly 1.5, values under 24 give 0.5, while after 1.4 the value 10 still
  // gives 0.666667.
  const Case cases[] = {
      {1, 6, 0.6f},          {1, -6, 0.6f},         {1, 0, 0.5f},   {1, 29.99f, 0.99983f}, {1, 30, 1},
      {1, 100, 1},           {1, 100.01f, 1.5f},    {1, 150, 1.5f}, {1.5f, 10, 0.5f},      {1.5f, 23.9f, 0.5f}, {1.5f, 24, 0.9f},
      {1.5f, 25, 0.916667f}, {1.5f, 150, 1.5f},     {1.5f, 50, 1},  {1.4f, 10, 0.666667f},
  };
  for (const Case& c : cases) {
    fo->_impactFactor = c.previous;
    fo->setImpact(c.value);
    EXPECT_NEAR(c.factor, fo->_impactFactor, 1e-5f) << c.previous << " then " << c.value;
  }
}

TEST_F(FloatObjectTest, SteppingMessagesSendTheEventsOnlyAsFloatMessages) {
  makeObject();
  // A plain eMsg is not handled and changes nothing; only eFloatMsg steps set _heroOn and fire the
  // events.
  EXPECT_EQ(-1, tell(fo, "tovik_stepped_onto")) << "not an eFloatMsg";
  EXPECT_FALSE(fo->_heroOn);
  EXPECT_EQ(0, downs->_value);
  EXPECT_EQ(1, tell(fo, "play"));
  EXPECT_EQ(-1, tell(fo, "touch"));
  // Stepping on fires fallDown and startFloat once each; stepping out fires only fallUp.
  EXPECT_EQ(-1, tellFloat(fo, "tovik_stepped_onto", 40));
  EXPECT_TRUE(fo->_heroOn);
  EXPECT_EQ(1, downs->_value);
  EXPECT_EQ(1, starts->_value);
  EXPECT_EQ(0, ups->_value);
  EXPECT_EQ(-1, tellFloat(fo, "tovik_stepped_out", 0));
  EXPECT_FALSE(fo->_heroOn);
  EXPECT_EQ(1, ups->_value);
}

TEST_F(FloatObjectTest, ALandingOfSixOnlyLeansTowardTheHero) {
  makeObject();
  // A landing of 6 starts no sink and leaves the position alone; only the rotation moves, 0.05 of
  // the way to the lean in one tick.
  tellFloat(fo, "tovik_stepped_onto", 6);
  frames(1);
  EXPECT_FALSE(fo->_sinking);
  EXPECT_EQ(0, actor->_local.position.z);
  EXPECT_EQ(0, actor->_local.position.x);
  // 50 away over objectLength 150: a third of 10 degrees about -y.
  const eQuat lean = eAxisAngle{ePoint3(0, -1, 0), 606}.toQuat();
  const eQuat expected = eQuat::slerp(eQuat::identity(), lean, 0.05f);
  EXPECT_NEAR(expected.x, actor->_local.rotation.x, 1e-6f);
  EXPECT_NEAR(expected.y, actor->_local.rotation.y, 1e-6f);
  EXPECT_NEAR(expected.z, actor->_local.rotation.z, 1e-6f);
  EXPECT_NEAR(expected.w, actor->_local.rotation.w, 1e-6f);
  EXPECT_LT(actor->_local.rotation.y, 0);
}

TEST_F(FloatObjectTest, AHardLandingSinksOneAndAHalfDeepOverNineTenthsOfTheTimeThenEmergesAtOnce) {
  makeObject();
  // A landing of 150 gives the factor 1.5, and the depth is 1.5 x 18 = 27, as a landing of 50 at
  // factor 1 sinks 18.
  tellFloat(fo, "tovik_stepped_onto", 150);
  int32_t n = 0;
  while (!fo->_settled && n < 200) {
    frames(1);
    ++n;
    if (!fo->_settled) {
      // Each tick until settling must match the model height within 2e-3.
      ASSERT_NEAR(floatSinkHeight(100, 27, 108, n), worldZ(), 2e-3f) << "tick " << n;
    }
  }
  EXPECT_EQ(108, fo->_waveDuration) << "0.9 x totalTime";
  // 108 of wave time: n + 0.0015 n (n - 1) reaches it at n = 95.
  EXPECT_EQ(95, n);
  EXPECT_NEAR(100 - 27, worldZ(), 1e-4f) << "1.5 x deep below the rest height";
  EXPECT_FLOAT_EQ(0.3f, fo->_wobbleWeight);
  EXPECT_EQ(10, fo->_releaseTimer);

  // Leaving when settled: the emerging wave starts in the next tick and lasts
  // totalTime / numCycles (emergeTime -1).
  tellFloat(fo, "tovik_stepped_out", 0);
  // One tick switches to emerging, 38 more keep it, and the fortieth ends it at the rest height.
  frames(1);
  EXPECT_TRUE(fo->_emerging);
  EXPECT_FALSE(fo->_sinking);
  EXPECT_FALSE(fo->_settled);
  EXPECT_EQ(40, fo->_waveDuration);
  frames(38);
  EXPECT_TRUE(fo->_emerging);
  frames(1);
  EXPECT_FALSE(fo->_emerging);
  EXPECT_NEAR(100, worldZ(), 1e-4f) << "back at the rest height";
  frames(5);
  EXPECT_NEAR(100, worldZ(), 1e-4f) << "idle";
  EXPECT_EQ(0, actor->_local.position.x);
}

TEST_F(FloatObjectTest, LeavingBeforeTheSinkEndsEmergesAfterTheInertiaTimeFromWhereItIs) {
  makeObject("prop fo.emergeTime = 60");
  // A landing of 50 gives factor 1, depth 18 and a wave of the full totalTime of 120, not the 108
  // of the hard landing.
  tellFloat(fo, "tovik_stepped_onto", 50);
  frames(20);
  EXPECT_EQ(120, fo->_waveDuration);
  tellFloat(fo, "tovik_stepped_out", 0);
  frames(9);
  EXPECT_TRUE(fo->_sinking) << "the sink goes on for fallDownInertiaTime";
  const float before = worldZ();
  // The sink follows the model for all 29 ticks, so stepping out did not change its course.
  EXPECT_NEAR(floatSinkHeight(100, 18, 120, 29), before, 2e-3f);
  frames(1);
  EXPECT_TRUE(fo->_emerging);
  EXPECT_FALSE(fo->_sinking);
  // The emerging wave starts from the height the sink had reached, over 60 / 3 = 20 ticks.
  EXPECT_NEAR(before, fo->_baseHeight, 1e-4f);
  EXPECT_EQ(20, fo->_waveDuration) << "emergeTime / numCycles";
  frames(19);
  EXPECT_NEAR(100, worldZ(), 1e-4f);
  EXPECT_FALSE(fo->_emerging);
}

TEST_F(FloatObjectTest, RestartWhileSunkPutsItAtRestAtOnceAndKeepsTheRotation) {
  makeObject();
  tellFloat(fo, "tovik_stepped_onto", 150);
  frames(100);
  const eQuat leaned = actor->_local.rotation;
  ASSERT_LT(leaned.y, 0);
  ASSERT_LT(worldZ(), 80);
  // After 100 ticks it is below 80 and leaned; restart puts z back to 0 at once but leaves the
  // rotation as it was.
  fo->restart();
  EXPECT_EQ(0, actor->_local.position.z);
  EXPECT_EQ(leaned.y, actor->_local.rotation.y);
  EXPECT_FALSE(fo->_sinking || fo->_emerging || fo->_heroOn);
  EXPECT_TRUE(fo->_settled) << "kept";
  EXPECT_EQ(1, fo->_impactFactor);
  frames(3);
  EXPECT_EQ(0, actor->_local.position.z) << "idle after the restart";
}

TEST_F(FloatObjectTest, DivisorsOfZeroOrLessAreRefusedForTheirDefaults) {
  // Both streams are captured so the refusal messages can be checked; stdout is dropped.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  makeObject("prop fo.numCycles = 0 prop fo.totalTime = -5 prop fo.objectLength = 0 prop fo.emergeTime = 0");
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("numCycles must be above 0, not 0: 3 used")) << err;
  EXPECT_NE(std::string::npos, err.find("totalTime must be above 0, not -5: 120 used")) << err;
  EXPECT_NE(std::string::npos, err.find("objectLength must be above 0, not 0: 150 used")) << err;
  EXPECT_NE(std::string::npos, err.find("emergeTime must be above 0 or -1, not 0: 120 used")) << err;
  // Each refused value is replaced by its default: 3 cycles, 120 of total time, 150 of length and
  // 120 of emerge time.
  EXPECT_EQ(3, fo->_numCycles);
  EXPECT_EQ(120, fo->_totalTime);
  EXPECT_EQ(150, fo->_objectLength);
  EXPECT_EQ(120, fo->_emergeTime);
}

TEST_F(FloatObjectTest, NoHeroMeansNoMotion) {
  makeObject();
  tellFloat(fo, "tovik_stepped_onto", 150);
  // The hero is cleared after the step but before any frame, so the landing never starts a sink.
  reportedHero = nullptr;
  frames(5);
  EXPECT_EQ(0, actor->_local.position.z);
  EXPECT_FALSE(fo->_sinking);
}
