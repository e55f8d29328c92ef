#pragma once
// Archive forms of the math types: points as their floats in order; an eSRP
// as scale, then rotation x y z w, then position x y z.
#include "core/io/Archive.h"
#include "core/math/SRP.h"

inline void serializePoint3(eArchive& ar, ePoint3& p) {
  ar.serialize(p.x);
  ar.serialize(p.y);
  ar.serialize(p.z);
}

inline void serializeSRP(eArchive& ar, eSRP& t) {
  ar.serialize(t.scale);
  ar.serialize(t.rotation.x);
  ar.serialize(t.rotation.y);
  ar.serialize(t.rotation.z);
  ar.serialize(t.rotation.w);
  serializePoint3(ar, t.position);
}
