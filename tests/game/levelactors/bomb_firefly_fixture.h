#pragma once
// Shared by the balloon-bomb and firefly tests: the level-actor setting with
// the application's camera answered by a test observer, bombs (an
// eBombaExplodujaca "bomb", its aim marker's archive made in code), an NPC
// map "yard" over (-600, -600, -100)..(600, 600, 100) with navigation points
// (in the order given) and the thrower "eagle" under it, and fireflies (an eSwitelikZib "fly").
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "game/levelactors/BombaExplodujaca.h"
#include "game/levelactors/SwitelikZib.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NaviPoint.h"
#include "render/Observer.h"
#include "scene/Cache.h"
#include "scene/Group.h"
#include "scene/proxies.h"
#include "tests/game/levelactors/levelactors_fixture.h"

class BombFireflyTest : public LevelActorTest {
 protected:
  static inline eObserver* theEye = nullptr;

  void SetUp() override {
    LevelActorTest::SetUp();
    savedObserver = getApplicationObserver;
    getApplicationObserver = [] { return theEye; };
  }
  void TearDown() override {
    LevelActorTest::TearDown();
    getApplicationObserver = savedObserver;
    theEye = nullptr;
    eye = nullptr;
  }

  // The camera at p looking along +y turned by yaw degrees (180: along -y).
  eObserver* makeEye(const ePoint3& p, float yaw = 0) {
    eye = new eObserver(p);
    eye->setAngles(0, yaw);
    eye->_local.position = eye->_world.position = p;
    theEye = eye;
    return eye;
  }
  // The marker's archive "bomba_celownik.ar": a group holding a flat mesh far
  // from the level.
  void cacheMarker() {
    if (Cache::find(eString("bomba_celownik.ar"), loadSceneArchive)) return;
    eRef<eGroup> root = new eGroup;
    level->addBlock("mark", ePoint3(9000, 9000, 9000), ePoint3(9040, 9040, 9001), 0, root);
    Cache::add(eString("bomba_celownik.ar"), root, loadSceneArchive);
  }
  // A bomb at p whose box reaches 30 around it; lines go into its script.
  ThrowMailbox* makeBomb(const ePoint3& p, const std::string& lines = "") {
    cacheMarker();
    ThrowMailbox* actor = makeActor(
        "bomb", "?actor Bomb {\n  prop misc.sphere.radius = 20\n  gadget eBombaExplodujaca bomb\n" + lines +
                    "\n  default state Hang { }\n}\n",
        p);
    bomb = static_cast<eBombaExplodujaca*>(actor->findGadget(&eBombaExplodujaca::typeInfo));
    return actor;
  }
  // The map with navigation points "point0", "point1", ... at the places
  // and the thrower after them.
  eNPCMap* makeYard(std::initializer_list<ePoint3> points) {
    yard = new eNPCMap(eString("yard"), scene);
    yard->setBounds(ePoint3(-600, -600, -100), ePoint3(600, 600, 100));
    // A map puts each new point first: the last made is point 0.
    const std::vector<ePoint3> places(points);
    for (size_t i = places.size(); i-- > 0;) {
      eNaviPoint* point = new eNaviPoint(eString(("point" + std::to_string(i)).c_str()), yard);
      point->_local.position = point->_world.position = places[i];
    }
    eagle = new eTransform(eString("eagle"), yard);
    return yard;
  }
  // A node at p in the scene.
  eTransform* makeSpot(const ePoint3& p, const char* name = "spot") {
    eTransform* spot = new eTransform(eString(name), scene);
    spot->_local.position = spot->_world.position = p;
    return spot;
  }
  // The test's hero at p that moved by moved along +x in the last tick.
  void standHero(const ePoint3& p, float moved = 0) {
    if (!shotHero) makeShotHero(p);
    shotHero->_local.position = shotHero->_world.position = p;
    shotHero->_prevWorld.position = p - ePoint3(moved, 0, 0);
  }
  // A firefly at p; lines go into its script.
  ThrowMailbox* makeFirefly(const ePoint3& p, const std::string& lines = "") {
    ThrowMailbox* actor = makeActor(
        "firefly", "?actor Firefly {\n  gadget eSwitelikZib fly\n" + lines + "\n  default state Glow { }\n}\n", p);
    firefly = static_cast<eSwitelikZib*>(actor->findGadget(&eSwitelikZib::typeInfo));
    return actor;
  }
  static int32_t tellText(eObject* to, const char* name, const char* text) {
    return tell(to, name, new eString2(eString(text)));
  }

  eObserver* (*savedObserver)() = nullptr;
  eRef<eObserver> eye;
  eNPCMap* yard = nullptr;
  eTransform* eagle = nullptr;
  eBombaExplodujaca* bomb = nullptr;
  eSwitelikZib* firefly = nullptr;
};
