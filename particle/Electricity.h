#pragma once
// A crackling lightning bolt on an actor (eElectricity): a textured mesh of
// four triangle strips from one corner of a box to the opposite one, re-shaped
// before every draw by its modifier from a fractal noise table scrolled by the
// scene clock. The gadget also runs a timed active/inactive cycle that it
// reports to the actor's script ("isActive", "isNotActive"), shows and hides
// the bolt on "enableElectricity"/"disableElectricity" and can play its sound.
// Times are in ticks of 1/30 s. Main thread; the modifier runs inside the draw
// of the bolt.
//
// It builds the mesh "Electricity" (2n vertices a strip, n at most 1024), its
// bound, the actor's cube collision box and, with "emitSound", an omni emitter;
// the messages answer -1. The modifier, eElectricityModyfier, reads the
// program-wide lightningNoiseTable (the fractal noise at 0..255, refilled by
// every init; fixtures save and restore it) and the current scene's _time.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"
#include "scene/Modifier.h"

class eSndEmiter;
class eSound;
class eTriMesh;

// Noise in (-1, 1]: integer hash, its smoothed and six-octave fractal
// forms, and the table of the fractal at 0..255 the bolt reads.
float integerNoise(int32_t n);
float smoothNoise(float x);
float fractalNoise(float x);
// The table entry of x truncated, modulo 256; x is never negative.
float lightningNoise(float x);
// Filled by every modifier's init (always with the same values); fixtures
// that read it put it back.
extern float lightningNoiseTable[256];

// Writes the bolt's positions into the set before each draw: four strips
// of 2n vertices, a cross of two ribbons through the segment starts and a
// narrower one through the jittered ends. The jitter lies in the X-Y
// plane, the bolt looks right along Z. Not stored, not cloned.
class eElectricityModyfier : public eModifier {
  E_DECLARE_CLASS(eElectricityModyfier);

 public:
  eElectricityModyfier() = default;

  // Gives the mesh a new bolt set of n segments driven by this modifier,
  // with its colours and texture coordinates, and fills the noise table.
  void init(eTriMesh* mesh, int32_t n, float radius, float width, const ePoint4& from, const ePoint4& to);
  // A set with fewer than 8n positions is left alone.
  void apply(eGeoSet* set) override;

  int32_t _segments = 0;
  float _radius = 0;
  float _width = 0;
  float _phase = 0;  // random offset of the noise's time, in [0, 1000)
  ePoint4 _from{0, 0, 0, 1};
  ePoint4 _to{0, 0, 0, 1};
};

class eElectricity : public Gadget {
  E_DECLARE_CLASS(eElectricity);

 public:
  // Blend modes of "blendMode", as its named constants.
  enum : int32_t { MATERIAL_OPAQUE = 0, MATERIAL_BLEND = 1, MATERIAL_ADDITIVE = 2 };
  // Segments a bolt may have: its strips hold 16-bit vertex counts, and
  // each draw writes 8 vertices per segment.
  static constexpr int32_t kMaxSegments = 1024;
  static constexpr const char* kSoundName = "objects//electricity//electr.wav";

  // The properties, "enableElectricity" and "disableElectricity" (both
  // passed on to the actor's other receivers) and the two events.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eElectricity();
  ~eElectricity() override;

  // Builds the bolt mesh on the actor, its collision box and, with
  // "emitSound", its sound emitter. Fatal with a segment count outside
  // 1..kMaxSegments or a box bound that is not a number.
  void begin(Actor* actor, State* state) override;
  // With "alwaysActive" the bolt shows on every state entry.
  void applyProperties(State* state) override;
  // The delay, then the active and inactive phases, each switch reported.
  void update(eAnimate& player) override;
  // Arms the start delay; the phase is kept.
  void restart() override;

  void enable();
  void disable();

  eRef<eTriMesh> _mesh;
  eRef<eElectricityModyfier> _modifier;
  int32_t _numSegments = 8;
  float _radius = 32;
  ePoint3 _boxFrom;
  ePoint3 _boxTo;
  float _minX = 0, _minY = 0, _minZ = 0;
  float _maxX = 0, _maxY = 0, _maxZ = 0;
  eString _textureName;
  int32_t _blendMode = MATERIAL_ADDITIVE;
  float _activeTime = 90;
  float _notActiveTime = 30;
  bool _alwaysActive = false;
  float _width = 16;
  float _timer = 0;
  bool _active = false;
  float _preDelay = 0;
  float _delay = 0;
  bool _emitSound = false;
  eRef<eSndEmiter> _emitter;
  eRef<eSound> _sound;
};
