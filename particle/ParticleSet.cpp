/*
 * Emits, ages and moves the particles of one set and hands them to eParticleGeometry as quads. The
 * parent eParticleSource supplies the clock, the emission shape and the distance fade. spawn adds
 * particles up to rate × time minus those expired, ageParticles removes those past their life, and
 * the controllers write colours, rotations and centres before buildQuads. innerDraw runs this
 * update at most once per frame. serialize reads the eParticle pool and the parameters, checks
 * counts and lives, and may thin the set.
 */
#include "particle/ParticleSet.h"

#include <algorithm>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/math/Random.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "scene/Group.h"
#include "scene/XRef.h"

E_DEFINE_CLASS(eParticleSet, "eParticleSet", 0x12ABF012, &eParticleGeometry::typeInfo, plain, eNode::dispatcher)

namespace {

// Only serialize reads this flag, so it affects sets loaded after it is set.
bool lowQuality = false;

// Ticks the restart runs a looping set ahead: 225 advances of 2.
constexpr int32_t kPrewarmSteps = 225;
// 225 steps of 2 ticks run the clock 450 ticks ahead.
constexpr float kPrewarmStep = 2;

// A float count truncated into [0, ceiling]; NaN gives the ceiling.
int32_t truncatedCount(float value, int32_t ceiling) {
  // Examples: 3.7 with ceiling 10 gives 3, -1 gives 0, and 12 gives 10.
  if (!(value < float(ceiling))) return ceiling;
  return value > 0 ? int32_t(value) : 0;
}

// 1 + v - 2rv: a spread of v either side of 1.
float spread(float v) { return 1 + v - 2 * nextRandom() * v; }

}  // namespace

void setLowQualityParticles(bool on) { lowQuality = on; }
bool lowQualityParticles() { return lowQuality; }

eParticleSet::eParticleSet()
    : _posCtrl(new ePosCtrl), _rotCtrl(new eRotCtrl), _colorCtrl(new eColorCtrl), _oscCtrl(new eOscilationCtrl) {
  // Every new set gets NF_NO_VFC; serialize sets it again only for an empty or NaN box.
  setFlag(NF_NO_VFC);
}

// Parameters are copied, but the controllers are the source's references taken as they are, not
// passed through the cloner. Live particles are not copied, so the clone starts with none.
eParticleSet::eParticleSet(const eParticleSet& source, eCloner& cloner)
    : eParticleGeometry(source, cloner),
      _posCtrl(source._posCtrl),
      _rotCtrl(source._rotCtrl),
      _colorCtrl(source._colorCtrl),
      _oscCtrl(source._oscCtrl),
      _rate(source._rate),
      _maxCount(source._maxCount),
      _life(source._life),
      _sizeVariation(source._sizeVariation),
      _lifeVariation(source._lifeVariation),
      _speedVariation(source._speedVariation),
      _rotationVariation(source._rotationVariation),
      _loop(source._loop),
      _randomRotation(source._randomRotation),
      _reservedByte1(source._reservedByte1),
      _reservedByte2(source._reservedByte2),
      _randomFactor(source._randomFactor),
      _reservedByte3(source._reservedByte3),
      _oscillation(source._oscillation),
      _reservedInt(source._reservedInt),
      _oscVariation2(source._oscVariation2),
      _oscVariation1(source._oscVariation1),
      _density(source._density),
      _rotationsFilled(source._rotationsFilled),
      _stopped(source._stopped) {
  std::copy(source._reservedWords, source._reservedWords + 4, _reservedWords);
  // The base copy leaves the arrays empty; this call sizes them and the pool to _maxCount.
  setCapacity(_maxCount);
}

eObject* eParticleSet::clone(eCloner& cloner) { return new eParticleSet(*this, cloner); }

// Returns null when the parent is no particle source; innerDraw and resetParticles then skip
// updating and prewarming.
eParticleSource* eParticleSet::source() const { return dynamic_cast<eParticleSource*>(_parent); }

void eParticleSet::setCapacity(int32_t n) {
  eParticleGeometry::setCapacity(n);
  // The capacity is read back because the base turns a negative n into 0.
  n = capacity();
  const int32_t old = _pool.count;
  _pool.setCount(n);
  // Records already in the pool are kept; only new slots are reset.
  for (int32_t i = old; i < n; ++i) _pool[i] = eParticle{};
  if (_rotCtrl) eRotCtrl::fillIdentity(_particleRotations.items, std::min(_maxCount, n));
}

