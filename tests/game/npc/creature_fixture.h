#pragma once
// Creatures that turn or fly without a path: the neck controller, the lunge,
// butterflies and jaws. Gadgets are begun by hand on a bare state whose prop
// sections the test writes, or through a small script; the clock of an
// actor is run by hand, one tick at a time. The shared random generator is
// put back after each test.
#include <gtest/gtest.h>

#include <string>

#include "anim/Track.h"
#include "core/lang/Ref.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Gadget.h"
#include "jix/Namespace.h"
#include "jix/Property.h"
#include "jix/State.h"
#include "scene/Transform.h"
#include "tests/game/npc/animctrl_fixture.h"

class CreatureSceneTest : public AnimCtrlSceneTest {
 protected:
  void SetUp() override {
    AnimCtrlSceneTest::SetUp();
    savedSeed = g_randomSeed;
  }
  void TearDown() override {
    g_randomSeed = savedSeed;
    AnimCtrlSceneTest::TearDown();
  }
  // key = text in the bare state's prop section of the gadget `section`.
  void prop(const char* section, const char* key, const char* text) {
    state->setStringProperty(eString(section), new StringProperty(eString(key), eString(text)));
  }
  // An actor under parent (the map when null) at `at`, with the tracks
  // "rest", "fly" and "sit" and a bone "neck" 50 above its origin; no script.
  Actor* makeCreature(const char* name, const ePoint3& at, eGroup* parent = nullptr) {
    Actor* actor = new Actor(eString(name), parent ? parent : map);
    actor->setFlag(NF_SRP_INHERITANCE);
    actor->_local.position = at;
    // Where reset puts it when a script enters its default states.
    eSRP initial = eSRP::identity();
    initial.position = at;
    actor->setInitialSRP(initial);
    actor->addTrack(new eTrack(eString("rest"), 0, 10, LT_REPEAT));
    actor->addTrack(new eTrack(eString("fly"), 10, 20, LT_REPEAT));
    actor->addTrack(new eTrack(eString("sit"), 20, 30, LT_REPEAT));
    eTransform* neck = new eTransform(eString("neck"), actor);
    neck->_local.position = ePoint3(0, 0, 50);
    settle(actor);
    return actor;
  }
  // The actor bound to the script and begun in its default states.
  Actor* bindCreature(Actor* actor, const std::string& script) {
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    actor->reset(nullptr);
    settle(actor);
    begun.push_back(actor);
    return actor;
  }
  // One tick of step on the actor's own clock: the clock first, then the
  // gadget, then the actor's world.
  static void clockTick(Actor* actor, Gadget* gadget, float step = 1) {
    actor->_lastStep = step;
    actor->_time += step;
    gadget->update(*actor);
    settle(actor);
  }
  // The world transforms of the actor and its bone "neck".
  static void settle(Actor* actor) {
    actor->computeWorld();
    if (eTransform* neck = eKindCast<eTransform>(actor->findNodeByName(eString("neck")))) neck->computeWorld();
  }
  template <class G>
  static eRef<G> named(const char* name) {
    eRef<G> g = new G;
    g->setName(eString(name));
    return g;
  }

  eRef<State> state = new State(eString("creature"), nullptr);
  uint32_t savedSeed = 0;
};
