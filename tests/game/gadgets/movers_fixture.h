#pragma once
// Shared by the mover, rotator and spline swimmer tests: the gadget scene
// with a hero transform that the game flow reports, the shared random seed
// at 0, the swimmers' instance count from 0 and the debug-graph page put
// back afterwards, and a fixed-step driver (each frame one scene update).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/GameServices.h"
#include "core/math/Random.h"
#include "game/gadgets/Kalmar.h"
#include "scene/DebugKeys.h"
#include "scene/Transform.h"
#include "tests/game/gadgets/gadgets_fixture.h"

class MoverSceneTest : public GadgetSceneTest {
 protected:
  void SetUp() override {
    GadgetSceneTest::SetUp();
    savedGetHero = theGameFlowHooks.getHero;
    theGameFlowHooks.getHero = [] { return reportedHero; };
    savedSeed = g_randomSeed;
    g_randomSeed = 0;
    savedPage = getDebugKeyCount('\\');
    eKalmar::resetInstanceCount();
    hero = new eTransform(eString("hero"), scene);
    reportedHero = hero;
  }
  void TearDown() override {
    reportedHero = nullptr;
    theGameFlowHooks.getHero = savedGetHero;
    g_randomSeed = savedSeed;
    setDebugKeyCount('\\', savedPage);
    eKalmar::resetInstanceCount();
    GadgetSceneTest::TearDown();
  }
  // An actor made and begun as makeActor does, then restarted and playing
  // as after a level load (a paused actor's script does not run).
  Actor* makeRunning(const char* name, const std::string& script, eGroup* parent = nullptr) {
    Actor* actor = makeActor(name, script, parent);
    actor->reset(nullptr);
    actor->resumeAnimation();
    return actor;
  }
  // frames scene updates of dt each.
  void frames(int32_t n, float dt = 1) {
    for (int32_t i = 0; i < n; ++i) {
      time += dt;
      scene->update(dt, time);
    }
  }
  static int32_t tell(eObject* to, const char* name) {
    eRef<eMsg> m = new eMsg(eString(name));
    return to->handleMessage(m);
  }

  static inline eNode* reportedHero = nullptr;
  eNode* (*savedGetHero)() = nullptr;
  uint32_t savedSeed = 0;
  uint8_t savedPage = 0;
  eTransform* hero = nullptr;  // at the origin until a test moves it
  float time = 0;
};
