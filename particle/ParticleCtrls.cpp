/*
 * Bakes and applies the four per-particle controllers. Each bake turns its curves into tables over
 * the particle life. Each apply reads every curve's table at one place, computed from that
 * particle's age key in particleAgeKeys, and writes entry i of a caller array that is indexed like
 * the particle list. requireBaked stops apply before any read when a controller's tables differ in
 * length. serialize keeps a fixed curve order per controller, and eRotCtrl and eOscilationCtrl put
 * their edit ranges back after loading.
 */
#include "particle/ParticleCtrls.h"

#include <cerrno>
#include <initializer_list>

#include "anim/BinaryAngle.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/math/AxisAngle.h"

E_DEFINE_CLASS(eColorCtrl, "eColorCtrl", 0x0F0F123C, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eOscilationCtrl, "eOscilationCtrl", 0x0F0F12ED, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(ePosCtrl, "ePosCtrl", 0x0F0F122D, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eRotCtrl, "eRotCtrl", 0x0F0F125B, &eRefCounter::typeInfo, zeroFilled, noHandler)

int32_t particleAgeKeys[kMaxParticles];

namespace {

constexpr eCurveEditRange kSpeedRange{0, 1, -1024, 1024, 1, 128};
constexpr eCurveEditRange kSizeRange{0, 1, 0, 1024, 1, 200};
constexpr eCurveEditRange kTurnRange{0, 1, -1024, 1024, 1, 64};

// Degrees to binary units: the float constant, multiplied in double.
constexpr double kDegrees = double(kDegreesToBinary);

// Where a 16-bit key falls in a table of n samples: sample j and the
// fraction f towards the next. The product is taken in 64 bits: a life of
// more than 32768 ticks would overflow 32.
struct TablePlace {
  int32_t j;
  float f;
};
// Since the key is at most 65535, j is always below n. For example, key 0xC000 with n 10 gives kn
// 491520, so j is 7 and the remainder 32768 gives f of about 0.5 over 65535.
inline TablePlace placeOf(int32_t key, int32_t n, float divisor) {
  const int64_t kn = int64_t(key & 0xFFFF) * n;
  return {int32_t(kn >> 16), float(kn & 0xFFFF) / divisor};
}

// Every table read at the place computed from the lead one must be as long.
void requireBaked(const char* controller, int32_t n, std::initializer_list<int32_t> others) {
  // A table size of zero or less fails even when there are no other tables, which is the eRotCtrl
  // case.
  bool alike = n > 0;
  for (int32_t other : others) alike = alike && other == n;
  if (alike) return;
  errno = 0;
  E_FATAL("%s::apply(): tables not baked", controller);
}

}  // namespace

// ---- ePosCtrl

ePosCtrl::ePosCtrl() {
  _travelCurve._editRange = kSpeedRange;
  _riseCurve._editRange = kSpeedRange;
  _sizeCurve._editRange = kSizeRange;
}

void ePosCtrl::bake(float life) {
  // The curves that apply reads as integrated speeds bake with true; the size curve bakes with
  // false.
  _travelCurve.bake(life, true);
  _riseCurve.bake(life, true);
  _sizeCurve.bake(life, false);
}

void ePosCtrl::apply(ePoint4* centres, const eParticle* particles, const eGlobalCtrlOutputs& outputs,
                     int32_t count) const {
  const int32_t n = _travelCurve._tableSize;
  requireBaked("ePosCtrl", n, {_riseCurve._tableSize, _sizeCurve._tableSize});
  for (int32_t i = 0; i < count; ++i) {
    const eParticle& r = particles[i];
    // Position and rotation divide the fraction by 65535, while colour and oscillation divide by
    // 65536.
    const TablePlace p = placeOf(particleAgeKeys[i], n, 65535);
    // The tables hold integrals over the normalised age: times the life, a
    // distance in ticks at the curve's speed.
    const float d = _travelCurve.sample(p.j, p.f) * r.life * outputs.speed * r.speedFactor;
    ePoint3 centre = r.birthPosition + r.direction * d;
    centre.z += _riseCurve.sample(p.j, p.f) * r.life * outputs.size;
    centres[i] = ePoint4(centre, _sizeCurve.sample(p.j, p.f) * outputs.size * r.sizeFactor);
  }
}

void ePosCtrl::serialize(eArchive& ar) {
  _travelCurve.serialize(ar);
  _riseCurve.serialize(ar);
  // Records below version 59 hold an extra curve between rise and size. It is read into a local
  // and discarded so the size curve lines up. Writing never emits it.
  if (ar.isLoading() && ar.version() < 59) {
    eLinearCtrl dropped;
    dropped.serialize(ar);
  }
  _sizeCurve.serialize(ar);
}

// ---- eColorCtrl

void eColorCtrl::bake(float life) {
  _colorCurve.bake(life);
  _alphaCurve.bake(life, false);
}

void eColorCtrl::apply(ePoint4* colours, const eGlobalCtrlOutputs& outputs, int32_t count) const {
  const int32_t n = _colorCurve._tableSize;
  requireBaked("eColorCtrl", n, {_alphaCurve._tableSize});
  for (int32_t i = 0; i < count; ++i) {
    // The colour runs _repeat times over the life.
    const int32_t k = int32_t((int64_t(particleAgeKeys[i] & 0xFFFF) * _repeat) & 0xFFFF);
    const TablePlace p = placeOf(k, n, 65536);
    colours[i] = ePoint4(_colorCurve.sample(p.j, p.f), _alphaCurve.sample(p.j, p.f) * outputs.alpha);
  }
}

void eColorCtrl::serialize(eArchive& ar) {
  // The record stores alpha before colour, which is the reverse of the bake order.
  _alphaCurve.serialize(ar);
  _colorCurve.serialize(ar);
  ar.serialize(_repeat);
  ar.serialize(_spareColor);
  ar.serialize(_additive);
}

// ---- eRotCtrl

eRotCtrl::eRotCtrl() { _speedCurve._editRange = kTurnRange; }

void eRotCtrl::bake(float life) { _speedCurve.bake(life, true); }

void eRotCtrl::apply(ePoint4* rotations, const eParticle* particles, int32_t count) const {
  const int32_t n = _speedCurve._tableSize;
  requireBaked("eRotCtrl", n, {});
  for (int32_t i = 0; i < count; ++i) {
    const eParticle& r = particles[i];
    const TablePlace p = placeOf(particleAgeKeys[i], n, 65535);
    const float v = _speedCurve.sample(p.j, p.f) * r.age * r.rotationSpeedFactor;
    // The phase is in half units: the sum is doubled. Wrapping keeps the low bits.
    const uint32_t a = (uint32_t(truncateAngle(v * kDegrees)) + uint32_t(r.rotationPhase)) * 2u;
    const eSinCos sc = sinCos16(int32_t(a & 0xFFFF));
    rotations[i].z = sc.sin;
    rotations[i].w = sc.cos;
  }
}

// Only z and w are written; x and y keep what they held.
void eRotCtrl::fillIdentity(ePoint4* rotations, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    rotations[i].z = 0;
    rotations[i].w = 1;
  }
}

