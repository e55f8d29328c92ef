#pragma once
// NPCs moved by the animation-driven controllers, the follower and the dash:
// a flat map of 11 x 11 cells of 60 (ground at z 0), actors bound to small
// scripts with tracks of their own, a hero through the game-flow hook and a
// root motion of constant stride.
#include <gtest/gtest.h>

#include <string>

#include "anim/Ctrl.h"
#include "anim/Track.h"
#include "app/GameServices.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "jix/State.h"
#include "scene/Transform.h"
#include "tests/game/npc/pathfinder_fixture.h"

// Root motion of a fixed step per unit of the player's time step: position
// in the actor's own axes, rotation as a binary angle about +Z.
class AnimCtrlStride : public eCtrl<eSRP> {
 public:
  AnimCtrlStride(const ePoint3& step, int32_t turn) : _step(step), _turn(turn) {}
  eSRP evaluate(float) const override { return eSRP::identity(); }
  eSRP evaluateDelta(const eAnimate* animate) const override {
    eSRP change = eSRP::identity();
    change.position = _step * (animate ? animate->_lastStep : 1);
    change.rotation = eAxisAngle{ePoint3(0, 0, 1), _turn}.toQuat();
    return change;
  }

 private:
  ePoint3 _step;
  int32_t _turn;
};

inline eTransform* animCtrlHero = nullptr;

class AnimCtrlSceneTest : public PathFinderSceneTest {
 protected:
  void SetUp() override {
    PathFinderSceneTest::SetUp();
    savedHooks = theGameFlowHooks;
    theGameFlowHooks.getHero = [] { return static_cast<eNode*>(animCtrlHero); };
    for (int32_t r = 0; r < map->getRows(); ++r)
      for (int32_t c = 0; c < map->getColumns(); ++c) map->getCell(c, r).height = -25;
  }
  void TearDown() override {
    theGameFlowHooks = savedHooks;
    animCtrlHero = nullptr;
    PathFinderSceneTest::TearDown();
  }
  // An NPC under the map at `at` facing `heading` (binary units; 0 faces -Y)
  // with a 30-long track "dash", bound to the script and begun: its default
  // states are entered.
  Actor* makeMover(const std::string& script, const ePoint3& at, int32_t heading = 0) {
    Actor* actor = new Actor(eString("npc"), map);
    actor->setFlag(NF_SRP_INHERITANCE);
    // Where reset puts it when the script enters its default states.
    eSRP start = eSRP::identity();
    start.position = at;
    start.rotation = eAxisAngle{ePoint3(0, 0, 1), heading}.toQuat();
    actor->setInitialSRP(start);
    actor->addTrack(new eTrack(eString("dash"), 10, 40, LT_SINGLE));
    actor->addTrack(new eTrack(eString("still"), 5, 5, LT_SINGLE));
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    actor->reset(nullptr);
    begun.push_back(actor);
    return actor;
  }
  // The hero at `at`, under `parent` (the map when null).
  eTransform* placeHero(const ePoint3& at, eGroup* parent = nullptr) {
    animCtrlHero = new eTransform(eString("hero"), parent ? parent : map);
    animCtrlHero->_local.position = at;
    animCtrlHero->computeWorld();
    return animCtrlHero;
  }
  // Root motion of step (actor axes) and turn per tick.
  static void stride(Actor* actor, const ePoint3& step, int32_t turn = 0) {
    actor->setSRPCtrl(new AnimCtrlStride(step, turn));
    actor->setFlag(NF_CTRL_AS_CHANGE);
  }
  // One tick of the gadget at the time step, then the actor's world again.
  static void tick(Actor* actor, Gadget* gadget, float step = 1) {
    actor->_lastStep = step;
    gadget->update(*actor);
    actor->computeWorld();
  }
  template <class T>
  static T* gadgetOf(Actor* actor) {
    return static_cast<T*>(actor->findGadget(&T::typeInfo));
  }
  // The deepest active state: the default state that declares the gadget.
  static State* activeState(Actor* actor) {
    State* deepest = nullptr;
    for (State* s : actor->_activePath.states)
      if (s) deepest = s;
    return deepest;
  }
  // The heading about +Z in binary units, as the controllers read it.
  static int32_t headingNow(const eTransform* node) {
    eAxisAngle a;
    a.fromQuat(node->getWorld().rotation);
    return int16_t(a.axis.z < 0 ? -a.angle : a.angle);
  }

  eGameFlowHooks savedHooks;
};
