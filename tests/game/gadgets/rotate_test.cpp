// The rotators: the bone turner (the turn over its time, the full turn for
// the same angle, the bone at rest, the axis it turns about and the one it
// refuses) and the free spinner (its run-up, the stop at zero, the heading
// it starts from).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "anim/BinaryAngle.h"
#include "anim/ExtraCtrl.h"
#include "app/Profiler.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/gadgets/FreeRotate.h"
#include "game/gadgets/SetRotation.h"
#include "jix/CompileScript.h"
#include "jix/Float.h"
#include "jix/Namespace.h"
#include "scene/Transform.h"
#include "tests/game/gadgets/movers_fixture.h"
#include "tests/support/stream_capture.h"

namespace {

class RotateTest : public MoverSceneTest {
 protected:
  // An actor with a bone "Dummy01", made ready by prepare, then begun,
  // restarted and playing.
  Actor* rotator(const char* name, const std::string& script, const std::function<void(Actor*)>& prepare = {}) {
    Actor* actor = new Actor(eString(name), scene);
    new eTransform(eString("Dummy01"), actor);
    if (prepare) prepare(actor);
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    begun.push_back(actor);
    actor->reset(nullptr);
    actor->resumeAnimation();
    return actor;
  }
  eSetRotation* turner(const std::string& props = "") {
    Actor* actor = rotator("turner", "?actor Turner {\n  gadget eSetRotation turn prop turn.enabled = true\n" + props +
                                         "\n  default state Idle { }\n}\n");
    return gadgetOf<eSetRotation>(actor);
  }
  static void turnTo(eSetRotation* turn, float degrees) {
    eRef<eMsg> m = new eRefMsg(eString("setRotation"), new eFloat(degrees));
    EXPECT_EQ(1, turn->handleMessage(m));
  }
  // The extra rotation asked of the bone, against the turn by degrees about axis.
  static void expectTurn(eSetRotation* turn, int32_t axis, float degrees) {
    const eQuat want = eAxisAngle{ePoint3(axis == 0, axis == 1, axis == 2), truncateAngle(double(degrees) * kDegreesToBinary)}.toQuat();
    const eQuat got = turn->getController()->_target;
    EXPECT_NEAR(want.x, got.x, 1e-6f) << degrees;
    EXPECT_NEAR(want.y, got.y, 1e-6f) << degrees;
    EXPECT_NEAR(want.z, got.z, 1e-6f) << degrees;
    EXPECT_NEAR(want.w, got.w, 1e-6f) << degrees;
  }
};

TEST_F(RotateTest, TheSameAngleAgainMakesOneFullTurnOverMaxTime) {
  eSetRotation* turn = turner();
  ASSERT_NE(nullptr, turn->getController());
  // At rest before any command: the start angle plus a full turn.
  frames(2);
  EXPECT_EQ(360, turn->_currentAngle);
  const eQuat rest = turn->getController()->_target;
  EXPECT_NEAR(1, std::fabs(rest.w), 1e-6f) << "no rotation";

  turnTo(turn, 360);
  const struct {
    int32_t frame;
    float angle;
  } turning[] = {{1, 396}, {5, 540}, {10, 720}, {11, 720}, {15, 720}};
  int32_t frame = 0;
  for (const auto& t : turning) {
    frames(t.frame - frame);
    frame = t.frame;
    EXPECT_FLOAT_EQ(t.angle, turn->_currentAngle) << "frame " << frame;
    expectTurn(turn, 1, t.angle);
    if (frame == 5) {
      EXPECT_NEAR(1, std::fabs(turn->getController()->_target.y), 1e-6f) << "half a turn about y";
    }
  }

  // A new angle: from where the bone is, over the same time.
  turnTo(turn, 90);
  frames(5);
  EXPECT_FLOAT_EQ(405, turn->_currentAngle);
  // Disabled, the turn waits where it is.
  turn->_enabled = false;
  frames(10);
  EXPECT_FLOAT_EQ(405, turn->_currentAngle);
  turn->_enabled = true;
  frames(1);
  EXPECT_FLOAT_EQ(342, turn->_currentAngle) << "the time ran on only while enabled";
  EXPECT_EQ(6, turn->_time);
  frames(4);
  EXPECT_FLOAT_EQ(90, turn->_currentAngle);

  // The level restart: no extra rotation and the angle 0, held.
  turn->restart();
  EXPECT_EQ(0, turn->_currentAngle);
  EXPECT_EQ(999, turn->_time);
  EXPECT_EQ(eQuat::identity(), turn->getController()->_target);
  EXPECT_EQ(eQuat::identity(), turn->getController()->_current);
}

TEST_F(RotateTest, TheAxisNumberChoosesTheAxisAndOthersAreRefused) {
  for (int32_t axis = 0; axis < 3; ++axis) {
    eSetRotation* turn = turner("prop turn.axis = " + std::to_string(axis) + " prop turn.maxTime = 4");
    EXPECT_EQ(axis, turn->_axis);
    turnTo(turn, 90);
    frames(2);
    expectTurn(turn, axis, 45);
    frames(2);
    expectTurn(turn, axis, 90);
  }
  for (const char* axis : {"3", "-1"}) {
    SCOPED_TRACE(axis);
    EXPECT_DEATH(turner(std::string("prop turn.axis = ") + axis),
                 std::string("axis ") + axis + " is none of 0 \\(x\\), 1 \\(y\\), 2 \\(z\\)");
  }
}

class RotateFreeTest : public RotateTest {
 protected:
  eFreeRotate* spinner(const std::function<void(Actor*)>& prepare = {}) {
    spinning = rotator("spinner",
                       "?actor Spinner {\n  gadget eFreeRotate spin gadget Float reached\n"
                       "  when spin.reachedZero() reached.inc\n  default state Idle { }\n}\n",
                       prepare);
    reached = gadgetOf<Float>(spinning);
    return gadgetOf<eFreeRotate>(spinning);
  }
  // The rotation the spinner's node must hold for the yaw.
  eQuat heldFor(float yaw) const {
    return eAxisAngle{ePoint3(0, 0, 1), truncateAngle(double(yaw) * kDegreesToBinary)}.toQuat();
  }

