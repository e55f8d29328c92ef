#pragma once
// Shared by the egg and bullet tests: the thrown-object setting with a flying
// thrower "$hero" (a bone "wing", an egg pool "eggs" of a cached actor
// "egg.ar", an eMultiTargetThrower "thrower"), targets, and gadgets driven one
// frame at a time without a script. The application is taken away while a
// test runs, so that the thrower aims with its own axes.
#include <gtest/gtest.h>

#include <string>

#include "anim/Animate.h"
#include "app/Application.h"
#include "game/gadgets/EggTarget.h"
#include "game/gadgets/EggsFactory.h"
#include "game/gadgets/FlyingEgg.h"
#include "game/gadgets/MultiTargetThrower.h"
#include "game/gadgets/WaterBullet.h"
#include "scene/Cache.h"
#include "tests/game/gadgets/throw_fixture.h"

class EggTest : public ThrowTest {
 protected:
  void SetUp() override {
    ThrowTest::SetUp();
    savedApplication = theApplication;
    theApplication = nullptr;
  }
  void TearDown() override {
    ThrowTest::TearDown();
    theApplication = savedApplication;
    Cache::clear();
  }

  // The pool's model under "egg.ar": an actor "egg" bound to the script, not begun.
  static void cacheEggModel(const std::string& lines = "  gadget eFlyingEgg egg\n") {
    eRef<Actor> model = new Actor(eString("egg"), nullptr);
    eRef<eRefCounter> compiled = compileScript(("?actor Egg {\n" + lines + "  default state Ride { }\n}\n").c_str());
    model->bindScript(eKindCast<Namespace>(compiled.get()));
    Cache::add(eString("egg.ar"), model, loadEggActor);
  }
  // The flying thrower "$hero" at p facing -y; lines go into its script,
  // eggLines into the eggs'.
  ThrowMailbox* makeEggThrower(const std::string& lines = "", const ePoint3& p = ePoint3(0, 0, 500),
                               const std::string& eggLines = "  gadget eFlyingEgg egg\n") {
    cacheEggModel(eggLines);
    ThrowMailbox* actor = new ThrowMailbox("$hero", scene, &frame);
    actor->_local.position = actor->_world.position = p;
    actor->setInitialSRP(actor->_local);
    wing = new eTransform(eString("wing"), actor);
    wing->_local.position = ePoint3(0, 0, -50);
    eRef<eRefCounter> compiled = compileScript(
        ("?actor EggHero {\n  gadget eEggsFactory eggs\n  gadget eMultiTargetThrower thrower\n"
         "  prop eggs.meshName = \"egg.ar\"\n  prop thrower.linkBoneName = \"wing\"\n" +
         lines + "\n  default state Fly { }\n}\n")
            .c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    actors.push_back(actor);
    scene->getCollisionMgr().processRequests();
    actor->reset(nullptr);
    actor->resumeAnimation();
    eggHero = actor;
    factory = static_cast<eEggsFactory*>(actor->findGadget(&eEggsFactory::typeInfo));
    multi = static_cast<eMultiTargetThrower*>(actor->findGadget(&eMultiTargetThrower::typeInfo));
    return actor;
  }
  // A target at p, enabled with the thrower.
  ThrowMailbox* makeEggTarget(const char* name, const ePoint3& p) {
    ThrowMailbox* actor = makeActor(name, "?actor EggAim {\n  gadget eEggTarget aim\n  default state Idle { }\n}\n", p);
    tell(actor, "setEnabled");
    return actor;
  }
  static eEggTarget* eggTargetOf(Actor* actor) {
    return static_cast<eEggTarget*>(actor->findGadget(&eEggTarget::typeInfo));
  }
  // One frame of dt for a gadget with no script around it.
  static void eggFrame(Gadget* gadget, float dt = 1) {
    eAnimate player;
    player._lastStep = dt;
    gadget->update(player);
  }

  eApplication* savedApplication = nullptr;
  ThrowMailbox* eggHero = nullptr;
  eTransform* wing = nullptr;
  eEggsFactory* factory = nullptr;
  eMultiTargetThrower* multi = nullptr;
};
