#pragma once
// Which classes a run makes. While a count runs, every object constructed on
// the counting thread is noted, and its class is counted once the object is
// whole: at the next settle, or before its last reference lets it go (the
// constructors cannot tell the class: theirs is still being built). An object
// that leaves any other way before the next settle (a plain delete, the end
// of its block) goes uncounted. Without a count the object's constructors
// and destructor only test one pointer.
//
// theClassCount is the count while one runs. tools/levelclasses runs one over
// every level.
#include <cstdint>
#include <thread>
#include <unordered_map>
#include <unordered_set>

class eObject;
struct eTypeInfo;

class eClassCount {
 public:
  // Starts counting on this thread; one count at a time (a second is fatal).
  eClassCount();
  ~eClassCount();
  eClassCount(const eClassCount&) = delete;
  eClassCount& operator=(const eClassCount&) = delete;

  // Counts the class of every object noted since the last settle that still
  // lives. Call it where no constructor is running (between frames).
  void settle();
  // Objects of exactly this class (not of its descendants) counted so far.
  int32_t made(const eTypeInfo* record) const;

  // For eObject's constructors, eRefCounter's last release and eObject's destructor.
  void noteMade(const eObject* object);
  void noteWhole(const eObject* object);
  void noteGone(const eObject* object);

 private:
  std::thread::id _thread;
  std::unordered_set<const eObject*> _unsettled;
  std::unordered_map<const eTypeInfo*, int32_t> _made;
};

// The running count, or null.
extern eClassCount* theClassCount;
