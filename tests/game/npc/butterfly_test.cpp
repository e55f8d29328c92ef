// Butterflies: the order of their random draws, the cycle of flying,
// landing, resting and taking off, the hero's effect on them, where they
// stop, the golden trace of two of them, and the fatal error without a map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "anim/AnimState.h"
#include "core/lang/Ref.h"
#include "core/math/Random.h"
#include "game/npc/Butterfly.h"
#include "game/npc/NPCMap.h"
#include "jix/Actor.h"
#include "scene/Transform.h"
#include "tests/game/npc/creature_fixture.h"

class ButterflyTest : public CreatureSceneTest {
 protected:
  void SetUp() override {
    CreatureSceneTest::SetUp();
    // 51 x 51 cells of 60 over 3000 x 3000, the ground at 40.
    map->setBounds({0, 0, -1000}, {3000, 3000, 1000});
    for (int32_t r = 0; r < map->getRows(); ++r)
      for (int32_t c = 0; c < map->getColumns(); ++c) map->getCell(c, r).height = eMapCell::heightOf(40, 0);
  }
  // A butterfly at `at` under the map, begun and entered.
  eRef<eButterfly> butterfly(const ePoint3& at, const char* name = "fly") {
    actor = makeCreature(name, at);
    eRef<eButterfly> b = named<eButterfly>("fly");
    b->begin(actor, state);
    b->applyProperties(state);
    return b;
  }
  // Ticks until the butterfly is in the phase, at most `limit` ticks;
  // the hero (when there is one) keeps its offset from the butterfly.
  void tickUntil(eButterfly* b, eButterfly::Phase phase, int32_t limit, float step = 1) {
    for (int32_t i = 0; i < limit && b->getPhase() != phase; ++i) clockTick(actor, b, step);
    ASSERT_EQ(phase, b->getPhase());
  }
  static int32_t playing(const Actor* a) { return a->newestState() ? a->newestState()->aID : -1; }

  Actor* actor = nullptr;
};

TEST_F(ButterflyTest, DrawsComeInTheirOrder) {
  for (uint32_t seed : {1u, 18u, 12345u, 4294967295u}) {
    SCOPED_TRACE(seed);
    g_randomSeed = seed;
    float r[8];
    for (float& v : r) v = nextRandom();
    const uint32_t after = g_randomSeed;
    g_randomSeed = seed;
    placeHero({2900, 2900, 0});
    eRef<eButterfly> b = butterfly({1500, 1500, 200});
    EXPECT_EQ(after, g_randomSeed) << "eight draws";
    ePoint3 direction(r[2], r[1], 0);
    direction.normalize();
    EXPECT_EQ(direction, b->getDirection());
    EXPECT_FLOAT_EQ(1 + 0.4f * r[3], actor->getRate());
    EXPECT_FLOAT_EQ(0.8f + 0.4f * r[4], actor->getLocal().scale);
    EXPECT_FLOAT_EQ(256 + 200 * r[5], b->getFlightTime());
    EXPECT_GE(b->getFlightTime(), 256.0f);
    EXPECT_LE(b->getFlightTime(), 456.0f);
    EXPECT_FLOAT_EQ(64 + 64 * r[6], b->getRestTime());
    EXPECT_FLOAT_EQ(64 + 600 * r[7], b->getCruiseHeight());
    EXPECT_EQ(eButterfly::Phase::flying, b->getPhase());
    EXPECT_EQ(1, playing(actor));
    EXPECT_EQ(1.0f, b->getSpeed());
  }
}

