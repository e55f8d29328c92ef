// The spline swimmer: the counter-phased bobbing of neighbours, the
// frequency drawn at begin, the way along the spline at a speed or by the
// root motion with its loop, the facing, the messages, and the frames in
// which it keeps still.
#include <gtest/gtest.h>

#include <string>

#include "anim/BezierSplineNode.h"
#include "anim/Ctrl.h"
#include "anim/Spline.h"
#include "app/Profiler.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/gadgets/Kalmar.h"
#include "scene/Transform.h"
#include "tests/game/gadgets/movers_fixture.h"

namespace {

// A root motion that answers one transform.
class KalmarRootMotion : public eCtrl<eSRP> {
 public:
  explicit KalmarRootMotion(const ePoint3& step) : _step{eQuat::identity(), step, 1} {}
  eSRP evaluate(float) const override { return _step; }
  using eCtrl<eSRP>::evaluate;
  eSRP _step;
};

// Swimmers in the group "pond" beside the spline "pond.path", a straight
// line from the origin to (1000, 0, 0) that moves evenly. An advance along
// it comes within about 1.5 units of its distance: the spline's walk stops
// once the rest is below the tolerance of 1, measured from its last chord.
class KalmarTest : public MoverSceneTest {
 protected:
  void SetUp() override {
    MoverSceneTest::SetUp();
    pond = new eGroup(eString("pond"), scene);
    eRef<eSpline3D> line = new eSpline3D;
    const ePoint3 third(1000.0f / 6, 0, 0);
    for (int32_t i = 0; i < 3; ++i) {
      const ePoint3 p(500.0f * float(i), 0, 0);
      line->addKnot(p, p - third, p + third, eString());
    }
    line->computeLength();
    path = new eBezierSplineNode;
    path->setName(eString("pond.path"));
    path->_splines.append(line);
    pond->attachChild(path, -1);
  }
  eKalmar* swimmer(const char* name, const std::string& props = "", bool enable = true) {
    Actor* actor = makeRunning(name, "?actor Kalmar {\n  gadget eKalmar swim\n" + props + "\n  default state Idle { }\n}\n", pond);
    eKalmar* swim = gadgetOf<eKalmar>(actor);
    EXPECT_EQ(path, swim->_spline.get());
    if (enable) {
      EXPECT_EQ(1, tell(swim, "setEnabled"));
    }
    return swim;
  }

