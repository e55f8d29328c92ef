#pragma once
// NPCs with a path finder, a navigation-point selector and a walker on a map
// of flat ground, moved by a constant root motion and ticked at a fixed step.
#include <gtest/gtest.h>

#include <string>

#include "anim/Ctrl.h"
#include "app/GameServices.h"
#include "core/lang/Ref.h"
#include "core/math/Random.h"
#include "game/npc/NaviCtrl.h"
#include "game/npc/NaviPoint.h"
#include "game/npc/Walk.h"
#include "jix/Actor.h"
#include "scene/DebugKeys.h"
#include "tests/game/npc/pathfinder_fixture.h"

// Root motion of v units per unit of the player's step along the actor's
// facing (its local -Y): what a walking animation gives, without tracks.
class WalkStride : public eCtrl<eSRP> {
 public:
  explicit WalkStride(float v) : _v(v) {}
  eSRP evaluate(float) const override { return eSRP::identity(); }
  eSRP evaluateDelta(const eAnimate* animate) const override {
    eSRP change = eSRP::identity();
    change.position = ePoint3(0, -_v * (animate ? animate->_lastStep : 1), 0);
    return change;
  }

 private:
  float _v;
};

inline eTransform* walkFixtureHero = nullptr;

class WalkSceneTest : public PathFinderSceneTest {
 protected:
  void SetUp() override {
    PathFinderSceneTest::SetUp();
    savedHooks = theGameFlowHooks;
    savedSeed = g_randomSeed;
    savedKey = getDebugKeyCount('?');
    g_randomSeed = 18;
    flatten();
  }
  void TearDown() override {
    theGameFlowHooks = savedHooks;
    g_randomSeed = savedSeed;
    setDebugKeyCount('?', savedKey);
    walkFixtureHero = nullptr;
    PathFinderSceneTest::TearDown();
  }
  // Ground at z 0 under every cell (the box centre is 50).
  void flatten() {
    for (int32_t r = 0; r < map->getRows(); ++r)
      for (int32_t c = 0; c < map->getColumns(); ++c) map->getCell(c, r).height = -25;
  }
  // A map of n x n cells of 60 in place of the fixture's.
  void resizeMap(int32_t n) {
    map->setBounds({0, 0, 0}, {float(n - 1) * 60, float(n - 1) * 60, 100});
    flatten();
  }
  // A point goes to the front of the map's children: the one made last is
  // the first in map order.
  eNaviPoint* point(const char* name, const ePoint3& at) {
    eNaviPoint* p = new eNaviPoint(eString(name), map);
    p->_local.position = at;
    p->computeWorld();
    return p;
  }
  // An NPC at `at` with a path finder (no ground probe), the selector class
  // and, unless walker is empty, the walker class; extra script lines go into
  // the actor's declarations.
  Actor* makeWalkNpc(const ePoint3& at, const char* selector, const char* walker, const std::string& extra = "") {
    std::string script = "?actor Npc {\n  gadget ePathFinder pf\n  prop pf.useGT = \"false\"\n  gadget ";
    script += std::string(selector) + " navi\n";
    if (*walker) script += std::string("  gadget ") + walker + " walk\n";
    script += extra + "\n  default state Idle { }\n}\n";
    return placed(makeNpc("npc", script), at);
  }
  Actor* placed(Actor* actor, const ePoint3& at) {
    actor->_local.position = at;
    actor->computeWorld();
    return actor;
  }
  template <class T>
  static T* gadgetOf(Actor* actor) {
    return static_cast<T*>(actor->findGadget(&T::typeInfo));
  }
  // The walker's state entered afresh with the actor where it stands.
  template <class T>
  static void enter(Actor* actor) {
    gadgetOf<T>(actor)->applyProperties(actor->_activePath.states[0]);
  }
  static void stride(Actor* actor, float v) {
    actor->setSRPCtrl(new WalkStride(v));
    actor->setFlag(NF_CTRL_AS_CHANGE);
  }
  // One tick of dt: the player's step, then the script's gadgets.
  static void tick(Actor* actor, float dt) {
    actor->advance(dt);
    actor->updateScript(actor->player());
    actor->computeWorld();
  }
  static bool walkGoalReached(Actor* actor) {
    return actor->findGadget(&eWalk::typeInfo)->status(eString("goalReached"), nullptr);
  }
  void setHero(const ePoint3& at) {
    eTransform* hero = new eTransform(eString("hero"), nullptr);
    heroHolder = hero;
    hero->_local.position = at;
    hero->computeWorld();
    walkFixtureHero = hero;
    theGameFlowHooks.getHero = [] { return static_cast<eNode*>(walkFixtureHero); };
  }

  eGameFlowHooks savedHooks;
  uint32_t savedSeed = 0;
  uint8_t savedKey = 0;
  eRef<eTransform> heroHolder;
};
