#pragma once
// Kind tests of classes that later subsystems bring: the class is found in the
// registry by name, so the test answers false while the class does not exist.
#include "core/lang/Object.h"

class eLateKind {
 public:
  constexpr explicit eLateKind(const char* name) : _name(name) {}
  bool test(const eObject* object) const;
  const eTypeInfo* type() const;

 private:
  const char* _name;
  mutable const eTypeInfo* _type = nullptr;
};

// The classes the scene graph tests before their subsystems are built.
extern const eLateKind kActorKind;        // script actors (pivots)
extern const eLateKind kEnvironmentKind;  // rendering environments (groups)
extern const eLateKind kZoneKind;         // trigger zones
extern const eLateKind kSndEmiterKind;    // sound emitters
extern const eLateKind kGeometryKind;     // drawable geometry
