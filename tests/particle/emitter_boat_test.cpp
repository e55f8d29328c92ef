// The motor boat's splash under the real emitters: the hero's movement code
// reaches them through the effects hooks the emitters install.
#include <gtest/gtest.h>

#include <cstring>

#include "core/lang/Hooks.h"
#include "core/lang/TypedMsg.h"
#include "game/hero/EffectsSeam.h"
#include "particle/ParticleEmiter.h"
#include "particle/ParticleSet.h"
#include "scene/Pivot.h"
#include "tests/game/hero/boat_fixture.h"

namespace {

using EmitBoatTest = BoatWorldTest;

TEST_F(EmitBoatTest, TheBoatDimsStartsAndFinishesItsSplashEmitters) {
  TArray<eString> missing, waiting;
  // No hook registration left waiting may name eParticleEmiter, and the emitter class the movement
  // code is given must be eParticleEmiter's own type.
  checkHooks(missing, waiting);
  for (const eString& w : waiting) EXPECT_EQ(nullptr, std::strstr(w.c_str(), "eParticleEmiter")) << w.c_str();
  EXPECT_EQ(&eParticleEmiter::typeInfo, particleEmitterClass());

  makeBoat();
  // SWAMP_FLOOR across the boat's course from y 610 to y 490: frames 3 to 5.
  level->addBlock("swamp", ePoint3(500, 490, -1), ePoint3(900, 610, 0.5f), eWhalePhysics::kSwampFloor);
  placeBoat(ePoint3(700, 700, 0));
  ePointEmiter* splash[2];
  eParticleSet* sets[2];
  for (int32_t i = 0; i < 2; ++i) {
    eTransform* at = new eTransform(eString(i ? "right" : "left"), level->root);
    splash[i] = new ePointEmiter;
    at->attachChild(splash[i], -1);
    sets[i] = new eParticleSet;
    splash[i]->attachChild(sets[i], -1);
    // Each set starts stopped, so the frame at which the boat starts it can be seen.
    sets[i]->finishEmit();
  }
  const auto send = [&](const char* name, eRefCounter* node) {
    const eRef<eRefMsg> m = new eRefMsg(eString(name), node);
    whale->handleMessage(m);
  };
  // The whale is handed both splash emitters and a propeller pivot through named reference
  // messages.
  send("setEmiter01", splash[0]);
  send("setEmiter02", splash[1]);
  send("setPropeller", new ePivot(eString("propeller"), level->root));
  for (ePointEmiter* fx : splash) EXPECT_EQ(0, fx->_ctrl._alphaFactor) << "dark until the boat moves";
  step();
  for (ePointEmiter* fx : splash) EXPECT_EQ(0.5f, fx->_ctrl._alphaFactor) << "40 of 80";
  int32_t started = -1;
  int32_t finished = -1;
  for (int32_t i = 0; i < 6; ++i) {
    step();
    // started is the first step with the left set running, and finished is the first later step
    // with it stopped again; the right set must match on every step.
    if (started < 0 && !sets[0]->_stopped) started = frame;
    if (started >= 0 && finished < 0 && sets[0]->_stopped) finished = frame;
    EXPECT_EQ(sets[0]->_stopped, sets[1]->_stopped) << frame;
  }
  // The set runs from frame 3 over the swamp floor and is stopped again at frame 6, the first
  // frame past it.
  EXPECT_EQ(3, started);
  EXPECT_EQ(6, finished);
}

}  // namespace
