#pragma once
// The queue of delayed executions of one scene (eEventSys), ordered by due time
// in a binary min-heap; the scene advances it first in every update. An entry
// whose executable or sender died is marked dead by
// cancelExecutable/cancelSender, which AfterInstruction, eActionTable and Actor
// call as they die, and dropped unrun in its place; a reset count tells an
// update whether the entry it ran is still the top.
#include "core/lang/Object.h"
#include "core/lang/TArray.h"
#include "jix/Action.h"

// One queue entry of the event system; its own action fields stay unused.
// An entry whose executable or sender died is dead: it keeps its place in
// the heap and is dropped unrun when it comes due.
struct eLatentAction : eAction {
  float due = 0;
  eObject* sender = nullptr;        // not owned
  eExecable* executable = nullptr;  // not owned; null once dead
};

template <>
struct eRelocatable<eLatentAction> : std::true_type {};

class eEventSys : public eObject {
  E_DECLARE_CLASS(eEventSys);

 public:
  typedef eLatentAction LatentAction;

  static int32_t dispatcher(eObject* object, eMsg* message);

  eEventSys();
  eEventSys(const eEventSys&) = delete;
  eEventSys& operator=(const eEventSys&) = delete;
  ~eEventSys() override;

  // Runs at once for a delay of 0 or less (NaN included), else queues with
  // due time clock + delay.
  void schedule(eExecable* executable, eObject* sender, float delay);
  // Advances the clock and runs, in heap order, every entry due before it.
  void update(float dt);
  void reset();

  // Marks dead the entries of every event system that would run the
  // executable, or run anything for the sender: the owners of queued work
  // call these as they die (after instructions, action tables, actors).
  static void cancelExecutable(const eExecable* executable);
  static void cancelSender(const eObject* sender);

  float clock() const { return _clock; }
  int32_t pending() const { return _queue.count; }

 private:
  void put(const LatentAction& entry);
  // Removes the top entry.
  void get();
  void swapEntries(int32_t a, int32_t b);

  float _clock = 0;
  TArray<LatentAction> _queue;  // heap position p lives at element p - 1
  // Counts the resets: an update knows whether the entry it ran is still there.
  uint32_t _resets = 0;
  // Every live event system, for the cancels.
  eEventSys* _next = nullptr;
  static eEventSys* s_first;
};
