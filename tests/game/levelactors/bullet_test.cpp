// Bullets: the thrown arc's launch data and flight, the bend with the hero's
// distance, turning back; the world test's samples, its ignored node and
// sizes that test nothing; homing launch axes and the start bend; the
// alignment; the hero's energy messages and the real energy gadget; the
// launch node's lifetime; the flying thrower's messages to its projectile.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/Animate.h"
#include "core/math/Quat.h"
#include "game/gadgets/MultiTargetThrower.h"
#include "game/gadgets/PowerUpManager.h"
#include "game/levelactors/Bullet.h"
#include "scene/Transform.h"
#include "tests/game/levelactors/levelactors_fixture.h"

namespace {

using BulletFlightTest = LevelActorTest;

// From (0, 1000, 200) at a hero at the origin: distance 1000, 200 above, so
// C = 200 / -20 + 15 = 5, the way s = 1000 - 200 and the ticks
// T = (sqrt(32^2 + 2 x 0.1 x 800) - 32) / 0.1 = 24.0930; gravity 2 x 5 / T.
constexpr float kArcGravity = 0.415058f;
// (0, -1000, -200 + 64) normalised.
constexpr float kArcY = -0.990878f, kArcZ = -0.134760f;

TEST_F(BulletFlightTest, AThrownArcStepsByTheDirectionsZAndBendsHarderAsTheHeroComesNearer) {
  makeShotHero(ePoint3());
  eTransform* muzzle = makeMuzzle(ePoint3(0, 1000, 200));
  ThrowMailbox* shot = makeShot(ePoint3(0, 0, 3000));
  ASSERT_NE(nullptr, bullet);
  EXPECT_EQ(1, tell(shot, "orientation", muzzle));
  EXPECT_EQ(1, tell(shot, "enableThrow"));
  EXPECT_TRUE(bullet->_flying);
  EXPECT_EQ(ePoint3(0, 1000, 200), shot->_local.position);
  EXPECT_NEAR(kArcGravity, bullet->_gravity, 1e-5f);
  EXPECT_NEAR(1000, bullet->_launchDistance, 1e-3f);
  EXPECT_NEAR(kArcY, bullet->_direction.y, 1e-5f);
  EXPECT_NEAR(kArcZ, bullet->_direction.z, 1e-5f);
  EXPECT_EQ(32, bullet->_speed);

  step();
  // Across by speed x direction; up by the direction's z alone.
  EXPECT_NEAR(1000 + 32 * kArcY, shot->_local.position.y, 1e-3f);
  EXPECT_NEAR(200 + kArcZ, shot->_local.position.z, 1e-4f);
  EXPECT_NEAR(32.1f, bullet->_speed, 1e-5f);
  EXPECT_NEAR(kArcZ - kArcGravity, bullet->_direction.z, 1e-5f);
  step();
  EXPECT_NEAR(1000 + (32 + 32.1f) * kArcY, shot->_local.position.y, 1e-3f);
  EXPECT_NEAR(200 + 2 * kArcZ - kArcGravity, shot->_local.position.z, 1e-4f);

  // The hero now half as far: (1000 / 500)^2 held to 3; twice as far: 1/4 held to 0.5.
  const struct {
    float heroY, factor;
  } bends[] = {{500, 3}, {-1000, 0.5f}, {0, 1}};
  for (const auto& b : bends) {
    shotHero->_local.position = shotHero->_world.position = ePoint3(0, b.heroY, 0);
    const float before = bullet->_direction.z;
    step();
    EXPECT_NEAR(before - kArcGravity * b.factor, bullet->_direction.z, 1e-5f) << b.heroY;
  }

  // Turning back reverses the way across and the vertical step at once.
  const ePoint3 was = shot->_local.position, d = bullet->_direction;
  const float speed = bullet->_speed;
  EXPECT_EQ(1, tell(shot, "return"));
  EXPECT_EQ(-d, bullet->_direction);
  step();
  EXPECT_NEAR(was.y - speed * d.y, shot->_local.position.y, 1e-3f);
  EXPECT_NEAR(was.z - d.z, shot->_local.position.z, 1e-4f);
}

TEST_F(BulletFlightTest, TheArcsGravityStaysFiniteForEveryLaunch) {
  const struct {
    float acceleration, initSpeed;
    ePoint3 from;
    float gravity;
  } cases[] = {
      {0.1f, 32, ePoint3(0, 1000, 200), kArcGravity},
      // No acceleration: the launch speed covers the way, 800 / 32 ticks.
      {0, 32, ePoint3(0, 1000, 200), 0.4f},
      // Neither: one tick.
      {0, 0, ePoint3(0, 1000, 200), 10},
      // Right above the hero there is no way: one tick.
      {0.1f, 32, ePoint3(0, 0, 200), 10},
      // Slowing down so hard that even 3000 cannot be covered: 3000 / 32
      // ticks, and the least gravity.
      {-1, 32, ePoint3(0, 1000, 200), 0.15f},
  };
  makeShotHero(ePoint3());
  ThrowMailbox* shot = makeShot(ePoint3(0, 0, 3000));
  for (const auto& c : cases) {
    bullet->_acceleration = c.acceleration;
    bullet->_initSpeed = c.initSpeed;
    tell(shot, "orientation", makeMuzzle(c.from));
    tell(shot, "enableThrow");
    EXPECT_NEAR(c.gravity, bullet->_gravity, 1e-5f) << c.acceleration << " " << c.initSpeed;
    step(3);
    const ePoint3 p = shot->_local.position;
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.acceleration;
  }
}

using BulletWorldTest = LevelActorTest;

TEST_F(BulletWorldTest, ABlockedShotStaysAndReportsEveryTickUntilStopped) {
  // A slab whose face lies at y -600; the shot flies 100 a tick along -y at
  // z 500 without a hero. Tick 6 samples -500 and -560.8 (1.9 radii apart),
  // both 32 clear of the face, and ends at -600; tick 7 starts on the face.
  eTriMesh* slab = level->addBlock("slab", ePoint3(-200, -700, 400), ePoint3(200, -600, 600));
  const struct {
    const char* lines;
    bool ignoreSlab;
    const char* heard;
    float y;
  } cases[] = {
      {"", false, "worldCollision@7 worldCollision@8 worldCollision@9 worldCollision@10", -600},
      {"", true, "", -1000},
      // A sphere of no size tests nothing (and its samples would never advance).
      {"  prop bullet.sphereSize = 0\n", false, "", -1000},
      {"  prop bullet.sphereSize = -5\n", false, "", -1000},
  };
  for (const auto& c : cases) {
    frame = 0;
    eTransform* muzzle = makeMuzzle(ePoint3(0, 0, 500));
    ThrowMailbox* shot = makeShot(ePoint3(0, 0, 500),
                                  std::string("  prop bullet.autotargeting = true\n  prop bullet.initSpeed = 100\n"
                                              "  prop bullet.acceleration = 0\n") +
                                      c.lines);
    if (c.ignoreSlab) tell(shot, "eagle", slab);
    tell(shot, "orientation", muzzle);
    tell(shot, "enableThrow");
    step(10);
    EXPECT_EQ(c.heard, shot->joined({"worldCollision"})) << c.lines;
    EXPECT_NEAR(c.y, shot->_local.position.y, 1e-3f) << c.lines;
    EXPECT_TRUE(bullet->_flying);
    tell(shot, "stop");
    step();
    EXPECT_EQ(c.heard, shot->joined({"worldCollision"})) << "stopped";
    shot->end();
    shot->detachFromParent();
    actors.clear();
  }
}

TEST_F(BulletWorldTest, TheShotsNodeIsPassedByOthersQueriesAndVisibilityLeavesFlyingAlone) {
  eTransform* muzzle = makeMuzzle(ePoint3(0, 0, 500));
  ThrowMailbox* shot = makeShot(ePoint3(0, 0, 500), "  prop bullet.autotargeting = true\n");
  EXPECT_EQ(eIsectAction::NO_OTHERS, shot->_noCollide & 0xFF);
  EXPECT_EQ(1, tell(shot, "enableThrow"));
  EXPECT_FALSE(bullet->_flying) << "no launch node yet";
  tell(shot, "orientation", muzzle);
  tell(shot, "enableThrow");
  EXPECT_EQ(1, tell(shot, "setInvisible"));
  EXPECT_FALSE(bullet->_flying);
  EXPECT_FALSE(shot->hasFlag(NF_VISIBLE));
  EXPECT_EQ(1, tell(shot, "setVisible"));
  EXPECT_TRUE(shot->hasFlag(NF_VISIBLE));
  EXPECT_FALSE(bullet->_flying);
  EXPECT_EQ(1, tell(shot, "albox"));
  EXPECT_EQ(-1, tell(shot, "fly"));
}

using BulletHomingTest = LevelActorTest;

TEST_F(BulletHomingTest, TheLaunchAxisIsTruncatedAndTurnsWithTheLaunchNode) {
  const struct {
    float axsis;
    ePoint3 axis;
  } axes[] = {{0, {1, 0, 0}},   {-0.5f, {1, 0, 0}}, {1, {-1, 0, 0}}, {2.9f, {0, 1, 0}}, {3, {0, -1, 0}},
              {4, {0, 0, 1}},   {5.5f, {0, 0, -1}}, {6, {0, 0, 0}},  {7, {0, 0, 0}},    {-1, {0, 0, 0}}};
  for (const auto& a : axes) EXPECT_EQ(a.axis, eBullet::launchAxis(a.axsis)) << a.axsis;

  // No hero: the axis alone, in the launch node's rotation (the quarter turn
  // (0, 0, sin 45°, cos 45°) takes +y to +x).
  eTransform* muzzle = makeMuzzle(ePoint3(0, 0, 500));
  muzzle->_world.rotation = eQuat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
  ThrowMailbox* shot = makeShot(ePoint3(0, 0, 500), "  prop bullet.autotargeting = true\n  prop bullet.axsis = 2.9\n");
  tell(shot, "orientation", muzzle);
  tell(shot, "enableThrow");
  EXPECT_NEAR(1, bullet->_direction.x, 1e-6f);
  EXPECT_NEAR(0, bullet->_direction.y, 1e-6f);
}

TEST_F(BulletHomingTest, TheStartBendMixesInTheAimPointAndTakesItsHeight) {
  // The aim point 10 above the hero at (0, -300, 90): u = (0, -0.6, -0.8)
  // from the launch point at z 500.
  makeShotHero(ePoint3(0, -300, 90));
  const struct {
    const char* lines;
    ePoint3 direction;
  } cases[] = {
      // -y and u halfway, then u's z.
      {"", {0, -0.8f, -0.8f}},
      {"  prop bullet.interpolationFactorAtStart = 1\n", {0, -0.6f, -0.8f}},
      {"  prop bullet.interpolationFactorAtStart = 2\n", {0, -0.6f, -0.8f}},
      // No axis: the bend alone.
      {"  prop bullet.axsis = 7\n", {0, -0.3f, -0.8f}},
      {"  prop bullet.axsis = 7\n  prop bullet.enableInterpolationToTargetAtStart = false\n", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    ThrowMailbox* shot = makeShot(ePoint3(0, 0, 500), std::string("  prop bullet.autotargeting = true\n") + c.lines);
    tell(shot, "orientation", makeMuzzle(ePoint3(0, 0, 500)));
    tell(shot, "enableThrow");
    EXPECT_TRUE(bullet->_direction.nearlyEquals(c.direction, 1e-5f)) << c.lines;
    EXPECT_NEAR(32, bullet->_speed, 0);
  }
}

TEST_F(BulletHomingTest, AHomingShotTurnsItsShareTowardTheAimPointAndItsNoseHalfwayAlongItsFlight) {
  // Launched along +x with no start bend at a hero far down -y.
  makeShotHero(ePoint3(0, -10000, 490));
  ThrowMailbox* shot = makeShot(ePoint3(0, 0, 500),
                                "  prop bullet.autotargeting = true\n  prop bullet.axsis = 0\n"
                                "  prop bullet.enableInterpolationToTargetAtStart = false\n"
                                "  prop bullet.targetingFactor = 0.25\n");
  tell(shot, "orientation", makeMuzzle(ePoint3(0, 0, 500)));
  tell(shot, "enableThrow");
  step();
  // direction = 0.25 x (0, -1, 0) + 0.75 x (1, 0, 0), not renormalised.
  EXPECT_TRUE(bullet->_direction.nearlyEquals(ePoint3(0.75f, -0.25f, 0), 1e-5f));
  EXPECT_TRUE(shot->_local.position.nearlyEquals(ePoint3(24, -8, 500), 1e-3f));
  EXPECT_NEAR(32.1f, bullet->_speed, 1e-5f);

  // The nose (-y, as the creatures face) turns halfway from its world
  // rotation toward the flight each tick: level flight has no pitch.
  bullet->_direction = ePoint3(1, 0, 0);
  bullet->_targetingFactor = 0;
  shot->_local.rotation = shot->_world.rotation = eQuat::identity();
  step();
  const ePoint3 nose = shot->_local.rotation.rotate(ePoint3(0, -1, 0));
  EXPECT_TRUE(nose.nearlyEquals(ePoint3(std::sqrt(0.5f), -std::sqrt(0.5f), 0), 1e-3f))
      << nose.x << " " << nose.y << " " << nose.z;
  step();
  const ePoint3 nose2 = shot->_local.rotation.rotate(ePoint3(0, -1, 0));
  EXPECT_NEAR(std::cos(3.14159265f / 8), nose2.x, 1e-3f);
}

using BulletHeroTest = LevelActorTest;

TEST_F(BulletHeroTest, HittingTheHeroSendsTheDeathTypeThePositionAndTheEnergyInThatOrder) {
  ThrowMailbox* shot = makeShot(ePoint3(10, 20, 30));
  EXPECT_EQ(-1, tell(shot, "hitHero")) << "no hero";
  eRef<eFloat> radius = new eFloat(1e9f);
  EXPECT_FALSE(bullet->status(eString("isCollideWithHero"), radius));
  makeShotHero(ePoint3(10, 20, 130));
  EXPECT_EQ(1, tell(shot, "hitHero"));
  EXPECT_EQ("death_type=9<actor decrease_energy_position(10,20,30)<gadget decrease_energy=20<actor",
            shotHero->joined());
  // Nearer than the radius only.
  radius->_value = 100;
  EXPECT_FALSE(bullet->status(eString("isCollideWithHero"), radius));
  radius->_value = 100.01f;
  EXPECT_TRUE(bullet->status(eString("isCollideWithHero"), radius));
}

TEST_F(BulletHeroTest, TheHerosEnergyGadgetLosesTwenty) {
  makeHero("  gadget ePowerUpManager powerUps\n", ePoint3(0, 0, 0));
  theThrowHero = hero;
  ePowerUpManager* energy = static_cast<ePowerUpManager*>(hero->findGadget(&ePowerUpManager::typeInfo));
  ASSERT_NE(nullptr, energy);
  const int32_t before = energy->_energy;
  ThrowMailbox* shot = makeShot(ePoint3(0, -50, 100));
  EXPECT_EQ(1, tell(shot, "hitHero"));
  EXPECT_EQ(before - 20, energy->_energy);
  EXPECT_EQ(9, energy->_deathType);
}

using BulletLaunchTest = LevelActorTest;

TEST_F(BulletLaunchTest, ALaunchNodeDestroyedInFlightLeavesTheShotFlyingAndTheNextLaunchWaiting) {
  makeShotHero(ePoint3(0, -2000, 0));
  eTransform* muzzle = makeMuzzle(ePoint3(0, 0, 500));
  ThrowMailbox* shot = makeShot(ePoint3(0, 0, 500));
  tell(shot, "orientation", muzzle);
  tell(shot, "enableThrow");
  step();
  muzzle->detachFromParent();  // the scene held the only count
  EXPECT_EQ(nullptr, bullet->_launchNode.get());
  const float y = shot->_local.position.y;
  step();
  EXPECT_TRUE(bullet->_flying);
  EXPECT_LT(shot->_local.position.y, y);
  tell(shot, "stop");
  tell(shot, "enableThrow");
  EXPECT_FALSE(bullet->_flying);
}

TEST_F(BulletLaunchTest, TheFlyingThrowerHandsItsProjectileItselfAndItsBoneThenAimsAndStarts) {
  makeEggThrower("  prop thrower.directionBoneName = \"wing\"\n");
  tell(eggHero, "showAtBone");
  ASSERT_NE(nullptr, multi->_egg.get());
  // The thrower's messages reach a projectile of the test's own in its place.
  ThrowMailbox* shot = makeShot(ePoint3(0, 0, 3000), "  prop bullet.initOffset.z = 7\n");
  tell(shot, "orientation", makeMuzzle(ePoint3(0, 0, 3000)));
  tell(shot, "enableThrow");
  ASSERT_TRUE(bullet->_flying);
  multi->_egg = shot;
  shot->heard.clear();
  multi->throwNow();
  EXPECT_EQ("eagle@0 orientation@0 aim_to@0 startFly@0", shot->joined({"eagle", "orientation", "aim_to", "startFly"}));
  EXPECT_EQ(eggHero, bullet->_ignored.get());
  EXPECT_EQ(wing, bullet->_launchNode.get());
  EXPECT_FALSE(bullet->_flying) << "orientation stops the shot";
  EXPECT_EQ(wing->getWorld().position + ePoint3(0, 0, 7), shot->_local.position);
  // Aiming and starting are other projectiles' business.
  EXPECT_EQ(-1, tell(shot, "aim_to"));
  EXPECT_EQ(-1, tell(shot, "startFly"));
}

}  // namespace
