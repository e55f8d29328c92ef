// The trace gadget: its start point, the axis codes, aiming at the hero and
// stopping at the hero's distance, the records its statuses read, and the
// hero left out of traces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "game/gadgets/TraceGadget.h"
#include "render/SurfaceInfo.h"
#include "scene/Transform.h"
#include "tests/game/gadgets/attack_fixture.h"

namespace {

class AttackTraceTest : public AttackTest {
 protected:
  // The turret at p, turned by yaw (binary angle) about +z, with its trace
  // gadget "eye", the lines in its script, its states entered and its box.
  void makeTurret(const std::string& lines = "", const ePoint3& p = ePoint3(100, 0, 0), int32_t yaw = 0,
                  const std::function<void(Actor*)>& prepare = {}) {
    turret = new PowerUpListener(eString("turret"), scene);
    turret->_local = eSRP{eAxisAngle{ePoint3(0, 0, 1), yaw}.toQuat(), p, 1};
    turret->_world = turret->_local;
    turret->setInitialSRP(turret->_local);
    if (prepare) prepare(turret);
    bindAndBegin(turret, "?actor Turret {\n  gadget eTraceGadget eye\n" + lines + "\n  default state Idle { }\n}\n");
    turret->reset(nullptr);
    eye = gadgetOf<eTraceGadget>(turret);
    ASSERT_NE(nullptr, eye);
    box = giveBox(turret);
  }
  // A hero that is only a node the game flow answers, at p.
  void heroAt(const ePoint3& p) {
    heroNode = new eTransform(eString("hero"), scene);
    heroNode->_local.position = heroNode->_world.position = p;
    theTestHero = heroNode;
  }
  ePoint3 traced(float length) {
    tell(eye, "trace", new eFloat(length));
    return eye->_tracer._to;
  }
  bool ask(const char* status) { return eye->status(eString(status), nullptr); }
  void TearDown() override {
    if (box) box->_overlaps.clear();
    AttackTest::TearDown();
  }

  static void expectNear(const ePoint3& want, const ePoint3& got, const char* why = "") {
    SCOPED_TRACE(why);
    EXPECT_NEAR(want.x, got.x, 1e-3f);
    EXPECT_NEAR(want.y, got.y, 1e-3f);
    EXPECT_NEAR(want.z, got.z, 1e-3f);
  }

  PowerUpListener* turret = nullptr;
  eTraceGadget* eye = nullptr;
  eTransform* heroNode = nullptr;
  eALBox* box = nullptr;
};

TEST_F(AttackTraceTest, AxisCodesAreTruncatedToTheStartNodesAxes) {
  const ePoint3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1), none;
  struct Case {
    float code;
    ePoint3 axis;
  } cases[] = {{-0.5f, x}, {0, x},         {1.7f, x},  {2, y},        {3.2f, -y},        {4, z}, {5.9f, -z},
               {6, none},  {7, none},      {-1, none}, {-1.5f, none}, {std::nanf(""), none}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ePoint3 axis = eTraceGadget::localAxis(c.code);
    EXPECT_EQ(c.axis.x, axis.x);
    EXPECT_EQ(c.axis.y, axis.y);
    EXPECT_EQ(c.axis.z, axis.z);
  }
  // Turned a quarter turn, local +X is world -Y; 7 traces nowhere; the
  // default -1 goes straight up by the length, whatever the turn.
  makeTurret("  prop eye.traceAxsis = 1.7\n", ePoint3(100, 0, 0), 16384);
  expectNear(ePoint3(100, -100, 0), traced(100));
  expectNear(ePoint3(100, 0, 0), eye->_tracer._from);
  eye->_traceAxis = 7;
  expectNear(ePoint3(100, 0, 0), traced(100));
  eye->_traceAxis = -1;
  eye->_targetZOffset = 40;
  expectNear(ePoint3(100, 0, -50), traced(-50), "no offset on the up axis");
  eye->_traceAxis = 1;
  expectNear(ePoint3(100, -100, 40), traced(100), "the offset raises the end");
}

TEST_F(AttackTraceTest, AClampedTraceStopsAtTheHerosDistance) {
  heroAt(ePoint3(300, 0, 0));
  makeTurret("  prop eye.traceAxsis = 1\n  prop eye.clampTraceToTargetDistant = on\n");
  expectNear(ePoint3(300, 0, 0), traced(500));
  expectNear(ePoint3(200, 0, 0), traced(100));
  expectNear(ePoint3(300, 0, 0), traced(200.5f), "just past the distance");
  // The hero's height counts toward the distance: 200 across, 150 up.
  eye->_targetZOffset = 150;
  expectNear(ePoint3(350, 0, 150), traced(250), "within 250: unchanged but for the offset");
  eye->_targetZOffset = 0;
  theTestHero = nullptr;
  expectNear(ePoint3(600, 0, 0), traced(500), "no hero, no clamp");
}

