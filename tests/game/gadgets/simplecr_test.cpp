// A loose object pushed by whoever touches it, on the hero tests' level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "game/gadgets/SimpleCR.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "tests/game/support/hero_world.h"

namespace {

class SimpleCRTest : public HeroWorldTest {
 protected:
  void SetUp() override {
    HeroWorldTest::SetUp();
    eScene::setCurrent(scene);
  }
  void TearDown() override {
    if (crate) {
      crate->end();
      scene->detachChild(crate);
    }
    HeroWorldTest::TearDown();
  }
  // The crate at p with a box of 400 around it (it covers the obstacle
  // query), its gadget "cr" with the lines, begun and playing.
  void makeCrate(const ePoint3& p, const std::string& lines = "") {
    crate = new Actor(eString("crate"), nullptr);
    crate->_local.position = crate->_world.position = crate->_prevWorld.position = p;
    crate->setInitialSRP(crate->_local);
    scene->attachChild(crate, -1);
    eRef<eRefCounter> compiled = compileScript(
        ("?actor Crate {\n  prop misc.box.x = 400\n  prop misc.box.y = 400\n  prop misc.box.z = 400\n"
         "  gadget eSimpleCR cr\n" +
         lines + "\n  default state Idle { }\n}\n")
            .c_str());
    crate->bindScript(eKindCast<Namespace>(compiled.get()));
    crate->begin();
    scene->getCollisionMgr().processRequests();
    crate->reset(nullptr);
    crate->resumeAnimation();
    cr = static_cast<eSimpleCR*>(crate->findGadget(&eSimpleCR::typeInfo));
    ASSERT_NE(nullptr, cr);
  }
  // The pusher's last step ended at `at` after moving by `by`; it touches
  // the crate before the next frame.
  void touch(const ePoint3& at, const ePoint3& by) {
    pusher->_prevWorld.position = at - by;
    pusher->_world.position = at;
    const eRef<eMsg> m = new eRefMsg(eString("touch"), pusher.get());
    EXPECT_EQ(-1, crate->handleMessage(m)) << "the other gadgets hear it too";
  }
  ePoint3 at() const { return crate->getWorld().position; }
  ePoint3 up() const { return crate->getWorld().rotation.rotate(ePoint3(0, 0, 1)); }

