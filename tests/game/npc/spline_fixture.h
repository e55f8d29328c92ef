#pragma once
// Spline followers on straight courses: a current scene, actors bound to
// small scripts and begun, a hero the followers can see, and ticks that run
// one follower and bring its actor's world transform up to date.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "anim/BezierSplineNode.h"
#include "app/GameServices.h"
#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "game/npc/SplineBase.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Float.h"
#include "jix/Namespace.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

// A straight spline from a to b through a middle knot, tagged "start", "mid",
// "finish", handles a third of each segment in (the curve moves evenly).
inline eBezierSplineNode* splineBaseTrack(const char* name, eGroup* parent, const ePoint3& a, const ePoint3& b) {
  eRef<eSpline3D> s = new eSpline3D;
  const ePoint3 third = (b - a) * (1.0f / 6);
  const char* tags[] = {"start", "mid", "finish"};
  for (int32_t i = 0; i < 3; ++i) {
    const ePoint3 p = a + (b - a) * (0.5f * float(i));
    s->addKnot(p, p - third, p + third, eString(tags[i]));
  }
  s->computeLength();
  eBezierSplineNode* node = new eBezierSplineNode;
  node->setName(eString(name));
  node->_splines.append(s);
  parent->attachChild(node, -1);
  return node;
}

class SplineBaseTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (Actor* actor : begun) actor->end();
    begun.clear();
    theGameFlowHooks = savedHooks;
    hero() = nullptr;
    scene = nullptr;
    eScene::setCurrent(previous);
  }
  // An actor named "runner" under parent, bound to the script, readied by
  // prepare and begun.
  Actor* runner(eGroup* parent, const char* script, const std::function<void(Actor*)>& prepare = {}) {
    return runner(parent, std::string(script), prepare);
  }
  Actor* runner(eGroup* parent, const std::string& script, const std::function<void(Actor*)>& prepare = {}) {
    Actor* actor = new Actor(eString("runner"), parent);
    if (prepare) prepare(actor);
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    begun.push_back(actor);
    return actor;
  }
  template <class T>
  static T* gadgetOf(Actor* actor) {
    return static_cast<T*>(actor->findGadget(&T::typeInfo));
  }
  static eSplineBase* followerOf(Actor* actor) { return gadgetOf<eSplineBase>(actor); }
  static Float* floatNamed(Actor* actor, const char* name) {
    for (const eRef<Gadget>& g : actor->_gadgets)
      if (g && g->_name.equalsText(name)) return eKindCast<Float>(g.get());
    return nullptr;
  }
  static int32_t tell(eObject* to, const char* name) {
    eRef<eMsg> m = new eMsg(eString(name));
    return to->handleMessage(m);
  }
  // A hero standing at the point (world and local alike).
  void placeHero(const ePoint3& at) {
    if (!hero()) {
      hero() = new eTransform(eString("hero"), scene);
      theGameFlowHooks.getHero = [] { return static_cast<eNode*>(hero()); };
    }
    hero()->_local.position = hero()->_world.position = at;
  }
  // One tick of the follower at time step dt; the actor's world transform
  // then follows its local one (nothing else moves the actor here).
  static void tick(Gadget* follower, float dt = 1) {
    Actor* actor = follower->_owner;
    actor->player()->_lastStep = dt;
    follower->update(*actor->player());
    actor->computeWorld();
  }

  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene = new eScene;
  eGameFlowHooks savedHooks = theGameFlowHooks;
  std::vector<Actor*> begun;

 private:
  static eTransform*& hero() {
    static eTransform* current = nullptr;
    return current;
  }
};
