/*
 * Holds the one running count in theClassCount, and a second constructor is fatal. Noted objects
 * wait in _unsettled until settle or noteWhole moves them into the per-class tally, while noteGone
 * drops them uncounted; calls from other threads are ignored.
 */
#include "core/lang/ClassCount.h"

#include "core/error.h"
#include "core/lang/Object.h"

eClassCount* theClassCount = nullptr;

eClassCount::eClassCount() : _thread(std::this_thread::get_id()) {
  if (theClassCount) E_FATAL("eClassCount: a count is running already.");
  theClassCount = this;
}

eClassCount::~eClassCount() { theClassCount = nullptr; }

void eClassCount::settle() {
  for (const eObject* object : _unsettled) ++_made[object->getTypeInfo()];
  _unsettled.clear();
}

int32_t eClassCount::made(const eTypeInfo* record) const {
  const auto found = _made.find(record);
  return found == _made.end() ? 0 : found->second;
}

// Other threads (the music stream's) are not counted: the sets are this thread's.
void eClassCount::noteMade(const eObject* object) {
  if (std::this_thread::get_id() == _thread) _unsettled.insert(object);
}

void eClassCount::noteWhole(const eObject* object) {
  // erase succeeds only for a still-unsettled object, so a settled object is never counted twice.
  if (std::this_thread::get_id() == _thread && _unsettled.erase(object)) ++_made[object->getTypeInfo()];
}

void eClassCount::noteGone(const eObject* object) {
  if (std::this_thread::get_id() == _thread) _unsettled.erase(object);
}
