#pragma once
// Ambient flakes: snow, lava sparks, forest motes, bubbles and plankton that
// fill a box following the observer. Every drawn frame the flakes are laid out
// afresh from their fixed states and the time alone: the box pattern is shifted
// with the observer and wrapped horizontally, so it never runs empty; each
// flake falls (or rises) through its cycle, fades at the edges of the box and
// of the cycle, and is drawn as a cluster of four quads around its group's
// drift. The classes differ only in constants, drift, initial colours and
// sizes, and texture.
//
// Costs: per frame linear in the flake count (two remainders, a fall, an
// alpha polynomial and a plane test per flake) with no allocation; the node
// is never culled as a whole. The archive record is the geometry's alone:
// every serialisation rebuilds the flakes from the class constants with
// fresh random states (three draws per flake), and names the node "Snow". A
// clone keeps its class and settings and rebuilds its flakes as a load does.
//
// The ambient flakes eSnow and eLavaFlakes, eForrestFlakes, eBubbleFlakes,
// ePlanktonFlakes (all NoVFC, one dispatcher: "showSystem", "hideSystem", and
// the class-level option "-lqae", which sets setLowQualityParticles). Class
// constants only (flake count, group size, cycle T, fall g, box S, vertical
// offset, follow divisor k, speed spread v); every read or write of the record
// runs initFlakes: under "-lqae" the count halves again each time (kept as
// written), then the subclasses' slot colours and sizes; the bound sphere has
// radius 1000000. innerDraw fades the system alpha toward the target (out 0.1 x
// dt, in 0.02 x dt, dt eScene::currentStep(); disabled below 0.0001 with a
// target below 0.01), then buildFlakes lays out whole groups of group size / 4
// flakes (so the group sizes 10 and 5 handle 80 of 100) around the draw
// context's observer and _animTime: the box pattern shifts by C / (S k), flakes
// whose base is not in front of the view plane are packed out, the others take
// four slots. Drift angles go through binaryAngleOfDegrees and sinCos16, finite
// for any game time. createMaterial (nothing calls it) reads the class's
// texture with eBitmap::load. Clones are plain particle geometry.
#include <cstdint>

#include "core/lang/TArray.h"
#include "core/math/Point.h"
#include "particle/ParticleGeometry.h"

class eSnow : public eParticleGeometry {
  E_DECLARE_CLASS(eSnow);

 public:
  // "showSystem", "hideSystem", and the class-level option "-lqae"; the
  // rest goes to the node's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eSnow();
  eSnow(const eSnow& source, eCloner& cloner);
  eObject* clone(eCloner& cloner) override;

  void serialize(eArchive& ar) override;
  // Fades toward the target (disabling the node once faded out), lays the
  // flakes out and draws them.
  void innerDraw(eDrawContext& context) override;

  // The drift of group j at time t (ticks).
  virtual ePoint3 groupDrift(float t, int32_t j);
  // Rebuilds the flake states and particle slots from the class constants;
  // with low-quality effects on, halves the flake count first, every time.
  virtual void initFlakes(bool flag);
  // The class's own material (nothing calls it: loaded systems keep the
  // material of their record).
  virtual void createMaterial();

  // Places the visible flakes of the draw context's time and observer into
  // the output slots and builds their quads.
  void buildFlakes(eDrawContext& context);
  // Flakes handled per frame: whole groups of group size / 4 flakes.
  int32_t handledFlakes() const;

  TArray<ePoint4> _flakeStates;  // x, y in the unit square; z start height; w phase
  int32_t _flakeCount = 500;
  int32_t _groupSize = 100;           // particles per drift group
  float _cycleLength = 120;           // T, ticks
  float _fallAcceleration = 0.0001f;  // g, box units per tick squared; negative rises
  float _boxSize = 2000;              // S, world units
  float _verticalOffset = 0;          // box units
  float _followDivisor = 1;           // k
  float _speedSpread = 0.0045f;       // v, box units per tick
  float _systemAlpha = 1;             // multiplied into every flake's alpha
  float _targetAlpha = 1;

 protected:
  // A material of the texture with that transparency mode.
  void installMaterial(const char* texture, int32_t transparencyMode);
};

class eLavaFlakes : public eSnow {
  E_DECLARE_CLASS(eLavaFlakes);

 public:
  eLavaFlakes();
  eLavaFlakes(const eLavaFlakes& source, eCloner& cloner) : eSnow(source, cloner) {}
  eObject* clone(eCloner& cloner) override;
  void initFlakes(bool flag) override;
  void createMaterial() override;
};

class eForrestFlakes : public eSnow {
  E_DECLARE_CLASS(eForrestFlakes);

 public:
  eForrestFlakes();
  eForrestFlakes(const eForrestFlakes& source, eCloner& cloner) : eSnow(source, cloner) {}
  eObject* clone(eCloner& cloner) override;
  ePoint3 groupDrift(float t, int32_t j) override;
  void initFlakes(bool flag) override;
  void createMaterial() override;
};

class eBubbleFlakes : public eForrestFlakes {
  E_DECLARE_CLASS(eBubbleFlakes);

 public:
  eBubbleFlakes();
  eBubbleFlakes(const eBubbleFlakes& source, eCloner& cloner) : eForrestFlakes(source, cloner) {}
  eObject* clone(eCloner& cloner) override;
  ePoint3 groupDrift(float t, int32_t j) override;
  void initFlakes(bool flag) override;
  void createMaterial() override;
};

class ePlanktonFlakes : public eForrestFlakes {
  E_DECLARE_CLASS(ePlanktonFlakes);

 public:
  ePlanktonFlakes();
  ePlanktonFlakes(const ePlanktonFlakes& source, eCloner& cloner) : eForrestFlakes(source, cloner) {}
  eObject* clone(eCloner& cloner) override;
  ePoint3 groupDrift(float t, int32_t j) override;
  // Also turns off the alpha test of the current material.
  void initFlakes(bool flag) override;
  void createMaterial() override;
};

// The clone of flakes of class T: a copy of the settings whose flakes are
// rebuilt by its own class.
template <class T>
eObject* cloneFlakes(const T& source, eCloner& cloner) {
  T* copy = new T(source, cloner);
  copy->initFlakes(false);
  return copy;
}

// Sine and cosine of an angle in degrees through its 16-bit binary angle,
// bounded for any finite size of the angle.
float flakeSin(float degrees);
float flakeCos(float degrees);
