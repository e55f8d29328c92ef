#pragma once
// One population of particles of an effect: a fixed pool of records, the
// rules that create them (rate, maximum, life and random spreads) and four
// controllers that turn each particle's age into its place, size, colour and
// turn. The set hangs under an emitter (eParticleSource), which calls spawn
// once per advance; the set ages, animates and draws its particles itself,
// once per drawn frame.
//
// Costs: the pool is sized to the maximum once and never reallocates while
// running; removal copies the last record over the dead one. Ageing computes
// each particle's key once per frame into particleAgeKeys, which the
// controllers index with integer arithmetic. Sets that are not drawn are not
// updated at all.
//
// eParticleSet (NoVFC) holds at most kMaxParticles records (the pool is sized
// to _maxCount); it hangs under an emitter group that implements
// particle/ParticleSource (eParticleSource: clock, advanced flag, distance
// fade, birth shape, prewarm start, world scale), found by dynamic_cast of the
// parent. spawn wants trunc(rate x T - expired) capped at the maximum (one-shot
// sets: the maximum in all), keeps 1 - (1 - density) x fade of it, births
// spread across the step, random draws in a fixed order, lives at least 1 tick;
// ageParticles writes keys (clamped to 0..65534) into particleAgeKeys and swaps
// the expired out; innerDraw updates once per eDrawContext::_frame (controllers
// then buildQuads), so an unseen set fills and stops. resetParticles(true)
// prewarms looping sets 225 x 2 ticks. Record: refused (archive fatal) unless 0
// <= live <= max <= 2048, pool count = max and 0 < life <= 65535 (a baked
// sample a tick, beyond the age key's 65535 steps); under
// setLowQualityParticles (the "-lqae" flag) maxima above 8 load at 1/2 (up to
// 128) or 1/4 with the rate. Seed fuzz/corpus/archive/particle-set.
#include <cstdint>

#include "core/lang/TArray.h"
#include "particle/ParticleCtrls.h"
#include "particle/ParticleGeometry.h"
#include "particle/ParticleSource.h"

class eParticleSet : public eParticleGeometry {
  E_DECLARE_CLASS(eParticleSet);

 public:
  eParticleSet();
  // Every setting copied and the controllers shared; an empty pool.
  eParticleSet(const eParticleSet& source, eCloner& cloner);

  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;
  void innerDraw(eDrawContext& context) override;
  void setMaterial(eMaterial* material) override;
  void buildDisplayLists() override;
  void setCapacity(int32_t n) override;

  // Creates the particles wanted at the outputs' time.
  void spawn(eParticleSource& source, const eGlobalCtrlOutputs& outputs);
  // Recomputes every age and key; removes the expired.
  void ageParticles(const eGlobalCtrlOutputs& outputs);
  // Ages, runs the controllers and builds the quads.
  void updateParticles(eParticleSource& source, const eGlobalCtrlOutputs& outputs, eDrawContext& context);
  void removeParticle(int32_t index);
  void finishEmit() { _stopped = 1; }
  void startEmit(const eGlobalCtrlOutputs& outputs);
  // Empties the set; a looping one restarted through its emitter is then
  // run 450 ticks ahead, into its steady state.
  void resetParticles(bool restart);
  void prewarm(eParticleSource& source);
  void bakeControllers();
  void setRandomRotation(bool on);

  // The parent group as an emitter, or null.
  eParticleSource* source() const;

  int32_t _lastUpdateFrame = -1;
  TArray<eParticle> _pool;
  eRef<ePosCtrl> _posCtrl;
  eRef<eRotCtrl> _rotCtrl;
  eRef<eColorCtrl> _colorCtrl;
  eRef<eOscilationCtrl> _oscCtrl;
  float _rate = 0;
  int32_t _maxCount = 0;
  int32_t _expiredCount = 0;
  int32_t _spawnedCount = 0;
  float _life = 1;
  float _sizeVariation = 0;
  float _lifeVariation = 0;
  float _speedVariation = 0;
  float _rotationVariation = 0;
  uint32_t _reservedWords[4] = {0, 0, 0, 0};  // stored only
  uint8_t _loop = 0;
  uint8_t _randomRotation = 0;
  uint8_t _reservedByte1 = 0;  // stored only
  uint8_t _reservedByte2 = 0;  // stored only
  uint8_t _randomFactor = 0;
  uint8_t _reservedByte3 = 0;  // stored only
  uint8_t _oscillation = 0;
  int32_t _reservedInt = 0;  // stored only
  float _oscVariation2 = 0;
  float _oscVariation1 = 0;
  float _density = 0.5f;  // not stored
  uint8_t _rotationsFilled = 0;
  uint8_t _stopped = 0;
};

// "-lqae": sets loaded while it is on keep fewer particles.
void setLowQualityParticles(bool on);
bool lowQualityParticles();
