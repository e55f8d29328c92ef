#pragma once
// Gadget classes and hand-built scripts for the script system's tests.
#include <functional>
#include <string>

#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"
#include "jix/Instruction.h"
#include "jix/State.h"

// A gadget that answers "probe" and declares it; its update notes the step.
// Begins are also noted, in order, in one shared log.
class Probe : public Gadget {
  E_DECLARE_CLASS(Probe);

 public:
  static std::string begun;
  static int32_t dispatcher(eObject* object, eMsg* message);
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  void restart() override { ++restarts; }
  void keepOverRestart() override { ++keeps; }

  float lastStep = 0;
  int32_t begins = 0;
  int32_t ends = 0;
  int32_t restarts = 0;
  int32_t keeps = 0;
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

// A class with one instance for every actor: its copy is itself.
class Solo : public Gadget {
  E_DECLARE_CLASS(Solo);

 public:
  eObject* clone(eCloner&) override { return this; }
};

// A gadget class whose factory makes nothing.
class Abstract : public Gadget {
  E_DECLARE_CLASS(Abstract);
};

// Writes what the state machine tells it into one shared log, "what:name@state":
// applyProperties "apply", leaveState "leave", update "update", shiftParam
// "param", "propChanged" "prop"; "ask" is logged and answered (with answer)
// when answers is set. Its stored properties are members named by field tokens.
class Spy : public Gadget {
  E_DECLARE_CLASS(Spy);

 public:
  static std::string log;
  static int32_t dispatcher(eObject* object, eMsg* message);
  void applyProperties(State* state) override;
  void leaveState(State* state) override;
  void shiftParam(State* from, State* to, eObject* parameter) override;
  void update(eAnimate& player) override;

  bool answers = false;
  int32_t answer = 1;
  float lastStep = 0;
  std::function<void()> onUpdate;  // runs after the update is logged
  eObject* lastArgument = nullptr;
  bool _flag = false;
  float _speed = 0;
  int32_t _count = 0;
  eString _label;
  Gadget* _partner = nullptr;
  eNode* _target = nullptr;
};

// Answers the status "isOn" with on, counting the questions; notes each
// message it gets as "name(argument class) " with the last argument and sender.
class Teller : public Gadget {
  E_DECLARE_CLASS(Teller);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);
  bool status(const eString& name, eObject* argument) override;

  bool on = false;
  int32_t asked = 0;
  std::string heard;
  eObject* lastArgument = nullptr;
  eObject* lastSender = nullptr;
};

// A statement that logs its text and, with a target, asks for its shift.
class TestCode : public VoidInstruction {
 public:
  explicit TestCode(const char* text, State* target = nullptr, State* scope = nullptr) : _text(text) {
    _request.target = target;
    _request.scope = scope;
  }
  ShiftRequest* execute(ExecContext&) override {
    Spy::log += _text + " ";
    return _request.target ? &_request : nullptr;
  }
  eString print(Actor*) override { return eString(_text.c_str()); }

  std::string _text;
  ShiftRequest _request;
};

// Declares a gadget of the instance's class in state, with the instance in
// the actor's slot.
void declare(State* state, Actor* actor, int32_t slot, Gadget* instance, const char* name = "g");
// Declares a gadget of the class in state, for slot, without any instance.
void declareClass(State* state, int32_t slot, const eTypeInfo* type, const char* name);
// A new child state of parent, one level deeper.
State* child(State* parent, const char* name);
// A prop line "section.key = text" in state.
void prop(State* state, const char* section, const char* key, const char* text);
// Makes path (root first) the actor's active path.
void setPath(Actor* actor, std::initializer_list<State*> path);
