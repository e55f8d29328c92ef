#pragma once
// NPC actors that carry a path finder under a map: a current scene, a map
// over an open box and actors bound to small scripts and begun.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/Ref.h"
#include "game/npc/GroupCtrl.h"
#include "game/npc/NPCMap.h"
#include "game/npc/PathFinder.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "scene/Cache.h"
#include "scene/Scene.h"

class PathFinderSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = new eScene;
    eScene::setCurrent(scene);
    // 11 x 11 cells of 60 over 600 x 600.
    map = new eNPCMap(eString("map"), scene.get());
    map->setProbeCylinder(40, 0);
    map->setBounds({0, 0, 0}, {600, 600, 100});
  }
  void TearDown() override {
    for (Actor* actor : begun) actor->end();
    begun.clear();
    map = nullptr;
    scene = nullptr;
    Cache::clear();
    eScene::setCurrent(previous);
  }
  // An actor of the class under parent (the map when null) that inherits its
  // parent's transform, bound to the script and begun in its default states.
  template <class T = Actor>
  T* makeNpc(const char* name, const std::string& script, eGroup* parent = nullptr) {
    T* actor = new T(eString(name), parent ? parent : map);
    actor->setFlag(NF_SRP_INHERITANCE);
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    actor->reset(nullptr);
    begun.push_back(actor);
    return actor;
  }
  static ePathFinder* finderOf(Actor* actor) {
    return static_cast<ePathFinder*>(actor->findGadget(&ePathFinder::typeInfo));
  }

  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene;
  eNPCMap* map = nullptr;
  std::vector<Actor*> begun;
};
