#include "core/lang/Cloner.h"

#include "core/error.h"
#include "core/lang/ClassCount.h"
#include "core/lang/Object.h"

// The pair is recorded first, so a reference back to a source object whose
// copy is still being built (a child's parent) resolves to that copy.
eObject::eObject(const eObject& source, eCloner& cloner) : eSerializable() {
  ++Object::IC;
  if (theClassCount) theClassCount->noteMade(this);
  cloner.addPair(const_cast<eObject*>(&source), this);
}

void eCloner::addPair(eObject* source, eObject* copy) { _pairs.try_emplace(source, copy); }

eObject* eCloner::clone(eObject* object) {
  if (!object) return nullptr;
  const auto known = _pairs.find(object);
  if (known != _pairs.end()) return known->second;
  eObject* copy = object->clone(*this);
  if (!copy) errorAt("lang/Cloner", __LINE__)("no clone in %s.", object->getTypeInfo()->name);
  return copy;
}
