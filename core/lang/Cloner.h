#pragma once
// One deep-copy pass over an object graph. Each source object is copied once:
// a second request returns the copy already made, so shared parts stay shared
// and cycles close on the copies.
//
// Pairs source -> copy are hashed, the first pair of a source kept. eObject's
// cloning constructor is the other half of a pass.
#include <cstdint>
#include <unordered_map>

class eObject;

class eCloner {
 public:
  // Low byte: cloning constructors share animation controllers instead of
  // copying them. Every pass of the system uses 1.
  explicit eCloner(int32_t flags) : flags(flags) {}
  eCloner(const eCloner&) = delete;
  eCloner& operator=(const eCloner&) = delete;

  bool sharesControllers() const { return (flags & 0xFF) != 0; }

  // The copy of the object within this pass, null for null. The result is not
  // counted: the caller takes a reference.
  eObject* clone(eObject* object);
  // The same for a typed pointer; the copy is of the source's own class.
  template <class T>
  T* cloneAs(T* object) {
    return static_cast<T*>(clone(object));
  }
  // Records a copy; eObject's cloning constructor calls it before any field
  // of the copy is made.
  void addPair(eObject* source, eObject* copy);

  int32_t flags;

 private:
  // Not counted: the pairs only remember what this pass copied. Hashed, as
  // every object a pass meets asks whether it was copied before; the first
  // pair recorded for a source is the one kept.
  std::unordered_map<const eObject*, eObject*> _pairs;
};