void eParticleSet::removeParticle(int32_t index) {
  // Swap-removal moves only the pool record, so particle order is not kept, and index must be
  // below _numParticles.
  _pool[index] = _pool[_numParticles - 1];
  --_numParticles;
}

void eParticleSet::startEmit(const eGlobalCtrlOutputs& outputs) {
  _stopped = 0;
  const float base = _rate * outputs.time;
  // Counting the elapsed emission as expired makes spawn start from zero. Rate 2 at time 10 sets
  // 20, so at time 12 spawn aims for 24 - 20 = 4 live particles. 2147483520 is the largest float
  // below 2^31, which keeps the conversion in range.
  _expiredCount = base < 2147483520.0f ? (base > 0 ? int32_t(base) : 0) : 2147483520;
}

void eParticleSet::spawn(eParticleSource& source, const eGlobalCtrlOutputs& outputs) {
  if (_stopped) return;
  const int32_t n = truncatedCount(_rate * outputs.time - float(_expiredCount), _maxCount);
  // Nothing happens when the live count already meets the target, or when a non-looping set has
  // emitted its maximum.
  if (n == _numParticles || (!_loop && _spawnedCount >= _maxCount)) return;
  const float wanted = float(n - _numParticles);
  const float fade = std::clamp(source.distanceFade(), 0.0f, 1.0f);
  // A density outside [0, 1], NaN included, is reset to 1.
  if (!(_density >= 0 && _density <= 1)) _density = 1;
  // Density 0.5 at fade 1 gives keep 0.5, so a target of 10 stops at 5 live particles; at fade 0,
  // keep is 1.
  const float keep = 1 - (1 - _density) * fade;
  const float t0 = outputs.time - outputs.step;
  // The live count stays below n × keep ≤ _maxCount, which is the pool size, so
  // _pool[_numParticles] is always a valid slot.
  for (int32_t k = 0; float(n) * keep > float(_numParticles); ++k) {
    if (!_loop && _spawnedCount >= _maxCount) break;
    // Births are spread over the last step. With step 1 and 4 wanted they fall at t0, t0 + 0.25,
    // t0 + 0.5 and t0 + 0.75, while w runs 0.75, 0.5, 0.25, 0.
    const float t = t0 + outputs.step * float(k) / wanted;
    const float w = 1 - float(k + 1) / wanted;
    eParticle& p = _pool[_numParticles];
    source.shape(p, t, w);
    p.birthTime = t;
    p.age = 0;
    // The draws keep their order: a stored effect replays the same sequence.
    p.randomFactor = _randomFactor ? 0.01f + 0.99f * nextRandom() : 0;
    // At least one tick: ageing divides by the life.
    p.life = std::max(1.0f, _life - _life * _lifeVariation * nextRandom());
    p.sizeFactor = spread(_sizeVariation);
    p.speedFactor = spread(_speedVariation);
    if (_randomRotation) {
      p.rotationSpeedFactor = spread(_rotationVariation);
      p.rotationPhase = int32_t(nextRandom() * 1048575);
    } else {
      p.rotationSpeedFactor = 0;
      p.rotationPhase = 0;
    }
    if (_oscillation) {
      p.oscillation1 = spread(_oscVariation1);
      p.oscillation2 = spread(_oscVariation2);
    } else {
      p.oscillation1 = p.oscillation2 = 0;
    }
    ++_numParticles;
    ++_spawnedCount;
  }
}

void eParticleSet::ageParticles(const eGlobalCtrlOutputs& outputs) {
  for (int32_t i = 0; i < _numParticles;) {
    eParticle& p = _pool[i];
    p.age = outputs.time - p.birthTime;
    // The age becomes a 16-bit key: age 50 of life 100 gives 32767.5, stored as 32767. A key of
    // 65535 or more, or NaN, ends the particle.
    const float key = p.age * 65535 / p.life;
    if (!(key < 65535)) {
      // The last record moves into this slot, which is visited again.
      removeParticle(i);
      // This keeps spawn's target, rate × time minus expiries, equal to the number of particles
      // that should still be alive.
      ++_expiredCount;
      continue;
    }
    particleAgeKeys[i] = key > 0 ? int32_t(key) : 0;
    ++i;
  }
}

