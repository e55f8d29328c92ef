#pragma once
// Shared by the gameplay-gadget tests: a scene of their own made current,
// actors bound to small scripts and begun, and nodes that note the messages
// they are sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "scene/Cache.h"
#include "scene/Scene.h"

// A node that notes each message it is sent, with the sender.
class MailboxNode : public eNode {
 public:
  MailboxNode(const char* name, eGroup* parent) : eNode(eString(name), parent) {}
  int32_t handleMessage(eMsg* message) override {
    mail.push_back({message->getName().c_str(), message->_sender});
    return eNode::handleMessage(message);
  }
  struct Mail {
    std::string name;
    eObject* sender;
  };
  std::vector<Mail> mail;
};

class GadgetSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { scene = new eScene; }
  void TearDown() override {
    for (Actor* actor : begun) actor->end();
    begun.clear();
    scene = nullptr;
    Cache::clear();
    eScene::setCurrent(previous);
  }
  // An actor named name under parent (the scene when null), bound to the
  // script and begun; it ends before the scene goes.
  Actor* makeActor(const char* name, const std::string& script, eGroup* parent = nullptr) {
    Actor* actor = new Actor(eString(name), parent ? parent : scene.get());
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

  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene;
  std::vector<Actor*> begun;
};
