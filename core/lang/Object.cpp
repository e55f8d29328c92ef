/*
 * Defines the root classes' type records, counts live objects and sends, and deletes
 * reference-counted objects. Each eObject constructor here and the destructor keep Object::IC in
 * step and tell theClassCount when one is installed. destroy bounds the nesting of deletes on each
 * thread: deletes deeper than kMaxNestedDeletes are queued and run by the outermost destroy.
 */
#include "core/lang/Object.h"

#include "core/lang/ClassCount.h"
#include "core/lang/Msg.h"
#include "core/lang/TArray.h"

int32_t Object::IC = 0;
int32_t eObject_SendCount = 0;

// The two interfaces have abstract records without a parent, and eObject's record names neither of
// them as its parent.
constinit const eTypeInfo eInterface::typeInfo{"eInterface", 0x80000001, nullptr, eFactory<eInterface, eCreation::abstract>,
                                               nullptr, true, eCreation::abstract};
constinit const eTypeInfo eSerializable::typeInfo{"eSerializable", 0x80000002, nullptr,
                                                  eFactory<eSerializable, eCreation::abstract>, nullptr, true,
                                                  eCreation::abstract};
// eObject is the root of the registered tree: no parent record, although it
// derives from eSerializable.
E_DEFINE_CLASS(eObject, "eObject", 0x00000001, nullptr, zeroFilled, noHandler)
E_DEFINE_CLASS(eRefCounter, "eRefCounter", 0x0000200D, &eObject::typeInfo, zeroFilled, noHandler)

eObject::eObject() {
  ++Object::IC;
  if (theClassCount) theClassCount->noteMade(this);
}

eObject::eObject(const eObject&) : eSerializable() {
  ++Object::IC;
  if (theClassCount) theClassCount->noteMade(this);
}

eObject::~eObject() {
  --Object::IC;
  if (theClassCount) theClassCount->noteGone(this);
}

int32_t eObject::handleMessage(eMsg* message) { return getTypeInfo()->dispatcher(this, message); }

void eObject::serialize(eArchive&) {}

eObject* eObject::clone(eCloner&) { return nullptr; }

// The sender is overwritten on every send, so a message used for several sends carries the last
// sender.
int32_t eObject::send(eObject* target, eMsg* message) {
  ++eObject_SendCount;
  message->_sender = this;
  return target->handleMessage(message);
}

namespace {

thread_local int32_t t_deleteDepth = 0;
thread_local TArray<eRefCounter*> t_waitingDeletes;

}  // namespace

void eRefCounter::destroy(eRefCounter* object) {
  // The last moment the object still answers its own class.
  if (theClassCount) theClassCount->noteWhole(object);
  // Past the depth limit the object waits in this thread's list, so it is not deleted inside the
  // current chain of deletes.
  if (t_deleteDepth >= kMaxNestedDeletes) {
    t_waitingDeletes.append(object);
    return;
  }
  ++t_deleteDepth;
  delete object;
  // Only the outermost destroy drains the list. In a chain of 300 objects, each holding the next,
  // the first 128 are deleted nested and the 129th waits; the drain deletes it at depth 1, and its
  // release of the next object nests again from there.
  if (t_deleteDepth == 1) {
    // Each waiting object may add more; each is deleted at this depth.
    while (t_waitingDeletes.count > 0) delete t_waitingDeletes.pop();
    t_waitingDeletes.clear();
  }
  --t_deleteDepth;
}