  eGroup* pond = nullptr;
  eBezierSplineNode* path = nullptr;
};

TEST_F(KalmarTest, TwoBegunInTurnBobInCounterPhase) {
  eKalmar* first = swimmer("first", "prop swim.useDummy = false prop swim.speed = 0");
  eKalmar* second = swimmer("second", "prop swim.useDummy = false prop swim.speed = 0");
  EXPECT_EQ(1, first->_instance);
  EXPECT_EQ(2, second->_instance);
  EXPECT_FLOAT_EQ(0.01f, first->_frequency) << "no spread: frequencyBegin";
  EXPECT_FLOAT_EQ(0.01f, second->_frequency);
  // A period of 100 frames; with both ease shares 1 the curve is scaled to
  // halves (Helpers' rule), so a quarter period is eased to 0.125.
  const struct {
    int32_t frame;
    float odd, even;
  } bobbing[] = {
      {25, 53.125f, -96.875f},
      {50, -50, -50},
      {100, -100, 100},
      {150, -50, -50},
      {200, 100, -100},
  };
  int32_t frame = 0;
  for (const auto& b : bobbing) {
    frames(b.frame - frame);
    frame = b.frame;
    EXPECT_NEAR(b.odd, first->_zOffset, 1e-3f) << "frame " << frame;
    EXPECT_NEAR(b.even, second->_zOffset, 1e-3f) << "frame " << frame;
    EXPECT_NEAR(b.odd, first->_owner->getWorld().position.z, 1e-3f) << "frame " << frame;
    EXPECT_NEAR(b.even, second->_owner->getWorld().position.z, 1e-3f) << "frame " << frame;
  }
  EXPECT_EQ(0, first->_parameter) << "speed 0 keeps the place";

  // Page 2 of the debug graph: the parameter and the height in per cent.
  setDebugKeyCount('\\', 2);
  frames(25);  // frame 225: the even one at a quarter period again
  EXPECT_FLOAT_EQ(0, profilerProbes[0]);
  EXPECT_STREQ("currTime*100", profilerSeries[0].name);
  EXPECT_NEAR(1.5625f, profilerProbes[1], 1e-3f);
  EXPECT_STREQ("100*(_zOffset - _zMinOffset ) / (_zMaxOffset - _zMinOffset)", profilerSeries[1].name);
  resetProfiler();
}

TEST_F(KalmarTest, TheFrequencySpreadIsDrawnFromTheSharedGenerator) {
  // Seed 0: the first draw is 2531011 / 2^32.
  eKalmar* swim = swimmer("spread", "prop swim.frequencyOffset = 0.005");
  EXPECT_FLOAT_EQ(0.014994107f, swim->_frequency);
  EXPECT_EQ(2531011u, g_randomSeed);
}

TEST_F(KalmarTest, AtItsSpeedItSwimsAlongTheSplineAndLoopsAtTheEnd) {
  eKalmar* swim = swimmer("swimmer", "prop swim.useDummy = false prop swim.zMaxOffset = 0 prop swim.zMinOffset = 0");
  Actor* actor = swim->_owner;
  float x = 0;
  for (int32_t i = 1; i <= 4; ++i) {
    frames(1);
    EXPECT_NEAR(25, actor->getWorld().position.x - x, 1.5f) << "25 a frame; frame " << i;
    x = actor->getWorld().position.x;
  }
  EXPECT_NEAR(0.1f, swim->_parameter, 6e-3f);
  EXPECT_EQ(0, actor->getWorld().position.z);

  // Past the end: the last point this frame, the start again after it.
  swim->_parameter = 0.99f;
  frames(1);
  EXPECT_NEAR(1000, actor->getWorld().position.x, 1e-3f);
  EXPECT_EQ(0, swim->_parameter);
  frames(1);
  EXPECT_NEAR(25, actor->getWorld().position.x, 1.5f);

  // Facing along +x: the heading about -z from half a turn, glided to by a
  // tenth of the way each frame.
  swim->_speed = 5;
  frames(100);
  const eQuat along = eAxisAngle{ePoint3(0, 0, -1), 32768 - 16384}.toQuat();
  const eQuat got = actor->getWorld().rotation;
  EXPECT_NEAR(along.z, got.z, 1e-4f);
  EXPECT_NEAR(along.w, got.w, 1e-4f);
}

TEST_F(KalmarTest, WithTheRootMotionItAdvancesOnlyByMoreThanAUnit) {
  const struct {
    float step;  // units a frame
    bool advances;
  } cases[] = {{30, true}, {1.5f, true}, {1, false}, {0.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    eKalmar* swim = swimmer("dummy", "prop swim.zMaxOffset = 0 prop swim.zMinOffset = 0");
    Actor* actor = swim->_owner;
    actor->setSRPCtrl(new KalmarRootMotion(ePoint3(0, c.step, 0)));
    actor->setFlag(NF_CTRL_AS_CHANGE);
    swim->_parameter = 0.5f;
    frames(1);
    if (c.advances) {
      EXPECT_GT(swim->_parameter, 0.5f);
      EXPECT_NEAR(500 + c.step, actor->getWorld().position.x, 2);
    } else {
      EXPECT_EQ(0.5f, swim->_parameter);
      EXPECT_NEAR(500, actor->getWorld().position.x, 1e-3f);
    }
    actor->end();
    actor->detachFromParent();
    begun.clear();
  }
}

TEST_F(KalmarTest, ItKeepsStillWhenDisabledOrWithoutAHero) {
  eKalmar* swim = swimmer("still", "prop swim.useDummy = false", false);
  Actor* actor = swim->_owner;
  actor->_local.position = actor->_world.position = ePoint3(7, 8, 9);
  frames(3);
  EXPECT_EQ(ePoint3(7, 8, 9), actor->getWorld().position) << "disabled after the restart";
  EXPECT_EQ(0, swim->_bobTime);

  reportedHero = nullptr;
  tell(swim, "setEnabled");
  frames(3);
  EXPECT_EQ(ePoint3(7, 8, 9), actor->getWorld().position) << "no hero";
  EXPECT_EQ(0, swim->_parameter);
  EXPECT_EQ(3, swim->_bobTime) << "the bobbing time runs on";

  reportedHero = hero;
  frames(1);
  EXPECT_NEAR(25, actor->getWorld().position.x, 1.5f);
  EXPECT_EQ(1, tell(swim, "setDisabled"));
  const ePoint3 stopped = actor->getWorld().position;
  frames(2);
  EXPECT_EQ(stopped, actor->getWorld().position);

  // The level restart: disabled, the bobbing from its start; the place on
  // the spline stays.
  const float parameter = swim->_parameter;
  swim->_enabled = true;
  swim->restart();
  EXPECT_FALSE(swim->_enabled);
  EXPECT_EQ(0, swim->_bobTime);
  EXPECT_EQ(0, swim->_lastZOffset);
  EXPECT_EQ(parameter, swim->_parameter);
}

TEST_F(KalmarTest, SetSplineOnlyRebindsAndFindBestPointTakesTheActorsPlace) {
  eKalmar* swim = swimmer("finder", "", false);
  Actor* actor = swim->_owner;
  actor->_local.position = actor->_world.position = ePoint3(400, 50, 0);
  EXPECT_EQ(1, tell(swim, "findBestPoint"));
  EXPECT_NEAR(0.4f, swim->_parameter, 2e-3f);

  eBezierSplineNode* other = new eBezierSplineNode;
  pond->attachChild(other, -1);
  eRef<eMsg> m = new eRefMsg(eString("setSpline"), other);
  EXPECT_EQ(1, swim->handleMessage(m));
  EXPECT_EQ(other, swim->_spline.get());
  EXPECT_NEAR(0.4f, swim->_parameter, 2e-3f) << "the parameter stays";
  EXPECT_EQ(ePoint3(400, 50, 0), actor->getWorld().position) << "not moved";

  // What the spline follower answers goes on to it.
  eRef<eMsg> atEnd = new eMsg(eString("setAtEnd"));
  EXPECT_EQ(1, swim->handleMessage(atEnd));
  EXPECT_EQ(1, swim->_parameter);
}

}  // namespace
