// Hurting the hero: the three messages of an enemy or a collision gadget,
// which damage immortality, the switches and the energy cheat let through,
// the side of the hit, killing, reincarnation and the death types.
#include <gtest/gtest.h>

#include <string>

#include "app/WindowServices.h"
#include "collision/CollisionPrimitive.h"
#include "core/math/AxisAngle.h"
#include "jix/Float.h"
#include "tests/game/gadgets/powerup_fixture.h"
#include "tests/support/gl/GlWindow.h"
#include "zib2/game/GameApplication.h"

namespace {

// Builds on PowerUpTest's hero, manager, ui, tell, tellInt and ask, and adds one helper that sends
// an enemy's three messages.
class PowerUpDamageTest : public PowerUpTest {
 protected:
  // What an enemy sends: how the hero dies, where the blow came from, how much.
  void hurt(int32_t deathType, int32_t amount, const ePoint3& from = ePoint3()) {
    // The type and the position are sent first so that decrease_energy applies the amount with
    // that death type and that side.
    tellInt(hero, "death_type", deathType);
    tell(hero, "decrease_energy_position", new eFloatTriple(from.x, from.y, from.z));
    tellInt(hero, "decrease_energy", amount);
  }
};

TEST_F(PowerUpDamageTest, DamageGetsThroughByItsKindAndTheSwitches) {
  // Each case sets the energy and four switches, then deals one hit. left is the energy
  // afterwards, event the hero's hurt/die events joined, shown the HUD messages. From the rows: an
  // amount equal to the energy kills. Enemy hurt disabled stops DEATH_ENEMY but not DEATH_BEAR.
  // The decrease switch stops DEATH_NORMAL but not hurting ground. Lava, precipice and killing
  // water get through immortality. The energy cheat keeps the energy and the HUD silent on a hurt,
  // yet still lets a death through.
  struct Case {
    const char* label;
    int32_t deathType, energy, amount;
    bool immortal, decreaseDisabled, enemyHurtDisabled, unlimitedEnergy;
    int32_t left;
    const char* event;
    const char* shown;
  } cases[] = {
      {"an enemy's 30 at 30", DEATH_ENEMY, 30, 30, false, false, false, false, 0, "die", "setEnergy=0"},
      {"an enemy's 31 at 30", DEATH_ENEMY, 30, 31, false, false, false, false, 0, "die", "setEnergy=0"},
      {"an enemy's 25 at 100", DEATH_ENEMY, 100, 25, false, false, false, false, 75, "hurt", "setEnergy=75"},
      {"an enemy's 29 at 30", DEATH_ENEMY, 30, 29, false, false, false, false, 1, "hurt", "setEnergy=1"},
      {"an enemy's blow at an immortal hero", DEATH_ENEMY, 100, 25, true, false, false, false, 100, "", ""},
      {"an enemy's blow with hurt disabled", DEATH_ENEMY, 100, 25, false, false, true, false, 100, "", ""},
      {"a bear's blow with enemy hurt disabled", DEATH_BEAR, 100, 25, false, false, true, false, 75, "hurt",
       "setEnergy=75"},
      {"a normal blow with the decrease disabled", DEATH_NORMAL, 100, 25, false, true, false, false, 100, "", ""},
      {"hurting ground with the decrease disabled", DEATH_HURTGROUND, 100, 25, false, true, false, false, 75, "hurt",
       "setEnergy=75"},
      {"lava at an immortal hero", DEATH_LAVA, 100, 100, true, false, false, false, 0, "die", "setEnergy=0"},
      {"killing water at an immortal hero", DEATH_WATER, 50, 10, true, true, true, false, 40, "hurt", "setEnergy=40"},
      {"a precipice at an immortal hero", DEATH_PRECIPICE, 50, 100, true, false, false, false, 0, "die", "setEnergy=0"},
      {"the energy cheat keeps the energy", DEATH_ENEMY, 100, 25, false, false, false, true, 100, "hurt", ""},
      {"the energy cheat does not stop a death", DEATH_ENEMY, 100, 100, false, false, false, true, 0, "die", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases share one test, so TearDown and SetUp give each case a fresh scene, hero and
    // manager.
    TearDown();
    SetUp();
    makeHero();
    manager->_energy = c.energy;
    manager->_immortal = c.immortal;
    manager->_energyDecreaseDisabled = c.decreaseDisabled;
    manager->_enemyHurtDisabled = c.enemyHurtDisabled;
    // The cheat table lives on theGame, not on the manager.
    theGame._cheats.cheatOn[eCheatCode::UNLIMITED_ENERGY] = c.unlimitedEnergy;
    // Called right before the hit so that joined() shows only what the hit caused.
    forget();
    hurt(c.deathType, c.amount);
    EXPECT_EQ(c.left, manager->_energy);
    EXPECT_EQ(c.event, hero->joined({"hurt", "die"}));
    EXPECT_EQ(c.shown, ui->joined());
  }
}

TEST_F(PowerUpDamageTest, ACollisionGadgetHurtsTheHeroThroughTheHeroSeam) {
  // The hero the game flow answers: the game application's.
  theGameFlowHooks.getHero = savedGetHero;
  // The GL context and window handle are set up before the application exists, and the handle is
  // cleared only after the application's scope ends.
  glwin::begin();
  setWindowHandle(eWindowHandle(0x400001));
  {
    eGameApplication app;
    eScene::setCurrent(scene);
    // enemyHurtDisabled is set false explicitly; the final step turns it on to show the sting's
    // hits count as enemy damage.
    makeHero("  prop powerUps.enemyHurtDisabled = false\n");
    app.setHero(hero);
    Actor* bee = makeActor("bee", "?actor Bee { gadget eCollisionSphere sting default state Idle { } }");
    Gadget* sting = gadgetOf<eCollisionSphere>(bee);
    ASSERT_NE(nullptr, sting);
    // The hero faces -y: the bee before it, then behind it.
    bee->_world.position = ePoint3(0, -100, 0);
    // hitHero sends the hero the same three messages as hurt(), with the enemy death type; 25.9 is
    // truncated, so 100 drops to 75.
    EXPECT_EQ(1, tell(sting, "hitHero", new eFloat(25.9f)));
    EXPECT_EQ(75, manager->_energy) << "the blow truncated";
    EXPECT_EQ("death_type decrease_energy_position decrease_energy hurt", hero->joined());
    EXPECT_EQ("setEnergy=75", ui->joined());
    EXPECT_TRUE(ask("isEnemyDeath"));
    EXPECT_TRUE(ask("isBackAttack")) << "a blow from the front counts as from the back";
    EXPECT_FALSE(ask("isFrontAttack"));
    // At +y the bee is behind a hero facing -y, yet the hit reads as a front attack: the side
    // names are the reverse of where the bee stands.
    bee->_world.position = ePoint3(0, 100, 0);
    tell(sting, "hitHero", new eFloat(10));
    EXPECT_EQ(65, manager->_energy);
    EXPECT_TRUE(ask("isFrontAttack"));
    // Turned half a turn, the hero has the bee before it again.
    hero->_world.rotation = eAxisAngle{ePoint3(0, 0, 1), 32768}.toQuat();
    tell(sting, "hitHero", new eFloat(10));
    EXPECT_TRUE(ask("isBackAttack"));
    // Exactly beside it counts as the back.
    bee->_world.position = ePoint3(100, 0, 0);
    hero->_world.rotation = eQuat::identity();
    // _hitSide is zeroed so that the back answer below must come from this hit, not from an
    // earlier one.
    manager->_hitSide = 0;
    tell(sting, "hitHero", new eFloat(1));
    EXPECT_TRUE(ask("isBackAttack"));
    // 100 - 25 - 10 - 10 - 1 = 54.
    EXPECT_EQ(54, manager->_energy);
    manager->_enemyHurtDisabled = true;
    tell(sting, "hitHero", new eFloat(10));
    EXPECT_EQ(54, manager->_energy) << "enemy damage, disabled";
  }
  setWindowHandle(eWindowHandle::none);
}

TEST_F(PowerUpDamageTest, KillTakeEnergyAndTheDeathTypes) {
  makeHero();
  // With count 1 the kill leaves the energy alone; with count 2 it goes through and die follows,
  // as the joined record shows.
  setDebugKeyCount('y', 1);
  EXPECT_EQ(1, tell(hero, "kill"));
  EXPECT_EQ(100, manager->_energy) << "debug key 'y' keeps the hero alive";
  setDebugKeyCount('y', 2);
  EXPECT_EQ(1, tell(hero, "kill"));
  EXPECT_EQ(0, manager->_energy);
  EXPECT_EQ("kill kill die", hero->joined());
  EXPECT_EQ("setEnergy=0", ui->joined());

  manager->_energy = 50;
  manager->_deathType = DEATH_NORMAL;
  // 20.9 is truncated to 20, taking 50 to 30; once immortal, the same DEATH_NORMAL take is
  // stopped.
  EXPECT_EQ(1, tell(hero, "takeEnergy", new eFloat(20.9f)));
  EXPECT_EQ(30, manager->_energy) << "truncated";
  manager->_immortal = true;
  tell(hero, "takeEnergy", new eFloat(20));
  EXPECT_EQ(30, manager->_energy);

  // setDieType takes a type name; a name it does not know leaves the death type as it was, so each
  // such row expects whatever the row before set.
  const struct {
    const char* name;
    int32_t type;
    const char* status;
  } dieTypes[] = {{"DEATH_LAVA", DEATH_LAVA, "isLava"},
                  {"DEATH_HURT_GROUND", DEATH_HURTGROUND, "isHurtGround"},
                  {"DEATH_HURTGROUND", DEATH_HURTGROUND, "isHurtGround"},  // not a die type: unchanged
                  {"DEATH_WATER", DEATH_WATER, "isUnderKillWater"},
                  {"DEATH_PRECIPICE", DEATH_PRECIPICE, "isPrecipice"},
                  {"DEATH_ENEMY", DEATH_PRECIPICE, "isPrecipice"},  // neither
                  {"DEATH_NORMAL", DEATH_NORMAL, "isNormalDeath"}};
  for (const auto& d : dieTypes) {
    EXPECT_EQ(1, tell(hero, "setDieType", new eString2(eString(d.name))));
    EXPECT_EQ(d.type, manager->_deathType) << d.name;
    EXPECT_TRUE(ask(d.status)) << d.name;
  }
  const char* const statuses[] = {"isEnemyDeath",     "isNormalDeath", "isHurtGround", "isLava",
                                  "isUnderKillWater", "isPrecipice",   "isBearDeath",  "isSnowboardDeath"};
  // Types 0..7 map one to one onto the eight statuses in this order: each type makes only its own
  // status true.
  for (int32_t type = 0; type < 8; ++type) {
    tellInt(hero, "death_type", type);
    for (int32_t s = 0; s < 8; ++s) EXPECT_EQ(s == type, ask(statuses[s])) << type << " " << statuses[s];
  }
}

TEST_F(PowerUpDamageTest, ReincarnationAsksForARestartFacingTheCheckpoint) {
  glwin::begin();
  setWindowHandle(eWindowHandle(0x400001));
  {
    eGameApplication app;
    eScene::setCurrent(scene);
    makeHero();
    // The checkpoint has no parent and only a local rotation, a quarter turn about z;
    // reincarnation gives the hero that rotation.
    eRef<eTransform> checkpoint = new eTransform(eString("zib01"), nullptr);
    const eQuat facing = eAxisAngle{ePoint3(0, 0, 1), 16384}.toQuat();
    checkpoint->_local.rotation = facing;
    app.setCheckpoint(checkpoint);
    manager->_energy = 0;
    forget();
    // reincarnateMe refills the energy to 100 and sets wasReincarnate, then leaves the restart to
    // the application as a pending request.
    EXPECT_EQ(1, tell(hero, "reincarnateMe"));
    EXPECT_EQ(100, manager->_energy);
    EXPECT_EQ("", ui->joined()) << "the restart tells the HUD";
    EXPECT_TRUE(ask("wasReincarnate"));
    EXPECT_EQ(eGameApplication::kRestartRequest, app.pendingRequest());
    EXPECT_EQ(facing.z, hero->_local.rotation.z);
    EXPECT_EQ(facing.w, hero->_local.rotation.w);
    manager->restart();
    EXPECT_TRUE(ask("wasReincarnate")) << "survives the restart";
  }
  setWindowHandle(eWindowHandle::none);
}

// The hero's script reaches the manager by its declared interface: its
// properties, messages, statuses and events.
TEST_F(PowerUpDamageTest, TheHerosScriptUsesTheManager) {
  // Made by hand, not with makeHero, to bind a script that drives the manager through its declared
  // properties, messages, statuses and events.
  hero = new PowerUpListener(eString("hero"), scene);
  theTestHero = hero;
  bindAndBegin(hero,
               "?actor Hero {\n"
               "  gadget ePowerUpManager powerUps\n"
               "  gadget Float deaths\n"
               "  prop powerUps.enemyHurtDisabled = true\n"
               "  prop powerUps.maxNewStarNotificationTime = 5\n"
               "  default state Alive {\n"
               "    enter powerUps.setImmortal(4)\n"
               "    when powerUps.die() shift Dead\n"
               "  }\n"
               "  state Dead {\n"
               "    enter { deaths.inc  if (powerUps.isLava()) deaths.inc }\n"
               "  }\n"
               "}\n");
  // The states are entered as the level's restart does.
  hero->reset(nullptr);
  manager = gadgetOf<ePowerUpManager>(hero);
  EXPECT_TRUE(manager->_enemyHurtDisabled);
  EXPECT_EQ(5, manager->_maxNewStarNotificationTime);
  EXPECT_TRUE(ask("isImmortal"));
  EXPECT_EQ(4, manager->_immortalTime);
  // The enemy's 200 is stopped by enemyHurtDisabled, so the hero stays Alive. The lava's 200 gets
  // through although the hero is immortal and fires die. Dead's enter then increments deaths
  // twice, since isLava holds.
  hurt(DEATH_ENEMY, 200);
  EXPECT_TRUE(hero->isInState("Alive"));
  hurt(DEATH_LAVA, 200);
  EXPECT_TRUE(hero->isInState("Dead"));
  EXPECT_EQ(2, gadgetOf<Float>(hero)->_value);
}

TEST_F(PowerUpDamageTest, PushSpringPadsAndEnemyBlindness) {
  makeHero();
  // push_me is answered with pushObject, as the joined record shows.
  EXPECT_EQ(1, tell(hero, "push_me"));
  EXPECT_EQ(1, tell(hero, "beginInvisibleForEnemyMode"));
  EXPECT_TRUE(manager->_invisibleForEnemies);
  EXPECT_EQ(1, tell(hero, "endInvisibleForEnemyMode"));
  EXPECT_FALSE(manager->_invisibleForEnemies);
  // Any actor with a power-up gadget serves as the pad; on_spring_trunk_2 makes the manager hold
  // that gadget as its spring trunk.
  Actor* pad = makeActor("pad",
                         "?actor Pad { gadget ePowerUp powerUp prop powerUp.type = \"boomerang\" "
                         "default state Idle { } }");
  Gadget* padGadget = gadgetOf<ePowerUp>(pad);
  EXPECT_EQ(1, tell(hero, "on_spring_trunk_2", padGadget));
  EXPECT_EQ("push_me pushObject beginInvisibleForEnemyMode endInvisibleForEnemyMode on_spring_trunk_2 springTrunk2",
            hero->joined());
  EXPECT_EQ(padGadget, manager->springTrunk());
  // Held weakly: the pad goes with its actor.
  pad->end();
  std::erase(begun, pad);
  scene->detachChild(pad);
  EXPECT_EQ(nullptr, manager->springTrunk());
  // A second pad from makePickup is taken the same way, and a manager restart clears the
  // reference.
  tell(hero, "on_spring_trunk_2", padGadget = gadgetOf<ePowerUp>(makePickup("pad2", "boomerang")));
  EXPECT_EQ(padGadget, manager->springTrunk());
  manager->restart();
  EXPECT_EQ(nullptr, manager->springTrunk());
}

}  // namespace
