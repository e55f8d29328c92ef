#pragma once
// The hero sliding through a swamp channel: a trough whose floor is
// SWAMP_FLOOR and whose sides are other surfaces. The hero never stops: a
// steering force along its heading, a push along its motion and the
// trough's slope pulling it back toward the floor; its speed grows on level
// and downhill ground and drops while it climbs a side, and a climb is bent
// back along the channel more every frame. The stick steers only once the
// state's delay ("ctrl.noSteeringTime") has run out, which the script hears
// as "steeringOK". The parameters are the active state's string values,
// read at every state entry. Main thread only.
#include <cstdint>

#include "core/math/Point.h"
#include "game/hero/Physics.h"

class eSwampRidePhysics : public ePhysics {
  E_DECLARE_CLASS(eSwampRidePhysics);

 public:
  static constexpr int32_t kSwampFloor = 0x40000004;

  // The state values and "steeringOK", then the frame's messages.
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void applyProperties(State* state) override;
  void restart() override;
  // A hull of its own, wider than the walking one, when the actor has none.
  void buildHull() override;
  // Up to six sub-steps of the hull query, each set on the ground found.
  void collisionResponse() override;
  // The history's events, then "steeringOK" once the delay has run out.
  void notifyEvents() override;
  ePoint3 computeMotion() override;

  float _turningInertia = 2.8f;
  float _forwardInertia = 1;
  float _wallInertia = 3;
  float _floorInertia = 2;
  ePoint3 _slopeNormal{0, 0, 1};  // the ground's normal, smoothed
  float _speed = 80;              // the current speed limit
  float _maximumSpeed = 100;
  float _minimumSpeed = 30;
  float _climbTime = 0;  // grows while the hero climbs a side
  float _steeringDelay = 0;
  bool _steeringOn = false;

 private:
  void debugTexts(float groundZ, int32_t branch, float speed, float c) const;
};
