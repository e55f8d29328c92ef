// The directional lunge: toward the hero by at most 80 degrees over 15
// ticks, back onto the saved rotation over 12, and nothing without a hero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/npc/DirAttack.h"
#include "jix/Actor.h"
#include "tests/game/npc/creature_fixture.h"

class DirAttackTest : public CreatureSceneTest {
 protected:
  // The actor at (300, 300, 0) with heading `heading`, the lunge entered.
  eRef<eDirAttack> lunge(int32_t heading) {
    actor = makeCreature("npc", {300, 300, 0});
    actor->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), heading}.toQuat();
    settle(actor);
    eRef<eDirAttack> d = named<eDirAttack>("lunge");
    d->begin(actor, state);
    d->applyProperties(state);
    return d;
  }
  // The heading of a turn about +Z, read without the even rounding of the
  // axis-angle form.
  static int32_t turnOf(const Actor* a) {
    const eQuat& q = a->getLocal().rotation;
    return int16_t(std::lround(2 * std::atan2(double(q.z), double(q.w)) * 32768 / 3.141592653589793));
  }

  Actor* actor = nullptr;
};

TEST_F(DirAttackTest, SwingsAtMostEightyDegreesAndComesBack) {
  // Headings as the rotation holds them: a turn about +Z keeps the angle's
  // even part, and the saved heading is read back from the rotation.
  const struct {
    ePoint3 hero;  // from the actor
    int32_t heading;
    int32_t turned;    // after 15 ticks
    int32_t returned;  // one tick later
    int32_t back;      // at the twelfth return tick
  } cases[] = {
      {{0, 1000, 0}, 0, 14562, 13348, 0},       // straight behind: 80 degrees only
      {{-1000, -1000, 0}, 0, 8190, 7508, 0},    // 45 degrees to the actor's right
      {{1000, -1000, 0}, 0, -8192, -7508, 0},
      {{0, -1000, 0}, 2000, 0, 166, 1998},      // back to facing it
      {{0, 1000, 0}, -32000, 32766, -32706, -32002},  // the short way round, 769 units
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hero.x << "," << c.hero.y << " from " << c.heading);
    placeHero(ePoint3(300, 300, 0) + c.hero);
    eRef<eDirAttack> d = lunge(c.heading);
    const eQuat saved = actor->getWorld().rotation;
    for (int32_t i = 1; i <= 15; ++i) clockTick(actor, d.get());
    EXPECT_TRUE(d->isTurning());
    EXPECT_EQ(c.turned, turnOf(actor));
    clockTick(actor, d.get());
    EXPECT_TRUE(d->isReturning());
    EXPECT_EQ(c.returned, turnOf(actor));
    for (int32_t i = 2; i <= 12; ++i) clockTick(actor, d.get());
    EXPECT_EQ(c.back, turnOf(actor));
    clockTick(actor, d.get());
    EXPECT_FALSE(d->isTurning() || d->isReturning());
    EXPECT_EQ(saved, actor->getLocal().rotation);
    // Done: nothing turns it any more.
    actor->_local.rotation = eQuat::identity();
    clockTick(actor, d.get());
    EXPECT_EQ(eQuat::identity(), actor->getLocal().rotation);
  }
}

TEST_F(DirAttackTest, HalfTicksTakeTwiceAsManyTicks) {
  placeHero({300, 1300, 0});
  eRef<eDirAttack> d = lunge(0);
  for (int32_t i = 0; i < 15; ++i) clockTick(actor, d.get(), 0.5f);
  EXPECT_EQ(7280, turnOf(actor));
  for (int32_t i = 0; i < 15; ++i) clockTick(actor, d.get(), 0.5f);
  EXPECT_TRUE(d->isTurning()) << "the timer is at the turn time, not past it";
  EXPECT_EQ(14562, turnOf(actor));
  clockTick(actor, d.get(), 0.5f);
  EXPECT_TRUE(d->isReturning());
}

TEST_F(DirAttackTest, WithoutAHeroThereIsNoSwing) {
  eRef<eDirAttack> d = lunge(3000);
  EXPECT_FALSE(d->isTurning());
  EXPECT_EQ(0.0f, d->getTurnRate());
  for (int32_t i = 0; i < 30; ++i) clockTick(actor, d.get());
  EXPECT_EQ(3000, turnOf(actor));
}
