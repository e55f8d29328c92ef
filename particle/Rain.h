#pragma once
// Rain: falling streaks drawn by the flake machinery, plus drops that hit
// the level. Each tick one drop column, drawn at random in a collision box
// kept between the hero and the observer, is traced down; where it lands a
// ripple ring (a textured mesh that grows and fades for 16 ticks) and a
// small splash effect appear. The ambient rain sound follows the rain's
// visibility through a sound callback.
//
// Costs: rings and splashes are made once at begin and recycled through free
// lists; a tick is one vertical trace over the box's overlap list and a walk
// over at most 61 rings and 11 splashes, with no allocation.
//
// eRain (an eSnow whose own dispatcher forwards to the flakes') and
// eRainSoundCallback. begin() runs once (the callback is the mark): it plays
// "ambients//rain.wav" on the scene's ambient emitter with the callback, builds
// 61 ring transforms ("rainDrop", the first eTriMesh of a private copy of
// "rainDrop.ar" without its collision box) and 11 splash transforms
// ("rainDropParticles" over a copy of "particle/deszcz_krople.ar", both through
// Cache::getPrivate(name, loadSceneArchive)), gives the node an interactive
// collision box (-612, -512, -400)-(512, 512, 150) that collides with nothing,
// and attaches an eEnvironment "Rain group" to the scene. update (none without
// the application's observer or the game flow's hero) plays the sound once
// after each reset, recentres the box between hero and observer, sets the
// callback's target to the system alpha, traces the tick's column down with
// eVerticalTrace (the highest crossing), lands a ring (alpha above 0.95) and
// then a splash where it hits (rainRingRotation: a downward normal counts as
// the opposite one), and ages the pools (splashes live 15 ticks). A splash copy
// whose first child is no eParticleEmiter starts no splash (one warning). The
// callback eases current volume 0.9 / 0.1 toward the target and sets the
// sound's volume to (0.79 + 0.2 sin 2t) x current, nothing once equal. The
// library links collision for the box and the trace. Seed
// fuzz/corpus/archive/particle-flakes.
#include <cstdint>

#include "audio/Emitter.h"
#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "particle/Snow.h"

class eEnvironment;
class eTransform;

// Eases the rain sound's volume toward the target, a tenth of the gap each
// update, with a slow wobble of the emitted volume.
class eRainSoundCallback : public eSoundCallback {
  E_DECLARE_CLASS(eRainSoundCallback);

 public:
  // t1 is the step, t2 the time in ticks.
  bool update(eSound* sound, eAnimate* ctx, float t1, float t2) override;

  float _targetVolume = 1;
  float _currentVolume = 0;
};

class eRain : public eSnow {
  E_DECLARE_CLASS(eRain);

 public:
  // The flakes' vocabulary.
  static int32_t dispatcher(eObject* object, eMsg* message);

  static constexpr int32_t kRingCount = 61;
  static constexpr int32_t kSplashCount = 11;
  // Rings live while their timer is at most this many ticks, splashes the other.
  static constexpr float kRingLife = 16;
  static constexpr float kSplashLife = 15;

  eRain();
  // A clone begins afresh: no pools, box, group or sound yet.
  eRain(const eRain& source, eCloner& cloner);
  eObject* clone(eCloner& cloner) override;
  ~eRain() override;

  // The sound, the pools, the collision box and the rain group, once.
  void begin() override;
  // The sound starts again at the next update, which runs again.
  void reset(eAnimate* ctx) override;
  // Starts the sound once, traces one drop, ages the rings and splashes.
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;

  // A constant drift: the streaks fall straight.
  ePoint3 groupDrift(float t, int32_t j) override;
  // The flakes, then grey streaks without rotation.
  void initFlakes(bool flag) override;
  void createMaterial() override;

  // A drop landing at the point with that surface normal: a ring when one
  // is free and the rain is nearly fully visible, then a splash when one is
  // free too.
  void dropLanded(const ePoint3& point, const ePoint3& normal);
  // The timers of the active rings and splashes move by dt; those past
  // their life go back to the free lists.
  void ageDrops(float dt);

  eRef<eSndEmiter> _soundEmiter;
  eSound* _rainSound = nullptr;  // not counted: the emitter owns it
  eRef<eRainSoundCallback> _soundCallback;
  TArray<eRef<eTransform>> _rings;
  TArray<float> _ringTimers;
  TArray<int32_t> _activeRings;
  TArray<int32_t> _freeRings;
  TArray<eRef<eTransform>> _splashes;
  TArray<float> _splashTimers;
  TArray<int32_t> _activeSplashes;
  TArray<int32_t> _freeSplashes;
  eRef<eEnvironment> _rainGroup;
  bool _soundStarted = false;
  bool _warnedSplash = false;  // the splash file holds no emitter first

 private:
  void buildRings();
  void buildSplashes();
  void startSound();
  // Attached last under the rain group (again, if it was there).
  void attachToGroup(eTransform* drop);
};

// The ring's turn to lie flat on a surface of that normal (pointing up).
eQuat rainRingRotation(const ePoint3& normal);
