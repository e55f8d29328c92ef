#pragma once
// When-clauses: a state's reaction to a message its actor receives. The
// filter part decides which senders count; the base compares only the name.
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

  // "when <filter>.<message>", "{", the code at the same indent, "}".
  void dump(Actor* actor, std::ostream& os, int32_t indent);
  // True when this clause takes the message (its name is the clause's).
  virtual bool match(eMsg* message, Actor* actor);
  // The filter part as written.
  virtual eString printFilter(Actor* actor) = 0;
  // Runs the code for state (a shift it asks for is carried out); a clause
  // without code says so. Either way the message counts as handled: 1.
  int32_t fire(eMsg* message, State* state, ExecContext& context);

  eString _message;
  eRef<VoidInstruction> _code;  // may be null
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
  bool match(eMsg* message, Actor* actor) override;
  // The class's name.
  eString printFilter(Actor* actor) override;

  const eTypeInfo* _gadgetClass = nullptr;
};
