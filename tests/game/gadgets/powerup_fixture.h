#pragma once
// Shared by the power-up tests: a HUD node "UserInterfaceGadget" and a hero
// that note what they hear, the hero's ePowerUpManager, pickups made from a
// type name, and the manager's frames with the scene's step set. The game
// progress, the hero the game flow answers, the debug keys 'y', 'z' and 'X'
// and the overlay's text sink are put back after each test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "anim/Animate.h"
#include "app/GameServices.h"
#include "app/Profiler.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/PowerUp.h"
#include "game/gadgets/PowerUpManager.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "zib2/game/CameraHooks.h"
#include "zib2/game/LevelList.h"

// An actor that notes each message it hears, a float argument as
// "name=value", then lets its script have it.
class PowerUpListener : public Actor {
 public:
  using Actor::Actor;
  int32_t handleMessage(eMsg* message) override {
    std::string entry = message->getName().c_str();
    if (const float* value = refMsgFloat(message)) {
      char text[32];
      std::snprintf(text, sizeof text, "=%g", double(*value));
      entry += text;
    }
    heard.push_back(entry);
    return Actor::handleMessage(message);
  }
  // What it heard, joined by blanks; only the names in `only` when given.
  std::string joined(std::initializer_list<const char*> only = {}) const {
    std::string text;
    for (const std::string& entry : heard) {
      bool wanted = only.size() == 0;
      for (const char* name : only) wanted = wanted || entry.compare(0, entry.find('='), name) == 0;
      if (!wanted) continue;
      if (!text.empty()) text += ' ';
      text += entry;
    }
    return text;
  }
  std::vector<std::string> heard;
};

class PowerUpTest : public GadgetSceneTest {
 protected:
  static inline eNode* theTestHero = nullptr;
  static inline std::vector<std::string>* screenTexts = nullptr;

  void SetUp() override {
    GadgetSceneTest::SetUp();
    savedProgress = theGame;
    theGame = eLevelList();
    savedGetHero = theGameFlowHooks.getHero;
    theGameFlowHooks.getHero = [] { return theTestHero; };
    // A game application made here gives its hero a plain observer.
    savedCameraHooks = theCameraHooks;
    theCameraHooks = eCameraHooks();
    for (int k = 0; k < 3; ++k) {
      savedKeys[k] = getDebugKeyCount(kKeys[k]);
      setDebugKeyCount(kKeys[k], 0);
    }
    savedText = overlayText;
    screenTexts = &texts;
    overlayText = [](int32_t x, int32_t y, const char* text) {
      screenTexts->push_back(std::to_string(x) + "," + std::to_string(y) + ":" + text);
    };
    ui = new PowerUpListener(eString("UserInterfaceGadget"), scene);
  }
  void TearDown() override {
    GadgetSceneTest::TearDown();
    theTestHero = nullptr;
    theGameFlowHooks.getHero = savedGetHero;
    theCameraHooks = savedCameraHooks;
    theGame = savedProgress;
    for (int k = 0; k < 3; ++k) setDebugKeyCount(kKeys[k], savedKeys[k]);
    overlayText = savedText;
    screenTexts = nullptr;
  }

  // The hero with its manager "powerUps"; lines go into the actor's body.
  void makeHero(const std::string& lines = "") {
    hero = new PowerUpListener(eString("hero"), scene);
    theTestHero = hero;
    bindAndBegin(hero,
                 "?actor Hero {\n  gadget ePowerUpManager powerUps\n" + lines + "\n  default state Idle { }\n}\n");
    manager = gadgetOf<ePowerUpManager>(hero);
    ASSERT_NE(nullptr, manager);
  }
  // A pickup of the type name ("" leaves the property out).
  PowerUpListener* makePickup(const char* name, const std::string& type) {
    const std::string prop = type.empty() ? "" : "  prop powerUp.type = \"" + type + "\"\n";
    return makeListener(name, "?actor Pickup {\n  gadget ePowerUp powerUp\n" + prop + "  default state Idle { }\n}\n");
  }
  PowerUpListener* makeListener(const char* name, const std::string& script) {
    PowerUpListener* actor = new PowerUpListener(eString(name), scene);
    bindAndBegin(actor, script);
    return actor;
  }
  void bindAndBegin(Actor* actor, const std::string& script) {
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    ASSERT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    begun.push_back(actor);
  }
  // "touch" with the node, as the collision system sends it.
  static int32_t touch(Actor* pickup, eNode* by) {
    const eRef<eMsg> m = new eRefMsg(eString("touch"), by);
    return pickup->handleMessage(m);
  }
  static int32_t tell(eObject* target, const char* name, eRefCounter* argument = nullptr) {
    const eRef<eMsg> m = argument ? new eRefMsg(eString(name), argument) : new eMsg(eString(name));
    return target->handleMessage(m);
  }
  static int32_t tellInt(eObject* target, const char* name, int32_t value) {
    const eRef<eMsg> m = new eIntMsg(eString(name), value);
    return target->handleMessage(m);
  }
  bool ask(const char* status, float argument = 0) {
    const eRef<eFloat> boxed = new eFloat(argument);
    return manager->status(eString(status), boxed);
  }
  // n manager frames of dt, the scene's own step sceneStep.
  void frames(int32_t n, float dt = 1, float sceneStep = 1) {
    scene->_lastStep = sceneStep;
    player._lastStep = dt;
    for (int32_t i = 0; i < n; ++i) manager->update(player);
  }
  void forget() {
    ui->heard.clear();
    if (hero) hero->heard.clear();
  }
  static float starRecord() { return theGame.getPersistentFloat(ePowerUpManager::kStarRecordSlot); }

  static constexpr int kKeys[3] = {'y', 'z', 'X'};
  uint8_t savedKeys[3] = {};
  eLevelList savedProgress;
  eNode* (*savedGetHero)() = nullptr;
  eCameraHooks savedCameraHooks;
  void (*savedText)(int32_t, int32_t, const char*) = nullptr;
  std::vector<std::string> texts;
  PowerUpListener* ui = nullptr;
  PowerUpListener* hero = nullptr;
  ePowerUpManager* manager = nullptr;
  eAnimate player;
};
