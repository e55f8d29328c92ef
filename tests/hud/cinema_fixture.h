#pragma once
// Cinema mode in a scene with an overlay (holding one other child) and a HUD
// actor "UserInterfaceGadget" that notes the messages it is sent. The scene's
// step is 1 tick; the gadgets' post-update runs by hand. The shared count of
// active cinema modes and the current scene are put back afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/CinemaMode.h"
#include "hud/Ortho2D.h"
#include "jix/Actor.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

// Notes the names of the messages it is sent.
class CinemaHUD : public Actor {
 public:
  using Actor::Actor;
  int32_t handleMessage(eMsg* message) override {
    heard.push_back(message->getName().c_str());
    return 1;
  }
  std::vector<std::string> heard;
};

class CinemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCount = eCinemaMode::_ActiveCount;
    eCinemaMode::_ActiveCount = 0;
    overlay->setName(eString("OrthoNode"));
    overlay->attachTo(scene, -1);
    other->attachTo(overlay, -1);
    owner->_scriptName = eString("cutscene.def");
    scene->_lastStep = 1;
    cinema->setName(eString("cinema"));
  }
  void TearDown() override {
    for (eCinemaMode* c : {cinema.get(), second.get()})
      if (c && c->_owner) c->end(owner, nullptr);
    eCinemaMode::_ActiveCount = savedCount;
  }

  static int32_t tell(eCinemaMode* c, const char* name) {
    eMsg m{eString(name)};
    return c->handleMessage(&m);
  }
  // n scene updates' worth of curtain moves.
  static void ticks(eCinemaMode* c, int32_t n) {
    for (int32_t i = 0; i < n; ++i) c->postUpdate();
  }
  static bool enabled(eNode* node) { return node->_flags & NF_ENABLED; }
  static bool anyActive(eCinemaMode* c) { return c->status(eString("isAnyActive"), nullptr); }

  int32_t savedCount = 0;
  eKeepCurrentScene keepScene;
  eRef<eScene> scene = new eScene;
  eRef<eOrtho2D> overlay = new eOrtho2D;
  eRef<eTransform> other = new eTransform(eString("other"), nullptr);
  eRef<CinemaHUD> hud = new CinemaHUD(eString("UserInterfaceGadget"), scene);
  eRef<Actor> owner = new Actor(eString("director"), scene);
  eRef<eCinemaMode> cinema = new eCinemaMode;
  eRef<eCinemaMode> second = new eCinemaMode;
};
