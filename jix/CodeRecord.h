#pragma once
// Archive records of code and of what holds code (when-clauses): the records'
// part reader refuses parts that hold their holders (a part that names a record
// still being read would hold one of its own holders: a tree that could never
// be freed nor run to its end), required parts that are null, and slots below
// -1; a stored shift has a target.
#include <cstdint>

#include "core/io/Archive.h"
#include "jix/Instruction.h"

class CodeRecord {
 public:
  CodeRecord(eArchive& ar, const eObject* holder);

  // A counted part (child, argument or code). Loading refuses a holder of the
  // record and, when what names a required part, a null.
  template <class T>
  void part(eRef<T>& ref, const char* what = nullptr) {
    _ar.serializeRef(ref);
    if (_ar.isLoading()) check(ref.get(), what);
  }
  // A gadget or node slot: -1 (none) or above when read.
  void slot(int32_t& slot);
  // The loading checks of part on a part read some other way.
  void check(eRefCounter* part, const char* what);

 private:

  eArchive& _ar;
  const eObject* _holder;
};