TEST_F(AttackTraceTest, TracesAimedAtTheHeroFollowItOrItsHeight) {
  makeTurret("  prop eye.traceAxsis = 1\n  prop eye.interpolationFactorAtStart = 0.5\n  prop eye.targetZOffset = 20\n");
  attackQuad("floor", scene, ePoint3(100, 0, -50), ePoint3(1, 0, 0), ePoint3(0, 1, 0), 500);
  box->_overlaps.append(scene->childAt(scene->childCount() - 1));
  eye->_tracer._to = ePoint3(1, 2, 3);
  traced(100);
  EXPECT_FALSE(ask("isCollision")) << "aimed at a hero that is missing: nothing traced";
  expectNear(ePoint3(1, 2, 3), eye->_tracer._to);
  heroAt(ePoint3(100, 0, -100));
  expectNear(ePoint3(100, 0, -80), traced(100), "at the hero, whatever the length");
  EXPECT_TRUE(ask("isCollision")) << "the floor between";
  // Only the height follows: 100 along +X with the slope toward the hero's
  // raised point (300, 0, 100 + 20) from (100, 0, 0).
  eye->_interpolationFactorAtStart = 0;
  eye->_autotargetingZ = true;
  heroNode->_world.position = ePoint3(300, 0, 100);
  const float rise = 120 / std::sqrt(200.f * 200 + 120 * 120);
  expectNear(ePoint3(200, 0, 100 * rise), traced(100));
  theTestHero = nullptr;
  expectNear(ePoint3(200, 0, 0), traced(100), "no hero: the end stays");
}

TEST_F(AttackTraceTest, StatusesReadTheGroundBelowTheEndAndAnyHit) {
  makeTurret();
  eTriMesh* floor = attackQuad("floor", scene, ePoint3(100, 0, -50), ePoint3(1, 0, 0), ePoint3(0, 1, 0), 50);
  eTriMesh* pond = attackQuad("pond", scene, ePoint3(100, 0, 50), ePoint3(1, 0, 0), ePoint3(0, 1, 0), 50, PP_WATER);
  box->_overlaps.append(floor);
  box->_overlaps.append(pond);
  for (const char* name : {"isWaterPoint", "isAnyPoint", "isCollision"}) EXPECT_FALSE(ask(name)) << "before a trace";
  struct Case {
    float length;
    bool water, any, collision;
  } cases[] = {
      {-100, false, false, true},  // the floor lies above the end: a ceiling hit
      {100, true, true, true},     // the pond lies below the end
      {-40, false, false, false},  // short of the floor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    traced(c.length);
    EXPECT_EQ(c.water, ask("isWaterPoint"));
    EXPECT_EQ(c.any, ask("isAnyPoint"));
    EXPECT_EQ(c.collision, ask("isCollision"));
  }
  // A plain ground below the end answers "isAnyPoint" alone.
  eye->_traceAxis = 1;
  box->_overlaps.clear();
  box->_overlaps.append(attackQuad("step", scene, ePoint3(150, 0, 0), ePoint3(0, 0, 1), ePoint3(0, 1, 0), 50));
  eye->_targetZOffset = -10;  // the end 10 lower: the step's crossing at 0 lies above it
  traced(100);
  EXPECT_FALSE(ask("isAnyPoint"));
  EXPECT_TRUE(ask("isCollision"));
  eye->_targetZOffset = 10;
  traced(100);
  EXPECT_TRUE(ask("isAnyPoint"));
  EXPECT_FALSE(ask("isWaterPoint"));
}

TEST_F(AttackTraceTest, TheStartPointIsFixedAtTheFirstEntryAndTheHeroStaysExcluded) {
  eTransform* nose = nullptr;
  makeTurret(
      "  prop eye.startPoint = \"nose\"\n  prop eye.excludeHero = on\n  when world.toAim() shift Aim\n"
      "  state Aim { prop eye.startPoint = \"tail\" }\n",
      ePoint3(100, 0, 0), 0, [&](Actor* t) {
        nose = new eTransform(eString("nose"), t);
        nose->_local.position = ePoint3(0, -10, 30);
      });
  EXPECT_EQ(nose, eye->_startNode);
  tell(turret, "toAim");
  EXPECT_EQ(nose, eye->_startNode) << "kept from the first entry";
  nose->_world.position = ePoint3(100, -10, 30);
  traced(-100);
  expectNear(ePoint3(100, -10, 30), eye->_tracer._from);
  EXPECT_EQ(nullptr, eye->_tracer._ignored) << "no hero to leave out";
  heroAt(ePoint3());
  traced(-100);
  EXPECT_EQ(heroNode, eye->_tracer._ignored);
  eye->_excludeHero = false;
  traced(-100);
  EXPECT_EQ(heroNode, eye->_tracer._ignored) << "left out for good";
}

TEST_F(AttackTraceTest, WithoutAStartPointTheActorTraces) {
  makeTurret("", ePoint3(100, 0, 0));
  EXPECT_EQ(turret, eye->_startNode);
  EXPECT_EQ(-1, eye->_traceAxis);
  EXPECT_EQ(1, tell(eye, "trace", new eFloat(10)));
}

}  // namespace
