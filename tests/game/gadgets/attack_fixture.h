#pragma once
// Shared by the combat tests: the power-up tests' hero (the one the game
// flow answers) with its eEnemyKiller "killer" and states entered by
// messages, enemies with an eZibKiller, a hand-made collision box whose
// overlap list the test fills, and flat level meshes of one physics
// property.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "collision/ALBox.h"
#include "collision/BoxTree.h"
#include "game/gadgets/EnemyKiller.h"
#include "game/gadgets/ZibKiller.h"
#include "render/Material.h"
#include "scene/GeoSet.h"
#include "scene/TriMesh.h"
#include "tests/game/gadgets/powerup_fixture.h"

// A group that notes the messages its subtree bubbles up to it.
class AttackMailGroup : public eGroup {
 public:
  AttackMailGroup(const char* name, eGroup* parent) : eGroup(eString(name), parent) {}
  int32_t handleMessage(eMsg* message) override {
    heard += (heard.empty() ? "" : " ") + std::string(message->getName().c_str());
    return eGroup::handleMessage(message);
  }
  std::string heard;
};

class AttackTest : public PowerUpTest {
 protected:
  // The hero's attack states: "toX" enters X.
  static constexpr const char* kAttackStates =
      "  when world.toIdle() shift Idle\n"
      "  when world.toPunch() shift Punch\n"
      "  when world.toTail() shift Tail\n"
      "  when world.toBlock() shift Block\n"
      "  when world.toWindow() shift Window\n"
      "  state Punch { prop killer.attackType = PUNCH }\n"
      "  state Tail { prop killer.attackType = TAIL }\n"
      "  state Block { prop killer.attackType = BLOCK }\n"
      "  state Window { prop killer.attackType = LEG prop killer.startFrame = 5 prop killer.endFrame = 10 }\n";

  // The hero "hero" (script Hero) with its manager, the killer, the attack
  // states and lines; prepare runs before it begins.
  void makeAttackHero(const std::string& lines = "", const std::function<void(Actor*)>& prepare = {}) {
    hero = new PowerUpListener(eString("hero"), scene);
    theTestHero = hero;
    if (prepare) prepare(hero);
    bindAndBegin(hero, std::string("?actor Hero {\n  gadget ePowerUpManager powerUps\n  gadget eEnemyKiller killer\n") +
                           kAttackStates + lines + "\n  default state Idle { }\n}\n");
    manager = gadgetOf<ePowerUpManager>(hero);
    killer = gadgetOf<eEnemyKiller>(hero);
    ASSERT_NE(nullptr, killer);
  }
  // An enemy at p with its eZibKiller "hero" and the lines.
  PowerUpListener* makeEnemy(const char* name, const ePoint3& p, const std::string& lines = "") {
    PowerUpListener* enemy = new PowerUpListener(eString(name), scene);
    enemy->_local.position = enemy->_world.position = p;
    bindAndBegin(enemy, "?actor Enemy {\n  gadget eZibKiller hero\n" + lines + "\n  default state Idle { }\n}\n");
    return enemy;
  }
  void enter(const char* message) { tell(hero, message); }
  // The hero's collision box, unregistered: the test fills its overlaps.
  eALBox* giveBox(Actor* actor) {
    eALBox* box = new eALBox;
    box->_node = actor;
    actor->setALBox(box);
    return box;
  }
  // A square of side 2 x half centred at c, spanned by the unit axes u and
  // v (its normal u x v), of the physics property pp, under parent.
  static eTriMesh* attackQuad(const char* name, eGroup* parent, const ePoint3& c, const ePoint3& u, const ePoint3& v,
                              float half, uint32_t pp = 0) {
    eGeoSet* set = new eGeoSet;
    set->beginEdit(eGeoSet::HAS_POSITIONS);
    set->setVertexCount(6);
    const ePoint3 a = c - u * half - v * half, b = c + u * half - v * half, d = c - u * half + v * half,
                  e = c + u * half + v * half;
    const ePoint3 corners[] = {a, b, d, b, e, d};
    for (int32_t i = 0; i < 6; ++i) set->_positions[0]->data[i] = ePoint4(corners[i], 1);
    buildABBTree(set);
    eTriMesh* mesh = new eTriMesh;
    mesh->setName(eString(name));
    mesh->setGeoSet(set);
    eMaterial* material = new eMaterial;
    material->_surface.pp = pp;
    mesh->setMaterial(material);
    mesh->_noCollide = 0;
    parent->attachChild(mesh, -1);
    return mesh;
  }

  eEnemyKiller* killer = nullptr;
};
