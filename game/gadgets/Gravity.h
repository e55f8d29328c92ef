#pragma once
// The vertical integrator of the airborne movement modes. A mode steps it
// (step) once a frame and adds getActDelta to the actor's height (positive is
// up): the parabola -(v0 + g t) t, or the limit's straight rise L t while -g >=
// (L + v0) / t (0 at t = 0, no division); a paused step changes nothing, the
// last delta included. The hero's script gives it a gravity and an initial
// velocity per state, and entering a state (applyProperties) starts a new arc
// or carries on the running one: a non-zero gravity restarts the arc when the
// gravity was off at the last entry, with an initial velocity or with
// continueZMovement (v0 = minus the history's vertical speed, 0 without an
// eHistory); the same gravity alone goes on with the running arc. "discard" and
// "reset_gravity" restart the same arc. Page 2 of the profiler probes, channel
// 0: the delta per frame. Times are frames of 1/30 s. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "jix/Gadget.h"

class eHistory;

class eGravity : public Gadget {
  E_DECLARE_CLASS(eGravity);

 public:
  // The statuses "velocityLT"/"velocityGT", "discard" and the undeclared
  // "reset_gravity" (both restart the arc with the same initial velocity).
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the actor's eHistory (none: continueZMovement starts from rest).
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // A state was entered: a new non-zero gravity, an initial velocity or
  // continueZMovement restart the arc; the same gravity alone carries on
  // the running fall.
  void applyProperties(State* state) override;

  bool isOff() const { return gravity == 0; }
  void turnOff() { gravity = 0; }
  void start(float v0, float g, float limit);
  // Unless paused: the change of height over the next dt frames. A paused
  // step changes nothing, the last delta included.
  void step(float dt);
  float getActDelta() const { return _actDelta; }
  void pause() { _paused = true; }
  void resume() { _paused = false; }
  void reset(bool keepInitialVelocity);
  // The height change t frames into the arc: the parabola -(v0 + g t) t,
  // except that an upward start faster than the limit rises at the limit
  // until the parabola reaches that rate. 0 at t = 0.
  float displacementAt(float t) const;

  float gravity = 0;
  float _appliedGravity = 0;  // gravity at the last state entry
  float initialVelocity = 0;  // per frame, positive downward
  float _limit = 100;         // the linear phase's rate per frame
  float _time = 0;
  float _actDelta = 0;
  bool _paused = false;
  bool continueZMovement = false;
  eRef<eHistory> _history;
};
