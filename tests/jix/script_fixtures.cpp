/*
 * Registers the test gadget classes and defines their message handlers, overrides and the helpers
 * that build scripts by hand. Spy and Probe append what happens to them to static strings that
 * tests clear and compare; Teller keeps its own per-instance record. declare and declareClass add
 * gadget declarations to a state, and declare also places an instance in the actor's slot. child,
 * prop and setPath shape the state tree, its prop lines and an actor's active path.
 */
#include "script_fixtures.h"

#include "core/lang/TypedMsg.h"

E_DEFINE_CLASS(Probe, "Probe", 0x7E5A0001, &Gadget::typeInfo, plain, Probe::dispatcher)
E_DEFINE_CLASS(Pinger, "Pinger", 0x7E5A0002, &Probe::typeInfo, plain, Pinger::dispatcher)
E_DEFINE_CLASS(Other, "Other", 0x7E5A0003, &Gadget::typeInfo, plain, noHandler)
E_DEFINE_CLASS(Spy, "Spy", 0x7E5A0004, &Gadget::typeInfo, plain, Spy::dispatcher)
E_DEFINE_CLASS(Solo, "Solo", 0x7E5A0005, &Gadget::typeInfo, plain, noHandler)
E_DEFINE_CLASS(Abstract, "Abstract", 0x7E5A0006, &Gadget::typeInfo, abstract, noHandler)
E_DEFINE_CLASS(Teller, "Teller", 0x7E5A0007, &Gadget::typeInfo, plain, Teller::dispatcher)

std::string Probe::begun;

std::string Spy::log;

namespace {

// Formats one Spy log entry; for example, at(spy, "apply", root) gives "apply:spy@root ".
std::string at(const Gadget* g, const char* what, const State* s) {
  return std::string(what) + ":" + g->_name.c_str() + "@" + s->_name.c_str() + " ";
}

}  // namespace

int32_t Spy::dispatcher(eObject* object, eMsg* message) {
  Spy* self = static_cast<Spy*>(object);
  // A message sent with no object skips both branches and goes to noHandler.
  if (self && message->is("propChanged")) {
    self->lastArgument = static_cast<eRefMsg*>(message)->_arg;
    log += std::string("prop:") + self->_name.c_str() + " ";
    return 1;
  }
  if (self && message->is("ask")) {
    log += std::string("ask:") + self->_name.c_str() + " ";
    // With answers unset, the ask is still logged and is then left to noHandler.
    if (self->answers) return self->answer;
  }
  return noHandler(object, message);
}

void Spy::applyProperties(State* state) { log += at(this, "apply", state); }

void Spy::leaveState(State* state) { log += at(this, "leave", state); }

void Spy::shiftParam(State* from, State* to, eObject* parameter) {
  lastArgument = parameter;
  log += std::string("param:") + _name.c_str() + ":" + from->_name.c_str() + ">" + to->_name.c_str() + " ";
}

void Spy::update(eAnimate& player) {
  lastStep = player._lastStep;
  log += std::string("update:") + _name.c_str() + " ";
  if (onUpdate) onUpdate();
}

int32_t Probe::dispatcher(eObject* object, eMsg* message) {
  // Declares "probe" when asked to enumerate, then answers "probe" with 1.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumMessage("probe", nullptr);
  if (message->is("probe")) return 1;
  // A traverse is counted and its sender kept, but it is still passed on to noHandler instead of
  // returning 1.
  if (message->is("traverse") && object) {
    Probe* self = static_cast<Probe*>(object);
    ++self->traverses;
    self->lastSender = message->_sender;
  }
  return noHandler(object, message);
}

bool Probe::status(const eString& name, eObject* argument) {
  if (name.equalsText("isProbe")) return true;
  return Gadget::status(name, argument);
}

void Probe::update(eAnimate& player) { lastStep = player._lastStep; }

void Probe::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  ++begins;
  begun += std::string(_name.c_str()) + " ";
}

void Probe::end(Actor* actor, State* state) {
  Gadget::end(actor, state);
  ++ends;
}

int32_t Pinger::dispatcher(eObject* object, eMsg* message) {
  // Adds "ping" before delegating, so Probe's enumeration follows and both messages are declared.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumMessage("ping", nullptr);
  if (message->is("ping")) return 1;
  return Probe::dispatcher(object, message);
}

int32_t Teller::dispatcher(eObject* object, eMsg* message) {
  Teller* self = static_cast<Teller*>(object);
  // From here on, every message is handled and returns 1. The argument is taken only from an
  // eRefMsg, and its class name is logged, or nothing when there is no argument.
  if (!self) return noHandler(object, message);
  eRefMsg* withArgument = eKindCast<eRefMsg>(message);
  self->lastArgument = withArgument ? withArgument->_arg.get() : nullptr;
  self->lastSender = message->_sender;
  self->heard += std::string(message->_name.c_str()) + "(" +
                 (self->lastArgument ? self->lastArgument->getTypeInfo()->name : "") + ") ";
  return 1;
}

bool Teller::status(const eString& name, eObject* argument) {
  // Other statuses go to Gadget. Only "isOn" is counted and records its argument.
  if (!name.equalsText("isOn")) return Gadget::status(name, argument);
  ++asked;
  lastArgument = argument;
  return on;
}

void declare(State* state, Actor* actor, int32_t slot, Gadget* instance, const char* name) {
  GadgetDecl decl;
  decl.name = eString(name);
  decl.type = instance->getTypeInfo();
  decl.slot = slot;
  state->_gadgets.append(decl);
  instance->setName(eString(name));
  // Grows the slot list with null refs up to slot, so the index below exists; for example, an
  // empty list with slot 1 gets two entries. A slot that is already present is overwritten.
  if (actor->_gadgets.count <= slot) actor->_gadgets.appendRepeated(eRef<Gadget>(), slot + 1 - actor->_gadgets.count);
  actor->_gadgets[slot] = instance;
}

void declareClass(State* state, int32_t slot, const eTypeInfo* type, const char* name) {
  GadgetDecl decl;
  decl.name = eString(name);
  decl.type = type;
  decl.slot = slot;
  state->_gadgets.append(decl);
}

State* child(State* parent, const char* name) {
  State* s = new State(eString(name), nullptr);
  parent->addChild(s);
  // Depth is set by hand as one more than the parent's.
  s->_depth = parent->_depth + 1;
  return s;
}

void prop(State* state, const char* section, const char* key, const char* text) {
  // The StringProperty is created here and handed to setStringProperty under section.
  state->setStringProperty(eString(section), new StringProperty(eString(key), eString(text)));
}

void setPath(Actor* actor, std::initializer_list<State*> path) {
  // Resets the path, then fills it in the given order, root first.
  actor->_activePath.count = 0;
  for (State* s : path) actor->_activePath.states[actor->_activePath.count++] = s;
}
