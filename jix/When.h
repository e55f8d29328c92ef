#pragma once
// When-clauses: a state's reaction to a message its actor receives. The
// filter part decides which senders count; the base compares only the name.
#include "core/lang/Object.h"
#include "core/lang/String.h"

class Actor;
class eMsg;

class When : public eRefCounter {
  E_DECLARE_CLASS(When);

 public:
  When() = default;
  explicit When(const eString& message) : _message(message) {}

  // True when this clause takes the message (its name is the clause's).
  virtual bool match(eMsg* message, Actor* actor);

  eString _message;
};

// Takes the message from any gadget of the class or of a class derived from it.
class GadgetClassWhen : public When {
  E_DECLARE_CLASS(GadgetClassWhen);

 public:
  GadgetClassWhen() = default;
  GadgetClassWhen(const eTypeInfo* gadgetClass, const eString& message)
      : When(message), _gadgetClass(gadgetClass) {}

  bool match(eMsg* message, Actor* actor) override;

  const eTypeInfo* _gadgetClass = nullptr;
};
