#pragma once
// Shared by the thrown-object tests: the hero world of the hero tests with
// the game flow's hero answering the test's hero, a hero with a hand "reka"
// and an eObjectThrower "thrower", thrown objects (eFlyingObjectCtrl
// "flying") and throw targets (eFlyingTarget "target") as scripted actors,
// and actors that note what they hear with the frame. The hook is put back
// and the actors end before the world goes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "collision/CollisionMgr.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/FlyingObject.h"
#include "game/gadgets/FlyingTarget.h"
#include "game/gadgets/ObjectThrower.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "tests/game/support/hero_world.h"

// An actor that notes each message it hears as "name@frame", a float
// argument as "name=value@frame" and a point as "name(x,y,z)@frame".
class ThrowMailbox : public Actor {
 public:
  ThrowMailbox(const char* name, eGroup* parent, const int32_t* frame) : Actor(eString(name), parent), _frame(frame) {}
  int32_t handleMessage(eMsg* message) override {
    std::string entry = message->getName().c_str();
    char text[96] = "";
    if (const eFloatMsg* f = eKindCast<eFloatMsg>(message)) {
      std::snprintf(text, sizeof text, "=%g", double(f->_arg));
    } else if (const ePoint3Msg* p = eKindCast<ePoint3Msg>(message)) {
      std::snprintf(text, sizeof text, "(%g,%g,%g)", double(p->_arg.x), double(p->_arg.y), double(p->_arg.z));
    }
    heard.push_back(entry + text + "@" + std::to_string(*_frame));
    return Actor::handleMessage(message);
  }
  // What it heard whose names begin with one of the prefixes, joined by blanks.
  std::string joined(std::initializer_list<const char*> prefixes) const {
    std::string out;
    for (const std::string& entry : heard)
      for (const char* prefix : prefixes)
        if (entry.rfind(prefix, 0) == 0) {
          out += (out.empty() ? "" : " ") + entry;
          break;
        }
    return out;
  }
  std::vector<std::string> heard;

 private:
  const int32_t* _frame;
};

class ThrowTest : public HeroWorldTest {
 protected:
  static inline eNode* theThrowHero = nullptr;

  void SetUp() override {
    HeroWorldTest::SetUp();
    savedGetHero = theGameFlowHooks.getHero;
    theGameFlowHooks.getHero = [] { return theThrowHero; };
  }
  void TearDown() override {
    for (Actor* actor : actors) {
      actor->end();
      actor->detachFromParent();
    }
    actors.clear();
    HeroWorldTest::TearDown();
    theGameFlowHooks.getHero = savedGetHero;
    theThrowHero = nullptr;
  }

  // The hero at p with its thrower and the hand 40 ahead and 80 up; lines
  // go into the hero's script.
  void makeThrower(const std::string& lines = "", const ePoint3& p = ePoint3()) {
    makeHero("  gadget eObjectThrower thrower\n" + lines, p, false, [this](RecordingHero* h) {
      hand = new eTransform(eString("reka"), h);
      hand->_local.position = ePoint3(0, -40, 80);
    });
    theThrowHero = hero;
    thrower = static_cast<eObjectThrower*>(hero->findGadget(&eObjectThrower::typeInfo));
    ASSERT_NE(nullptr, thrower);
  }
  // Turns the hero about +z: 0 faces -y, -90 faces +x.
  void turnHero(float degrees) {
    const float half = degrees * 3.14159265f / 360;
    hero->_local.rotation = hero->_world.rotation = eQuat(0, 0, std::sin(half), std::cos(half));
  }
  // An actor at p bound to the script, begun as a level begins it.
  ThrowMailbox* makeActor(const char* name, const std::string& script, const ePoint3& p) {
    ThrowMailbox* actor = new ThrowMailbox(name, scene, &frame);
    actor->_local.position = actor->_world.position = p;
    actor->setInitialSRP(actor->_local);
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    actors.push_back(actor);
    scene->getCollisionMgr().processRequests();
    actor->reset(nullptr);
    actor->resumeAnimation();
    return actor;
  }
  // An actor whose script does nothing: it only listens.
  ThrowMailbox* makeListener(const char* name, const ePoint3& p) {
    return makeActor(name, "?actor Listener { default state Idle { } }", p);
  }
  // A thrown object at p whose box reaches 150 around it; lines go into its script.
  ThrowMailbox* makeBall(const ePoint3& p, const std::string& lines = "", const char* name = "ball") {
    return makeActor(name,
                     "?actor Ball {\n  prop misc.sphere.radius = 100\n  gadget eFlyingObjectCtrl flying\n" + lines +
                         "\n  default state Lying { }\n}\n",
                     p);
  }
  static eFlyingObjectCtrl* flyingOf(Actor* ball) {
    return static_cast<eFlyingObjectCtrl*>(ball->findGadget(&eFlyingObjectCtrl::typeInfo));
  }
  ThrowMailbox* makeTarget(const char* name, const ePoint3& p, const std::string& lines = "") {
    return makeActor(name, "?actor Target {\n  gadget eFlyingTarget target\n" + lines + "\n  default state Idle { }\n}\n",
                     p);
  }
  static eFlyingTarget* targetOf(Actor* actor) {
    return static_cast<eFlyingTarget*>(actor->findGadget(&eFlyingTarget::typeInfo));
  }
  // A message with an optional reference, as scripts and gadgets send it.
  static int32_t tell(eObject* to, const char* name, eRefCounter* argument = nullptr) {
    const eRef<eMsg> message = argument ? new eRefMsg(eString(name), argument) : new eMsg(eString(name));
    return to->handleMessage(message);
  }
  static int32_t tellFloat(eObject* to, const char* name, float value) {
    const eRef<eMsg> message = new eFloatMsg(eString(name), value);
    return to->handleMessage(message);
  }
  static int32_t tellPoint(eObject* to, const char* name, const ePoint3& value) {
    const eRef<eMsg> message = new ePoint3Msg(eString(name), value);
    return to->handleMessage(message);
  }

  eNode* (*savedGetHero)() = nullptr;
  std::vector<Actor*> actors;
  eTransform* hand = nullptr;
  eObjectThrower* thrower = nullptr;
};
