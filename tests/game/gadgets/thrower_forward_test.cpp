// The egg thrower's script forwarding: a message to the held egg, to the
// last thrown one or to the whole pool, and the bone whose heading a thrown
// egg takes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/lang/Values.h"
#include "tests/game/gadgets/egg_fixture.h"

namespace {

using ThrowerForwardTest = EggTest;

// Each egg's flight state, in pool order.
std::string eggStates(eEggsFactory* factory) {
  std::string out;
  for (int32_t i = 0; i < factory->_eggs.count; ++i) {
    const auto* flying = static_cast<eFlyingEgg*>(factory->_eggs[i]->findGadget(&eFlyingEgg::typeInfo));
    out += (out.empty() ? "" : " ") + std::to_string(flying ? flying->_state : -1);
  }
  return out;
}

int32_t forwardString(eObject* to, const char* how, const char* name) {
  const eRef<eMsg> message = new eRefMsg(eString(how), new eString2(eString(name)));
  return to->handleMessage(message);
}

// Egg 0 thrown, egg 1 held, egg 2 in the pool: "release" (state 1) reaches
// the held one, the thrown one or all three as the forwarding says.
TEST_F(ThrowerForwardTest, ForwardingReachesTheHeldTheThrownOrEveryEgg) {
  const struct {
    const char* how;
    const char* states;  // all idle (0) before
  } rows[] = {
      {"forward", "0 1 0"},
      {"forwardToThrown", "1 0 0"},
      {"forwardToAll", "1 1 1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    TearDown();
    SetUp();
    makeEggThrower();
    tell(eggHero, "showAtBone");
    tell(eggHero, "throw");
    step(40);
    ASSERT_EQ(factory->_eggs[0].get(), multi->_lastThrown.get());
    tell(eggHero, "showAtBone");
    ASSERT_EQ(factory->_eggs[1].get(), multi->_egg.get());
    ASSERT_EQ("0 0 0", eggStates(factory));
    EXPECT_EQ(1, forwardString(eggHero, row.how, "release"));
    EXPECT_EQ(row.states, eggStates(factory));
  }
}

// The direction bone named by the script gives a thrown egg its heading.
TEST_F(ThrowerForwardTest, AThrownEggTakesTheDirectionBonesHeading) {
  makeEggThrower();
  eTransform* aim = new eTransform(eString("aim"), eggHero);
  const float half = 90 * 3.14159265f / 360;
  aim->_local.rotation = eQuat(0, 0, std::sin(half), std::cos(half));
  eggHero->computeWorld();
  EXPECT_EQ(1, tell(eggHero, "setDirectionBone", aim));
  EXPECT_EQ(aim, multi->_directionBone.get());
  tell(eggHero, "showAtBone");
  tell(eggHero, "throw");
  step(40);
  const auto* flying = static_cast<eFlyingEgg*>(factory->_eggs[0]->findGadget(&eFlyingEgg::typeInfo));
  ASSERT_EQ(factory->_eggs[0].get(), multi->_lastThrown.get());
  const eQuat o = flying->_orientation;
  EXPECT_NEAR(0, std::fabs(o.z) - std::sin(half), 1e-5f);
  EXPECT_NEAR(0, std::fabs(o.w) - std::cos(half), 1e-5f);
  EXPECT_NEAR(0, std::hypot(o.x, o.y), 1e-5f);
}

}  // namespace
