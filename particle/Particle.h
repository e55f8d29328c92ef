#pragma once
// One particle of a particle set (the 64-byte eParticle), and the age keys
// (particleAgeKeys: 2048 keys of the set being updated) through which the set
// hands its live particles to the per-particle controllers.
#include <cstdint>

#include "core/math/Point.h"

struct eParticle {
  ePoint3 birthPosition;  // world position at birth
  float birthTime = 0;    // emitter time of birth
  ePoint3 direction;      // unit direction of travel
  float life = 0;         // ticks the particle lives
  float age = 0;          // emitter time - birthTime, recomputed before every use
  float randomFactor = 0;
  float sizeFactor = 0;
  float speedFactor = 0;
  int32_t rotationPhase = 0;  // added to the angle, in half binary units
  float rotationSpeedFactor = 0;
  float oscillation1 = 0;
  float oscillation2 = 0;
};
static_assert(sizeof(eParticle) == 64);

// Most particles one set holds.
inline constexpr int32_t kMaxParticles = 2048;
// Longest life a set gives its particles, in ticks (over 36 minutes). Every
// baked table holds a sample per tick of it, and the age key below has only
// 65535 steps per life: longer lives would bake samples no key reaches.
inline constexpr int32_t kMaxParticleLife = 65535;

// Entry i: live particle i's age as a fraction of its life, 65535 to the
// whole life (0 <= key < 65535). The set being updated fills it; the
// controllers read it and use only the low 16 bits.
extern int32_t particleAgeKeys[kMaxParticles];
