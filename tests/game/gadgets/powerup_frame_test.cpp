// The power-up manager's frames and lifecycle: the star notifications and
// their record, the cheats, gloves and throws, the fly helmet, immortality
// with the blinking of the hero's own meshes, the restart's HUD block and
// the debug aids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/TriMesh.h"
#include "tests/game/gadgets/powerup_fixture.h"

namespace {

using PowerUpFrameTest = PowerUpTest;

// The HUD's answers to the 50, 100 and 150 thresholds; starsHeard filters the listener's log down
// to these three names so setStars and the other HUD messages do not disturb the checks.
constexpr const char* kStarNotifications[] = {"get50Stars", "get100Stars", "get150Stars"};

std::string starsHeard(const PowerUpListener* ui) {
  return ui->joined({kStarNotifications[0], kStarNotifications[1], kStarNotifications[2]});
}

// The record in slot kStarRecordSlot holds the highest threshold reached plus the count of
// acknowledged notifications: 50 + 0 after the first star, 50 + 1 after the first success, then
// 100 + 1, 150 + 1 and 150 + 2. A notification goes out only after more than 60 scene steps, for
// the first threshold past the acknowledged ones, and the next waits for its acknowledgement.
TEST_F(PowerUpFrameTest, StarNotificationsWaitForTheTimerAndTheAcknowledgement) {
  makeHero("  prop powerUps.notifyNewStarsEnabled = true\n");
  PowerUpListener* star = makePickup("star", "power_star");
  // Counter 2 is the star count; the touch raises 49 to 50, the first threshold.
  theGame.setCounter(2, 49);
  touch(star, hero);
  EXPECT_EQ(50, starRecord()) << "one threshold, nothing acknowledged";
  // starNumberGE compares the star count with the float argument: 50 passes, 50.5 does not.
  EXPECT_TRUE(ask("starNumberGE", 50));
  EXPECT_FALSE(ask("starNumberGE", 50.5f));
  // The wait counts the scene's step, not the frame's.
  frames(60, 5, 1);
  EXPECT_EQ("", starsHeard(ui));
  // Sixty scene steps of 1 were not enough, although the frame step of 5 would have reached 300;
  // the 61st sends the first notification.
  frames(1, 5, 1);
  EXPECT_EQ("get50Stars", starsHeard(ui));
  EXPECT_EQ(1, manager->_newStarNotificationSent);
  // Without an acknowledgement the same threshold is not sent again, however many frames run.
  frames(100);
  EXPECT_EQ("get50Stars", starsHeard(ui));

  // The HUD's success message acknowledges one notification, answers 1 and adds one to the record,
  // 50 to 51.
  EXPECT_EQ(1, tell(hero, "starNotificationSuccess"));
  EXPECT_EQ(51, starRecord());
  theGame.setCounter(2, 99);
  touch(star, hero);
  EXPECT_EQ(101, starRecord()) << "two thresholds, one acknowledged";
  // Not acknowledged before the next threshold: that one waits for it.
  theGame.setCounter(2, 149);
  touch(star, hero);
  EXPECT_EQ(151, starRecord());
  // Sixty-one steps later only the 100 threshold has gone out; the 150 one is held until the next
  // acknowledgement, and 200 more frames do not send it.
  frames(61);
  EXPECT_EQ("get50Stars get100Stars", starsHeard(ui));
  frames(200);
  EXPECT_EQ("get50Stars get100Stars", starsHeard(ui));
  // The second acknowledgement makes 152 and starts a fresh wait: 60 steps send nothing, and the
  // 61st sends get150Stars.
  tell(hero, "starNotificationSuccess");
  EXPECT_EQ(152, starRecord());
  frames(60);
  EXPECT_EQ("get50Stars get100Stars", starsHeard(ui));
  frames(1);
  EXPECT_EQ("get50Stars get100Stars get150Stars", starsHeard(ui));
  EXPECT_EQ("", hero->joined({"get50Stars", "get100Stars", "get150Stars"})) << "the HUD's actor hears them";

  // A count off the thresholds records nothing.
  theGame.setCounter(2, 150);
  // The touch takes 150 to 151, which is no multiple of 50, so the record keeps 152.
  touch(star, hero);
  EXPECT_EQ(152, starRecord());
}

TEST_F(PowerUpFrameTest, AnAcknowledgedThresholdReachedAgainStartsNoNewWait) {
  makeHero("  prop powerUps.notifyNewStarsEnabled = true\n");
  PowerUpListener* star = makePickup("star", "power_star");
  theGame.setCounter(2, 49);
  touch(star, hero);
  frames(61);
  ASSERT_EQ("get50Stars", starsHeard(ui));
  tell(hero, "starNotificationSuccess");
  frames(10);
  // Ten frames after the acknowledgement the timer stands 10 below _maxNewStarNotificationTime, so
  // the acknowledgement restarted it.
  const float waiting = manager->_starNotificationTimer;
  EXPECT_FLOAT_EQ(manager->_maxNewStarNotificationTime - 10, waiting);
  // Down to 49 and up to 50 again: the record and the wait stay.
  theGame.setCounter(2, 49);
  touch(star, hero);
  EXPECT_EQ(51, starRecord());
  EXPECT_FLOAT_EQ(waiting, manager->_starNotificationTimer);
}

TEST_F(PowerUpFrameTest, StarNotificationsNeedTheSwitchAndTheHud) {
  makeHero();
  theGame.setCounter(2, 49);
  touch(makePickup("star", "power_star"), hero);
  frames(100);
  EXPECT_EQ(50, starRecord());
  EXPECT_EQ("", starsHeard(ui)) << "notifyNewStarsEnabled is off by default";
  manager->_notifyNewStarsEnabled = true;
  manager->_ui = nullptr;
  frames(1);
  EXPECT_EQ(0, manager->_newStarNotificationSent) << "no HUD, no notification";
  // A begin takes up the acknowledged count of the record.
  theGame.setPersistentFloat(ePowerUpManager::kStarRecordSlot, 102);
  // 102 splits into threshold 100 and 2 acknowledged; begin also looks the HUD actor up again,
  // undoing the null set above.
  manager->begin(hero, nullptr);
  EXPECT_EQ(2, manager->_newStarNotificationSent);
  EXPECT_EQ(ui, manager->ui());
  theGame.setPersistentFloat(ePowerUpManager::kStarRecordSlot, -1);
  manager->begin(hero, nullptr);
  EXPECT_EQ(0, manager->_newStarNotificationSent) << "the new game's -1";
}

// Each cheat flag sets the star count in a frame and counts every threshold up to it as notified,
// so no getNNStars follows: 150 gives 150 + 3, the 50 and 100 flags send setStars for 50 then 100
// and leave 100 + 2, and 250 gives 250 + 5.
TEST_F(PowerUpFrameTest, StarCheatsCountAsNotified) {
  const struct {
    std::vector<eCheatCode::Cheat> cheats;
    int32_t stars;
    float record;
    int32_t sent;
    const char* shown;
  } cases[] = {
      {{eCheatCode::STARS_150}, 150, 153, 3, "setStars=150"},
      {{eCheatCode::STARS_50, eCheatCode::STARS_100}, 100, 102, 2, "setStars=50 setStars=100"},
      {{eCheatCode::STARS_250}, 250, 255, 5, "setStars=250"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stars);
    // TearDown then SetUp give each case a fresh fixture; the first call undoes the framework's
    // own SetUp, and the framework's TearDown ends the last case.
    TearDown();
    SetUp();
    makeHero("  prop powerUps.notifyNewStarsEnabled = true\n");
    for (eCheatCode::Cheat cheat : c.cheats) theGame._cheats.cheatOn[cheat] = true;
    forget();
    frames(200);
    EXPECT_EQ(c.stars, theGame.getCounter(2));
    EXPECT_EQ(c.record, starRecord());
    EXPECT_EQ(c.sent, manager->_newStarNotificationSent);
    EXPECT_EQ(c.shown, ui->joined({"setStars", "get50Stars", "get100Stars", "get150Stars"}));
    EXPECT_TRUE(theGame._cheats.cheatOn[c.cheats[0]]) << "the flag stays";
  }
}

// Two frames apply the cheats: energy 40 to 100, gloves to 999 and the crystal counter 1 to 250,
// and the bonus-level flag is cleared once applied.
TEST_F(PowerUpFrameTest, EnergyGloveAndCrystalCheats) {
  makeHero();
  manager->_energy = 40;
  theGame._cheats.cheatOn[eCheatCode::UNLIMITED_ENERGY] = true;
  theGame._cheats.cheatOn[eCheatCode::UNLIMITED_BOOMERANGS] = true;
  theGame._cheats.cheatOn[eCheatCode::OPEN_BONUS_LEVELS] = true;
  manager->_speedUp = 100;  // no speed-up messages
  frames(2);
  EXPECT_EQ(100, manager->_energy);
  EXPECT_EQ(999, manager->_gloves);
  EXPECT_EQ(250, theGame.getCounter(1));
  EXPECT_FALSE(theGame._cheats.cheatOn[eCheatCode::OPEN_BONUS_LEVELS]) << "a one-shot cheat";
  EXPECT_EQ("setEnergy=100 setBumerangs=999 setCristals=250", ui->joined());
  // Reaching 999 gloves tells the hero glovesToggledOn.
  EXPECT_EQ("glovesToggledOn", hero->joined());
  // While the gloves are unlimited a throw does not use one up.
  tell(hero, "decreaseGloveNum");
  EXPECT_EQ(999, manager->_gloves);

  theGame._cheats.cheatOn[eCheatCode::UNLIMITED_BOOMERANGS] = false;
  manager->_gloves = 3;
  // The script message, spelled enableUnlimitedBommerangs, answers 1 and gives the same unlimited
  // state as the cheat: the next frame tops the gloves from 3 to 999 and throws stop using them,
  // until restart clears it.
  EXPECT_EQ(1, tell(hero, "enableUnlimitedBommerangs"));
  frames(1);
  EXPECT_EQ(999, manager->_gloves);
  tell(hero, "decreaseGloveNum");
  EXPECT_EQ(999, manager->_gloves);
  manager->restart();
  EXPECT_FALSE(manager->_unlimitedBoomerangs);
}

// A power glove gives 20 gloves; each throw drops one and tells the HUD the rest, 19 down to 0,
// and the throw that leaves none also tells the hero glovesToggledOff.
TEST_F(PowerUpFrameTest, GlovesRunOutAtTheTwentiethThrowAndThrowsCanBeHeldBack) {
  makeHero();
  touch(makePickup("glove", "power_glove"), hero);
  forget();
  for (int32_t throwNo = 1; throwNo <= 20; ++throwNo) {
    EXPECT_TRUE(ask("canThrowGlove"));
    EXPECT_EQ(1, tell(hero, "decreaseGloveNum"));
    EXPECT_EQ(throwNo == 20 ? "decreaseGloveNum glovesToggledOff" : "decreaseGloveNum", hero->joined()) << throwNo;
    EXPECT_EQ("setBumerangs=" + std::to_string(20 - throwNo), ui->joined()) << throwNo;
    forget();
  }
  EXPECT_FALSE(ask("canThrowGlove"));

  // disableThrowForTime blocks throws for its float argument: with frames of 1, 2 goes to 1 after
  // the first frame, still blocked, and to 0 after the second, when throws are allowed again.
  manager->_gloves = 5;
  manager->_speedUp = 100;
  EXPECT_EQ(1, tell(hero, "disableThrowForTime", new eFloat(2)));
  EXPECT_FALSE(ask("canThrowGlove"));
  frames(1);
  EXPECT_FALSE(ask("canThrowGlove"));
  frames(1);
  EXPECT_TRUE(ask("canThrowGlove")) << "at 0";
  // No boomerang was picked up in this test.
  EXPECT_FALSE(ask("canThrowBoomerang"));
}

TEST_F(PowerUpFrameTest, TheFlyHelmetAndMedalTransfers) {
  makeHero();
  manager->_speedUp = 100;
  manager->_flyHelmetTime = 2;
  // The helmet time drops by the frame step: 2 - 1.5 = 0.5 and still on, then 0.5 - 1.5 = -1 and
  // off, and later frames leave the -1.
  frames(1, 1.5f);
  EXPECT_EQ(0.5f, manager->_flyHelmetTime);
  EXPECT_TRUE(ask("isFlyHelmetEnabled"));
  frames(1, 1.5f);
  EXPECT_EQ(-1, manager->_flyHelmetTime) << "it may end below 0";
  EXPECT_FALSE(ask("isFlyHelmetEnabled"));
  frames(3);
  EXPECT_EQ(-1, manager->_flyHelmetTime);

  theGame.setCounter(0, 10);
  // transferMedals adds its float argument to counter 0 without the fraction: 10 + 2.9 gives 12,
  // then 12 - 5 gives 7, each change sent to the HUD as setMedals.
  EXPECT_EQ(1, tell(hero, "transferMedals", new eFloat(2.9f)));
  EXPECT_EQ(12, theGame.getCounter(0));
  EXPECT_EQ(1, tell(hero, "transferMedals", new eFloat(-5)));
  EXPECT_EQ(7, theGame.getCounter(0));
  EXPECT_EQ("setMedals=12 setMedals=7", ui->joined());
}

TEST_F(PowerUpFrameTest, SpeedUpFillsByItselfAndDrainsWhileSpeeding) {
  makeHero(
      "  prop powerUps.setSpeedUpAutoIncrease = 10\n"
      "  prop powerUps.setSpeedUpDecrease = 30\n");
  // The fill of 10 a unit of frame time runs 75 to 100 in three frames; each frame sends the value
  // it starts with, and the frame that meets the cap also sends 100.
  manager->_speedUp = 75;
  frames(3);
  EXPECT_EQ(100, manager->_speedUp);
  EXPECT_EQ("setSpeedUp=75 setSpeedUp=85 setSpeedUp=95 setSpeedUp=100", ui->joined())
      << "each value before its step, then the cap";
  forget();
  frames(1);
  EXPECT_EQ("", ui->joined()) << "full";
  // While speeding the gauge drains 30 a unit, 100 to 70, 40 and 10, then half a unit takes 15
  // from 10 and stops at 0; a draining frame sends the value after its step, and reaching 0 ends
  // the speed-up and tells the hero canNotSpeedUp.
  EXPECT_EQ(1, tell(hero, "beginSpeedUp"));
  frames(3, 1);
  EXPECT_EQ(10, manager->_speedUp);
  frames(1, 0.5f);
  EXPECT_EQ("setSpeedUp=70 setSpeedUp=40 setSpeedUp=10 setSpeedUp=0", ui->joined());
  EXPECT_EQ("beginSpeedUp canNotSpeedUp", hero->joined());
  EXPECT_FALSE(ask("speedUp"));
  EXPECT_FALSE(manager->_speedUpActive);
  forget();
  // Filling again sends the starting 0 and adds 10 × 0.5, giving 5, which already allows a
  // speed-up.
  frames(1, 0.5f);
  EXPECT_EQ("setSpeedUp=0", ui->joined()) << "filling again";
  EXPECT_EQ(5, manager->_speedUp);
  EXPECT_TRUE(ask("canSpeedUp"));
  tell(hero, "beginSpeedUp");
  // endSpeedUp stops the drain, so the next frame fills 5 to 15.
  tell(hero, "endSpeedUp");
  frames(1);
  EXPECT_EQ(15, manager->_speedUp);
  forget();
  // stopSpeedUp empties the gauge and tells the HUD at once, with no frame run.
  EXPECT_EQ(1, tell(hero, "stopSpeedUp"));
  EXPECT_EQ(0, manager->_speedUp);
  EXPECT_EQ("setSpeedUp=0", ui->joined());
}

class PowerUpBlinkTest : public PowerUpTest {
 protected:
  // The hero's parts: a group of meshes, a mesh, the shadow, a group of a
  // mesh and a carried actor, a group without meshes.
  void buildHeroParts() {
    body = new eGroup(eString("body"), hero);
    mesh("torso", body);
    hat = mesh("hat", hero);
    shadow = mesh("Zib-shadow / main", hero);
    eGroup* hands = new eGroup(eString("hands"), hero);
    glove = mesh("glove", hands);
    // The carried actor shares the hands group with the glove, so that group is not listed whole;
    // only its glove mesh is.
    Actor* carried = new Actor(eString("carried"), hands);
    box = mesh("box", carried);
    new eGroup(eString("bones"), hero);
  }
  eTriMesh* mesh(const char* name, eGroup* parent) {
    eTriMesh* m = new eTriMesh;
    m->setName(eString(name));
    m->attachTo(parent, -1);
    return m;
  }
  // Names of the weak links the manager keeps; a link that no longer resolves reads as (gone), so
  // the list keeps its length.
  std::string blinkNodes() const {
    std::string names;
    for (const eWeakLink<eNode>& link : manager->_blinkNodes) {
      if (!names.empty()) names += ' ';
      names += link ? link->getName().c_str() : "(gone)";
    }
    return names;
  }
  // Which parts show, one letter a node of the blink list, after each frame.
  std::string visibility(int32_t n, float dt, float sceneStep) {
    std::string seen;
    for (int32_t i = 0; i < n; ++i) {
      frames(1, dt, sceneStep);
      // S and H mean shown and hidden while immortal, s and h after it; the body group stands for
      // all listed parts.
      seen += (body->_flags & NF_VISIBLE) ? (manager->_immortal ? "S" : "s") : (manager->_immortal ? "H" : "h");
    }
    return seen;
  }

