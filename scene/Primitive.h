#pragma once
// The reference-counted base of scene nodes and collision shapes: the box queries.
#include "core/lang/Object.h"
#include "core/math/Box3.h"
#include "core/math/SRP.h"

class ePrimitive : public eRefCounter {
  E_DECLARE_CLASS(ePrimitive);

 public:
  ePrimitive() = default;
  ePrimitive(const ePrimitive& source, eCloner& cloner) : eRefCounter(source, cloner) {}

  // A primitive has no box of its own; collision shapes give theirs.
  virtual eBox3* getBox(eBox3* result) const { return result; }
  virtual ePoint3* getBoxCentre(ePoint3* result) const;
};
