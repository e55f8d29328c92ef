#pragma once
// Shared by the floating-object and raft tests: a scene of their own made
// current, a water frame (an eTransform away from the origin) holding the
// floating actors, a hero transform that the game flow reports, and a
// fixed-step driver (each frame one scene update of one tick).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Float.h"
#include "jix/Namespace.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

class FloatSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = new eScene;
    savedGetHero = theGameFlowHooks.getHero;
    theGameFlowHooks.getHero = [] { return reportedHero; };
    water = new eTransform(eString("water"), scene.get());
    place(water, ePoint3(1000, 0, 100));
    hero = new eTransform(eString("hero"), scene.get());
    reportedHero = hero;
  }
  void TearDown() override {
    for (Actor* actor : begun) actor->end();
    begun.clear();
    reportedHero = nullptr;
    theGameFlowHooks.getHero = savedGetHero;
    scene = nullptr;
    Cache::clear();
    eScene::setCurrent(previous);
  }
  static void place(eTransform* node, const ePoint3& p) {
    node->_local.position = node->_world.position = p;
  }
  // An actor named name under parent (the water frame when null) at its
  // local place at, bound to the script, begun, restarted and playing as
  // after a level load.
  Actor* makeFloating(const char* name, const std::string& script, const ePoint3& at = ePoint3(),
                      eGroup* parent = nullptr) {
    Actor* actor = new Actor(eString(name), parent ? parent : water);
    actor->_local.position = at;
    actor->setInitialSRP(actor->_local);  // as a level load leaves it
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    begun.push_back(actor);
    actor->reset(nullptr);
    actor->resumeAnimation();
    return actor;
  }
  template <class T>
  static T* gadgetOf(Actor* actor) {
    return static_cast<T*>(actor->findGadget(&T::typeInfo));
  }
  static Float* floatOf(Actor* actor, const char* name) {
    for (const eRef<Gadget>& g : actor->_gadgets)
      if (g->_name.equalsText(name)) return eKindCast<Float>(g.get());
    return nullptr;
  }
  // n scene updates of one tick each.
  void frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      time += 1;
      scene->update(1, time);
    }
  }
  static int32_t tell(eObject* to, const char* name) {
    eRef<eMsg> m = new eMsg(eString(name));
    return to->handleMessage(m);
  }
  static int32_t tellFloat(eObject* to, const char* name, float v) {
    eRef<eMsg> m = new eFloatMsg(eString(name), v);
    return to->handleMessage(m);
  }

  static inline eNode* reportedHero = nullptr;
  eNode* (*savedGetHero)() = nullptr;
  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene;
  eTransform* water = nullptr;  // at (1000, 0, 100)
  eTransform* hero = nullptr;   // at the origin until a test moves it
  std::vector<Actor*> begun;
  float time = 0;
};