void eRotCtrl::serialize(eArchive& ar) {
  _speedCurve.serialize(ar);
  // Whatever the curve's own serialize leaves in _editRange, a load ends with kTurnRange.
  if (ar.isLoading()) _speedCurve._editRange = kTurnRange;
}

// ---- eOscilationCtrl

eOscilationCtrl::eOscilationCtrl() {
  for (eLinearCtrl* curve : {&_amplitudeX, &_amplitudeY, &_angularSpeedX, &_angularSpeedY})
    curve->_editRange = kSpeedRange;
}

void eOscilationCtrl::bake(float life) {
  _amplitudeX.bake(life, false);
  _amplitudeY.bake(life, false);
  _angularSpeedX.bake(life, true);
  _angularSpeedY.bake(life, true);
}

void eOscilationCtrl::apply(ePoint4* centres, const eParticle* particles, int32_t count) const {
  const int32_t n = _angularSpeedX._tableSize;
  requireBaked("eOscilationCtrl", n, {_amplitudeX._tableSize, _amplitudeY._tableSize, _angularSpeedY._tableSize});
  for (int32_t i = 0; i < count; ++i) {
    const eParticle& r = particles[i];
    // All four tables are read at this one place, which is why requireBaked checks the amplitude
    // tables against _angularSpeedX.
    const TablePlace p = placeOf(particleAgeKeys[i], n, 65536);
    const float wx = _angularSpeedX.sample(p.j, p.f);
    const float wy = _angularSpeedY.sample(p.j, p.f);
    const int32_t phiX = truncateAngle(wx * r.life * kDegrees);
    const int32_t phiY = truncateAngle(wy * r.life * kDegrees);
    // Adds to the centres already in the array, x with the sine and y with the cosine; z and w are
    // left unchanged.
    centres[i].x += _amplitudeX.sample(p.j, p.f) * sinCos16(phiX).sin;
    centres[i].y += _amplitudeY.sample(p.j, p.f) * sinCos16(phiY).cos;
  }
}

void eOscilationCtrl::serialize(eArchive& ar) {
  for (eLinearCtrl* curve : {&_amplitudeX, &_amplitudeY, &_angularSpeedX, &_angularSpeedY}) {
    curve->serialize(ar);
    if (ar.isLoading()) curve->_editRange = kSpeedRange;
  }
}
