#pragma once
// The root classes: every engine class derives from eObject (through the
// interfaces eInterface and eSerializable); most add eRefCounter's count.
//
// eObject adds send, the kind test, Object::IC and eObject_SendCount;
// eRefCounter addRef/release; eKindCast.
//
// eObject(const eObject&, eCloner&) — the cloning constructor (calls
// eCloner::addPair). Filled by: the cloner.
#include <cstdint>

#include "core/lang/TypeInfo.h"

class eArchive;
class eCloner;

class eInterface {
 public:
  static const eTypeInfo typeInfo;

  virtual const eTypeInfo* getTypeInfo() const = 0;
  virtual int32_t handleMessage(eMsg* message) = 0;

 protected:
  ~eInterface() = default;
};

class eSerializable : public eInterface {
 public:
  static const eTypeInfo typeInfo;

  virtual void serialize(eArchive& archive) = 0;

 protected:
  ~eSerializable() = default;
};

// Live eObject instances and send calls since start (read by the statistics overlay).
namespace Object {
extern int32_t IC;
}
extern int32_t eObject_SendCount;

class eObject : public eSerializable {
  E_DECLARE_CLASS(eObject);

 public:
  eObject();
  eObject(const eObject& other);
  // The cloning constructor: tells the cloner about the copy before the
  // class's fields are copied. Defined with the cloner.
  eObject(const eObject& source, eCloner& cloner);
  eObject& operator=(const eObject&) = default;
  virtual ~eObject();

  // Runs the dispatcher that the object's class registers.
  int32_t handleMessage(eMsg* message) override;
  void serialize(eArchive& archive) override;
  // A copy made within a cloning pass; null when the class cannot be cloned.
  virtual eObject* clone(eCloner& cloner);
  // Counts the send, makes this object the message's sender and lets the
  // target handle it. Neither the message nor the target is counted.
  virtual int32_t send(eObject* target, eMsg* message);

  // The run-time type test; follows registered parents, never C++ bases.
  bool isKindOf(const eTypeInfo* record) const { return getTypeInfo()->isKindOf(record); }
};

// The object as T when its class is of kind T's record, else null.
template <class T>
T* eKindCast(eObject* object) {
  return object && object->isKindOf(&T::typeInfo) ? static_cast<T*>(object) : nullptr;
}

class eRefCounter : public eObject {
  E_DECLARE_CLASS(eRefCounter);

 public:
  eRefCounter() = default;
  // A copy starts unreferenced.
  eRefCounter(const eRefCounter& other) : eObject(other) {}
  eRefCounter(const eRefCounter& source, eCloner& cloner) : eObject(source, cloner) {}
  eRefCounter& operator=(const eRefCounter&) { return *this; }

  void addRef() { ++_count; }
  // The release that brings the count to 0 or below deletes the object, so an
  // object that was never referenced is deleted by its first release too.
  void release() {
    if (--_count <= 0) destroy(this);
  }
  int32_t refCount() const { return _count; }
  // Gives back a count without deleting at 0. An archive load holds one count
  // of every object it creates, so that nothing it may still hand out is freed
  // before the load ends, and returns them this way: an object that nobody
  // else counted is left as the load made it.
  void releaseKeep() { --_count; }

  // Deletes nested deeper than this inside one outermost release wait in a
  // list that the outermost release works off before it returns, so that a
  // long chain of objects each holding the next is freed without recursing
  // once per link.
  static constexpr int32_t kMaxNestedDeletes = 128;

 private:
  static void destroy(eRefCounter* object);

  int32_t _count = 0;
};