  Actor* crate = nullptr;
  eSimpleCR* cr = nullptr;
  eRef<Actor> pusher = new Actor(eString("pusher"), nullptr);
};

// From the hero tests' level: the 40-degree slope's normal.
const float kSlope = 40 * 3.14159265f / 180;
const ePoint3 kSlopeNormal(0, -std::sin(kSlope), std::cos(kSlope));

TEST_F(SimpleCRTest, APushedObjectSlowsByAFifthAFrameAndStopsUnder12) {
  makeCrate(ePoint3(1000, 1500, 0));
  step();
  touch(ePoint3(960, 1500, 0), ePoint3(40, 0, 0));
  // 40 damped to 32, 25.6, 20.48, 16.384, 13.1072; 10.48576 no longer moves.
  const float xs[] = {1032, 1057.6f, 1078.08f, 1094.464f, 1107.5712f, 1107.5712f, 1107.5712f};
  for (float x : xs) {
    step();
    EXPECT_NEAR(x, at().x, 1e-3f);
    EXPECT_EQ(1500, at().y);
    EXPECT_EQ(0, at().z) << "on the floor";
  }
  EXPECT_NEAR(8.388608f, cr->_velocity.x, 1e-4f) << "the speed still falls while the object stands";
  EXPECT_EQ(0, cr->_spin) << "pushed straight: no spin";
  EXPECT_EQ(eQuat::identity(), crate->getWorld().rotation);
}

TEST_F(SimpleCRTest, APushOffCentreSpinsAndScatters) {
  // The pusher moved 40 along +x; the spin rate after the frame's damping is
  // 0.8 x |n.d| x 5 x (|scattering| + 1) x 40 / 120 / tension, signed by
  // the side it pushed from.
  const float base = 0.8f * std::sqrt(0.5f) * 5 * 40 / 120;
  const struct {
    const char* what;
    float pusherY;
    const char* lines;
    float spinRate;
    ePoint3 velocity;
  } cases[] = {
      {"from the right side", 1490, "", -base, {32, 0, 0}},
      {"from the left side", 1510, "", base, {32, 0, 0}},
      {"tension 2", 1490, "prop cr.tension = 2", -base / 2, {32, 0, 0}},
      {"mass 2 halves the push", 1490, "prop cr.mass = 2", -base / 2, {16, 0, 0}},
      {"scattering 0.5", 1490, "prop cr.scattering = 0.5", -base * 1.5f, {32, 16, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeCrate(ePoint3(1000, 1500, 0), c.lines);
    step();
    touch(ePoint3(990, c.pusherY, 0), ePoint3(40, 0, 0));
    step();
    EXPECT_NEAR(c.spinRate, cr->_angularVelocity.z, 1e-5f);
    EXPECT_NEAR(c.spinRate, cr->_spin, 1e-5f);
    EXPECT_NEAR(c.velocity.x, cr->_velocity.x, 1e-4f);
    EXPECT_NEAR(c.velocity.y, cr->_velocity.y, 1e-4f);
    EXPECT_EQ(0, cr->_velocity.z);
    const ePoint3 facing = crate->getWorld().rotation.rotate(ePoint3(1, 0, 0));
    EXPECT_NEAR(std::cos(c.spinRate * 3.14159265f / 180), facing.x, 1e-4f);
    // The angle goes through 16-bit units of 0.0055 degrees.
    EXPECT_NEAR(std::fabs(std::sin(c.spinRate * 3.14159265f / 180)), std::fabs(facing.y), 3e-4f);
    crate->end();
    scene->detachChild(crate);
    crate = nullptr;
  }
}

TEST_F(SimpleCRTest, APushBeforeTheFirstFrameOrByAStillToucherDoesNothing) {
  makeCrate(ePoint3(1000, 1500, 0));
  touch(ePoint3(960, 1500, 0), ePoint3(40, 0, 0));
  step(3);
  EXPECT_EQ(ePoint3(1000, 1500, 0), at()) << "no previous frame to measure the push by";
  EXPECT_EQ(ePoint3(), cr->_velocity);
  EXPECT_EQ(eQuat::identity(), crate->getWorld().rotation);
  touch(ePoint3(960, 1500, 0), ePoint3());
  step();
  EXPECT_EQ(ePoint3(1000, 1500, 0), at());
  EXPECT_EQ(0, cr->_angularVelocity.z);
  // The toucher may go before the frame.
  eRef<Actor> brief = new Actor(eString("brief"), nullptr);
  brief->_prevWorld.position = ePoint3(560, 1500, 0);
  brief->_world.position = ePoint3(960, 1500, 0);
  eRef<eMsg> m = new eRefMsg(eString("touch"), brief.get());
  crate->handleMessage(m);
  m = nullptr;
  brief = nullptr;
  step();
  EXPECT_EQ(ePoint3(1000, 1500, 0), at());
}

TEST_F(SimpleCRTest, OnASlopeItFollowsAndTiltsToTheGroundAndDriftsDownhill) {
  // Across the 40-degree slope (rising toward +y from y 300, x -100..100)
  // at y 450.
  // It rests on the slope as after a frame there: tilted onto it, the
  // ground known (from rest its upright box would meet the slope).
  const float z = 150 * std::tan(kSlope);
  makeCrate(ePoint3(-60, 450, z));
  eQuat onSlope = eAxisAngle{ePoint3(1, 0, 0), binaryAngleOfDegrees(40)}.toQuat();
  if (onSlope.rotate(ePoint3(0, 0, 1)).y > 0) onSlope = onSlope.conjugate();
  crate->_local.rotation = crate->_world.rotation = onSlope;
  cr->_groundType = cr->_prevGroundType = 0;
  cr->_groundNormal = kSlopeNormal;
  step(3);
  EXPECT_EQ(ePoint3(-60, 450, z), at()) << "at rest it stays";
  touch(ePoint3(-100, 450, z), ePoint3(40, 0, 0));
  float lastY = 450;
  for (int32_t i = 0; i < 5; ++i) {
    step();
    SCOPED_TRACE(i);
    EXPECT_GT(at().x, -60);
    EXPECT_NEAR((at().y - 300) * std::tan(kSlope), at().z, 0.01f) << "on the slope";
    if (i > 0) {
      EXPECT_LT(at().y, lastY) << "pulled downhill";
    }
    lastY = at().y;
    const ePoint3 u = up();
    EXPECT_NEAR(kSlopeNormal.x, u.x, 1e-3f);
    EXPECT_NEAR(kSlopeNormal.y, u.y, 1e-3f);
    EXPECT_NEAR(kSlopeNormal.z, u.z, 1e-3f);
  }
}

TEST_F(SimpleCRTest, AWallInTheBoxStopsItDead) {
  // Toward the wall on y = -400: the box reaches 115 ahead of the object.
  makeCrate(ePoint3(0, -200, 0));
  step();
  touch(ePoint3(0, -160, 0), ePoint3(0, -40, 0));
  const float ys[] = {-232, -257.6f, -278.08f, -294.464f, -294.464f};
  for (float y : ys) {
    step();
    EXPECT_NEAR(y, at().y, 1e-3f);
  }
  EXPECT_EQ(ePoint3(), cr->_velocity) << "stopped where the box met the wall";
  EXPECT_EQ(ePoint3(), cr->_angularVelocity);
}

TEST_F(SimpleCRTest, OffALedgeItFallsAndTumbles) {
  // The platform's top is at 60, its edge x = 2000 over the void.
  makeCrate(ePoint3(1900, -800, 60));
  step();
  touch(ePoint3(1860, -800, 60), ePoint3(40, 0, 0));
  step(4);
  EXPECT_NEAR(1994.464f, at().x, 1e-3f);
  EXPECT_EQ(60, at().z);
  EXPECT_EQ(0, cr->_angularVelocity.y);
  step();
  EXPECT_NEAR(2007.5712f, at().x, 1e-3f) << "past the edge: no ground";
  EXPECT_EQ(-1, cr->_groundType);
  EXPECT_EQ(ePoint3(0, -1, 0), cr->_tumbleAxis) << "across its motion";
  EXPECT_EQ(2.5f, cr->_angularVelocity.y) << "half the maximum angular velocity";
  float lastZ = at().z;
  step(6);
  EXPECT_LT(at().z, lastZ - 20) << "falling";
  EXPECT_GT(cr->_tumble, 0);
  const ePoint3 u = up();
  const float turned = cr->_tumble * 3.14159265f / 180;
  EXPECT_NEAR(std::cos(turned), u.z, 1e-3f) << "tilted about the tumble axis";
  EXPECT_NEAR(0, u.y, 1e-4f);
}

// The smallest step (a tenth of maxVelocity) holds on the ground only: a
// light body falls at under 12 a frame, and must not hang where it left the
// platform.
TEST_F(SimpleCRTest, OffTheLedgeALightBodyFallsToo) {
  const struct {
    const char* mass;
    float x;  // where it left the platform
  } rows[] = {{"0.4", 2044}, {"1", 2007.5712f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mass);
    makeCrate(ePoint3(1900, -800, 60), std::string("  prop cr.mass = ") + row.mass);
    step();
    touch(ePoint3(1860, -800, 60), ePoint3(40, 0, 0));
    int32_t frame = 0;
    while (at().x < 2000 && frame < 30) step(), ++frame;
    EXPECT_NEAR(row.x, at().x, 1e-3f);
    step(60 - frame);
    EXPECT_LT(at().z, -100);
    crate->end();
    scene->detachChild(crate);
    crate = nullptr;
  }
}

TEST_F(SimpleCRTest, ANonPositiveMassTensionOrMaxVelocityIsRefused) {
  for (const char* lines : {"prop cr.mass = 0", "prop cr.tension = -1", "prop cr.maxVelocity = 0"}) {
    SCOPED_TRACE(lines);
    EXPECT_DEATH(makeCrate(ePoint3(1000, 1500, 0), lines), "tension .* and maxVelocity .* must be above 0");
  }
}

}  // namespace