TEST_F(ButterflyTest, LandsWhenItsFlightTimeHasPassedAndSinksToItsCell) {
  g_randomSeed = 18;
  placeHero({2900, 2900, 0});
  eRef<eButterfly> b = butterfly({1500, 1500, 200});
  const float landAt = b->getTimeBase() + b->getFlightTime();
  actor->_time = landAt - 1;
  clockTick(actor, b.get());
  EXPECT_EQ(eButterfly::Phase::flying, b->getPhase()) << "the clock at the time, not past it";
  clockTick(actor, b.get(), 0.5f);
  EXPECT_EQ(eButterfly::Phase::landing, b->getPhase());
  EXPECT_EQ(56.0f, b->getLandHeight()) << "16 above the cell";
  // 7 per unit of frame step, half a unit a tick.
  float z = actor->getLocal().position.z;
  const ePoint3 at = actor->getLocal().position;
  while (z - 3.5f >= 56) {
    clockTick(actor, b.get(), 0.5f);
    ASSERT_EQ(eButterfly::Phase::landing, b->getPhase());
    EXPECT_FLOAT_EQ(z - 3.5f, actor->getLocal().position.z);
    EXPECT_EQ(at.x, actor->getLocal().position.x) << "straight down";
    z = actor->getLocal().position.z;
  }
  const uint32_t seed = g_randomSeed;
  clockTick(actor, b.get(), 0.5f);
  EXPECT_EQ(eButterfly::Phase::resting, b->getPhase());
  EXPECT_EQ(56.0f, actor->getLocal().position.z);
  EXPECT_EQ(2, playing(actor));
  EXPECT_EQ(actor->_time, b->getTimeBase());
  g_randomSeed = seed;
  const float climb = 64 + 32 * nextRandom();
  EXPECT_EQ(56 + climb, b->getLandHeight()) << "the height to climb to";
  // Resting: it stays, turning with its direction only.
  const ePoint3 resting = actor->getLocal().position;
  for (int32_t i = 0; i < 10; ++i) clockTick(actor, b.get());
  EXPECT_EQ(resting, actor->getLocal().position);
}

TEST_F(ButterflyTest, RestingTakesOffWhenItsTimeIsUpOrTheHeroIsNear) {
  const struct {
    float hero;      // distance of the hero
    bool early;      // takes off at once
  } cases[] = {{511, true}, {513, false}, {2000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hero);
    g_randomSeed = 18;
    placeHero({1500 + c.hero, 1500, 56});
    eRef<eButterfly> b = butterfly({1500, 1500, 56});
    // Straight to the ground: landing when the clock passes the flight time.
    actor->_time = b->getTimeBase() + b->getFlightTime();
    tickUntil(b.get(), eButterfly::Phase::resting, 5);
    const ePoint3 rest = actor->getLocal().position;
    animCtrlHero->_local.position = rest + ePoint3(c.hero, 0, 0);
    animCtrlHero->computeWorld();
    clockTick(actor, b.get());
    if (!c.early) {
      EXPECT_EQ(eButterfly::Phase::resting, b->getPhase());
      actor->_time = b->getTimeBase() + b->getRestTime();
      clockTick(actor, b.get());
    }
    EXPECT_EQ(eButterfly::Phase::takingOff, b->getPhase());
    EXPECT_EQ(1, playing(actor));
    EXPECT_EQ(rest.z + 10, actor->getLocal().position.z) << "10 a unit of frame step";
    const ePoint3 d = b->getDirection();
    EXPECT_FLOAT_EQ(rest.x + 3.5f * d.x, actor->getLocal().position.x);
    EXPECT_FLOAT_EQ(rest.y + 3.5f * d.y, actor->getLocal().position.y);
  }
}

TEST_F(ButterflyTest, ClimbsBackToItsHeightWithNewTimes) {
  g_randomSeed = 18;
  placeHero({2900, 2900, 0});
  eRef<eButterfly> b = butterfly({1500, 1500, 56});
  actor->_time = b->getTimeBase() + b->getFlightTime();
  tickUntil(b.get(), eButterfly::Phase::resting, 5);
  actor->_time = b->getTimeBase() + b->getRestTime();
  tickUntil(b.get(), eButterfly::Phase::takingOff, 1);
  const float top = b->getLandHeight();
  const uint32_t seed = g_randomSeed;
  tickUntil(b.get(), eButterfly::Phase::flying, 20);
  EXPECT_EQ(top, actor->getLocal().position.z);
  EXPECT_EQ(actor->_time, b->getTimeBase());
  g_randomSeed = seed;
  const float flight = 256 + 256 * nextRandom(), rest = 128 + 128 * nextRandom();
  const float cruise = 64 + nextRandom() * 600;
  EXPECT_EQ(flight, b->getFlightTime());
  EXPECT_EQ(rest, b->getRestTime());
  EXPECT_EQ(cruise, b->getCruiseHeight());
}

