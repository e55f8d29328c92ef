// The power-up manager with numbers no int holds: script amounts and a saved
// star record (persistent float 10, from a save or "-setpf") are held to the
// int range, NaN as 0, and what is done with them stays within it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "tests/game/gadgets/powerup_fixture.h"

namespace {

using PowerUpRangeTest = PowerUpTest;

TEST_F(PowerUpRangeTest, ScriptAmountsBeyondAnIntAreHeldToItsRange) {
  makeHero();
  const struct {
    float amount;
    int32_t energy;
    const char* heard;
  } takes[] = {{3e9f, 0, "takeEnergy=3e+09 die"},
               {-3e9f, INT32_MAX, "takeEnergy=-3e+09 hurt"},
               {NAN, 100, "takeEnergy=nan hurt"}};
  for (const auto& t : takes) {
    SCOPED_TRACE(t.amount);
    manager->_energy = 100;
    forget();
    EXPECT_EQ(1, tell(hero, "takeEnergy", new eFloat(t.amount)));
    EXPECT_EQ(t.energy, manager->_energy);
    EXPECT_EQ(t.heard, hero->joined({"takeEnergy", "die", "hurt"}));
  }
  // A whole-int damage from a message cannot wrap the energy round either.
  manager->_energy = 100;
  tellInt(hero, "decrease_energy", INT32_MIN);
  EXPECT_EQ(INT32_MAX, manager->_energy);

  const struct {
    float medals;
    int32_t count;
  } transfers[] = {{3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {NAN, 10}};
  for (const auto& t : transfers) {
    SCOPED_TRACE(t.medals);
    theGame.setCounter(0, 10);
    EXPECT_EQ(1, tell(hero, "transferMedals", new eFloat(t.medals)));
    EXPECT_EQ(t.count, theGame.getCounter(0));
  }
}

TEST_F(PowerUpRangeTest, AStarRecordBeyondAnIntIsHeldToItsRange) {
  const struct {
    float record;
    int32_t acknowledged;
    int32_t sent;  // after the timer
    float next;    // after "starNotificationSuccess"
  } cases[] = {
      {3e9f, 47, 48, 2147483648.0f},  // INT32_MAX: 47 past 42949672 thresholds
      {-3e9f, 0, 0, -2147483648.0f},  // INT32_MIN + 1 in a float
      {NAN, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    theGame.setPersistentFloat(ePowerUpManager::kStarRecordSlot, c.record);
    makeHero("  prop powerUps.notifyNewStarsEnabled = true\n");
    EXPECT_EQ(c.acknowledged, manager->_newStarNotificationSent);
    forget();
    frames(61);
    EXPECT_EQ(c.sent, manager->_newStarNotificationSent);
    EXPECT_EQ(c.sent ? "get2400Stars" : "", ui->joined({"get50Stars", "get2400Stars"}));
    EXPECT_EQ(1, tell(hero, "starNotificationSuccess"));
    EXPECT_EQ(c.next, starRecord());
  }
}

}  // namespace
