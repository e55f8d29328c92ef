#pragma once
// Actors disturbing water (eWaterCircles; its ring sets are eWaterCircle).
// "splash" borrows one of five splash slots of the scene, plays the slot's
// splash emitter and animated splash mesh at the actor, throws ripple rings
// around the splash and a few slow wide waves at its centre, and plays the
// splash sound; while "on", a trail of rings follows a bone of the actor. Rings
// are flat meshes that grow, spin slowly and fade out; the slot goes back when
// all its rings have died. Main thread only.
//
// The five splash slots belong to the scene, built by the first gadget to begin
// in it: eWaterCirclesPools (an eEnvironment named "waterCirclesGroup", found
// by name and C++ type, not registered) holds them, the free-slot list, the
// ambient emitter and the splash sample, and counts the gadgets that began with
// it; the last one to end tears it down, and a gadget that ends or restarts
// returns its slot. A new scene builds its own (no program-wide state).
// "numCircles" at most 256. Seeds fuzz/corpus/archive/particle-depthless,
// particle-sky-lisajoux-ripples.
#include <cstdint>

#include "audio/Sample.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"
#include "render/Environment.h"
#include "scene/Pivot.h"

class eScene;

// One set of ripple rings of a slot, spawned at a point and aged by ticks.
class eWaterCircle : public eRefCounter {
 public:
  // count + 1 rings under the group, each a "waterCircle" transform holding
  // a copy of the first mesh of the file; the count copies free at scale 0,
  // the pattern itself last. False when the file has no mesh.
  bool init(const char* file, int32_t count, eGroup* group);
  // A spawn when allowed and the interval has passed since the last one
  // (a free ring at the point, scale 0), then every active ring ages by dt:
  // it grows, spins and fades after half its life, and is freed past it.
  void update(float time, float dt, const ePoint3& point, const eQuat& rotation, bool spawn);
  // Every ring free, scale 0 and disabled; spawning counts from time.
  void reset(float time);
  // The rings leave their group.
  void clear();
  bool hasActiveRings() const { return _activeRings.count > 0; }

  TArray<eRef<eTransform>> _rings;  // pool index = position
  TArray<float> _timers;
  TArray<int32_t> _freeRings;  // taken from the end
  TArray<int32_t> _activeRings;
  eRef<eGroup> _group;
  float _lastSpawn = 0;
  float _baseScale = 0.5f;
  float _growth = 2.5f;
  float _lifetime = 30;
  float _spawnInterval = 1;
};

// The scene group "waterCirclesGroup" and the five splash slots it holds.
class eWaterCirclesPools : public eEnvironment {
 public:
  static constexpr int32_t kSlots = 5;
  struct Slot {
    eRef<eGroup> group;  // "wc%i"
    eRef<eWaterCircle> trail, splashRings, waves;
    eRef<eTransform> splash;  // holds the emitter copy and the pivot
    eRef<ePivot> pivot;
    eRef<eNode> splashMesh;  // the mesh file's copy under the pivot
  };

  // Slot i idle: hidden, paused, its rings reset at time.
  void resetSlot(int32_t i, float time);

  Slot _slots[kSlots];
  TArray<int32_t> _freeSlots;
  eWeakLink<eNode> _ambientEmitter;
  eRef<eSample> _sample;  // null while sound is off
  bool _needsReset = false;
  int32_t _users = 0;  // gadgets that began with these pools and have not ended
};

class eWaterCircles : public Gadget {
  E_DECLARE_CLASS(eWaterCircles);

 public:
  // Trail-set rings per slot, and copies of a set, at most.
  static constexpr int32_t kMaxCircles = 256;

  // "on", "off", "splash", "splashAtBone" (each handled) and the properties.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The bone (fatal when missing), then the scene's pools, built when the
  // scene has none.
  void begin(Actor* actor, State* state) override;
  // The held slot goes back; the last user tears the pools down.
  void end(Actor* actor, State* state) override;
  // Every slot free after the pools were built; the held slot back; trail off.
  void restart() override;
  void update(eAnimate& ctx) override;

  // At the actor (at), or at the node, which becomes the bone.
  void splash(eNode* at);
  void playSplashSound();

  bool _splashAtBoneOnly = false;
  eRef<eWaterCirclesPools> _circlesGroup;
  eString _boneName{"Undefined bone i eWaterCircles habdler"};
  int32_t _numCircles = 32;
  eWeakLink<eNode> _bone;
  bool _trailOn = false;
  bool _splashRingsOn = false;
  float _splashRingTime = 0;
  bool _waveRingsOn = false;
  float _waveRingTime = 0;
  ePoint3 _splashPosition;
  bool _poolsBuilt = false;
  bool _playSound = false;
  int32_t _slot = -1;
  ePoint3 _previousBonePosition;
  float _zOffset = 0;
  float _splashTimer = 0;

 private:
  void buildPools(eScene* scene);
  void tearDownPools();
  // The held slot idle and on the free list; fatal past five free slots.
  void returnSlot();
};