TEST_F(ButterflyTest, ANearHeroHurriesItAndHoldsOffItsLanding) {
  const struct {
    float hero;
    float speed;  // after one tick
  } cases[] = {{300, 1}, {255, 1 + 4 / 255.0f}, {100, 1.04f}, {10, 1.4f}, {5, 1.5f}, {0, 1.5f}, {0.01f, 1.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hero);
    g_randomSeed = 18;
    placeHero({1500 + c.hero, 1500, 200});
    eRef<eButterfly> b = butterfly({1500, 1500, 200});
    const float base = b->getTimeBase();
    clockTick(actor, b.get());
    EXPECT_FLOAT_EQ(c.speed, b->getSpeed());
    EXPECT_EQ(c.hero < 256 ? base + 1 : base, b->getTimeBase());
    const ePoint3 p = actor->getLocal().position;
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(1, b->getDirection().length(), 1e-5);
  }

  // Kept within 100: the speed reaches 2 and the landing waits.
  g_randomSeed = 18;
  placeHero({1600, 1500, 200});
  eRef<eButterfly> b = butterfly({1500, 1500, 200});
  actor->_time = b->getTimeBase() + b->getFlightTime() - 1;
  for (int32_t i = 0; i < 40; ++i) {
    animCtrlHero->_local.position = actor->getLocal().position + ePoint3(100, 0, 0);
    animCtrlHero->computeWorld();
    clockTick(actor, b.get());
    ASSERT_EQ(eButterfly::Phase::flying, b->getPhase()) << i;
  }
  EXPECT_EQ(2.0f, b->getSpeed());
  // Gone: it slows by 0.01 a tick and lands once the time is past.
  animCtrlHero->_local.position = ePoint3(2900, 2900, 0);
  animCtrlHero->computeWorld();
  clockTick(actor, b.get());
  EXPECT_FLOAT_EQ(1.99f, b->getSpeed());
  EXPECT_EQ(eButterfly::Phase::flying, b->getPhase());
  clockTick(actor, b.get());
  EXPECT_EQ(eButterfly::Phase::landing, b->getPhase());
}

TEST_F(ButterflyTest, StandsStillOffTheMapOrWithoutAHero) {
  g_randomSeed = 18;
  eRef<eButterfly> b = butterfly({1500, 1500, 200});
  clockTick(actor, b.get());
  EXPECT_EQ(ePoint3(1500, 1500, 200), actor->getLocal().position) << "no hero";
  placeHero({2900, 2900, 0});
  eRef<eButterfly> off = butterfly({3001, 1500, 200}, "off");
  for (int32_t i = 0; i < 5; ++i) clockTick(actor, off.get());
  EXPECT_EQ(ePoint3(3001, 1500, 200), actor->getLocal().position);
}

