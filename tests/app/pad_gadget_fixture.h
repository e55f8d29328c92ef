#pragma once
// A pad gadget on an actor in the application's scene: pad 0 written by
// hand, the events the actor receives and the messages the application and
// the in-game interface receive recorded, the scene's step at one frame.
#include <gtest/gtest.h>

#include <string>

#include "app/Application.h"
#include "app/GameServices.h"
#include "app/Pad.h"
#include "app/PadGadget.h"
#include "app/Profiler.h"
#include "app/WindowServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "jix/When.h"
#include "render/Observer.h"
#include "scene/Scene.h"
#include "tests/support/gl/GlWindow.h"

// Records the names of the messages it receives, each followed by a blank.
template <class Base>
class Recording : public Base {
 public:
  using Base::Base;
  int32_t handleMessage(eMsg* message) override {
    log += message->getName().c_str();
    log += " ";
    return -1;
  }
  std::string take() { return std::exchange(log, std::string()); }
  std::string log;
};

// Records the declarations: the kind letter and the name.
class Declarations : public eEnumMsg {
 public:
  void enumName(const char* n) override { add("N", n); }
  void enumStatus(const char* n, const eTypeInfo* t) override { add(t ? "S(f)" : "S", n); }
  void enumMessage(const char* n, const eTypeInfo*) override { add("M", n); }
  void enumEvent(const char* n, const eTypeInfo*) override { add("E", n); }
  void enumBoolField(const char* n, eBoolField, bool) override { add("B", n); }
  void enumFloatField(const char* n, eFloatField, float) override { add("F", n); }
  void enumStringField(const char* n, eStringField, const char*) override { add("T", n); }
  void enumBoolProp(const char* n, bool) override { add("b", n); }
  void add(const char* kind, const char* name) { text += std::string(kind) + ":" + name + " "; }
  std::string text;
};

class PadGadgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    setWindowHandle(eWindowHandle(0x400001));
    app = new Recording<eApplication>;
    app->createObserver();
    app->getObserver()->setAngles(0, 0);  // looking along +y
    app->_scene->_lastStep = 1;
    actor = new Recording<Actor>(eString("hero"), app->_scene);
    *getPad(0) = ePadDevice();
    clearReleaseLatches(kPadFaceButtons);
    resetProfiler();
  }
  void TearDown() override {
    pad = nullptr;
    delete app;
    setWindowHandle(eWindowHandle::none);
    eScene::setCurrent(previous);
    *getPad(0) = ePadDevice();
    clearReleaseLatches(kPadFaceButtons);
    resetProfiler();
    theGameFlowHooks.getHero = nullptr;
  }
  // A when-clause on a pad event in state.
  static void listen(State* state, const char* event) {
    state->_whens.append(new GadgetClassWhen(&ePadGadget::typeInfo, eString(event)));
  }
  static State* child(State* parent, const char* name) {
    State* s = new State(eString(name), nullptr);
    parent->addChild(s);
    return s;
  }
  // The gadget begins with root as its declaring state.
  template <class G = ePadGadget>
  G* begin() {
    G* g = new G;
    pad = g;
    g->begin(actor, root);
    return g;
  }
  void step(int32_t n = 1) {
    for (int32_t i = 0; i < n; ++i) pad->update(*app->_scene);
  }
  void hold(int32_t action, bool down = true) { getPad(0)->buttons[action] = down ? 0x80 : 0; }
  void stick(float x, float y) {
    getPad(0)->leftX = x;
    getPad(0)->leftY = y;
  }
  bool status(const char* name) { return pad->status(eString(name), nullptr); }
  int32_t send(const char* name) {
    eMsg message{eString(name)};
    return pad->handleMessage(&message);
  }

  eScene* previous = eScene::getCurrent();
  Recording<eApplication>* app = nullptr;
  Recording<Actor>* actor = nullptr;  // held by the scene
  eRef<State> root = new State(eString("root"), nullptr);
  eRef<ePadGadget> pad;
};
