#pragma once
// When-clauses (When): a state's reaction to a message its actor receives
// (message name, code, sameAs, match, fire, dump, printFilter; the record:
// name, code, filter; a code part that holds the clause is refused). The filter
// part (When::printFilter, match) decides which senders count; the base
// compares only the name. Filled by: WorldWhen and MeWhen (any sender),
// GadgetClassWhen (sender of the class or a derived one), GadgetInstanceWhen
// (the actor's own instance in a slot; "<null>" for an empty one),
// ActorClassWhen (an actor whose script is or extends the name),
// ActorInstanceWhen (the actor of the name).
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "jix/ExecContext.h"
#include "jix/Instruction.h"

class Actor;
class State;
class eMsg;

class When : public eRefCounter {
  E_DECLARE_CLASS(When);

 public:
  When() = default;
  explicit When(const eString& message, VoidInstruction* code = nullptr) : _message(message), _code(code) {}
  // Shares the name; the code is copied through the cloner.
  When(const When& source, eCloner& cloner);

  // "when <filter>.<message>", "{", the code at the same indent, "}"; a
  // clause without code has "{ }" after its first line.
  void dump(Actor* actor, std::ostream& os, int32_t indent);
  // Whether other is a clause of this one's class with the same message and
  // filter: a state takes one of each.
  virtual bool sameAs(When* other) = 0;
  // Equal for clauses that sameAs finds the same (class, message, filter),
  // so that a state's clauses can be hashed.
  size_t sameKey() const;
  // True when this clause takes the message (its name is the clause's).
  virtual bool match(eMsg* message, Actor* actor);
  // The filter part as written.
  virtual eString printFilter(Actor* actor) = 0;
  // Runs the code for state (a shift it asks for is carried out); a clause
  // without code says so. Either way the message counts as handled: 1.
  int32_t fire(eMsg* message, State* state, ExecContext& context);

  // The message name and the code; subclasses add their filter.
  void serialize(eArchive& ar) override;

  eString _message;
  eRef<VoidInstruction> _code;  // may be null

 protected:
  // The class and message name of sameAs.
  bool sameKind(When* other) const;
  // The filter part of sameKey.
  virtual size_t filterKey() const { return 0; }
};

// Takes the message from any sender. World and me clauses differ only in
// their text and in how the script verifier reads them.
class WorldWhen : public When {
  E_DECLARE_CLASS(WorldWhen);

 public:
  WorldWhen() = default;
  explicit WorldWhen(const eString& message, VoidInstruction* code = nullptr) : When(message, code) {}
  WorldWhen(const WorldWhen& source, eCloner& cloner) : When(source, cloner) {}

  eObject* clone(eCloner& cloner) override;
  bool sameAs(When* other) override { return sameKind(other); }
  // "world".
  eString printFilter(Actor* actor) override;
};

class MeWhen : public When {
  E_DECLARE_CLASS(MeWhen);

 public:
  MeWhen() = default;
  explicit MeWhen(const eString& message, VoidInstruction* code = nullptr) : When(message, code) {}
  MeWhen(const MeWhen& source, eCloner& cloner) : When(source, cloner) {}

  eObject* clone(eCloner& cloner) override;
  bool sameAs(When* other) override { return sameKind(other); }
  // "me".
  eString printFilter(Actor* actor) override;
};

// Takes the message from any gadget of the class or of a class derived from it.
class GadgetClassWhen : public When {
  E_DECLARE_CLASS(GadgetClassWhen);

 public:
  GadgetClassWhen() = default;
  GadgetClassWhen(const eTypeInfo* gadgetClass, const eString& message, VoidInstruction* code = nullptr)
      : When(message, code), _gadgetClass(gadgetClass) {}
  GadgetClassWhen(const GadgetClassWhen& source, eCloner& cloner)
      : When(source, cloner), _gadgetClass(source._gadgetClass) {}

  eObject* clone(eCloner& cloner) override;
  bool sameAs(When* other) override;
  size_t filterKey() const override;
  bool match(eMsg* message, Actor* actor) override;
  // The class's name.
  eString printFilter(Actor* actor) override;
  void serialize(eArchive& ar) override;

  const eTypeInfo* _gadgetClass = nullptr;
};

// Takes the message from the actor's own gadget instance in a slot.
class GadgetInstanceWhen : public When {
  E_DECLARE_CLASS(GadgetInstanceWhen);

 public:
  GadgetInstanceWhen() = default;
  GadgetInstanceWhen(int32_t slot, const eString& message, VoidInstruction* code = nullptr)
      : When(message, code), _slot(slot) {}
  GadgetInstanceWhen(const GadgetInstanceWhen& source, eCloner& cloner) : When(source, cloner), _slot(source._slot) {}

  eObject* clone(eCloner& cloner) override;
  bool sameAs(When* other) override;
  size_t filterKey() const override;
  // An empty slot never matches: no sender is null.
  bool match(eMsg* message, Actor* actor) override;
  // The instance's name, "<null>" for an empty slot.
  eString printFilter(Actor* actor) override;
  void serialize(eArchive& ar) override;

  int32_t _slot = -1;
};

// Takes the message from an actor whose script is, or extends, the script.
class ActorClassWhen : public When {
  E_DECLARE_CLASS(ActorClassWhen);

 public:
  ActorClassWhen() = default;
  ActorClassWhen(const eString& script, const eString& message, VoidInstruction* code = nullptr)
      : When(message, code), _script(script) {}
  ActorClassWhen(const ActorClassWhen& source, eCloner& cloner) : When(source, cloner), _script(source._script) {}

  eObject* clone(eCloner& cloner) override;
  bool sameAs(When* other) override;
  size_t filterKey() const override;
  bool match(eMsg* message, Actor* actor) override;
  // "<actor script>".
  eString printFilter(Actor* actor) override;
  void serialize(eArchive& ar) override;

  eString _script;
};

// Takes the message from the actor with the name.
class ActorInstanceWhen : public When {
  E_DECLARE_CLASS(ActorInstanceWhen);

 public:
  ActorInstanceWhen() = default;
  ActorInstanceWhen(const eString& actor, const eString& message, VoidInstruction* code = nullptr)
      : When(message, code), _actor(actor) {}
  ActorInstanceWhen(const ActorInstanceWhen& source, eCloner& cloner) : When(source, cloner), _actor(source._actor) {}

  eObject* clone(eCloner& cloner) override;
  bool sameAs(When* other) override;
  size_t filterKey() const override;
  bool match(eMsg* message, Actor* actor) override;
  // The name in double quotes.
  eString printFilter(Actor* actor) override;
  void serialize(eArchive& ar) override;

  eString _actor;
};
