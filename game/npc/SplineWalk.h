#pragma once
// A spline follower on foot (or on water), eSplineWalk ("walk"): each tick it
// advances its actor along the bound spline by a blendable speed or by the root
// motion of the actor's animation, wraps (counting laps) or stops at the ends
// and says so with "reachedEnd"/"reachedBegin", drifts sideways toward the
// hero, keeps the actor on the ground under gravity with its own probe, and
// turns the actor smoothly along its way. Race runners derive from it and read
// the lap count. The archive record is the gadget's alone. Main thread only.
//
// It advances by the blendable "speed" (32) x dt x speed factor (÷ the playback
// rate with "ignoreAnimRate") or the root motion, looped with a lap count
// (getLoopCount, the race runners' laps) and "reachedEnd" on the wrap (every
// tick walking backwards), or held at the ends with "reachedEnd"/"reachedBegin"
// every tick; the sideways drift stays within ±targetingRange; its own probe
// (the first eGroundTest below the actor, else "npc ground test" hung under it;
// radius 64, height 100) with gravity; slerped facing, strafed or pitched;
// fatal "Spline not set !!! " unbound.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "game/npc/SplineBase.h"
#include "jix/FloatValue.h"

class eGroundTest;

class eSplineWalk : public eSplineBase {
  E_DECLARE_CLASS(eSplineWalk);

 public:
  // The properties, "isOnTheFloor", the events "reachedBegin" and
  // "reachedEnd", "setAtBegin", the blendable "speed" (32); every other
  // message as a spline follower.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eSplineWalk();
  ~eSplineWalk() override;

  // Binds the spline, starts at parameter 0 and readies the ground probe:
  // the first one in the actor's subtree, else a new one hung under it.
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // Entering a state stops any fall.
  void applyProperties(State*) override { _fallSpeed = 0; }
  // One tick of walking; fatal without a bound spline.
  void update(eAnimate& player) override;
  // Back to the start: no offset, no fall, no laps, full speed factor, and
  // the speed's blends on the current scene's clock.
  void restart() override;
  const char* familyName() const override { return "eSplineWalk"; }

  // Wraps past the end since the last restart (a race runner's laps).
  int32_t getLoopCount() const { return _loopCount; }
  // Multiplies the speed (not the root motion); 1 after begin and restart.
  void setSpeedFactor(float factor) { _speedFactor = factor; }
  float getSpeedFactor() const { return _speedFactor; }
  float getSidewaysOffset() const { return _sidewaysOffset; }
  float getFallSpeed() const { return _fallSpeed; }
  eGroundTest* getGroundTest() const { return _groundTest.get(); }

  // Script properties.
  bool _useDummy = true;  // advance by the root motion
  bool _useDummyZ = false;
  bool _follow = false;  // pitch to the slope as well
  bool _useGravity = true;
  FloatValue _speed;  // units a tick; negative walks backwards
  float _targetingRange = 0;  // hero targeting is on above 1
  float _targetingSpeed = 0;
  float _zOffset = 0;
  float _gravityFactor = 100;
  float _turningInterpolation = 0.2f;
  bool _isLooped = true;
  float _splineIntegrationFactor = 0.1f;  // the walk's distance tolerance
  bool _strafeMode = false;  // face across the way
  bool _useWorldSpace = false;
  bool _ignoreAnimRate = false;  // divide the advance by the playback rate

 private:
  // The owner at (x, y) on the ground under it from height z, falling while
  // above it; hovering where no ground is found.
  void placeOnGround(float x, float y, float z, float dt);
  // "setAtBegin": the actor, its world place too, at the spline's first
  // point, without turning.
  void setAtBegin();

  eRef<eGroundTest> _groundTest;
  bool _onFloor = false;
  float _fallSpeed = 0;
  float _speedFactor = 1;
  float _sidewaysOffset = 0;
  int32_t _loopCount = 0;
};
