#include "scene/LateKind.h"

const eTypeInfo* eLateKind::type() const {
  // Registration ends before the first test; a class found stays found.
  if (!_type) _type = eTypeInfo::findByName(_name);
  return _type;
}

bool eLateKind::test(const eObject* object) const {
  const eTypeInfo* t = type();
  return t && object && object->isKindOf(t);
}

const eLateKind kActorKind("Actor");
const eLateKind kEnvironmentKind("eEnvironment");
const eLateKind kZoneKind("eZone");
const eLateKind kSndEmiterKind("eSndEmiter");
const eLateKind kGeometryKind("eGeometry");