void eParticleSet::updateParticles(eParticleSource& source, const eGlobalCtrlOutputs& outputs,
                                   eDrawContext& context) {
  // Nothing is recomputed unless the source has advanced, so the quads from the last update are
  // drawn again.
  if (!source.hasAdvanced()) return;
  // Ageing runs first because removal reorders the pool, and the controllers below read the keys
  // it writes for the compacted list.
  ageParticles(outputs);
  _colorCtrl->apply(_particleColors.items, outputs, _numParticles);
  if (_randomRotation) {
    _rotCtrl->apply(_particleRotations.items, _pool.items, _numParticles);
  } else if (!_rotationsFilled) {
    // Without random rotation the rotations are filled only once; setRandomRotation clears the
    // flag so they are filled again.
    eRotCtrl::fillIdentity(_particleRotations.items, std::min(_maxCount, capacity()));
    _rotationsFilled = 1;
  }
  _posCtrl->apply(_particleCenters.items, _pool.items, outputs, _numParticles);
  // Oscillation works on the centres that the position controller has just written.
  if (_oscillation) _oscCtrl->apply(_particleCenters.items, _pool.items, _numParticles);
  buildQuads(context, _numParticles);
}

void eParticleSet::innerDraw(eDrawContext& context) {
  // _lastUpdateFrame limits the update to one per frame even when the set is drawn more than once.
  if (_numParticles > 0 && context._frame != _lastUpdateFrame) {
    if (eParticleSource* emitter = source()) {
      _lastUpdateFrame = context._frame;
      const eGlobalCtrlOutputs outputs = emitter->getGlobalCtrl()->getOutputs();
      updateParticles(*emitter, outputs, context);
      ++context._particleUpdates;
    }
  }
  // Each instance of an external scene gets its own quads.
  if (xrefInstanceWorld) buildQuads(context, _numParticles);
  eParticleGeometry::innerDraw(context);
}

void eParticleSet::resetParticles(bool restart) {
  _numParticles = 0;
  _expiredCount = 0;
  _spawnedCount = 0;
  _stopped = 0;
  // setCapacity also resets every geometry entry and refills the identity rotations.
  setCapacity(_maxCount);
  if (_loop && restart) {
    if (eParticleSource* emitter = source()) prewarm(*emitter);
  }
}

void eParticleSet::prewarm(eParticleSource& source) {
  // A source that refuses prewarming leaves the set empty.
  if (!source.beginPrewarm()) return;
  eGlobalCtrl* clock = source.getGlobalCtrl();
  for (int32_t i = 0; i < kPrewarmSteps; ++i) {
    clock->setScale(source.worldScale());
    clock->advance(kPrewarmStep);
    // The order matches an update: age first, then spawn against the new time.
    ageParticles(clock->getOutputs());
    spawn(source, clock->getOutputs());
  }
}

void eParticleSet::buildDisplayLists() {
  if (_rotCtrl) eRotCtrl::fillIdentity(_particleRotations.items, std::min(_maxCount, capacity()));
  eParticleGeometry::buildDisplayLists();
}

void eParticleSet::setMaterial(eMaterial* material) {
  eParticleGeometry::setMaterial(material);
  // Only the additive transparency mode makes the colour controller additive; any other mode, or
  // no material, turns it off.
  _colorCtrl->setAdditive(material && material->getTransparencyMode() == eMaterial::TM_ADDITIVE);
}

void eParticleSet::bakeControllers() {
  _colorCtrl->bake(_life);
  _posCtrl->bake(_life);
  // The rotation and oscillation tables are baked only while those features are on;
  // setRandomRotation bakes the rotation table when it is switched on.
  if (_randomRotation) _rotCtrl->bake(_life);
  if (_oscillation) _oscCtrl->bake(_life);
}

void eParticleSet::setRandomRotation(bool on) {
  _randomRotation = on;
  _rotationsFilled = 0;
  if (!on) return;
  eLinearCtrl& curve = _rotCtrl->_speedCurve;
  // An empty speed curve gets two keys of 0, at 0 and 1, so the bake has a flat curve to sample.
  if (curve._keys.count == 0) {
    curve.addKey(0, 0);
    curve.addKey(1, 0);
  }
  _rotCtrl->bake(_life);
}

