#pragma once
// Two movers that place their actor without physics. The target mover, eMoveTo,
// flies the actor to moveToZOffset above the hero along the hero's up on a
// linear velocity ramp (initialVelocity to endVelocity over maxTime), facing
// its flight (rounded 3.14 and 1.57 constants, kept when flying straight up)
// and shrinking on the way by the time share or by distance (compounding). It
// reports "targetReached" however the flight ends: when the time is out, within
// notifyDistance, or when a step would pass the target, which then does not
// move. "timeOut" is declared only; "restart" is the pivot's reset only, so the
// flight goes on. The bounce mover, eGoUpAndDown, throws the actor straight up
// and lets it fall under constant gravity, z = g t^2 / 2 + v t over the start
// place, up to maxTime, then reports "stopped" the frame after. Times are
// frames of 1/30 s. Main thread only.
#include <cstdint>

#include "core/math/Point.h"
#include "jix/Gadget.h"

class eMoveTo : public Gadget {
  E_DECLARE_CLASS(eMoveTo);

 public:
  // "start" (the flight begins from where the actor stands), "restart" (the
  // actor's node back to its first place; the flight goes on); the
  // properties; the events "targetReached" and "timeOut" (declared for
  // scripts, never sent).
  static int32_t dispatcher(eObject* object, eMsg* message);

  void start();
  // One frame of the flight while it is on.
  void update(eAnimate& player) override;
  void restart() override;

  float _maxTime = 50;
  float _time = 0;  // since "start"
  float _initialVelocity = 100;  // units a frame at time 0
  float _endVelocity = 0;        // at _maxTime
  float _notifyDistance = 20;
  float _startDistance = 0;  // from the actor to the hero at "start"
  float _moveToZOffset = 50;  // the target's height above the hero, along the hero's up
  // The distance over which the actor shrinks: the start distance when
  // negative; 0 never shrinks.
  float _minDistScale = -1;
  bool _useDistanceScale = false;  // shrink by distance, not by time
  bool _allowOscilation = true;    // stored only
  bool _active = false;

 private:
  void finish();
  // The share of maxTime gone: 1 from maxTime on, so that a maxTime of 0
  // in a zero-length frame is the flight's end, not 0 / 0.
  float progress() const;
  // The share of its size the actor loses this frame at distance dist.
  float shrinkWeight(float dist) const;
};

class eGoUpAndDown : public Gadget {
  E_DECLARE_CLASS(eGoUpAndDown);

 public:
  // "startActivity" (the throw begins from where the actor stands); the
  // properties; the event "stopped".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Idle; the start place stays.
  void begin(Actor* actor, State* state) override;
  void startActivity();
  // While thrown, the height at the new time above the start place.
  void update(eAnimate& player) override;
  // Idle, starting from where the actor stands now.
  void restart() override;

  bool _active = false;
  float _startVelocity = 30;  // upward, units a frame
  float _gravity = -1;        // units a frame squared
  float _time = 0;
  float _maxTime = 40;
  ePoint3 _start;  // world position
};
