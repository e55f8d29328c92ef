#pragma once
// The hero sliding through a swamp channel: a trough whose floor is SWAMP_FLOOR
// and whose sides are other surfaces. The hero never stops: a steering force
// along its heading, a push along its motion and the trough's slope pulling it
// back toward the floor; The stick steers only once the state's delay
// ("ctrl.noSteeringTime") has run out, which the script hears as "steeringOK".
// The parameters are the active state's string values, read at every state
// entry. Main thread only.
//
// eSwampRidePhysics is an ePhysics mode with its own hull, radius 50, when the
// actor has none; its state values run "ctrl.turningInertia" ...
// "ctrl.noSteeringTime"; "steeringOK" is both status and event, and the delay
// is counted on the raw step. The motion: steering and forward forces, the
// ground query at the start (floor mode on SWAMP_FLOOR, else wall mode), the
// smoothed slope normal (straight up on ground at least 0.9 upright), the speed
// limit (+2 / n.z on level or downhill ground, -1 / n.z climbing a side in wall
// mode, held to "ctrl.minimumV".."ctrl.maximumV" at once), the climb bent back
// along the channel by 0.01 a frame, the yaw along the velocity tilted with the
// ground, a tenth of the way a frame; the step held to 0..3 and a step of 0 or
// less moves nothing. Its response: up to six sub-steps of at most 5, each set
// on the ground the probe met below it, then pushed out.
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