  Actor* spinning = nullptr;
  Float* reached = nullptr;
};

TEST_F(RotateFreeTest, TheSpinRunsUpToFullSpeedAfterToMaxSpeedTime) {
  eFreeRotate* spin = spinner();
  const struct {
    int32_t frame;
    float speed;
  } ramp[] = {{1, 1.0f / 60}, {30, 0.5f}, {59, 59.0f / 60}, {60, 1}, {61, 1}};
  int32_t frame = 0;
  for (const auto& r : ramp) {
    frames(r.frame - frame);
    frame = r.frame;
    EXPECT_FLOAT_EQ(r.speed, spin->_speed) << "frame " << frame;
  }
  EXPECT_NEAR(31.5f, spin->_yaw, 1e-4f);  // 61 * 60 / 120 + 1
  EXPECT_EQ(heldFor(spin->_yaw), spinning->getLocal().rotation);

  // The heading wraps at a full turn.
  spin->_yaw = 359.5f;
  frames(1);
  EXPECT_FLOAT_EQ(0.5f, spin->_yaw);

  // Page 2 of the debug graph plots the heading in hundredths of a turn.
  setDebugKeyCount('\\', 15);
  frames(1);
  EXPECT_FLOAT_EQ(1.5f / 3.6f, profilerProbes[0]);
  EXPECT_STREQ("_yaw/3.6f", profilerSeries[0].name);
  resetProfiler();
}

TEST_F(RotateFreeTest, WithoutARampAZeroLengthFrameIsAtFullSpeed) {
  eFreeRotate* spin = spinner();
  spin->_toMaxSpeedTime = 0;
  frames(1, 0);
  EXPECT_EQ(0, spin->_yaw);
  EXPECT_EQ(1, spin->_speed);
  frames(5);
  EXPECT_EQ(5, spin->_yaw);
}

TEST_F(RotateFreeTest, AYawStepThatIsNoNumberIsTheGadgetsError) {
  for (const float step : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    EXPECT_DEATH(
        {
          eFreeRotate* spin = spinner();
          spin->_maxYawStep = step;
          frames(1);
        },
        step > 0 ? "maxYawStep inf is no finite yaw step" : "maxYawStep nan is no finite yaw step");
}

TEST_F(RotateFreeTest, StopAtZeroSlowsOverTheLastFortyDegreesAndRestsAtExactlyAFullTurn) {
  eFreeRotate* spin = spinner();
  frames(60);
  spin->_yaw = 10;
  EXPECT_EQ(1, tell(spin, "stopAtZero"));
  std::vector<float> steps;
  for (int32_t i = 0; i < 500 && reached->_value == 0; ++i) {
    const float before = spin->_yaw;
    frames(1);
    steps.push_back(spin->_yaw - before);
  }
  ASSERT_EQ(1, reached->_value);
  EXPECT_EQ(360, spin->_yaw);
  EXPECT_EQ(heldFor(360), spinning->getLocal().rotation);
  ASSERT_GT(steps.size(), 311u);
  for (size_t i = 0; i < 311; ++i) ASSERT_EQ(1, steps[i]) << "full speed up to 321; frame " << i + 1;
  // Differences of headings near 360 carry a rounding of about 3e-5.
  EXPECT_NEAR(0.975f, steps[311], 1e-4f) << "39 of the last 40 degrees";
  for (size_t i = 312; i + 1 < steps.size(); ++i) {
    ASSERT_LE(steps[i], steps[i - 1] + 1e-4f) << "frame " << i + 1;
    ASSERT_GE(steps[i], 0.3f - 1e-4f) << "never below the crawl; frame " << i + 1;
  }
  EXPECT_NEAR(0.3f, steps[steps.size() - 2], 1e-4f) << "the crawl before the last step";
  // 311 frames at full speed, 47 slowing from 39 to 12 degrees short
  // (39/40 of the rest each), 40 at the crawl.
  EXPECT_EQ(398u, steps.size());

  // At rest: reported once, the rotation no longer written.
  spinning->_local.rotation = eQuat::identity();
  frames(10);
  EXPECT_EQ(1, reached->_value);
  EXPECT_EQ(360, spin->_yaw);
  EXPECT_EQ(eQuat::identity(), spinning->getLocal().rotation);

  // "start" runs up again from rest.
  EXPECT_EQ(1, tell(spin, "start"));
  frames(1);
  EXPECT_FLOAT_EQ(1.0f / 60, spin->_speed);
  EXPECT_NEAR(1.0f / 60, spin->_yaw, 1e-4f);
}

TEST_F(RotateFreeTest, TheSpinStartsFromTheActorsSignedHeadingAndWarnsOfATilt) {
  const struct {
    const char* what;
    ePoint3 axis;
    int32_t angle;  // binary units
    float yaw;
    bool warns;
  } cases[] = {
      // Read back as 16382 units: the half angle is truncated, then doubled.
      {"a quarter turn about +z", {0, 0, 1}, 16384, 89.989014f, false},
      {"a quarter turn about -z", {0, 0, -1}, 16384, -89.989014f, false},
      {"tilted about x", {1, 0, 0}, 8192, -45, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const eQuat r = eAxisAngle{c.axis, c.angle}.toQuat();
    StreamCapture out(std::cout);
    StreamCapture err(std::cerr);
    eFreeRotate* spin = spinner([&](Actor* a) { a->_local.rotation = a->_world.rotation = r; a->setInitialSRP(a->_local); });
    EXPECT_FLOAT_EQ(c.yaw, spin->_yaw);
    const std::string warning = "WARNING: not only yaw on actor.";
    // Begin and the restart each warn.
    const auto count = [&](const std::string& text) {
      size_t n = 0;
      for (size_t at = text.find(warning); at != std::string::npos; at = text.find(warning, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(c.warns ? 2u : 0u, count(out.text()));
    EXPECT_EQ(c.warns ? 2u : 0u, count(err.text()));
    frames(1);
    EXPECT_NEAR(c.yaw + 1.0f / 60, spin->_yaw, 1e-4f) << "spins on from there";
    spinning->end();
    spinning->detachFromParent();
    begun.clear();
  }
}

}  // namespace
