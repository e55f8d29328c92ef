// Pickups and what the hero's manager makes of them: which stay in the level
// and which are eaten, the values, events and HUD messages they give, the
// touches that count, the level's item query and the fatal types.
#include <gtest/gtest.h>

#include <string>

#include "app/WindowServices.h"
#include "collision/IsectAction.h"
#include "jix/ScriptWarnings.h"
#include "tests/game/gadgets/powerup_fixture.h"
#include "tests/support/gl/GlWindow.h"
#include "zib2/game/GameApplication.h"

namespace {

using PowerUpPickupTest = PowerUpTest;

// Each case sets the energy, speed-up and gloves and touches one pickup: touch answers 1 and the
// pickup hears eaten when the manager takes it, -1 otherwise. Hearts stop at 100 (99 to 100, 51 to
// 100, 40 + 50 to 90), speed_up is refused only when full, and gloves are refused at 20.
TEST_F(PowerUpPickupTest, EachTypeIsTakenOnlyWhenTheHeroCanUseIt) {
  struct Case {
    const char* type;
    int32_t energy;
    float speedUp;
    int32_t gloves;
    bool eaten;
    const char* heroHeard;  // the hero's events
    const char* uiHeard;
  } cases[] = {
      {"small_heart", 100, 0, 0, false, "", ""},
      {"small_heart", 99, 0, 0, true, "", "setEnergy=100"},
      {"big_heart", 40, 0, 0, true, "", "setEnergy=90"},
      {"big_heart", 51, 0, 0, true, "", "setEnergy=100"},
      {"speed_up", 100, 100, 0, false, "", ""},
      {"speed_up", 100, 99.9f, 0, true, "gotNewSpeedUp", ""},
      {"speed_up", 100, 10, 0, true, "gotNewSpeedUp", ""},
      {"power_glove", 100, 0, 0, true, "glovesToggledOn", "setBumerangs=20"},
      {"power_glove", 100, 0, 19, true, "", "setBumerangs=20"},
      {"power_glove", 100, 0, 20, false, "", ""},
      {"boomerang", 100, 0, 0, true, "", ""},
      {"silver_medal", 100, 0, 0, true, "", "setMedals=1"},
      {"bonus_cristal", 100, 0, 0, true, "", "setCristals=1"},
      {"power_star", 100, 0, 0, true, "checkAbilities", "setStars=1"},
      {"eagle_flying_egg", 100, 0, 0, false, "", ""},
      {"flying_helmet", 100, 0, 0, true, "gotNewFlyHelmet", ""},
      {"checkpoint", 100, 0, 0, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " at energy " + std::to_string(c.energy));
    // TearDown then SetUp reset the progress and hooks between cases; the first call undoes the
    // framework's SetUp.
    TearDown();
    SetUp();
    makeHero();
    PowerUpListener* pickup = makePickup("pickup", c.type);
    manager->_energy = c.energy;
    manager->_speedUp = c.speedUp;
    manager->_gloves = c.gloves;
    forget();
    EXPECT_EQ(c.eaten ? 1 : -1, touch(pickup, hero));
    EXPECT_EQ(c.eaten ? "touch eaten" : "touch", pickup->joined());
    EXPECT_EQ(c.heroHeard, hero->joined());
    EXPECT_EQ(c.uiHeard, ui->joined());
  }
  // What the eaten ones left.
  TearDown();
  SetUp();
  makeHero();
  for (const char* type : {"small_heart", "speed_up", "power_glove", "boomerang", "boomerang", "silver_medal",
                           "power_star", "power_star", "flying_helmet"})
    touch(makePickup(type, type), hero);
  // The small heart at a full 100 is not taken; the medal raises counter 0 to 1 and the two stars
  // counter 2 to 2, while no crystal is touched, so counter 1 stays 0.
  EXPECT_EQ(100, manager->_energy) << "not 125";
  EXPECT_EQ(25, manager->_speedUp) << "the default increase";
  EXPECT_EQ(20, manager->_gloves);
  EXPECT_EQ(2, manager->_boomerangs) << "no cap";
  EXPECT_EQ(100, manager->_flyHelmetTime) << "the default helmet time";
  EXPECT_EQ(1, theGame.getCounter(0));
  EXPECT_EQ(0, theGame.getCounter(1));
  EXPECT_EQ(2, theGame.getCounter(2));
  EXPECT_TRUE(ask("isFlyHelmetEnabled"));
  EXPECT_TRUE(ask("canSpeedUp"));
  EXPECT_TRUE(ask("canThrowGlove"));
  EXPECT_TRUE(ask("canThrowBoomerang"));
}

TEST_F(PowerUpPickupTest, TheSettingsChangeWhatPickupsGive) {
  makeHero(
      "  prop powerUps.setSmallEnergyIncrease = 7\n"
      "  prop powerUps.setBigEnergyIncrease = 11\n"
      "  prop powerUps.setSpeedUpIncrease = 30.9\n"
      "  prop powerUps.maxFlyHelmetTime = 12.5\n");
  manager->_energy = 50;
  touch(makePickup("small", "small_heart"), hero);
  EXPECT_EQ(57, manager->_energy);
  touch(makePickup("big", "big_heart"), hero);
  EXPECT_EQ(68, manager->_energy);
  touch(makePickup("speed", "speed_up"), hero);
  EXPECT_EQ(30, manager->_speedUp) << "read as an int";
  touch(makePickup("helmet", "flying_helmet"), hero);
  EXPECT_EQ(12.5f, manager->_flyHelmetTime);
}

TEST_F(PowerUpPickupTest, OnlyTheHerosTouchCountsButForceEatAlwaysAnswers) {
  makeHero();
  manager->_energy = 50;
  PowerUpListener* heart = makePickup("heart", "small_heart");
  EXPECT_EQ(208, heart->_noCollide) << "only the hero's query sees a waiting pickup";
  EXPECT_EQ(eIsectAction::NO_CAMERA | eIsectAction::NO_COLLIDE | eIsectAction::NO_OTHERS, heart->_noCollide);
  PowerUpListener* other = new PowerUpListener(eString("bee"), scene);
  // A touch counts only from the node the game flow returns as hero: another actor, another node
  // named hero and a touch with no node all get -1 and leave the energy at 50.
  EXPECT_EQ(-1, touch(heart, other));
  eRef<eNode> plainNode = new eNode(eString("hero"), nullptr);
  EXPECT_EQ(-1, touch(heart, plainNode));
  EXPECT_EQ(-1, tell(heart, "touch"));
  EXPECT_EQ(50, manager->_energy);
  // forceEat skips that check; the default small heart adds 25, 50 to 75.
  EXPECT_EQ(1, tell(heart, "forceEat"));
  EXPECT_EQ(75, manager->_energy);
  EXPECT_EQ("touch touch touch forceEat eaten", heart->joined());

  manager->_energy = 100;
  heart->heard.clear();
  EXPECT_EQ(1, tell(heart, "forceEat")) << "answered when the manager keeps it";
  EXPECT_EQ("forceEat", heart->joined());

  // setInvisible hides the pickup and sets all no-collide bits, 255; restart makes it visible
  // again.
  EXPECT_EQ(1, tell(heart, "setInvisible"));
  EXPECT_EQ(255, heart->_noCollide);
  EXPECT_EQ(0u, heart->_flags & NF_VISIBLE);
  heart->_flags &= ~NF_VISIBLE;
  gadgetOf<ePowerUp>(heart)->restart();
  EXPECT_EQ(144, heart->_noCollide) << "the hero's query and the others, not the cameras";
  EXPECT_NE(0u, heart->_flags & NF_VISIBLE);
}

TEST_F(PowerUpPickupTest, WithoutAManagerPickupsStayAndTheHeroWithoutOneIsWarnedOf) {
  // No hero at all: nothing to ask, no warning.
  const int32_t warnings = scriptWarningCount;
  PowerUpListener* early = makePickup("early", "small_heart");
  EXPECT_EQ(warnings, scriptWarningCount);
  // A hero without a manager.
  PowerUpListener* plainHero = new PowerUpListener(eString("hero"), scene);
  theTestHero = plainHero;
  bindAndBegin(plainHero, "?actor Hero { default state Idle { } }");
  // A pickup that begins after a hero without a manager raises one script warning; the count is
  // put back by hand.
  PowerUpListener* late = makePickup("late", "small_heart");
  EXPECT_EQ(warnings + 1, scriptWarningCount);
  scriptWarningCount = warnings;
  for (PowerUpListener* pickup : {early, late}) {
    // Without a manager a touch is refused and forceEat answers 1, but nothing is eaten.
    EXPECT_EQ(-1, touch(pickup, plainHero));
    EXPECT_EQ(1, tell(pickup, "forceEat"));
    EXPECT_EQ("touch forceEat", pickup->joined());
  }
  // The manager a pickup found goes with the hero's actor.
  makeHero();
  PowerUpListener* heart = makePickup("heart", "small_heart");
  EXPECT_EQ(manager, gadgetOf<ePowerUp>(heart)->manager());
  // Ending and detaching the hero's actor clears the pickup's manager; the actor also leaves
  // begun, and hero is nulled so forget skips it.
  hero->end();
  scene->detachChild(hero);
  std::erase(begun, hero);
  hero = nullptr;
  EXPECT_EQ(nullptr, gadgetOf<ePowerUp>(heart)->manager());
  EXPECT_EQ(1, tell(heart, "forceEat"));
  EXPECT_EQ("forceEat", heart->joined());
}

// getItemToCollectTypeTo answers 1 for the collectables and writes the counter index they raise
// into the int argument: 0 medal, 1 crystal, 2 star. Other types answer -1 and leave the -1.
TEST_F(PowerUpPickupTest, ItemsToCollectTellTheLevelTheirKind) {
  makeHero();
  const struct {
    const char* type;
    int32_t answer, kind;
  } cases[] = {{"silver_medal", 1, 0},  {"bonus_cristal", 1, 1}, {"power_star", 1, 2},
               {"small_heart", -1, -1}, {"checkpoint", -1, -1},  {"flying_helmet", -1, -1}};
  for (const auto& c : cases) {
    PowerUpListener* pickup = makePickup("item", c.type);
    const eRef<eIntMsg> query = new eIntMsg(eString("getItemToCollectTypeTo"), -1);
    EXPECT_EQ(c.answer, pickup->handleMessage(query)) << c.type;
    EXPECT_EQ(c.kind, query->_arg) << c.type;
  }
}

TEST_F(PowerUpPickupTest, ACheckpointPickupBecomesTheGamesCheckpoint) {
  // eGameApplication needs a window: glwin::begin and a handle are set first, and the handle is
  // cleared once the app's scope has ended.
  glwin::begin();
  setWindowHandle(eWindowHandle(0x400001));
  {
    eGameApplication app;
    eScene::setCurrent(scene);
    makeHero();
    PowerUpListener* first = makePickup("zib01", "checkpoint");
    PowerUpListener* second = makePickup("zib02", "checkpoint");
    // Touching a checkpoint makes it the game's checkpoint and asks for a snapshot.
    EXPECT_EQ(1, touch(first, hero));
    EXPECT_EQ(first, app.getCheckpoint());
    EXPECT_EQ(eGameApplication::kSnapshotRequest, app.pendingRequest());
    // A second checkpoint, eaten through forceEat, takes over; each new checkpoint hears
    // deactivate and the previous one then hears activate.
    EXPECT_EQ(1, tell(second, "forceEat"));
    EXPECT_EQ(second, app.getCheckpoint());
    EXPECT_EQ("touch eaten deactivate activate", first->joined()) << "the old one is told last";
    EXPECT_EQ("forceEat eaten deactivate", second->joined());
  }
  setWindowHandle(eWindowHandle::none);
}

// With the type prop left out the pickup is of bronze_medal, which the manager does not know, and
// the process dies naming the pickup; collectPowerUp dies on -1 but answers true for PU_UNNAMED.
TEST_F(PowerUpPickupTest, UnknownTypesAreFatal) {
  makeHero();
  EXPECT_DEATH(makePickup("medal01", ""), "medal01: unknown powerUp type : bronze_medal");
  EXPECT_DEATH(manager->collectPowerUp(-1), "unknown powerup type\\.");
  EXPECT_TRUE(manager->collectPowerUp(PU_UNNAMED));
  EXPECT_TRUE(manager->collectPowerUp(12)) << "consumed, no effect";
}

}  // namespace
