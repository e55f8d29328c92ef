/*
 * Holds the behaviour of when-clauses. The base class matches by message name, runs its code on
 * fire, prints itself, and hashes class, message and filter into sameKey. Each subclass adds a
 * filter through match, sameAs, filterKey, printFilter and serialize. Every overriding match calls
 * When::match first and then tests the sender by class, by the actor's gadget slot, by script or
 * by actor name. serialize writes the message and code before the subclass's filter, so a load
 * reads them back in that order.
 */
#include "jix/When.h"

#include <functional>
#include <iostream>
#include <string_view>

#include "core/lang/Cloner.h"
#include "core/lang/Msg.h"
#include "jix/Actor.h"
#include "jix/CodeRecord.h"
#include "jix/State.h"

E_DEFINE_CLASS(When, "When", 0x0002200D, &eRefCounter::typeInfo, abstract, noHandler)
E_DEFINE_CLASS(WorldWhen, "WorldWhen", 0x0002204D, &When::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(MeWhen, "MeWhen", 0x0002204E, &When::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(GadgetClassWhen, "GadgetClassWhen", 0x0002201D, &When::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(GadgetInstanceWhen, "GadgetInstanceWhen", 0x0002205D, &When::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(ActorClassWhen, "ActorClassWhen", 0x0002202D, &When::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(ActorInstanceWhen, "ActorInstanceWhen", 0x0002203D, &When::typeInfo, zeroFilled, noHandler)

namespace {

// The sender as an actor; null when it is none.
Actor* senderActor(eMsg* message) { return message->_sender ? eKindCast<Actor>(message->_sender) : nullptr; }

}  // namespace

// The message text is copied; the code tree is copied through the cloner rather than shared.
When::When(const When& source, eCloner& cloner)
    : eRefCounter(source, cloner), _message(source._message), _code(cloner.cloneAs(source._code.get())) {}

void When::dump(Actor* actor, std::ostream& os, int32_t indent) {
  const eString blanks(' ', indent);
  os << blanks << "when " << printFilter(actor) << "." << _message << std::endl;
  if (!_code) {
    os << blanks << "{ }" << std::endl;
    return;
  }
  os << blanks << "{" << std::endl;
  // The body is printed at the clause's own indent, between braces written by this method.
  _code->dump(actor, os, indent);
  os << blanks << "}" << std::endl;
}

// The base ignores the actor and sender; only the message name decides.
bool When::match(eMsg* message, Actor*) { return message->_name == _message; }

namespace {

// Hashes the characters, so two strings with equal text give equal keys.
size_t textKey(const eString& text) { return std::hash<std::string_view>()(std::string_view(text.c_str(), size_t(text.length()))); }

}  // namespace

size_t When::sameKey() const {
  const size_t kind = std::hash<const void*>()(getTypeInfo()) ^ textKey(_message);
  // Combines class, message and filter: kind * 31 + filterKey. World and me clauses add 0, so
  // their class and message alone decide the key.
  return kind * 31 + filterKey();
}

bool When::sameKind(When* other) const {
  // other must be of this clause's class or one derived from it; the subclasses' static_casts
  // depend on this check coming first.
  return other && other->isKindOf(getTypeInfo()) && other->_message == _message;
}

int32_t When::fire(eMsg*, State* state, ExecContext& context) {
  if (_code) {
    // The code runs for the given state, and the message counts as handled even when there is no
    // code.
    state->runCode(_code, context);
  } else {
    std::cout << "when without code" << std::endl;
  }
  return 1;
}

void When::serialize(eArchive& ar) {
  ar.serializeString(_message);
  // The code goes through CodeRecord after the message name, in the order every subclass's
  // serialize relies on.
  CodeRecord(ar, this).part(_code);
}

// World and me

eObject* WorldWhen::clone(eCloner& cloner) { return new WorldWhen(*this, cloner); }
eString WorldWhen::printFilter(Actor*) { return eString("world"); }

eObject* MeWhen::clone(eCloner& cloner) { return new MeWhen(*this, cloner); }
eString MeWhen::printFilter(Actor*) { return eString("me"); }

// Gadget class

eObject* GadgetClassWhen::clone(eCloner& cloner) { return new GadgetClassWhen(*this, cloner); }

size_t GadgetClassWhen::filterKey() const { return std::hash<const void*>()(_gadgetClass); }

bool GadgetClassWhen::sameAs(When* other) {
  return sameKind(other) && static_cast<GadgetClassWhen*>(other)->_gadgetClass == _gadgetClass;
}

bool GadgetClassWhen::match(eMsg* message, Actor* actor) {
  // A message with no sender never matches; a sender of a derived class does.
  return When::match(message, actor) && message->_sender && message->_sender->isKindOf(_gadgetClass);
}

// A clause with no class prints "<null>".
eString GadgetClassWhen::printFilter(Actor*) { return eString(_gadgetClass ? _gadgetClass->name : "<null>"); }

void GadgetClassWhen::serialize(eArchive& ar) {
  When::serialize(ar);
  ar.serializeTypeInfo(_gadgetClass);
}

// Gadget instance

eObject* GadgetInstanceWhen::clone(eCloner& cloner) { return new GadgetInstanceWhen(*this, cloner); }

// The slot number itself is the key, so clauses on different slots get different filter parts.
size_t GadgetInstanceWhen::filterKey() const { return size_t(_slot); }

bool GadgetInstanceWhen::sameAs(When* other) {
  return sameKind(other) && static_cast<GadgetInstanceWhen*>(other)->_slot == _slot;
}

bool GadgetInstanceWhen::match(eMsg* message, Actor* actor) {
  // Without an actor there are no slots to look in, so the clause cannot match.
  if (!When::match(message, actor) || !actor) return false;
  const Gadget* instance = actor->gadgetAt(_slot);
  // An empty slot gives null and never equals a sender, because a message without a sender is
  // turned away too.
  return instance && message->_sender == instance;
}

eString GadgetInstanceWhen::printFilter(Actor* actor) {
  const Gadget* instance = actor ? actor->gadgetAt(_slot) : nullptr;
  return instance ? instance->_name : eString("<null>");
}

void GadgetInstanceWhen::serialize(eArchive& ar) {
  When::serialize(ar);
  CodeRecord(ar, this).slot(_slot);
}

// Actor class

eObject* ActorClassWhen::clone(eCloner& cloner) { return new ActorClassWhen(*this, cloner); }

size_t ActorClassWhen::filterKey() const { return textKey(_script); }

bool ActorClassWhen::sameAs(When* other) {
  return sameKind(other) && static_cast<ActorClassWhen*>(other)->_script == _script;
}

bool ActorClassWhen::match(eMsg* message, Actor* actor) {
  const Actor* sender = senderActor(message);
  // The sender must be an actor, and isScript decides whether its script counts as the clause's
  // script.
  return When::match(message, actor) && sender && sender->isScript(_script.c_str());
}

// For the script "door" this gives "<actor door>".
eString ActorClassWhen::printFilter(Actor*) { return "<actor " + _script + ">"; }

void ActorClassWhen::serialize(eArchive& ar) {
  When::serialize(ar);
  ar.serializeString(_script);
}

// Actor instance

eObject* ActorInstanceWhen::clone(eCloner& cloner) { return new ActorInstanceWhen(*this, cloner); }

size_t ActorInstanceWhen::filterKey() const { return textKey(_actor); }

bool ActorInstanceWhen::sameAs(When* other) {
  return sameKind(other) && static_cast<ActorInstanceWhen*>(other)->_actor == _actor;
}

bool ActorInstanceWhen::match(eMsg* message, Actor* actor) {
  const Actor* sender = senderActor(message);
  // Compares the sending actor's own name with the clause's name.
  return When::match(message, actor) && sender && sender->_name == _actor;
}

// For the name guard this gives "guard" with its double quotes.
eString ActorInstanceWhen::printFilter(Actor*) { return "\"" + _actor + "\""; }

void ActorInstanceWhen::serialize(eArchive& ar) {
  When::serialize(ar);
  ar.serializeString(_actor);
}
