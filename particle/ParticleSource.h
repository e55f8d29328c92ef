#pragma once
// What a particle set asks of the emitter group it hangs under: the clock,
// the shape that places each newborn particle, the distance fade and the
// restart in the steady state. The emitters implement it; a set whose
// parent does not is never updated.
#include "particle/GlobalCtrl.h"
#include "particle/Particle.h"

class eParticleSource {
 public:
  virtual ~eParticleSource() = default;

  // The clock every set of the emitter reads.
  virtual eGlobalCtrl* getGlobalCtrl() = 0;
  // The clock has advanced at least once since the emitter was killed.
  virtual bool hasAdvanced() const = 0;
  // 0 near the camera, 1 far away: thins the spawned particles.
  virtual float distanceFade() const = 0;
  // Fills the birth position and direction of a particle born at emitter
  // time t; w weighs the current frame's place (1) against the previous
  // one (0). The sets pass 1 - 1/K, ..., 0 for the K births of a frame.
  virtual void shape(eParticle& particle, float t, float w) = 0;
  // Before a prewarm: false when the emitter cannot run (no parent
  // transform, or stopped); else clears the clock and takes the parent
  // transform's world place.
  virtual bool beginPrewarm() = 0;
  // The world scale the clock is given before every advance.
  virtual float worldScale() const = 0;
};
