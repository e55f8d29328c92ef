#pragma once
// Gadget classes and hand-built scripts for the script system's tests.
#include <string>

#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"
#include "jix/State.h"

// A gadget that answers "probe" and declares it; its update notes the step.
class Probe : public Gadget {
  E_DECLARE_CLASS(Probe);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  void restart() override { ++restarts; }

  float lastStep = 0;
  int32_t restarts = 0;
  int32_t traverses = 0;
  eObject* lastSender = nullptr;
};

// Derives from Probe and adds "ping" in front of it.
class Pinger : public Probe {
  E_DECLARE_CLASS(Pinger);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);
};

// Another class, unrelated to Probe.
class Other : public Gadget {
  E_DECLARE_CLASS(Other);
};

// Declares a gadget of the instance's class in state, with the instance in
// the actor's slot.
void declare(State* state, Actor* actor, int32_t slot, Gadget* instance, const char* name = "g");
// A new child state of parent.
State* child(State* parent, const char* name);
// A prop line "section.key = text" in state.
void prop(State* state, const char* section, const char* key, const char* text);
// Makes path (root first) the actor's active path.
void setPath(Actor* actor, std::initializer_list<State*> path);
