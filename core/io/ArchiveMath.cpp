// Archive forms of the math types: their floats in declared order, except
// eSRP, whose scale comes first.
#include "core/io/Archive.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "core/math/SRP.h"

void eArchive::serialize(ePoint2& p) {
  serialize(p.x);
  serialize(p.y);
}

void eArchive::serialize(ePoint3& p) {
  serialize(p.x);
  serialize(p.y);
  serialize(p.z);
}

void eArchive::serialize(ePoint4& p) {
  serialize(p.x);
  serialize(p.y);
  serialize(p.z);
  serialize(p.w);
}

void eArchive::serialize(eQuat& q) {
  serialize(q.x);
  serialize(q.y);
  serialize(q.z);
  serialize(q.w);
}

void eArchive::serializeSRP(eSRP& srp) {
  serialize(srp.scale);
  serialize(srp.rotation);
  serialize(srp.position);
}