namespace {

// tick, then per butterfly x, y, z, phase (0 flying, 1 landing, 2 taking
// off, 3 resting) and speed; every 30th tick. Two butterflies from seed 7
// over a map with a costly block, the hero walking past both from tick 200
// on: the second, resting, takes off as the hero comes within 512 (ticks 330 to 360),
// the first lands, takes off and hurries (speed up to 1.71), then slows by
// 0.01 a tick. Recorded from a reviewed run: a change needs a reviewer's note.
const char* const kButterflyGoldenTrace = R"(
30,1054.5,1308.4,165.3,0,1.00,1820.9,1860.7,145.3,0,1.00
60,962.6,1402.6,203.1,0,1.00,1802.9,2003.6,149.2,0,1.00
90,948.1,1493.9,252.8,0,1.00,1746.3,2089.5,168.7,0,1.00
120,998.8,1558.2,218.8,0,1.00,1672.2,2090.4,167.8,0,1.00
150,1082.1,1594.6,164.7,0,1.00,1604.9,2025.3,142.6,0,1.00
180,1039.3,1696.9,201.1,0,1.00,1551.7,1927.3,152.2,0,1.00
210,1049.2,1764.6,251.1,0,1.00,1511.4,1817.1,173.4,0,1.00
240,1103.8,1786.0,213.0,0,1.00,1481.9,1706.5,169.0,0,1.00
270,1178.8,1772.2,167.3,0,1.00,1484.4,1738.0,142.5,0,1.00
300,1258.6,1736.9,179.6,0,1.00,1497.7,1794.4,148.4,0,1.00
330,1336.7,1689.2,205.7,0,1.00,1501.7,1803.5,56.0,3,1.00
360,1411.5,1703.0,169.7,0,1.00,1504.5,1793.5,168.5,0,1.00
390,1446.6,1708.7,62.1,1,1.03,1511.2,1747.9,336.4,0,1.00
420,1429.9,1756.8,255.8,0,1.66,1513.8,1703.9,530.6,0,1.00
450,1332.8,1883.8,503.7,0,1.71,1518.3,1685.4,553.7,0,1.00
480,1306.9,1897.4,495.7,0,1.41,1528.5,1690.6,549.3,0,1.00
510,1316.6,1863.7,445.5,0,1.11,1530.5,1681.3,531.5,0,1.00
540,1332.9,1826.1,483.3,0,1.00,1541.7,1696.5,535.4,0,1.00
570,1350.6,1788.7,533.1,0,1.00,1542.2,1687.6,554.9,0,1.00
600,1367.6,1754.3,492.1,0,1.00,1547.6,1692.1,554.0,0,1.00
)";

int32_t phaseCode(eButterfly::Phase phase) {
  switch (phase) {
    case eButterfly::Phase::landing:
      return 1;
    case eButterfly::Phase::takingOff:
      return 2;
    case eButterfly::Phase::resting:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

TEST_F(ButterflyTest, GoldenTraceOfTwoButterflies) {
  for (int32_t r = 20; r < 26; ++r)
    for (int32_t c = 20; c < 26; ++c) map->getCell(c, r).setCost(15);
  g_randomSeed = 7;
  placeHero({2600, 1000, 100});
  eRef<eButterfly> first = butterfly({1000, 1200, 300}, "first");
  Actor* firstActor = actor;
  eRef<eButterfly> second = butterfly({1800, 1700, 150}, "second");
  Actor* secondActor = actor;
  std::string trace = "\n";
  for (int32_t tick = 1; tick <= 600; ++tick) {
    if (tick >= 200) {
      animCtrlHero->_local.position = ePoint3(2600 - 5.0f * float(tick - 200), 1000 + 3.0f * float(tick - 200), 100);
      animCtrlHero->computeWorld();
    }
    clockTick(firstActor, first.get());
    clockTick(secondActor, second.get());
    if (tick % 30 != 0) continue;
    char line[200];
    std::snprintf(line, sizeof line, "%d", tick);
    trace += line;
    for (const auto& [a, b] : {std::pair{firstActor, first.get()}, std::pair{secondActor, second.get()}}) {
      const ePoint3& p = a->getLocal().position;
      std::snprintf(line, sizeof line, ",%.1f,%.1f,%.1f,%d,%.2f", p.x, p.y, p.z, phaseCode(b->getPhase()),
                    b->getSpeed());
      trace += line;
    }
    trace += "\n";
  }
  EXPECT_EQ(kButterflyGoldenTrace, trace);
}

using ButterflyDeathTest = ButterflyTest;

TEST_F(ButterflyDeathTest, AParentThatIsNoMapIsFatal) {
  eRef<eTransform> stand = new eTransform(eString("stand"), map);
  Actor* lost = makeCreature("lost", {0, 0, 0}, stand.get());
  eRef<eButterfly> b = named<eButterfly>("fly");
  b->begin(lost, state);
  EXPECT_DEATH(b->applyProperties(state), "no npc map uin butterfly !!! \\[lost\\]");
}
