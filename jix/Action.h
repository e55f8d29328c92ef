#pragma once
// Stored message sends: an action (eAction) names a target, a message and an
// optional argument and is fired now or after a delay; a table (eActionTable)
// fires several together.
//
// eExecable — anything the event system runs later (its owner cancels what is
// queued as it dies: eEventSys::cancelExecutable, cancelSender). Filled by:
// eAction, AfterInstruction.
#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

// Anything the event system can run later.
class eExecable {
 public:
  virtual void execute(eObject* sender) = 0;

 protected:
  ~eExecable() = default;
};

class eAction : public eExecable {
 public:
  eAction() = default;
  eAction(eRefCounter* target, const eString& message, eRefCounter* argument, float delay, bool once);
  eAction(const eAction& other) = default;
  eAction& operator=(const eAction& other) = default;
  // Target and argument become the cloner's copies.
  eAction(const eAction& source, eCloner& cloner);
  virtual ~eAction() = default;

  // Sends the message (an object message when there is an argument) from
  // sender to the target; nothing without a target.
  void execute(eObject* sender) override;
  // Queues the action in the current scene's event system; a once-action is
  // disabled as it is fired.
  void schedule(eObject* sender, eObject* subject);
  void serialize(eArchive& ar);

  eRef<eRefCounter> _target;
  eString _message;
  eRef<eRefCounter> _argument;
  float _delay = 0;
  bool _once = false;
  bool _enabled = true;
  eString _targetName;  // names the target while the reference is empty
};

template <>
struct eRelocatable<eAction> : std::true_type {};

class eActionTable : public eRefCounter {
  E_DECLARE_CLASS(eActionTable);

 public:
  eActionTable() = default;
  eActionTable(const eActionTable& source, eCloner& cloner);
  // Its actions still queued will not run.
  ~eActionTable() override;

  void serialize(eArchive& ar) override;
  virtual void reset();

  int32_t add(const eAction& action);
  int32_t add(eRefCounter* target, const eString& message, eRefCounter* argument, float delay, bool once);
  // Schedules every action present when the fire starts.
  void fire(eObject* sender, eObject* subject);

  TArray<eAction> _actions;
};
