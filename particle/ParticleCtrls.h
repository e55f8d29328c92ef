#pragma once
// The per-particle controllers of a particle set: once per drawn frame each
// turns every live particle's age key (particleAgeKeys) into one of the
// geometry's per-particle entries. ePosCtrl writes the centre and size,
// eColorCtrl the colour and alpha, eRotCtrl the turn in the screen plane and
// eOscilationCtrl a sideways wobble added to the centre.
//
// Costs: bake fills one table per curve with one sample per tick of the
// particle life, once per load. apply is per particle a 64-bit product of the
// key and the sample count, a table lookup and a blend per curve, and for a
// turn or a wobble one sine and cosine; nothing is allocated. Every table of a
// controller is read at the place computed from one of them, so apply needs
// them baked alike, every table with the lead table's length: one that is not
// is the fatal error "X::apply(): tables not baked".
//
// Each runs bake(life), then apply over the live particles; table place j =
// (key x N) >> 16 in 64 bits from the key's low 16 bits, fraction over 65535
// (position, rotation) or 65536 (colour, oscillation). Angles go through
// truncateAngle and sinCos16. A position record below version 59 holds a fourth
// curve, read and dropped. Seeds fuzz/corpus/archive/particle-*-ctrl* (the v58
// position record among them).
#include <cstdint>

#include "core/lang/Object.h"
#include "core/math/Point.h"
#include "particle/GlobalCtrl.h"
#include "particle/LinearCtrl.h"
#include "particle/Particle.h"

// Travel along the direction of birth and rise along +z, both integrated
// speeds scaled by the life, and the size.
class ePosCtrl : public eRefCounter {
  E_DECLARE_CLASS(ePosCtrl);

 public:
  ePosCtrl();

  void serialize(eArchive& ar) override;

  void bake(float life);
  // centres[i]: x, y, z the centre, w the size.
  void apply(ePoint4* centres, const eParticle* particles, const eGlobalCtrlOutputs& outputs, int32_t count) const;

  eLinearCtrl _travelCurve;
  eLinearCtrl _riseCurve;
  eLinearCtrl _sizeCurve;
};

// A colour curve run _repeat times over the life, and alpha.
class eColorCtrl : public eRefCounter {
  E_DECLARE_CLASS(eColorCtrl);

 public:
  eColorCtrl() = default;

  void serialize(eArchive& ar) override;

  void bake(float life);
  void apply(ePoint4* colours, const eGlobalCtrlOutputs& outputs, int32_t count) const;
  void setAdditive(bool additive) { _additive = additive; }

  eLinearCtrl _alphaCurve;
  e3fCtrl _colorCurve;
  int32_t _repeat = 1;
  ePoint4 _spareColor;    // stored only
  bool _additive = false;  // the set's material blends additively; stored only
};

// The angular speed, integrated: a turn in the screen plane.
class eRotCtrl : public eRefCounter {
  E_DECLARE_CLASS(eRotCtrl);

 public:
  eRotCtrl();

  void serialize(eArchive& ar) override;

  void bake(float life);
  // rotations[i]: z the sine, w the cosine of the angle.
  void apply(ePoint4* rotations, const eParticle* particles, int32_t count) const;
  // Angle 0 in the first count entries.
  static void fillIdentity(ePoint4* rotations, int32_t count);

  eLinearCtrl _speedCurve;
};

// Amplitudes and integrated angular speeds of a wobble along x (sine) and y
// (cosine), added to the centres ePosCtrl wrote.
class eOscilationCtrl : public eRefCounter {
  E_DECLARE_CLASS(eOscilationCtrl);

 public:
  eOscilationCtrl();

  void serialize(eArchive& ar) override;

  void bake(float life);
  void apply(ePoint4* centres, const eParticle* particles, int32_t count) const;

  eLinearCtrl _amplitudeX;
  eLinearCtrl _amplitudeY;
  eLinearCtrl _angularSpeedX;
  eLinearCtrl _angularSpeedY;
};