void eParticleSet::serialize(eArchive& ar) {
  // The record is read and written in this fixed order; each load check sits where all the values
  // it tests have been read.
  eGeometry::serialize(ar);
  const bool loading = ar.isLoading();
  int32_t poolCount = _pool.count;
  ar.serialize(poolCount);
  if (loading) {
    // Checked again against the maximum below; first, what may be allocated.
    if (poolCount < 0 || poolCount > kMaxParticles)
      E_ARCHIVE_FATAL("%s: particle set \"%s\" has a pool of %i particles; at most %i.", ar.displayName(),
                      _name.c_str(), poolCount, kMaxParticles);
    ar.checkCount(poolCount, 52);
    _pool.setCount(poolCount);
  }
  for (int32_t i = 0; i < poolCount; ++i) {
    eParticle& p = _pool[i];
    if (loading) p = eParticle{};
    ar.serialize(p.birthTime);
    ar.serialize(p.life);
    ar.serialize(p.randomFactor);
    ar.serialize(p.sizeFactor);
    ar.serialize(p.speedFactor);
    ar.serialize(p.rotationSpeedFactor);
    ar.serialize(p.birthPosition);
    ar.serialize(p.direction);
    ar.serialize(p.rotationPhase);
    ar.serialize(p.oscillation1);
    ar.serialize(p.oscillation2);
    // Ageing divides by the life: a stored particle lives at least one tick too.
    if (loading && !(p.life >= 1)) p.life = 1;
  }
  ar.serialize(_oscVariation2);
  ar.serialize(_oscVariation1);
  ar.serializeRef(_oscCtrl);
  ar.serialize(_oscillation);
  ar.serializeRef(_posCtrl);
  ar.serializeRef(_rotCtrl);
  ar.serializeRef(_colorCtrl);
  ar.serialize(_rate);
  ar.serialize(_numParticles);
  ar.serialize(_maxCount);
  ar.serialize(_expiredCount);
  ar.serialize(_spawnedCount);
  if (loading) {
    // The controllers index particleAgeKeys with the live count.
    if (_numParticles < 0 || _numParticles > _maxCount || _maxCount > kMaxParticles || poolCount != _maxCount)
      E_ARCHIVE_FATAL("%s: particle set \"%s\" holds %i live particles, maximum %i, in a pool of %i; at most %i.",
                      ar.displayName(), _name.c_str(), _numParticles, _maxCount, poolCount, kMaxParticles);
    if (!_posCtrl || !_rotCtrl || !_colorCtrl || !_oscCtrl)
      E_ARCHIVE_FATAL("%s: particle set \"%s\" lacks a controller.", ar.displayName(), _name.c_str());
    // Low quality thins only sets of more than 8. Up to 128 it halves the rate and maximum, above
    // that it quarters them, so 100 becomes 50 and 200 becomes 50; setCapacity at the end shrinks
    // the pool read above.
    if (lowQuality && _maxCount > 8) {
      const float x = _maxCount <= 128 ? 0.5f : 0.25f;
      _rate *= x;
      _maxCount = int32_t(float(_maxCount) * x);
      _numParticles = std::min(_numParticles, _maxCount);
    }
  }
  ar.serialize(_life);
  ar.serialize(_lifeVariation);
  ar.serialize(_sizeVariation);
  ar.serialize(_speedVariation);
  ar.serialize(_rotationVariation);
  // The check comes after the whole group is read; a zero, negative or NaN life is refused.
  if (loading && !(_life > 0))
    E_ARCHIVE_FATAL("%s: particle set \"%s\" has a life of %g ticks.", ar.displayName(), _name.c_str(),
                    double(_life));
  // Every baked table takes a sample per tick of the life.
  if (loading && _life > float(kMaxParticleLife))
    E_ARCHIVE_FATAL("%s: particle set \"%s\" has a life of %g ticks; at most %i.", ar.displayName(),
                    _name.c_str(), double(_life), kMaxParticleLife);
  ar.serialize(_loop);
  ar.serialize(_randomRotation);
  ar.serialize(_reservedByte1);
  // The reserved fields are carried through unchanged so that the record keeps its layout.
  for (uint32_t& word : _reservedWords) ar.serialize(word);
  ar.serialize(_reservedByte2);
  ar.serialize(_randomFactor);
  ar.serialize(_reservedByte3);
  ar.serialize(_reservedInt);
  if (loading) {
    // An inverted or NaN box sets NF_NO_VFC.
    if (!(_box.max.x >= _box.min.x)) setFlag(NF_NO_VFC);
    // -1 makes the next draw's frame differ from the last update, so the next draw updates.
    _lastUpdateFrame = -1;
    // The record's own live count stands: setCapacity keeps it within the maximum.
    setCapacity(_maxCount);
    // Baking comes after the life has been read and checked.
    bakeControllers();
  }
  // An unnamed set gets a default name on save and on load alike.
  if (_name.isEmpty()) _name = eString("Particle Set");
  // Density is set to 0.5 on every serialize, save as well as load; it is not part of the record.
  _density = 0.5f;
}
