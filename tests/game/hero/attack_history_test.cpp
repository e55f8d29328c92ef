// The hero's history and its attack state: the vertical traces tell their
// callbacks whether an attack runs, as the hero's eEnemyKiller answers.
#include <gtest/gtest.h>

#include "collision/FreeDirTrace.h"
#include "game/gadgets/EnemyKiller.h"
#include "game/hero/History.h"
#include "tests/game/support/hero_world.h"

namespace {

using AttackHistoryTest = HeroWorldTest;

// Each case sets the killer's attack type directly and runs a fresh trace from 10 above the
// origin: of the three, only ROLL counts as attacking, NONE and BLOCK do not.
TEST_F(AttackHistoryTest, VerticalTracesCarryWhetherTheHeroAttacks) {
  makeHero("  gadget ePowerUpManager powerUps\n  gadget eEnemyKiller killer\n");
  eEnemyKiller* killer = static_cast<eEnemyKiller*>(hero->findGadget(&eEnemyKiller::typeInfo));
  ASSERT_NE(nullptr, killer);
  struct Case {
    int32_t type;
    bool attacking;
  } cases[] = {{eEnemyKiller::NONE, false}, {eEnemyKiller::BLOCK, false}, {eEnemyKiller::ROLL, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    killer->_attackType = c.type;
    eHeroVerticalTrace trace;
    history()->traceVertical(ePoint3(0, 0, 10), nullptr, trace);
    EXPECT_EQ(c.attacking, trace._attacking);
    EXPECT_TRUE(trace.hasGround()) << "the trace itself runs as before";
  }
}

// The trace's flag starts true, so the false after the trace shows it is written even when the
// hero has no eEnemyKiller, not left as it was.
TEST_F(AttackHistoryTest, AHeroWithoutAKillerNeverAttacks) {
  makeHero();
  eHeroVerticalTrace trace;
  trace._attacking = true;
  history()->traceVertical(ePoint3(0, 0, 10), nullptr, trace);
  EXPECT_FALSE(trace._attacking);
}

}  // namespace