  eGroup* body = nullptr;
  eTriMesh *hat = nullptr, *shadow = nullptr, *glove = nullptr, *box = nullptr;
};

TEST_F(PowerUpBlinkTest, TheHerosOwnMeshesBlinkWhileItIsImmortal) {
  makeHero();
  manager->_speedUp = 100;
  buildHeroParts();
  EXPECT_EQ(1, tell(hero, "collectBlinkNodes"));
  EXPECT_EQ("body hat glove", blinkNodes()) << "not the shadow, the carried actor nor the empty group";

  EXPECT_EQ(1, tell(hero, "setImmortal", new eFloat(5)));
  EXPECT_TRUE(ask("isImmortal"));
  // Shown 1.5, hidden 0.5 of the scene's step (the frame's does not count),
  // each phase ending on its boundary.
  EXPECT_EQ("SSSHSSSHSSs", visibility(11, 7, 0.5f));
  // Immortality of 5 lasts ten scene steps of 0.5, hence ten capitals before the eleventh frame
  // finds it over. Afterwards every part, blinked or not, is visible.
  EXPECT_FALSE(ask("isImmortal"));
  for (eNode* part :
       {static_cast<eNode*>(hat), static_cast<eNode*>(glove), static_cast<eNode*>(shadow), static_cast<eNode*>(box)})
    EXPECT_NE(0u, part->_flags & NF_VISIBLE) << part->getName().c_str();

  // An end while hidden shows the parts again.
  manager->setImmortal(2.5f);
  // 2.5 with steps of 1: two shown frames pass 1.5, the third is hidden and still immortal, and
  // the fourth ends it and shows the hidden parts.
  EXPECT_EQ("SSHs", visibility(4, 1, 1));
  EXPECT_NE(0u, hat->_flags & NF_VISIBLE);

  // Hidden: the box and the shadow are left alone, a part that went is skipped.
  manager->setImmortal(10);
  // The detached hat's weak link no longer resolves; the blink skips it and still hides the body
  // and glove.
  hero->detachChild(hat);
  EXPECT_EQ("SSH", visibility(3, 1, 1));
  EXPECT_EQ("body (gone) glove", blinkNodes());
  EXPECT_EQ(0u, glove->_flags & NF_VISIBLE);
  EXPECT_NE(0u, shadow->_flags & NF_VISIBLE);
  EXPECT_NE(0u, box->_flags & NF_VISIBLE);
  // restart ends immortality and shows the hidden glove again.
  manager->restart();
  EXPECT_NE(0u, glove->_flags & NF_VISIBLE);
  EXPECT_FALSE(ask("isImmortal"));
  // Collecting again rebuilds the list from the current children, so the detached hat drops out.
  tell(hero, "collectBlinkNodes");
  EXPECT_EQ("body glove", blinkNodes());

  // A script's NaN lasts no time, where it would never run out.
  EXPECT_EQ(1, tell(hero, "setImmortal", new eFloat(std::nanf(""))));
  EXPECT_TRUE(ask("isImmortal"));
  // The NaN is held to no time: the hero is immortal until the first frame, which ends it.
  EXPECT_EQ("s", visibility(1, 1, 1));
}

TEST_F(PowerUpFrameTest, RestartStartsALifeAndTellsTheHudInOrder) {
  makeHero();
  theGame.setCounter(0, 3);
  theGame.setCounter(1, 4);
  theGame.setCounter(2, 5);
  theGame.setPersistentFloat(ePowerUpManager::kStarRecordSlot, 103);
  manager->_gloves = 7;
  manager->_boomerangs = 2;
  manager->_energy = 10;
  manager->_speedUp = 50;
  manager->_speedUpActive = true;
  manager->_flyHelmetTime = 30;
  manager->_throwDisabledTime = 4;
  manager->_deathType = DEATH_LAVA;
  manager->_invisibleForEnemies = true;
  manager->_energyDecreaseDisabled = true;
  manager->_starNotificationArmed = false;
  manager->setImmortal(9);
  forget();
  manager->restart();
  // The block sends counters 0, 1 and 2 as medals, crystals and stars, the gloves as setBumerangs,
  // a full energy of 100 and an empty speed-up.
  EXPECT_EQ(
      "beginUpdateMode=0 setMedals=3 setCristals=4 setBumerangs=7 setEnergy=100 setStars=5 setSpeedUp=0 "
      "endUpdateMode=0",
      ui->joined());
  EXPECT_EQ("glovesToggledOn", hero->joined()) << "the gloves are kept";
  EXPECT_EQ(7, manager->_gloves);
  EXPECT_EQ(0, manager->_boomerangs);
  EXPECT_EQ(100, manager->_energy);
  EXPECT_EQ(0, manager->_speedUp);
  EXPECT_FALSE(manager->_speedUpActive);
  EXPECT_EQ(0, manager->_flyHelmetTime);
  EXPECT_EQ(0, manager->_throwDisabledTime);
  EXPECT_TRUE(ask("isNormalDeath"));
  EXPECT_FALSE(manager->_invisibleForEnemies);
  EXPECT_FALSE(manager->_energyDecreaseDisabled);
  EXPECT_FALSE(ask("isImmortal"));
  EXPECT_TRUE(manager->_starNotificationArmed);
  // The record 103 is read again: threshold 100 plus 3 acknowledged.
  EXPECT_EQ(3, manager->_newStarNotificationSent);
  EXPECT_EQ(3, theGame.getCounter(0)) << "the progress stays";

  // With no gloves the restart sends no glovesToggledOn.
  manager->_gloves = 0;
  forget();
  manager->restart();
  EXPECT_EQ("", hero->joined());

  // Begun before the HUD's actor took its name (a level begins the hero
  // first), the manager finds it at the level's restart.
  ui->setName(eString("userInterface"));
  manager->begin(hero, nullptr);
  EXPECT_EQ(nullptr, manager->ui());
  ui->setName(eString("UserInterfaceGadget"));
  forget();
  manager->restart();
  EXPECT_EQ(ui, manager->ui());
  EXPECT_EQ(8u, ui->heard.size());
}

TEST_F(PowerUpFrameTest, DebugKeysShowTheValuesAndYRefillsTheHero) {
  makeHero();
  manager->_speedUp = 100;
  manager->_energy = 57;
  manager->_boomerangs = 3;
  manager->_gloves = 4;
  setDebugKeyCount('z', 1);
  // Counts 0, 1, 3 and 4 leave 0 or 1 of 3, so nothing shows.
  for (uint8_t x : {0, 1, 3, 4}) {
    setDebugKeyCount('X', x);
    frames(1);
  }
  setDebugKeyCount('z', 0);
  setDebugKeyCount('X', 2);
  frames(1);
  EXPECT_EQ(std::vector<std::string>{}, texts) << "'X' must leave 2 of 3 and 'z' be on";
  setDebugKeyCount('z', 1);
  // 5 leaves 2 of 3, so with 'z' on each frame writes four lines at x 10, from y 580 down: energy,
  // speed-up, gloves and boomerangs.
  setDebugKeyCount('X', 5);
  // With no fill 99.9 stays, and it shows as 99 with the fraction cut off.
  manager->_speedUp = 99.9f;
  manager->_speedUpAutoIncrease = 0;
  frames(1);
  manager->setImmortal(5);
  // While immortal a line at y 490 adds the time passed out of the total in scene steps: 0.50 and
  // 1.00 of 5 after two steps of 0.5.
  frames(2, 1, 0.5f);
  const std::vector<std::string> shown = {
      "10,580:enErgy :    57", "10,565:speedUp:    99",           "10,535:Gloves :     4",
      "10,520:boomer :     3", "10,580:enErgy :    57",           "10,565:speedUp:    99",
      "10,535:Gloves :     4", "10,520:boomer :     3",           "10,490:immortal :  0.50 /  5.00d",
      "10,580:enErgy :    57", "10,565:speedUp:    99",           "10,535:Gloves :     4",
      "10,520:boomer :     3", "10,490:immortal :  1.00 /  5.00d"};
  EXPECT_EQ(shown, texts);
  EXPECT_EQ(57, manager->_energy) << "showing changes nothing";

  texts.clear();
  setDebugKeyCount('z', 0);
  // 'y' gives an empty-handed hero 10 gloves with glovesToggledOn and energy 100, and writes
  // "immortal." at 0,0.
  setDebugKeyCount('y', 1);
  manager->_gloves = 0;
  forget();
  frames(1);
  EXPECT_EQ(10, manager->_gloves);
  EXPECT_EQ(100, manager->_energy);
  EXPECT_EQ("glovesToggledOn", hero->joined());
  EXPECT_EQ(std::vector<std::string>{"0,0:immortal."}, texts);
  forget();
  frames(1);
  EXPECT_EQ("", hero->joined()) << "already holding gloves";
}

}  // namespace
