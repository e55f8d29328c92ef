/*
 * Keeps each scene's queue of delayed executions as a binary min-heap ordered by due time, and
 * links every live instance into a static list so the static cancels can reach every queue.
 * schedule either runs an executable at once or puts an entry; update advances the clock, runs the
 * due entries from the top and removes each with get. A reset clears the queue and bumps a
 * counter, which tells a running update that the entry it just ran is already gone.
 */
#include "jix/EventSys.h"

#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"

E_DEFINE_CLASS(eEventSys, "eEventSys", 0xE7E42595, &eObject::typeInfo, zeroFilled, eEventSys::dispatcher)

int32_t eEventSys::dispatcher(eObject* object, eMsg* m) {
  // Claims the "-noeslog" option by answering 1; every other message goes to noHandler.
  if (m->is("parseOption")) {
    eRefMsg* rm = eKindCast<eRefMsg>(m);
    eString2* option = rm ? eKindCast<eString2>(rm->_arg.get()) : nullptr;
    if (option && option->_value.equalsText("-noeslog")) return 1;
  }
  return noHandler(object, m);
}

eEventSys* eEventSys::s_first = nullptr;

// Each new instance becomes the head of the list, so the destructor's walk always finds it.
eEventSys::eEventSys() : _next(s_first) { s_first = this; }

eEventSys::~eEventSys() {
  // Walks the links rather than the nodes, so unlinking the head and unlinking an inner node take
  // the same step.
  eEventSys** link = &s_first;
  while (*link != this) link = &(*link)->_next;
  *link = _next;
  _queue.clear();
}

void eEventSys::cancelExecutable(const eExecable* executable) {
  for (eEventSys* es = s_first; es; es = es->_next)
    for (LatentAction& entry : es->_queue)
      if (entry.executable == executable) entry.executable = nullptr;
}

// Clearing the executable is enough to mark the entry dead, since update only tests the
// executable.
void eEventSys::cancelSender(const eObject* sender) {
  for (eEventSys* es = s_first; es; es = es->_next)
    for (LatentAction& entry : es->_queue)
      if (entry.sender == sender) entry.executable = nullptr;
}

void eEventSys::schedule(eExecable* executable, eObject* sender, float delay) {
  // The negated test also sends a NaN delay down the immediate path.
  if (!(delay > 0)) {
    executable->execute(sender);
    return;
  }
  LatentAction entry;
  entry.due = _clock + delay;
  entry.sender = sender;
  entry.executable = executable;
  put(entry);
}

void eEventSys::update(float dt) {
  _clock += dt;
  while (_queue.count > 0) {
    const LatentAction& top = _queue[0];
    // The test is strict: an entry due at 1 is still waiting after update(1) from clock 0, and
    // runs on the next update.
    if (!(top.due < _clock)) break;
    if (eExecable* executable = top.executable) {
      const uint32_t resets = _resets;
      // The execution may schedule more: the array may move.
      executable->execute(top.sender);
      // A reset inside it (a scene reset from a delivered message) removed
      // this entry with all others; what it scheduled since then stays.
      if (_resets != resets) continue;
    }
    // Entries scheduled during the execution come due later, so the entry
    // that ran is still the top.
    get();
  }
}

void eEventSys::reset() {
  ++_resets;
  _clock = 0;
  _queue.clear();
}

void eEventSys::swapEntries(int32_t a, int32_t b) {
  // Swaps bytewise, which the relocatable trait declared for the entry allows.
  alignas(LatentAction) unsigned char tmp[sizeof(LatentAction)];
  std::memcpy(tmp, static_cast<void*>(&_queue[a]), sizeof(LatentAction));
  std::memcpy(static_cast<void*>(&_queue[a]), static_cast<const void*>(&_queue[b]), sizeof(LatentAction));
  std::memcpy(static_cast<void*>(&_queue[b]), tmp, sizeof(LatentAction));
}

void eEventSys::put(const LatentAction& entry) {
  // Sifts the new entry up while it is strictly earlier than its parent; with 3 entries, p = 3
  // compares element 2 with element 0.
  _queue.append(entry);
  // Positions count from 1: p lives at element p - 1.
  for (int32_t p = _queue.count; p != 1 && _queue[p - 1].due < _queue[p / 2 - 1].due; p /= 2)
    swapEntries(p - 1, p / 2 - 1);
}

// Moves the last entry to the top, drops the old top, then sifts down from position 1.
void eEventSys::get() {
  const int32_t last = _queue.count - 1;
  if (last > 0) swapEntries(0, last);
  _queue.remove(last);
  const int32_t n = _queue.count;
  for (int32_t p = 1;;) {
    int32_t c = 2 * p;
    if (c > n) break;
    // Takes the right child only when the left one is strictly later, so ties go to the left.
    if (c + 1 <= n && _queue[c - 1].due > _queue[c].due) ++c;
    // Equal due times stop the sift, so entries with the same due time are not swapped.
    if (!(_queue[c - 1].due < _queue[p - 1].due)) break;
    swapEntries(c - 1, p - 1);
    p = c;
  }
}
